#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quillory {

class PreferenceReader;
class Preferences;

// The interface language (a bare language code) and its text direction.
class LocaleProvider : public QObject {
    Q_OBJECT
public:
    // Stores each change in `store`, which outlives the provider.
    LocaleProvider(Preferences &store, QString initialCode, QObject *parent = nullptr);

    // The 16 interface languages in the app's order.
    static const QStringList &appLocales();
    static bool isSupported(const QString &code);
    // The language part of a code, lower case, with deprecated codes replaced
    // ("iw" → "he", "in" → "id", …); "de-AT" and "de_AT" give "de".
    static QString canonicalCode(const QString &code);
    // The stored `app_language`; "en" when none is stored or it is not one of
    // the 16 (an unusable stored code must not break every later start).
    static QString getInitialLocale(const PreferenceReader &prefs);
    // Native name of a language; "English" for any code outside the table.
    static QString getLanguageName(const QString &code);

    const QString &languageCode() const { return _code; }
    QLocale locale() const { return QLocale(_code); }
    bool isRTL() const;

    // Switches the language: listeners hear it first, then it is stored. A
    // code outside the 16 switches to English.
    void setLocale(const QString &code);

Q_SIGNALS:
    void changed();

private:
    void applyLanguage();

    Preferences &_store;
    QString _code;
};

}  // namespace quillory
