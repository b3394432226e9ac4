/*
 * Holds the interface language and applies it to the application's layout direction and the shared
 * texts. Incoming codes pass through isSupported and canonicalCode, so _code is a canonical entry
 * of the catalogue's list or "en". The constructor applies the language silently, while setLocale
 * also signals and stores it.
 */
#include "providers/locale.provider.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHash>

#include "l10n/texts/shared_texts.h"
#include "services/preferences.h"

namespace quillory {

namespace {
const QString kAppLanguage = QStringLiteral("app_language");
const QString kEnglish = QStringLiteral("en");
}  // namespace

LocaleProvider::LocaleProvider(Preferences &store, QString initialCode, QObject *parent)
    : QObject(parent), _store(store), _code(isSupported(initialCode) ? canonicalCode(initialCode) : kEnglish) {
    applyLanguage();
}

// The catalogue owns the language list and the code clean-up.
const QStringList &LocaleProvider::appLocales() {
    return supportedLanguageCodes();
}

QString LocaleProvider::canonicalCode(const QString &code) {
    return canonicalLanguageCode(code);
}

bool LocaleProvider::isSupported(const QString &code) {
    // The code is cleaned up before the lookup, so "de_AT" is tested as "de".
    return appLocales().contains(canonicalCode(code));
}

QString LocaleProvider::getInitialLocale(const PreferenceReader &prefs) {
    const QString stored = prefs.getString(kAppLanguage, kEnglish);
    return isSupported(stored) ? canonicalCode(stored) : kEnglish;
}

QString LocaleProvider::getLanguageName(const QString &code) {
    // Built once, on the first call. Codes are looked up exactly as given, so "de-AT" yields
    // "English" unless the caller canonicalises it first.
    static const QHash<QString, QString> names{
        {"en", QStringLiteral("English")},  {"de", QStringLiteral("Deutsch")},  {"es", QStringLiteral("Español")},
        {"fr", QStringLiteral("Français")}, {"it", QStringLiteral("Italiano")}, {"nl", QStringLiteral("Nederlands")},
        {"sv", QStringLiteral("Svenska")},  {"no", QStringLiteral("Norsk")},    {"tr", QStringLiteral("Türkçe")},
        {"el", QStringLiteral("Ελληνικά")}, {"ru", QStringLiteral("Русский")},  {"zh", QStringLiteral("中文")},
        {"ja", QStringLiteral("日本語")},   {"ko", QStringLiteral("한국어")},   {"ar", QStringLiteral("العربية")},
        {"fa", QStringLiteral("فارسی")}};
    return names.value(code, QStringLiteral("English"));
}

bool LocaleProvider::isRTL() const {
    return isRtl(_code);
}

void LocaleProvider::setLocale(const QString &code) {
    const QString next = isSupported(code) ? canonicalCode(code) : kEnglish;
    // The comparison uses the canonical code, so going from "de" to "de-AT" neither signals nor
    // writes to the store.
    if (next == _code) return;
    _code = next;
    // Applied before the signal, so that listeners retranslating themselves already find the new
    // direction and texts.
    applyLanguage();
    Q_EMIT changed();
    _store.setString(kAppLanguage, _code);
}

void LocaleProvider::applyLanguage() {
    // Top-level windows and dialogs follow the language's direction; the app
    // frame itself stays left to right and screens mirror through AppDirection.
    QGuiApplication::setLayoutDirection(isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    try {
        SharedTexts::setCurrentLocale(_code);
    } catch (const std::exception &e) {
        // The failure is only logged: _code and the layout direction stay changed, and setLocale
        // still goes on to signal and store.
        qWarning().noquote() << "[Locale] catalogue not installed:" << e.what();
    }
}

}  // namespace quillory
