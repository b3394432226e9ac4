#!/usr/bin/env python3
"""Checks the catalogue data: every key in every language, the same
placeholders as English, only plural forms the language can select, and the
texts quoted for other languages exactly as expected. Prints how many keys
each language has not translated yet (those show the English text).

usage: check_catalogue.py <catalogue folder> <expected quoted texts .json>
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue_data as data  # noqa: E402


def quoted_errors(langs, expected):
    errors = []
    for e in expected:
        lang, key = e['lang'], e['key']
        value = langs.get(lang, {}).get(key)
        if value is None:
            errors.append('%s: %s has no text, expected a quoted one' % (lang, key))
            continue
        if 'args' in e:
            continue  # built texts are compared by the C++ tests
        if 'form' in e:
            got = value.get(e['form']) if isinstance(value, dict) else None
            want = e['text']
        elif 'endsWith' in e:
            got = value if isinstance(value, str) else None
            if got is not None and got.endswith(e['endsWith']):
                continue
            want = '...' + e['endsWith']
        else:
            got, want = value, e['text']
        if got != want:
            errors.append('%s: %s%s is %r, expected %r'
                          % (lang, key, ' (%s)' % e['form'] if 'form' in e else '', got, want))
    return errors


def main():
    folder, expected_path = sys.argv[1], sys.argv[2]
    keys, langs = data.load(folder)
    with open(expected_path, encoding='utf-8') as f:
        expected = json.load(f)
    errors = data.structural_errors(keys, langs) + quoted_errors(data.resolved(keys, langs), expected)
    counts = data.untranslated_counts(keys, langs)
    print('%d keys; untranslated per language (shown in English):' % len(keys))
    for code in data.LANGUAGES:
        print('  %s: %d' % (code, counts[code]))
    for e in errors:
        print('FAIL ' + e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
