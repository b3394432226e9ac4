/*
 * Turns a locale text into one of 16 message catalogues and builds the texts that the app shows
 * from them. A locale is first reduced to a canonical language code, which selects a catalogue by
 * its position in a fixed order. setCurrentLocale installs that catalogue app-wide and must run
 * before of(), which throws while none is current. Each lookup prefers the language's own table
 * and falls back to the English one, with plural forms chosen by ICU rules and arguments put in at
 * markers. The installed catalogues and the plural rules are shared state, each behind its own
 * mutex, while the current catalogue is an atomic pointer.
 */
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <QHash>
#include <QVariant>
#include <array>
#include <atomic>
#include <map>
#include <mutex>

#include "l10n/app_localizations.h"

namespace quillory {

namespace {

// Deprecated language subtags and their preferred values (IANA language
// subtag registry). None of them lands on one of the 16 catalogue codes; the
// replacement still decides the text of the error.
const QHash<QString, QString> &replacedLanguageCodes() {
    static const QHash<QString, QString> table = {
        {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"}, {"adp", "dz"},
        {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"}, {"cjr", "mom"}, {"cka", "cmr"},
        {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"},
        {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"}, {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"},
        {"kgc", "tdf"}, {"kgh", "kml"}, {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"},
        {"kxe", "tvd"}, {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
        {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"}, {"oun", "vaj"},
        {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"}, {"pry", "prt"}, {"puz", "pub"},
        {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"}, {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"},
        {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"}, {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"},
        {"xia", "acn"}, {"xkh", "waw"}, {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"},
        {"yuu", "yug"},
    };
    return table;
}

struct ParsedLocale {
    QString language;  // canonical
    QString text;      // text form: language, script and country joined by "_"
};

// Cuts the suffix, unifies the separators, then normalises each part by its length. "zh-hant-tw"
// gives the language "zh" and the text "zh_Hant_TW"; "de_DE.UTF-8" gives "de" and "de_DE". The
// language alone selects a catalogue, and the text serves the error message.
ParsedLocale parseLocale(const QString &locale) {
    QString raw = locale.trimmed();
    // POSIX forms such as "de_DE.UTF-8" or "sr_RS@latin". Plain scans: this
    // runs at every start, and a pattern compiles anew at each call.
    for (qsizetype i = 0; i < raw.size(); ++i)
        if (raw[i] == u'.' || raw[i] == u'@') {
            raw.truncate(i);
            break;
        }
    raw.replace(u'-', u'_');
    const QStringList parts = raw.split(u'_', Qt::SkipEmptyParts);
    ParsedLocale out;
    // Blank input, or input of separators alone, leaves both fields empty. No catalogue matches an
    // empty code, so callers treat it as unsupported.
    if (parts.isEmpty()) return out;
    out.language = parts.first().toLower();
    // The table's keys are lower case, so this must follow toLower(). A code without an entry
    // stays as it is; "iw-IL" ends as "he" with the text "he_IL".
    out.language = replacedLanguageCodes().value(out.language, out.language);
    QStringList text{out.language};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &p = parts[i];
        // Four characters are taken as a script ("Hant") and two or three as a country ("DE");
        // digits such as "419" pass through toUpper() unchanged. Other lengths keep their
        // spelling.
        if (p.size() == 4)
            text << p.left(1).toUpper() + p.mid(1).toLower();
        else if (p.size() == 2 || p.size() == 3)
            text << p.toUpper();
        else
            text << p;
    }
    out.text = text.join(QLatin1Char('_'));
    return out;
}

// The comparison order of the lookup.
constexpr std::array<const char *, 16> kLookupOrder = {"ar", "de", "el", "en", "es", "fa", "fr", "it",
                                                       "ja", "ko", "nl", "no", "ru", "sv", "tr", "zh"};

// The case numbers are positions in kLookupOrder, so both must change together. The default serves
// 15, "zh", but would also take -1, which is why callers reject a negative index first.
std::unique_ptr<AppLocalizations> makeCatalogue(int index) {
    switch (index) {
        case 0:
            return std::make_unique<AppLocalizationsAr>();
        case 1:
            return std::make_unique<AppLocalizationsDe>();
        case 2:
            return std::make_unique<AppLocalizationsEl>();
        case 3:
            return std::make_unique<AppLocalizationsEn>();
        case 4:
            return std::make_unique<AppLocalizationsEs>();
        case 5:
            return std::make_unique<AppLocalizationsFa>();
        case 6:
            return std::make_unique<AppLocalizationsFr>();
        case 7:
            return std::make_unique<AppLocalizationsIt>();
        case 8:
            return std::make_unique<AppLocalizationsJa>();
        case 9:
            return std::make_unique<AppLocalizationsKo>();
        case 10:
            return std::make_unique<AppLocalizationsNl>();
        case 11:
            return std::make_unique<AppLocalizationsNo>();
        case 12:
            return std::make_unique<AppLocalizationsRu>();
        case 13:
            return std::make_unique<AppLocalizationsSv>();
        case 14:
            return std::make_unique<AppLocalizationsTr>();
        default:
            return std::make_unique<AppLocalizationsZh>();
    }
}

// An exact, case-sensitive match, so the code must already be canonical as parseLocale leaves it.
// Returns -1 when no catalogue has it.
int lookupIndex(const QString &language) {
    for (size_t i = 0; i < kLookupOrder.size(); ++i) {
        if (language == QLatin1String(kLookupOrder[i])) return int(i);
    }
    return -1;
}

// Catalogues installed app-wide are kept for the life of the process, so a
// reference taken from of() never dangles when the language changes.
std::mutex gInstalledMutex;
// Slots follow kLookupOrder and are filled on first use, under gInstalledMutex.
std::array<std::unique_ptr<AppLocalizations>, 16> gInstalled;
// Points into gInstalled without owning. Being atomic, it lets of() and current() read it without
// taking the mutex.
std::atomic<const AppLocalizations *> gCurrent{nullptr};

std::mutex gRulesMutex;

// Entries are never removed and the rules sit behind a unique_ptr, so the returned pointer stays
// valid after the lock is released. Null means ICU could not build rules for the code.
const icu::PluralRules *rulesFor(const QString &code) {
    static std::map<QString, std::unique_ptr<icu::PluralRules>> cache;
    std::lock_guard lock(gRulesMutex);
    auto it = cache.find(code);
    if (it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(code.toLatin1().constData()), status));
    // The failure is cached as a null entry too, so ICU is not asked again for the same code.
    if (U_FAILURE(status)) rules.reset();
    return cache.emplace(code, std::move(rules)).first->second.get();
}

// The name index is built once, on the first call, and holds positions in kKeys, which also index
// the texts of each language table. An unknown name gives -1.
int keyIndexOf(const QString &name) {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        h.reserve(l10n::kKeyCount);
        for (int i = 0; i < l10n::kKeyCount; ++i) h.insert(QString::fromLatin1(l10n::kKeys[i].name), i);
        return h;
    }();
    return index.value(name, -1);
}

}  // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const QString &locale)
    : std::runtime_error(
          QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". This is likely an "
                         "issue with the localizations generation tool. Please file an issue on GitHub with a "
                         "reproducible sample app and the gen-l10n configuration that was used.")
              .arg(locale)
              .toStdString()),
      _locale(locale) {}

MissingLocalizationsError::MissingLocalizationsError()
    : std::logic_error(
          "No AppLocalizations installed: set the interface language with "
          "AppLocalizations::setCurrentLocale before reading texts") {}

// Builds a fresh catalogue that the caller owns; the app-wide one is neither used nor changed. The
// error carries the normalised text, so "iw-IL" is reported as "he_IL".
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString &locale) {
    const ParsedLocale parsed = parseLocale(locale);
    const int index = lookupIndex(parsed.language);
    if (index < 0) throw UnsupportedLocaleError(parsed.text);
    return makeCatalogue(index);
}

// Holds the same 16 codes as kLookupOrder in a different order, so a position here must not be
// used as a catalogue index. A new language needs an entry in both lists and a case in
// makeCatalogue.
const QStringList &supportedLanguageCodes() {
    static const QStringList codes = {"en", "de", "es", "fr", "it", "nl", "sv", "no",
                                      "tr", "el", "ru", "zh", "ja", "ko", "ar", "fa"};
    return codes;
}

QString canonicalLanguageCode(const QString &locale) {
    return parseLocale(locale).language;
}

bool isSupportedLocale(const QString &locale) {
    return lookupIndex(canonicalLanguageCode(locale)) >= 0;
}

// Region and spelling do not matter: "AR-eg" is reduced to "ar" first. Arabic and Persian are the
// right-to-left languages among the 16 codes.
bool isRtl(const QString &locale) {
    const QString code = canonicalLanguageCode(locale);
    return code == QLatin1String("ar") || code == QLatin1String("fa");
}

QString localDigits(const QString &text, const QString &languageCode) {
    // The app writes Arabic numbers with the digits 0-9, as its Arabic texts
    // do, although ICU's Arabic number format uses Arabic-Indic digits.
    if (languageCode == QLatin1String("ar")) return text;
    return nativeDigits(text, languageCode);
}

// Asks ICU to format 0 and takes the result as the language's zero, then shifts each ASCII digit
// by its distance from '0'. For "fa" the zero is U+06F0, so '7' becomes U+06F7. Other characters
// are copied, so "1:05" keeps its colon.
QString nativeDigits(const QString &text, const QString &languageCode) {
    const QString code = languageCode == QLatin1String("no") ? QStringLiteral("nb") : languageCode;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale(code.toLatin1().constData()), status));
    if (U_FAILURE(status) || !format) return text;
    icu::UnicodeString zero;
    format->format(int32_t(0), zero);
    // The shift needs a zero of exactly one code point. With a longer result, or a language that
    // already writes '0', the text goes back unchanged.
    if (zero.countChar32() != 1 || zero.char32At(0) == U'0') return text;
    const char32_t base = char32_t(zero.char32At(0));
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            const char32_t digit = base + char32_t(c.unicode() - u'0');
            // Goes through UCS-4 because a digit outside the basic plane needs two QChars.
            out += QString::fromUcs4(&digit, 1);
        } else {
            out += c;
        }
    }
    return out;
}

namespace l10n {

QString objectText(const QVariant &value) {
    return value.toString();
}

QString pluralCategory(int count, const QString &languageCode) {
    const icu::PluralRules *rules = rulesFor(languageCode);
    // Without rules each count falls into "other", the category that needs no rule.
    if (!rules) return QStringLiteral("other");
    const icu::UnicodeString keyword = rules->select(int32_t(count));
    // The length is passed because an ICU string buffer need not end in a zero. fromUtf16 copies
    // the characters before keyword goes away.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(keyword.getBuffer()), keyword.length());
}

// Forms for exactly 0, 1 and 2 win over the language's category. Without a zero form, 0 in French
// falls to the category "one"; 21 in Russian is also "one" and takes forms.one. Callers check that
// forms.other is set, as it is the last resort.
const char *choosePluralForm(const PluralForms &forms, int count, const QString &languageCode) {
    if (count == 0 && forms.zero) return forms.zero;
    if (count == 1 && forms.one) return forms.one;
    if (count == 2 && forms.two) return forms.two;
    const QString category = pluralCategory(count, languageCode);
    const char *chosen = nullptr;
    if (category == QLatin1String("zero"))
        chosen = forms.zero;
    else if (category == QLatin1String("one"))
        chosen = forms.one;
    else if (category == QLatin1String("two"))
        chosen = forms.two ? forms.two : forms.few;
    else if (category == QLatin1String("few"))
        chosen = forms.few;
    else if (category == QLatin1String("many"))
        chosen = forms.many;
    // Reached with null for the category "other" and for a category whose form this language
    // leaves out.
    return chosen ? chosen : forms.other;
}

// Replaces each marker, U+0001 followed by a digit character, with the argument of that number:
// U+0001 and '1' insert args.data[1]. Inserted text is not scanned again, so an argument cannot
// bring in a marker of its own.
QString fill(const char *utf8, Args args) {
    const QString stored = QString::fromUtf8(utf8);
    QString out;
    out.reserve(stored.size() + 16);
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == QChar(0x01) && i + 1 < stored.size()) {
            // A character below '0' wraps to a huge index and fails the range check like one that
            // is too large. The marker is then dropped without inserting anything.
            const size_t arg = size_t(stored[i + 1].unicode() - u'0');
            if (arg < args.size) out += args.data[arg];
            ++i;
        } else {
            out += stored[i];
        }
    }
    return out;
}

}  // namespace l10n

// Keeps a pointer to the table, which must outlive this object. The table's code also becomes the
// language for the plural rules.
l10n::TextsBase::TextsBase(const LanguageTable &table) : _table(&table), _localeName(QString::fromLatin1(table.code)) {}

l10n::TextsBase::~TextsBase() = default;

AppLocalizations::~AppLocalizations() = default;

// The widget is ignored: one catalogue serves the whole app. Use current() where having none
// installed is a normal case, since it returns null instead of throwing.
const AppLocalizations &AppLocalizations::of(const QWidget *) {
    const AppLocalizations *current = gCurrent.load();
    if (!current) throw MissingLocalizationsError();
    return *current;
}

const AppLocalizations *AppLocalizations::current() {
    return gCurrent.load();
}

void l10n::TextsBase::setCurrentLocale(const QString &locale) {
    const ParsedLocale parsed = parseLocale(locale);
    const int index = lookupIndex(parsed.language);
    // Thrown before any shared state is touched, so the previous language stays current.
    if (index < 0) throw UnsupportedLocaleError(parsed.text);
    std::lock_guard lock(gInstalledMutex);
    // Switching back to a language reuses its object, so references taken earlier still point to
    // the same catalogue.
    if (!gInstalled[size_t(index)]) gInstalled[size_t(index)] = makeCatalogue(index);
    gCurrent.store(gInstalled[size_t(index)].get());
}

void l10n::TextsBase::clearCurrentLocale() {
    // Only the pointer is reset. The catalogues stay in gInstalled, so references already handed
    // out remain valid.
    gCurrent.store(nullptr);
}

// A text not yet translated in this language is the English one, built by the
// English rules.
QString l10n::TextsBase::text(int key) const {
    const char *t = _table->texts[key];
    return QString::fromUtf8(t ? t : l10n::kTableEn.texts[key]);
}

QString l10n::TextsBase::format(int key, std::initializer_list<QString> args) const {
    const char *t = _table->texts[key];
    return l10n::fill(t ? t : l10n::kTableEn.texts[key], args);
}

// Tries this language's plural forms, then its single text, then the English forms, then the
// English text. A set `other` is the sign that a slot has forms.
QString l10n::TextsBase::plural(int key, int slot, int count, std::initializer_list<QString> args) const {
    const l10n::PluralForms &forms = _table->plurals[slot];
    if (forms.other) return l10n::fill(l10n::choosePluralForm(forms, count, _localeName), args);
    if (const char *single = _table->texts[key]) return l10n::fill(single, args);
    const l10n::PluralForms &english = l10n::kTableEn.plurals[slot];
    // The rules must match the table the forms come from. By Russian rules 21 is "one" and would
    // pick the English singular.
    if (english.other) return l10n::fill(l10n::choosePluralForm(english, count, QStringLiteral("en")), args);
    return l10n::fill(l10n::kTableEn.texts[key], args);
}

bool l10n::TextsBase::hasKey(const QString &key) {
    return keyIndexOf(key) >= 0;
}

QStringList l10n::TextsBase::keyNames() {
    QStringList names;
    names.reserve(l10n::kKeyCount);
    for (int i = 0; i < l10n::kKeyCount; ++i) names << QString::fromLatin1(l10n::kKeys[i].name);
    return names;
}

// True when a lookup would find this language's own text or plural forms rather than fall back to
// English. An unknown key counts as not translated.
bool l10n::TextsBase::isTranslated(const QString &key) const {
    const int i = keyIndexOf(key);
    if (i < 0) return false;
    const int slot = l10n::kKeys[i].pluralSlot;
    return _table->texts[i] != nullptr || (slot >= 0 && _table->plurals[slot].other != nullptr);
}

// Looks up a text by its key name at run time, with the same fallback order as plural(). An
// unknown key gives a null string.
QString l10n::TextsBase::byName(const QString &key, const QStringList &args) const {
    const int i = keyIndexOf(key);
    if (i < 0) return {};
    const l10n::KeyInfo &info = l10n::kKeys[i];
    // Missing arguments read as empty texts; extra ones are ignored.
    QStringList values = args.mid(0, info.argCount);
    while (values.size() < info.argCount) values << QString();
    // Takes a pointer into values, so the padding above must be finished first.
    const l10n::Args list{values.constData(), size_t(values.size())};
    const char *t = _table->texts[i];
    if (info.pluralSlot < 0) return l10n::fill(t ? t : l10n::kTableEn.texts[i], list);
    // The count is read back from its text; a missing or non-numeric argument counts as 0 and can
    // select the zero form.
    const int count = values[info.countArg].toInt();
    const l10n::PluralForms &forms = _table->plurals[info.pluralSlot];
    if (forms.other) return l10n::fill(l10n::choosePluralForm(forms, count, _localeName), list);
    if (t) return l10n::fill(t, list);
    const l10n::PluralForms &english = l10n::kTableEn.plurals[info.pluralSlot];
    if (english.other) return l10n::fill(l10n::choosePluralForm(english, count, QStringLiteral("en")), list);
    return l10n::fill(l10n::kTableEn.texts[i], list);
}

}  // namespace quillory
