#!/usr/bin/env python3
"""Generates the typed message catalogue from the data files.

Reads catalogue/keys.json (every key with its arguments) and one
catalogue/<code>.json per language, and writes into the output folder:
  l10n/texts/<area>_texts.h         the keys of one area, what a screen includes
  l10n/app_localizations.h          the whole catalogue, built on every area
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


def area_class(area):
    return ''.join(part[0].upper() + part[1:] for part in area.split('_')) + 'Texts'


def area_header(area):
    return 'l10n/texts/%s_texts.h' % area


def declaration(k):
    args = ', '.join('%s%s' % (CPP_TYPES[a['type']], param_name(a['name'])) for a in k['args'])
    return '    QString %s(%s) const;' % (k['key'], args)


def shared_redeclarations(w, keys):
    # Declared again in each class, so that &FocusTexts::commonBack is a member
    # of FocusTexts (a pointer to a member of the virtual base converts to no
    # other class) and no class reaches a shared key by two ways.
    w('')
    w('    // The shared keys (SharedTexts), as members of this class.')
    for k in keys:
        if k['area'] == 'shared':
            w(declaration(k))


def gen_area_header(area, keys):
    lines = []
    w = lines.append
    cn = area_class(area)
    bases = data.AREAS[area] or (['shared'] if area != 'shared' else [])
    w('// Generated from app/l10n/catalogue by app/l10n/tools/gen_catalogue.py. Do not edit.')
    w('#pragma once')
    w('')
    if bases:
        for b in bases:
            w('#include "%s"' % area_header(b))
    else:
        w('#include <memory>')
        w('')
        w('#include "l10n/catalogue_runtime.h"')
    w('')
    w('namespace quillory {')
    w('')
    w('// The %s texts of the message catalogue (keys.json entries of area' % area.replace('_', ' '))
    w('// "%s"); every installed catalogue is one of these.' % area)
    if bases:
        w('class %s : %s {' % (cn, ', '.join('public virtual %s' % area_class(b) for b in bases)))
    else:
        w('class %s : public virtual l10n::TextsBase {' % cn)
    w('public:')
    w('    // As AppLocalizations::of and ::current.')
    w('    static const %s &of(const QWidget *context);' % cn)
    w('    static const %s *current();' % cn)
    w('    // The installed catalogue; English while none is installed (currentTexts()).')
    w('    static const %s &texts();' % cn)
    w('    // As lookupAppLocalizations.')
    w('    static std::unique_ptr<%s> lookup(const QString &locale);' % cn)
    w('')
    for k in keys:
        if k['area'] == area:
            w(declaration(k))
    if area != 'shared':
        shared_redeclarations(w, keys)
    w('')
    w('protected:')
    w('    %s() = default;' % cn)
    w('};')
    w('')
    w('}  // namespace quillory')
    w('')
    return '\n'.join(lines)


def gen_header(keys):
    lines = []
    w = lines.append
    leaves = [a for a in data.AREAS if a != 'shared' and not any(a in data.AREAS[b] for b in data.AREAS)]
    w('// Generated from app/l10n/catalogue by app/l10n/tools/gen_catalogue.py. Do not edit.')
    w('#pragma once')
    w('')
    w('// The whole catalogue. A screen includes the texts of its own area')
    w('// (l10n/texts/<area>_texts.h) instead, so that a new key of another area')
    w('// leaves it as it is.')
    for a in leaves:
        w('#include "%s"' % area_header(a))
    w('')
    w('namespace quillory {')
    w('')
    w('// The message catalogue of one interface language. Obtain it with')
    w('// AppLocalizations::of() inside the view tree or lookupAppLocalizations()')
    w('// outside it; every key is a getter, or a method taking its arguments,')
    w('// of the area class that holds it.')
    w('class AppLocalizations : %s {' % ', '.join('public virtual %s' % area_class(a) for a in leaves))
    w('public:')
    w('    ~AppLocalizations() override;')
    w('    AppLocalizations(const AppLocalizations &) = delete;')
    w('    AppLocalizations &operator=(const AppLocalizations &) = delete;')
    w('')
    w('    // The catalogue installed for the app (setCurrentLocale); throws')
    w('    // MissingLocalizationsError while none is installed.')
    w('    static const AppLocalizations &of(const QWidget *context);')
    w('    static const AppLocalizations *current();')
    w('')
    shared_redeclarations(w, keys)
    w('')
    w('protected:')
    w('    AppLocalizations() = default;')
    w('};')
    w('')
    for code in data.LANGUAGES:
        cn = class_name(code)
        w('class %s final : public AppLocalizations {' % cn)
        w('public:')
        w('    %s();' % cn)
        w('};')
    w('')
    w('}  // namespace quillory')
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
    w('#include "l10n/current_text.h"')
    w('')
    w('namespace quillory {')
    w('')
    for area in data.AREAS:
        cn = area_class(area)
        w('const %s &%s::of(const QWidget *context) { return AppLocalizations::of(context); }' % (cn, cn))
        w('const %s *%s::current() { return AppLocalizations::current(); }' % (cn, cn))
        w('const %s &%s::texts() { return currentTexts(); }' % (cn, cn))
        w('std::unique_ptr<%s> %s::lookup(const QString &locale) { return lookupAppLocalizations(locale); }'
          % (cn, cn))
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
    classes = [area_class(a) for a in data.AREAS if a != 'shared'] + ['AppLocalizations']
    slot = 0
    for i, k in enumerate(keys):
        owners = [area_class(k['area'])] + (classes if k['area'] == 'shared' else [])
        params = ', '.join('%s%s' % (CPP_TYPES[a['type']], param_name(a['name'])) for a in k['args'])
        vals = []
        for a in k['args']:
            p = param_name(a['name'])
            vals.append({'String': p, 'int': 'QString::number(%s)' % p,
                         'Object': 'l10n::objectText(%s)' % p}[a['type']])
        for owner in owners:
            if not k['args']:
                w('QString %s::%s() const { return text(%d); }' % (owner, k['key'], i))
            elif 'plural' in k:
                count = param_name(k['plural'])
                w('QString %s::%s(%s) const { return plural(%d, %d, %s, {%s}); }'
                  % (owner, k['key'], params, i, slot, count, ', '.join(vals)))
            else:
                w('QString %s::%s(%s) const { return format(%d, {%s}); }'
                  % (owner, k['key'], params, i, ', '.join(vals)))
        if 'plural' in k:
            slot += 1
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
    w('%s::%s() : l10n::TextsBase(l10n::kTable%s) {}' % (cn, cn, cn[len('AppLocalizations'):]))
    w('')
    w('} // namespace quillory')
    w('')
    return '\n'.join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--data', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('--areas', help='the areas the build expects, comma separated')
    opts = ap.parse_args()
    if opts.areas is not None and opts.areas.split(',') != list(data.AREAS):
        print('catalogue: the build lists the areas %s, catalogue_data.py %s'
              % (opts.areas, ','.join(data.AREAS)), file=sys.stderr)
        sys.exit(1)
    keys, langs = data.load(opts.data)
    errors = data.structural_errors(keys, langs)
    if errors:
        for e in errors:
            print('catalogue: ' + e, file=sys.stderr)
        sys.exit(1)
    out = os.path.join(opts.out, 'l10n')
    os.makedirs(out, exist_ok=True)
    os.makedirs(os.path.join(out, 'texts'), exist_ok=True)
    for area in data.AREAS:
        write_if_changed(os.path.join(opts.out, area_header(area)), gen_area_header(area, keys))
    write_if_changed(os.path.join(out, 'app_localizations.h'), gen_header(keys))
    write_if_changed(os.path.join(out, 'app_localizations.cpp'), gen_accessors(keys))
    texts = data.resolved(keys, langs)
    for code in data.LANGUAGES:
        write_if_changed(os.path.join(out, 'app_localizations_%s.cpp' % code),
                         gen_language(code, keys, texts[code]))


if __name__ == '__main__':
    main()
