/*
 * Declares the widget shown before sign-in, the kinds of sign-in failure, and two functions that
 * pick a kind from a text. The widget keeps the introduction's progress flags and animation
 * controllers beside the sign-in flags, URLs and buttons, and exposes many of the flags through
 * read-only getters. Sign-in and document caching are tasks that yield no value, so a caller
 * learns the state from those getters or from the signal.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "config/api_config.h"
#include "ui/animation_clock.h"

class QEasingCurve;
class QPushButton;
class QGraphicsOpacityEffect;

namespace quillory {

// The class below holds these only through pointers and references, so including this header does
// not pull in their definitions.
class AnimatedBranding;
class AnimationController;
class SignInModule;
class PreferenceReader;
class DevicesPicture;
class FoldBand;
class LegalLinks;
class LoginFinale;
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
    explicit LoginScreen(SignInModule &context, QWidget *parent = nullptr);
    ~LoginScreen() override;

    struct LegalDocument {
        QString path;
        QString label;
    };
    // The three legal pages under the website's base URL (a preference,
    // defaulting to the REST service's address).
    static constexpr const char *kLegalBaseKey = kLegalBaseUrlPreference;
    // Static and given its preferences explicitly, so the address can be worked out without a
    // screen.
    static QString legalBaseUrl(const PreferenceReader &prefs);
    // The whole URL is part of the key, so a different base URL gives different keys and does not
    // match entries stored under the old ones.
    static QString legalKey(const QString &url) { return QStringLiteral("legal_") + url; }

    bool isWide() const;
    bool isWidePortrait() const;
    // True from construction on, before the widget is first shown.
    bool introductionRunning() const { return _introRunning; }
    bool phase3Shown() const { return _phase3Shown; }
    bool phase4Shown() const { return _phase4Shown; }
    bool phoneFinaleShown() const { return _phoneFinaleShown; }
    bool wideFinaleShown() const { return _wideFinaleShown; }
    bool googleBusy() const { return _googleBusy; }
    // The index must be 0 to 2, as it goes unchecked into a three-element array.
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
    // Being coroutines, these can suspend and let the event loop run, so other events may change
    // the screen's state before they resume.
    QCoro::Task<void> cacheLegalDocuments();
    QCoro::Task<void> runGoogleSignIn();
    QCoro::Task<void> runAppleSignIn();
    void showSignInFailure(SignInFailure kind, bool apple);
    void checkCachedDocuments();
    void scheduleTimeline();
    void endIntroduction();
    void restyle();
    void relayout();
    void syncModules();
    void clearModules();
    void layoutPhone(int bottomTop);
    void layoutWide(int bottomTop);
    void openLegal(int index);
    QString fontFamily() const;

    // Held by reference, so the context must outlive the screen.
    SignInModule &_context;
    // The context's pace when the screen was made: the introduction, its
    // modules and the web sign-in page's waits run at it.
    AnimationClock _pace;
    // The introduction.
    bool _introRunning = true;
    // A widget can receive more than one show event, so scheduling is remembered apart from
    // whether the introduction is running.
    bool _timelineScheduled = false;
    bool _phase3Shown = false;
    bool _phase4Shown = false;
    bool _phoneFinaleShown = false;
    bool _wideFinaleShown = false;
    int _builtLayout = -1;  // which layout the modules were made for
    // These pointers have no default value, so the constructor must set each one before it is
    // read.
    AnimationController *_monitorPicture;
    AnimationController *_phonePicture;
    AnimationController *_tabletPicture;
    AnimationController *_buttons;
    AnimationController *_phase2FadeOut;
    AnimationController *_phase3FadeOut;
    AnimationController *_phase3SlideUp;
    AnimationController *_phase4FadeOut;
    AnimationController *_wideFadeOut;

    FoldBand *_brandBand;
    // A QPointer turns null when its widget is destroyed, so test it before use.
    QPointer<AnimatedBranding> _branding;
    FoldBand *_devicesBand;
    DevicesPicture *_devices;
    FoldBand *_repetitionBand;
    QPointer<QWidget> _repetition;
    FoldBand *_phaseBand;
    QPointer<QWidget> _analytics;
    QPointer<QWidget> _generator;
    FoldBand *_wideBand;
    QPointer<QWidget> _wideModules[3];
    LoginFinale *_finale;

    // Sign-in.
    bool _googleBusy = false;
    bool _appleBusy = false;
    bool _cached[3] = {false, false, false};
    QStringList _urls;
    QWidget *_bottom;
    QGraphicsOpacityEffect *_bottomOpacity;
    SignInButton *_google;
    SignInButton *_apple;
    LegalLinks *_legal;
    QPushButton *_links[3];
    QPushButton *_skip;
};

}  // namespace quillory
