"""Reading and structural checks of the catalogue data files.

Shared by the generator (which refuses to build a broken catalogue) and the
checker run by the tests.
"""
import json
import os
import re
from collections import OrderedDict

# Canonical codes, in the order the lookup compares them.
LANGUAGES = ['ar', 'de', 'el', 'en', 'es', 'fa', 'fr', 'it', 'ja', 'ko', 'nl', 'no', 'ru', 'sv', 'tr', 'zh']

# CLDR cardinal categories that whole numbers reach in each language.
CLDR_CATEGORIES = {
    'en': {'one', 'other'}, 'de': {'one', 'other'}, 'nl': {'one', 'other'}, 'sv': {'one', 'other'},
    'no': {'one', 'other'}, 'tr': {'one', 'other'}, 'el': {'one', 'other'}, 'fa': {'one', 'other'},
    'es': {'one', 'many', 'other'}, 'fr': {'one', 'many', 'other'}, 'it': {'one', 'many', 'other'},
    'ru': {'one', 'few', 'many', 'other'},
    'zh': {'other'}, 'ja': {'other'}, 'ko': {'other'},
    'ar': {'zero', 'one', 'two', 'few', 'many', 'other'},
}
# Forms chosen by an exact count (0, 1, 2) are open to every language.
EXACT_FORMS = {'zero', 'one', 'two'}
ALL_FORMS = ['zero', 'one', 'two', 'few', 'many', 'other']
ARG_TYPES = {'String', 'int', 'Object'}

# Message keys by area. Each key names its area in keys.json; each area's keys
# are a class of their own (l10n/texts/<area>_texts.h), so that a new key
# recompiles only the files that include its area. A file includes the area
# of its folder (the folders each area serves are named below); a key used in
# several areas' folders belongs to the lowest area they all build on, or to
# shared. Every area builds on shared; an area listed with others would have
# their keys too (and recompile with them).
AREAS = OrderedDict([
    ('shared', []),      # everything outside the areas below, features/common
    ('focus', []),       # features/focus, reports
    ('goal', []),        # features/goal
    ('todo', []),        # features/todo, planner
    ('settings', []),    # features/settings, text_actions, reminders
    ('decks', []),       # features/decks
    ('cards', []),       # features/cards
    ('study', []),       # features/study, review
    ('home', []),        # features/home
    ('sign_in', []),     # features/sign_in
    ('menu_bar', []),    # features/menu_bar, runner
])
KEY_RE = re.compile(r'^[a-z][A-Za-z0-9_]*$')
PLACEHOLDER_RE = re.compile(r'\{([A-Za-z0-9_]+)\}')


def load(folder):
    with open(os.path.join(folder, 'keys.json'), encoding='utf-8') as f:
        keys = json.load(f, object_pairs_hook=OrderedDict)['keys']
    langs = {}
    for code in LANGUAGES:
        with open(os.path.join(folder, code + '.json'), encoding='utf-8') as f:
            langs[code] = json.load(f, object_pairs_hook=OrderedDict)
    return keys, langs


def alias_source(key_entry, code):
    """The key whose text this key shares in a language, or None."""
    same = key_entry.get('sameAs')
    if isinstance(same, dict):
        return same.get(code, same.get('*'))
    return same


def resolved(keys, langs):
    """Per language, every key's text with shared texts filled in from their
    source keys (None where neither the key nor its source is translated)."""
    by_name = {k['key']: k for k in keys}
    out = {}
    for code in LANGUAGES:
        texts = langs[code]
        res = OrderedDict()

        def value(name, depth=0):
            v = texts.get(name)
            if v is None and depth < 8 and name in by_name:
                src = alias_source(by_name[name], code)
                if src:
                    return value(src, depth + 1)
            return v
        for k in keys:
            res[k['key']] = value(k['key'])
        out[code] = res
    return out


def placeholders(value, names):
    texts = value.values() if isinstance(value, dict) else [value]
    found = set()
    for t in texts:
        found |= {m for m in PLACEHOLDER_RE.findall(t) if m in names}
    return found


def structural_errors(keys, langs):
    errors = []
    seen = set()
    for k in keys:
        name = k.get('key', '')
        if not KEY_RE.match(name):
            errors.append('bad key name %r' % name)
        if name in seen:
            errors.append('key %s declared twice' % name)
        seen.add(name)
        arg_names = [a['name'] for a in k['args']]
        if len(set(arg_names)) != len(arg_names):
            errors.append('%s: argument names repeat' % name)
        for a in k['args']:
            if a['type'] not in ARG_TYPES:
                errors.append('%s: argument type %r' % (name, a['type']))
        for code in LANGUAGES:
            src = alias_source(k, code)
            if src is None:
                continue
            src_entry = next((x for x in keys if x['key'] == src), None)
            if src_entry is None:
                errors.append('%s: shares the text of unknown key %s' % (name, src))
            elif src_entry['args'] != k['args']:
                errors.append('%s: shares the text of %s, whose arguments differ' % (name, src))
            elif code == 'en' and langs['en'].get(name) != langs['en'].get(src):
                errors.append('en: %s must hold the text of %s' % (name, src))
        if k.get('area') not in AREAS:
            errors.append('%s: area %r is none of %s' % (name, k.get('area'), ', '.join(AREAS)))
        if 'plural' in k:
            counts = [a for a in k['args'] if a['name'] == k['plural']]
            if not counts or counts[0]['type'] != 'int':
                errors.append('%s: the plural count must be an int argument' % name)
    en = langs['en']
    for code in LANGUAGES:
        texts = langs[code]
        for extra in sorted(set(texts) - seen):
            errors.append('%s: unknown key %s' % (code, extra))
        for k in keys:
            name = k['key']
            if name not in texts:
                errors.append('%s: key %s missing' % (code, name))
                continue
            v = texts[name]
            if v is None:
                if code == 'en':
                    errors.append('en: key %s has no text' % name)
                continue
            if isinstance(v, dict):
                if 'plural' not in k:
                    errors.append('%s: %s has plural forms but is not a plural key' % (code, name))
                    continue
                if 'other' not in v:
                    errors.append('%s: %s lacks the other form' % (code, name))
                allowed = CLDR_CATEGORIES[code] | EXACT_FORMS
                for form, t in v.items():
                    if form not in ALL_FORMS:
                        errors.append('%s: %s has unknown form %r' % (code, name, form))
                    elif form not in allowed:
                        errors.append('%s: %s has form %s, which %s never selects' % (code, name, form, code))
                    if not isinstance(t, str):
                        errors.append('%s: %s form %s is not a text' % (code, name, form))
            elif not isinstance(v, str):
                errors.append('%s: %s is neither a text nor plural forms' % (code, name))
                continue
            names = set(a['name'] for a in k['args'])
            if code != 'en' and en.get(name) is not None:
                mine, english = placeholders(v, names), placeholders(en[name], names)
                if mine != english:
                    errors.append('%s: %s places {%s}, English places {%s}'
                                  % (code, name, ','.join(sorted(mine)), ','.join(sorted(english))))
            if code == 'en':
                used = placeholders(v, names)
                if used != names:
                    errors.append('en: %s places {%s} but declares {%s}'
                                  % (name, ','.join(sorted(used)), ','.join(sorted(names))))
    return errors


def untranslated_counts(keys, langs):
    res = resolved(keys, langs)
    return {code: sum(1 for k in keys if res[code][k['key']] is None) for code in LANGUAGES}
