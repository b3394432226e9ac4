#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>
#include <chrono>

class QLabel;

namespace quillory {

class Core;

// How the session check at start ended.
enum class SplashOutcome {
    SignedOut,      // no stored token or device id
    KeychainError,  // the credential store could not be read; nothing removed
    Valid,
    Rejected,  // the server said the token is not valid or not active
    Refused,   // the status request failed with 400 or 401
    Offline,   // any other request failure: home from the local data
    Failed,    // an unusable reply: home without a toast
};

// The first screen: prepares the local store, counts today as active, checks
// the stored session with the server, then replaces itself with the language
// choice, the login screen or home.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(Core &context, QWidget *parent = nullptr);
    ~SplashScreen() override;

    // The shortest time the splash stays up, at the context's pace.
    static constexpr std::chrono::milliseconds kMinimumDisplay{800};

    // Route names it navigates to.
    static constexpr const char *kHomeRoute = "/home";
    static constexpr const char *kLoginRoute = "/login";
    static constexpr const char *kLanguageRoute = "/language";
    static constexpr int kDashboardTab = 2;

Q_SIGNALS:
    // Emitted once, right before the navigation of the outcome.
    void finished(quillory::SplashOutcome outcome, const QString &nextRoute);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startCheck();
    QCoro::Task<void> checkAuthAndNavigate();
    void navigateToLogin(SplashOutcome outcome);
    void navigateToHome(SplashOutcome outcome);
    void go(SplashOutcome outcome, const QString &route);
    void restyle();
    void place();

    Core &_context;
    QLabel *_logo;
    QLabel *_title;
    // What failed on the way, told in the toast of the navigation.
    QStringList _problems;
    // The start is offline: the toast says the app works from its local data.
    bool _offline = false;
    bool _checkStarted = false;
};

}  // namespace quillory
