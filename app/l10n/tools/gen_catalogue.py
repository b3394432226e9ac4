#!/usr/bin/env python3
"""Generates the typed message catalogue from the data files.

Reads catalogue/keys.json (every key with its arguments) and one
catalogue/<code>.json per language, and writes into the output folder:
  l10n/app_localizations.h          the class every screen includes
  l10n/app_localizations.cpp        the accessors (one small function per key)
  l10n/app_localizations_<code>.cpp one table per language

Texts are stored as tables of UTF-8 literals, so 16 languages of some
1,400 keys stay cheap to compile. A placeholder {name} of a declared
argument becomes the byte 0x01 followed by the argument's index; every
other brace is literal text.
"""
import argparse
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue_data as data  # noqa: E402

CPP_TYPES = {'String': 'const QString &', 'int': 'int ', 'Object': 'const QVariant &'}
FORMS = ['zero', 'one', 'two', 'few', 'many', 'other']


def c_literal(text):
    out = ['"']
    for b in text.encode('utf-8'):
        ch = chr(b)
        if ch == '"':
            out.append('\\"')
        elif ch == '\\':
            out.append('\\\\')
        elif 0x20 <= b < 0x7f:
            out.append(ch)
        else:
            out.append('\\%03o' % b)
    out.append('"')
    return ''.join(out)


def encode(text, arg_names):
    if not arg_names:
        return text
    index = {n: i for i, n in enumerate(arg_names)}

    def repl(m):
        name = m.group(1)
        if name in index:
            return '\x01' + chr(0x30 + index[name])
        return m.group(0)
    return re.sub(r'\{([A-Za-z0-9_]+)\}', repl, text)


def param_name(name):
    return 'a' + name if name[0].isdigit() else name


def write_if_changed(path, content):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == content:
                return
    except FileNotFoundError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(content)


def class_name(code):
    return 'AppLocalizations' + code[0].upper() + code[1:]


def gen_header(keys):
    lines = []
    w = lines.append
    w('// Generated from app/l10n/catalogue by app/l10n/tools/gen_catalogue.py. Do not edit.')
    w('#pragma once')
    w('')
    w('#include "l10n/catalogue_runtime.h"')
    w('')
    w('namespace quillory {')
    w('')
    w('// The message catalogue of one interface language. Obtain it with')
    w('// AppLocalizations::of() inside the view tree or lookupAppLocalizations()')
    w('// outside it; every key is a getter, or a method taking its arguments.')
    w('class AppLocalizations {')
    w('public:')
    w('    virtual ~AppLocalizations();')
    w('    AppLocalizations(const AppLocalizations &) = delete;')
    w('    AppLocalizations &operator=(const AppLocalizations &) = delete;')
    w('')
    w('    // Canonical language code of this catalogue ("en", "de", ...).')
    w('    const QString &localeName() const { return _localeName; }')
    w('')
    w('    // The catalogue installed for the app (setCurrentLocale); throws')
    w('    // MissingLocalizationsError while none is installed.')
    w('    static const AppLocalizations &of(const QWidget *context);')
    w('    static const AppLocalizations *current();')
    w('    // Installs the catalogue of a language app-wide; throws')
    w('    // UnsupportedLocaleError for a language outside the 16.')
    w('    static void setCurrentLocale(const QString &locale);')
    w('    static void clearCurrentLocale();')
    w('')
    w('    // Text of a key given by name, arguments as texts in declaration order')
    w('    // (the count of a plural key as decimal digits). A null QString for an')
    w('    // unknown key.')
    w('    QString byName(const QString &key, const QStringList &args = {}) const;')
    w('    static bool hasKey(const QString &key);')
    w('    static QStringList keyNames();')
    w('    // Whether this language stores its own text for a key (not the English')
    w('    // stand-in of a text not yet translated).')
    w('    bool isTranslated(const QString &key) const;')
    w('')
    for i, k in enumerate(keys):
        args = ', '.join('%s%s' % (CPP_TYPES[a['type']], param_name(a['name'])) for a in k['args'])
        if k['args']:
            w('    QString %s(%s) const;' % (k['key'], args))
        else:
            w('    QString %s() const;' % k['key'])
    w('')
    w('protected:')
    w('    explicit AppLocalizations(const l10n::LanguageTable &table);')
    w('')
    w('private:')
    w('    QString text(int key) const;')
    w('    QString format(int key, std::initializer_list<QString> args) const;')
    w('    QString plural(int key, int slot, int count, std::initializer_list<QString> args) const;')
    w('')
    w('    const l10n::LanguageTable *_table;')
    w('    QString _localeName;')
    w('};')
    w('')
    for code in data.LANGUAGES:
        cn = class_name(code)
        w('class %s final : public AppLocalizations {' % cn)
        w('public:')
        w('    %s();' % cn)
        w('};')
    w('')
    w('} // namespace quillory')
    w('')
    return '\n'.join(lines)


def gen_accessors(keys):
    lines = []
    w = lines.append
    w('// Generated from app/l10n/catalogue by app/l10n/tools/gen_catalogue.py. Do not edit.')
    w('#include "l10n/app_localizations.h"')
    w('')
    w('#include <QVariant>')
    w('')
    w('namespace quillory {')
    w('')
    w('namespace l10n {')
    w('const int kKeyCount = %d;' % len(keys))
    w('const int kPluralCount = %d;' % sum(1 for k in keys if 'plural' in k))
    w('const KeyInfo kKeys[] = {')
    slot = 0
    for k in keys:
        pl = -1
        count_arg = -1
        if 'plural' in k:
            pl = slot
            slot += 1
            count_arg = [a['name'] for a in k['args']].index(k['plural'])
        w('    {%s, %d, %d, %d},' % (c_literal(k['key']), len(k['args']), pl, count_arg))
    w('};')
    w('} // namespace l10n')
    w('')
    slot = 0
    for i, k in enumerate(keys):
        params = ', '.join('%s%s' % (CPP_TYPES[a['type']], param_name(a['name'])) for a in k['args'])
        vals = []
        for a in k['args']:
            p = param_name(a['name'])
            vals.append({'String': p, 'int': 'QString::number(%s)' % p,
                         'Object': 'l10n::objectText(%s)' % p}[a['type']])
        if not k['args']:
            w('QString AppLocalizations::%s() const { return text(%d); }' % (k['key'], i))
        elif 'plural' in k:
            count = param_name(k['plural'])
            w('QString AppLocalizations::%s(%s) const { return plural(%d, %d, %s, {%s}); }'
              % (k['key'], params, i, slot, count, ', '.join(vals)))
            slot += 1
        else:
            w('QString AppLocalizations::%s(%s) const { return format(%d, {%s}); }'
              % (k['key'], params, i, ', '.join(vals)))
    w('')
    w('} // namespace quillory')
    w('')
    return '\n'.join(lines)


def gen_language(code, keys, texts):
    lines = []
    w = lines.append
    cn = class_name(code)
    w('// Generated from app/l10n/catalogue/%s.json by app/l10n/tools/gen_catalogue.py. Do not edit.' % code)
    w('#include "l10n/app_localizations.h"')
    w('')
    w('namespace quillory {')
    w('namespace {')
    w('')
    w('const char *const kTexts[] = {')
    plurals = []
    for k in keys:
        v = texts[k['key']]
        names = [a['name'] for a in k['args']]
        if isinstance(v, dict):
            w('    nullptr,')
            plurals.append('    {%s},' % ', '.join(
                c_literal(encode(v[f], names)) if f in v else 'nullptr' for f in FORMS))
        else:
            w('    %s,' % ('nullptr' if v is None else c_literal(encode(v, names))))
            if 'plural' in k:
                plurals.append('    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},')
    w('};')
    w('')
    w('const l10n::PluralForms kPlurals[] = {')
    lines.extend(plurals)
    w('};')
    w('')
    w('} // namespace')
    w('')
    w('namespace l10n {')
    w('extern const LanguageTable kTable%s;' % cn[len('AppLocalizations'):])
    w('const LanguageTable kTable%s = {"%s", kTexts, kPlurals};' % (cn[len('AppLocalizations'):], code))
    w('} // namespace l10n')
    w('')
    w('%s::%s() : AppLocalizations(l10n::kTable%s) {}' % (cn, cn, cn[len('AppLocalizations'):]))
    w('')
    w('} // namespace quillory')
    w('')
    return '\n'.join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--data', required=True)
    ap.add_argument('--out', required=True)
    opts = ap.parse_args()
    keys, langs = data.load(opts.data)
    errors = data.structural_errors(keys, langs)
    if errors:
        for e in errors:
            print('catalogue: ' + e, file=sys.stderr)
        sys.exit(1)
    out = os.path.join(opts.out, 'l10n')
    os.makedirs(out, exist_ok=True)
    write_if_changed(os.path.join(out, 'app_localizations.h'), gen_header(keys))
    write_if_changed(os.path.join(out, 'app_localizations.cpp'), gen_accessors(keys))
    texts = data.resolved(keys, langs)
    for code in data.LANGUAGES:
        write_if_changed(os.path.join(out, 'app_localizations_%s.cpp' % code),
                         gen_language(code, keys, texts[code]))


if __name__ == '__main__':
    main()
