/*
 * Keeps the chosen theme name, stores and signals each change, then passes it to the server
 * through an injected request. The name is resolved to a full theme on demand, for the language
 * the caller gives.
 */
#include "providers/theme.provider.h"

#include <QDebug>
#include <QPixmapCache>
#include <QPointer>

#include "config/app_themes.h"
#include "services/preferences.h"

namespace quillory {

namespace {
const QString kSelectedTheme = QStringLiteral("selected_theme");
}

ThemeProvider::ThemeProvider(Preferences &store, QString initialTheme, QObject *parent)
    : QObject(parent), _store(store), _themeName(std::move(initialTheme)) {}

QString ThemeProvider::getInitialTheme(const PreferenceReader &prefs) {
    return prefs.getString(kSelectedTheme, AppThemes::kDefault);
}

AppTheme ThemeProvider::theme(const QString &languageCode) const {
    return AppThemes::getTheme(_themeName, languageCode);
}

void ThemeProvider::setTheme(const QString &name) {
    if (name == _themeName) return;
    _themeName = name;
    _store.setString(kSelectedTheme, name);
    // Pictures drawn for the old look must not be reused by the new one.
    QPixmapCache::clear();
    Q_EMIT changed();
    syncToServer(name);  // fire and forget: the device keeps its choice whatever the server says
}

// The name is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<void> ThemeProvider::syncToServer(QString name) {
    if (!_request) co_return;
    // A local copy keeps the callable alive if the provider is destroyed during the wait.
    const ProfileThemeRequest request = _request;
    QPointer<ThemeProvider> self(this);
    try {
        const int status = co_await request(QStringLiteral("PUT"), name);
        // A 400 reply to PUT leads to a POST, but only while this theme is still the current one,
        // so a slow reply cannot send an outdated choice.
        if (status == 400 && self && self->_themeName == name) co_await request(QStringLiteral("POST"), name);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Theme] sync failed:" << e.what();
    }
}

}  // namespace quillory
