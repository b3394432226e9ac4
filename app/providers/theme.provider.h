#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

namespace quillory {

struct AppTheme;
class PreferenceReader;
class Preferences;

// The current visual theme: held for the whole process, stored under
// `selected_theme` and sent to the server when it changes.
class ThemeProvider : public QObject {
    Q_OBJECT
public:
    // Sends the profile theme to the server: `method` is "PUT" or "POST", the
    // body {"themeName": name}, silent. Gives the reply's HTTP status, or 0
    // when the request failed without one.
    using ProfileThemeRequest = std::function<QCoro::Task<int>(QString method, QString themeName)>;

    // Stores each change in `store`, which outlives the provider.
    ThemeProvider(Preferences &store, QString initialTheme, QObject *parent = nullptr);

    // The stored `selected_theme`, or "default".
    static QString getInitialTheme(const PreferenceReader &prefs);

    const QString &themeName() const { return _themeName; }
    AppTheme theme(const QString &languageCode) const;

    // Changes, stores and publishes the theme; a no-op for the current one.
    void setTheme(const QString &name);

    void setProfileThemeRequest(ProfileThemeRequest request) { _request = std::move(request); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> syncToServer(QString name);

    Preferences &_store;
    QString _themeName;
    ProfileThemeRequest _request;
};

}  // namespace quillory
