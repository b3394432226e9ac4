#pragma once

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class QGraphicsOpacityEffect;

namespace quillory {

class AppContext;
class SignInButton;

// How a failed sign-in is told to the user.
enum class SignInFailure { Silent, NoInternet, Unable, AppleReconnect, AppleNotAvailable };
SignInFailure classifyGoogleFailure(const QString &text);
SignInFailure classifyAppleFailure(const QString &text);

// Where every signed-out user arrives: a short introduction, then the finale
// with the sign-in buttons and the legal links.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(AppContext &context, QWidget *parent = nullptr);
    ~LoginScreen() override;

    struct LegalDocument {
        QString path;
        QString label;
    };
    // The three legal pages under the website's base URL (a preference,
    // defaulting to the REST service's address).
    static constexpr const char *kLegalBaseKey = "legal_base_url";
    static QString legalBaseUrl();
    static QString legalKey(const QString &url) { return QStringLiteral("legal_") + url; }

    // Tests run the introduction faster.
    static void setTimelineScale(double scale);

    bool isWide() const;
    bool introductionRunning() const { return _introRunning; }
    bool googleBusy() const { return _googleBusy; }
    bool documentCached(int index) const { return _cached[index]; }

    void skipAnimations();
    void handleGoogleSignIn();
    void handleAppleSignIn();
    bool appleBusy() const { return _appleBusy; }

    static constexpr const char *kHomeRoute = "/home";
    static constexpr const char *kLegalRoute = "/legal";

Q_SIGNALS:
    void legalDocumentsChecked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> cacheLegalDocuments();
    QCoro::Task<void> runGoogleSignIn();
    QCoro::Task<void> runAppleSignIn();
    void showSignInFailure(SignInFailure kind, bool apple);
    void checkCachedDocuments();
    void scheduleTimeline();
    void endIntroduction();
    void restyle();
    void relayout();
    void openLegal(int index);

    AppContext &_context;
    bool _introRunning = true;
    bool _timelineScheduled = false;
    bool _finaleShown = false;
    bool _googleBusy = false;
    bool _appleBusy = false;
    bool _cached[3] = {false, false, false};
    QStringList _urls;

    QWidget *_intro;
    QLabel *_brand;
    QLabel *_motto;
    QWidget *_finale;
    QLabel *_logo;
    QLabel *_closing;
    QLabel *_finaleName;
    QWidget *_bottom;
    SignInButton *_google;
    SignInButton *_apple;
    QPushButton *_links[3];
    QLabel *_separators[2];
    QPushButton *_skip;
    QGraphicsOpacityEffect *_bottomOpacity;
    QGraphicsOpacityEffect *_introOpacity;
    QGraphicsOpacityEffect *_finaleOpacity;
};

}  // namespace quillory
