#pragma once

// What the generated catalogue stands on: the storage of one language's
// texts, the errors of the lookup and the language helpers. Screens include
// the texts of their area ("l10n/texts/<area>_texts.h"), which include this.

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <stdexcept>

class QWidget;
class QVariant;

namespace quillory {

class AppLocalizations;

// Raised by the lookup for a language outside the 16 of the catalogue.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const QString &locale);
    // The locale's text form as the message names it ("pt_BR").
    const QString &locale() const { return _locale; }

private:
    QString _locale;
};

// Raised by AppLocalizations::of while no catalogue is installed.
class MissingLocalizationsError : public std::logic_error {
public:
    MissingLocalizationsError();
};

// A new catalogue of the locale's language ("de", "de_AT", "de-AT"); only the
// language subtag counts, after deprecated codes are replaced ("iw" -> "he").
// Throws UnsupportedLocaleError for any other language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString &locale);

// The 16 interface languages in the app's order (en, de, es, ... ar, fa).
const QStringList &supportedLanguageCodes();
inline const QStringList &appLocales() {
    return supportedLanguageCodes();
}
// The language subtag of a locale, lower case, deprecated codes replaced.
QString canonicalLanguageCode(const QString &locale);
bool isSupportedLocale(const QString &locale);
// Arabic and Persian run right to left.
bool isRtl(const QString &locale);
// Rewrites the digits 0-9 of a finished text into the language's own digits
// where its number format uses another digit set (of the 16 only Persian).
QString localDigits(const QString &text, const QString &languageCode);
// The same rewrite for every language whose number format has its own
// digits, Arabic included (the planner's and focus week's figures).
QString nativeDigits(const QString &text, const QString &languageCode);

namespace l10n {

// Forms of one plural key in one language; nullptr where not supplied.
struct PluralForms {
    const char *zero;
    const char *one;
    const char *two;
    const char *few;
    const char *many;
    const char *other;
};

// One language: a UTF-8 text per key (nullptr = not yet translated, or a
// plural key with forms) and the forms of each plural key.
struct LanguageTable {
    const char *code;
    const char *const *texts;
    const PluralForms *plurals;
};

struct KeyInfo {
    const char *name;
    int argCount;
    int pluralSlot;  // -1 for keys without plural forms
    int countArg;    // index of the count among the arguments, -1 if none
};

extern const int kKeyCount;
extern const int kPluralCount;
extern const KeyInfo kKeys[];
extern const LanguageTable kTableEn;

QString objectText(const QVariant &value);

// What every area's texts read: one language's table. Each area of the
// catalogue is a class of its own (l10n/texts/<area>_texts.h); a catalogue is
// all of them at once, over this one virtual base.
class TextsBase {
public:
    virtual ~TextsBase();
    TextsBase(const TextsBase &) = delete;
    TextsBase &operator=(const TextsBase &) = delete;

    // Canonical language code of this catalogue ("en", "de", ...).
    const QString &localeName() const { return _localeName; }

    // Installs the catalogue of a language app-wide; throws
    // UnsupportedLocaleError for a language outside the 16.
    static void setCurrentLocale(const QString &locale);
    static void clearCurrentLocale();

    // Text of a key given by name, arguments as texts in declaration order
    // (the count of a plural key as decimal digits). A null QString for an
    // unknown key.
    QString byName(const QString &key, const QStringList &args = {}) const;
    static bool hasKey(const QString &key);
    static QStringList keyNames();
    // Whether this language stores its own text for a key (not the English
    // stand-in of a text not yet translated).
    bool isTranslated(const QString &key) const;

protected:
    // Only the language's own class, the most derived, builds the base with
    // its table.
    TextsBase() = default;
    explicit TextsBase(const LanguageTable &table);

    QString text(int key) const;
    QString format(int key, std::initializer_list<QString> args) const;
    QString plural(int key, int slot, int count, std::initializer_list<QString> args) const;

private:
    const LanguageTable *_table = nullptr;
    QString _localeName;
};

// Which plural form a count takes: exact 0/1/2 first, then the CLDR category
// of the language with its fallbacks. Returns the chosen text (never null when
// forms.other is set).
const char *choosePluralForm(const PluralForms &forms, int count, const QString &languageCode);
// The CLDR cardinal category name of a whole number ("one", "few", ...).
QString pluralCategory(int count, const QString &languageCode);
struct Args {
    const QString *data;
    size_t size;
    Args(const QString *d, size_t n) : data(d), size(n) {}
};

// Builds a stored text: each 0x01 + index byte pair becomes that argument.
QString fill(const char *utf8, Args args);
inline QString fill(const char *utf8, std::initializer_list<QString> args) {
    return fill(utf8, Args(args.begin(), args.size()));
}

}  // namespace l10n
}  // namespace quillory
