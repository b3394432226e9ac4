/*
 * Plays a timed introduction and then offers Google and Apple sign-in with three legal links.
 * scheduleTimeline() starts controllers and sets phase flags; syncModules() turns the flags into
 * child widgets, and relayout() turns controller values into geometry and opacity. Skipping moves
 * the flags and fades straight to their end. Both sign-ins run as detached coroutines under two
 * busy flags, classify failures by their text and go to the home route on success. The screen can
 * be destroyed while they wait, so they hold it by QPointer and test that before they show a
 * result.
 */
#include "features/sign_in/ui/login.screen.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "config/api_config.h"
#include "config/app_themes.h"
#include "core/core.h"
#include "features/sign_in/google_sign_in.service.h"
#include "features/sign_in/sign_in_module.h"
#include "features/sign_in/ui/login/ai_card_generator_animation.h"
#include "features/sign_in/ui/login/animated_branding.h"
#include "features/sign_in/ui/login/learning_analytics_animation.h"
#include "features/sign_in/ui/login/spaced_repetition_animation.h"
#include "features/sign_in/ui/login_parts.view.h"
#include "l10n/current_text.h"
#include "l10n/texts/sign_in_texts.h"
#include "providers/locale.provider.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "ui/animation_controller.h"
#include "ui/navigator.h"
#include "ui/sign_in_backdrop.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "widgets/web/plain_page.h"
#include "widgets/web/web_views.h"

namespace quillory {

namespace {

using namespace std::chrono_literals;

// The index is shared by `_urls`, `_links`, `_cached` and the labels in restyle(), so all of them
// have to keep this order.
const char *kPaths[3] = {"/privacy", "/terms-and-conditions", "/eula"};

// A controller's value along its curve.
qreal eased(const AnimationController *c, const QEasingCurve &curve) {
    return curve.valueForProgress(c->value());
}

QFont fontOf(const QString &family, qreal pixels, QFont::Weight weight) {
    return TextStyle{family, pixels, weight, 0, {}}.font();
}

}  // namespace

// Looks for marker words, case-sensitive, and a cancellation wins over the rest.
// "sign_in_canceled: access_denied" is silent, a text with "SocketException" means no internet,
// and "Server returned 500" matches nothing and becomes Unable.
SignInFailure classifyGoogleFailure(const QString &text) {
    if (text.contains(QLatin1String("canceled")) || text.contains(QLatin1String("sign_in_canceled")))
        return SignInFailure::Silent;
    if (text.contains(QLatin1String("network_error")) || text.contains(QLatin1String("SocketException")) ||
        text.contains(QLatin1String("TimeoutException")))
        return SignInFailure::NoInternet;
    return SignInFailure::Unable;
}

// Here connection words are tried before the cancellation words, the other way round from Google:
// a text with both "network_error" and "canceled" gives NoInternet here and Silent there. The
// "cancelled" spelling matters, since runAppleSignIn() reports "Sign in cancelled" when it has no
// error text.
SignInFailure classifyAppleFailure(const QString &text) {
    if (text.contains(QLatin1String("SocketException")) || text.contains(QLatin1String("Connection failed")) ||
        text.contains(QLatin1String("network_error")))
        return SignInFailure::NoInternet;
    if (text.contains(QLatin1String("remove app from Apple ID settings"))) return SignInFailure::AppleReconnect;
    if (text.contains(QLatin1String("not available on this device")) || text.contains(QLatin1String("simulator")))
        return SignInFailure::AppleNotAvailable;
    if (text.contains(QLatin1String("canceled")) || text.contains(QLatin1String("cancelled")) ||
        text.contains(QLatin1String("Sign in cancelled")))
        return SignInFailure::Silent;
    return SignInFailure::Unable;
}

QString LoginScreen::legalBaseUrl(const PreferenceReader &prefs) {
    // The qualified name reaches the free function; unqualified, the call would find this method
    // and recurse.
    return quillory::legalBaseUrl(prefs);
}

LoginScreen::LoginScreen(SignInModule &context, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _pace(context.core().animationClock()),
      _monitorPicture(new AnimationController(600, _pace, this)),
      _phonePicture(new AnimationController(600, _pace, this)),
      _tabletPicture(new AnimationController(600, _pace, this)),
      _buttons(new AnimationController(900, _pace, this)),
      _phase2FadeOut(new AnimationController(800, _pace, this)),
      _phase3FadeOut(new AnimationController(800, _pace, this)),
      _phase3SlideUp(new AnimationController(800, _pace, this)),
      _phase4FadeOut(new AnimationController(800, _pace, this)),
      _wideFadeOut(new AnimationController(800, _pace, this)) {
    setObjectName(QStringLiteral("login"));
    for (const char *path : kPaths) _urls << legalBaseUrl(_context.core().preferences()) + QString::fromLatin1(path);

    _brandBand = new FoldBand(this);
    _devicesBand = new FoldBand(this);
    _devices = new DevicesPicture(_devicesBand);
    _devices->setObjectName(QStringLiteral("loginDevices"));
    _repetitionBand = new FoldBand(this);
    _phaseBand = new FoldBand(this);
    _wideBand = new FoldBand(this);
    _finale = new LoginFinale(this);
    _finale->setObjectName(QStringLiteral("loginFinale"));
    _finale->hide();

    _bottom = new QWidget(this);
    _bottom->setObjectName(QStringLiteral("loginButtons"));
    auto *bottomColumn = new QVBoxLayout(_bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 30);
    bottomColumn->setSpacing(0);
    _google = new SignInButton(QColor(0xFF, 0xB3, 0x47), Qt::white, QStringLiteral(":/images/google_logo.svg"), 20,
                               true, _bottom);
    _google->setObjectName(QStringLiteral("googleButton"));
    bottomColumn->addWidget(_google);
    // The web sign-in is always available on the desktop.
    bottomColumn->addSpacing(16);
    _apple = new SignInButton(QColor(0xE0, 0xE0, 0xE0), Qt::black, QStringLiteral(":/images/web_sign_in.svg"), 24,
                              false, _bottom);
    _apple->setObjectName(QStringLiteral("appleButton"));
    bottomColumn->addWidget(_apple);
    bottomColumn->addSpacing(20);
    _legal = new LegalLinks(_bottom);
    for (int i = 0; i < 3; ++i) {
        _links[i] = _legal->link(i);
        connect(_links[i], &QPushButton::clicked, this, [this, i] { openLegal(i); });
    }
    bottomColumn->addWidget(_legal);
    // A transparent widget still takes clicks and keyboard focus, so the block is disabled as well
    // until endIntroduction() or skipAnimations() enables it.
    _bottomOpacity = new QGraphicsOpacityEffect(_bottom);
    _bottomOpacity->setOpacity(0);
    _bottom->setGraphicsEffect(_bottomOpacity);
    _bottom->setEnabled(false);

    _skip = new QPushButton(this);
    _skip->setObjectName(QStringLiteral("loginSkip"));
    _skip->setCursor(Qt::PointingHandCursor);
    _skip->setStyleSheet(
        QStringLiteral("QPushButton{color:rgba(255,255,255,178);background:rgba(255,255,255,38);"
                       "border:none;border-radius:20px;padding:0 18px;min-height:40px;}"));
    connect(_skip, &QPushButton::clicked, this, &LoginScreen::skipAnimations);
    connect(_google, &QPushButton::clicked, this, &LoginScreen::handleGoogleSignIn);
    connect(_apple, &QPushButton::clicked, this, &LoginScreen::handleAppleSignIn);
    connect(&_context.core().localeProvider(), &LocaleProvider::changed, this, &LoginScreen::restyle);
    // A step of any controller lays the whole screen out again; no controller has code of its own
    // for what it moves.
    for (AnimationController *c : {_monitorPicture, _phonePicture, _tabletPicture, _buttons, _phase2FadeOut,
                                   _phase3FadeOut, _phase3SlideUp, _phase4FadeOut, _wideFadeOut})
        connect(c, &AnimationController::valueChanged, this, &LoginScreen::relayout);

    detach(cacheLegalDocuments(), this, "Login: legal pages");
    // Documents stored by an earlier run enable their links now, without waiting for the fetch
    // started above.
    checkCachedDocuments();
    restyle();
}

// The controllers are children of this widget and are deleted by the base class destructor, when
// the members that relayout() uses are already gone.
LoginScreen::~LoginScreen() {
    // Nothing of the introduction may lay out a screen that is going away.
    for (AnimationController *c : {_monitorPicture, _phonePicture, _tabletPicture, _buttons, _phase2FadeOut,
                                   _phase3FadeOut, _phase3SlideUp, _phase4FadeOut, _wideFadeOut})
        c->disconnect(this);
}

// The shorter side decides: 1200 by 550 still gets the phone layout, 800 by 1100 the wide one,
// stacked.
bool LoginScreen::isWide() const {
    return qMin(width(), height()) >= 600;
}

bool LoginScreen::isWidePortrait() const {
    return isWide() && height() > width();
}

QString LoginScreen::fontFamily() const {
    return AppThemes::getFontFamily(_context.core().localeProvider().languageCode(), QStringLiteral("LexendDeca"));
}

// Texts, fonts and direction; the introduction goes on where it stands.
void LoginScreen::restyle() {
    const QString family = fontFamily();
    const double s = isWide() ? 1.4 : 1.0;
    const Qt::LayoutDirection direction = _context.core().localeProvider().isRTL() ? Qt::RightToLeft : Qt::LeftToRight;
    _finale->setLook(family, s);
    if (_branding) _branding->setFontFamily(family);
    for (QWidget *module : {_repetition.data(), _analytics.data(), _generator.data(), _wideModules[0].data(),
                            _wideModules[1].data(), _wideModules[2].data()})
        if (module) module->update();
    for (SignInButton *button : {_google, _apple}) {
        button->setFont(fontOf(family, 16, QFont::DemiBold));
        button->setLayoutDirection(direction);
    }
    _google->setText(currentText(&SignInTexts::loginContinueGoogle, "Continue with Google"));
    _apple->setText(currentText(&SignInTexts::loginContinueApple, "Continue with Apple"));
    const QString labels[3] = {currentText(&SignInTexts::loginPrivacyPolicy, "Privacy Policy"),
                               currentText(&SignInTexts::loginTermsConditions, "Terms and Conditions"),
                               QStringLiteral("EULA")};
    for (int i = 0; i < 3; ++i) {
        _links[i]->setText(labels[i]);
        // A link works only once its document is stored; until then it is disabled and drawn
        // fainter.
        _links[i]->setEnabled(_cached[i]);
        _links[i]->setStyleSheet(
            QStringLiteral("QPushButton{border:none;background:transparent;padding:2px 0;color:%1;}")
                .arg(_cached[i] ? QStringLiteral("rgba(255,255,255,178)") : QStringLiteral("rgba(255,255,255,77)")));
    }
    _legal->setLinkFont(fontOf(family, 12, QFont::Normal));
    _skip->setFont(fontOf(family, 14, QFont::Normal));
    _skip->setText(currentText(&SignInTexts::commonSkip, "Skip"));
    // relayout() places the button by its width, so the size for the new text has to be settled
    // first.
    _skip->adjustSize();
    relayout();
}

// Deleting a widget empties the QPointer to it, so syncModules() then sees free slots and may
// build again. Deleting a null pointer does nothing.
void LoginScreen::clearModules() {
    for (QPointer<QWidget> *module :
         {&_repetition, &_analytics, &_generator, &_wideModules[0], &_wideModules[1], &_wideModules[2]})
        delete module->data();
    delete _branding.data();
}

// Creates the modules the layout and the phase show now and removes the ones it
// no longer shows.
void LoginScreen::syncModules() {
    const bool wide = isWide();
    // 0 is the phone layout, 1 wide with the modules side by side, 2 wide with them stacked. A
    // change removes all modules, because parent band and scale are given when a module is made.
    const int layout = wide ? (isWidePortrait() ? 2 : 1) : 0;
    if (layout != _builtLayout) {
        clearModules();
        _builtLayout = layout;
    }
    const QString family = fontFamily();
    // Brings one slot in line with `shown`. A slot that is right already is left alone, so a
    // module's animation goes on although this runs at each controller step.
    const auto keep = [](QPointer<QWidget> &module, bool shown, auto &&make) {
        if (shown && !module) {
            module = make();
            module->show();
        } else if (!shown && module) {
            delete module.data();
        }
    };
    if (!_branding && !(wide && _wideFinaleShown)) {
        _branding = new AnimatedBranding(family, 200ms, 0, wide ? 1.2 : 1.0, _pace, _brandBand);
        _branding->setObjectName(QStringLiteral("loginBranding"));
        _branding->show();
    } else if (_branding && wide && _wideFinaleShown) {
        delete _branding.data();
    }
    if (wide) {
        const qreal scale = layout == 2 ? 1.1 : 1.0;
        const bool shown = !_wideFinaleShown;
        keep(_wideModules[0], shown,
             [&]() -> QWidget * { return new SpacedRepetitionAnimation(3500ms, family, scale, _pace, _wideBand); });
        keep(_wideModules[1], shown,
             [&]() -> QWidget * { return new LearningAnalyticsAnimation(4000ms, family, scale, _pace, _wideBand); });
        keep(_wideModules[2], shown,
             [&]() -> QWidget * { return new AiCardGeneratorAnimation(4500ms, family, scale, _pace, _wideBand); });
        return;
    }
    // On the phone the flags hand over in turn: repetition from the start until phase 4, analytics
    // from phase 3 until phase 4, the generator from phase 4 until the finale. Repetition and
    // analytics are thus on screen together for a while, in separate bands.
    keep(_repetition, !_phase4Shown && !_phoneFinaleShown,
         [&]() -> QWidget * { return new SpacedRepetitionAnimation(5000ms, family, 1.0, _pace, _repetitionBand); });
    keep(_analytics, _phase3Shown && !_phase4Shown && !_phoneFinaleShown,
         [&]() -> QWidget * { return new LearningAnalyticsAnimation(0ms, family, 1.0, _pace, _phaseBand); });
    keep(_generator, _phase4Shown && !_phoneFinaleShown,
         [&]() -> QWidget * { return new AiCardGeneratorAnimation(0ms, family, 1.0, _pace, _phaseBand); });
}

void LoginScreen::relayout() {
    // First, because the layouts below ask the modules for their size hints.
    syncModules();
    const int w = width(), h = height();
    const bool wide = isWide();

    // The bottom block rises from 0.4 of its height below its place as it appears.
    const int margin = wide ? 150 : qBound(16, int(w * 0.17), 65);
    // On the phone the margin is 17% of the width, held between 16 and 65: 350 gives 59, 400 would
    // give 68 and gets 65. It is set before the height is asked for, as the height can depend on
    // it.
    _bottom->layout()->setContentsMargins(margin, 0, margin, 30);
    const int bottomHeight = _bottom->hasHeightForWidth() ? _bottom->heightForWidth(w) : _bottom->sizeHint().height();
    const qreal shown = eased(_buttons, Curves::easeOutCubic());
    // The resting place, not the moving one, goes to the layouts, so that the content above holds
    // still while the buttons rise.
    const int bottomTop = h - bottomHeight;
    // With a height of 200 the block starts 80 below its place, is 40 below when `shown` is 0.5
    // and ends at 0.
    _bottom->setGeometry(0, bottomTop + qRound(0.4 * bottomHeight * (1 - shown)), w, bottomHeight);
    _bottomOpacity->setOpacity(shown);
    // At full opacity the effect is switched off, and the buttons are painted directly instead of
    // through an offscreen picture.
    _bottomOpacity->setEnabled(shown < 1);

    _devicesBand->setVisible(!wide);
    _repetitionBand->setVisible(!wide);
    _phaseBand->setVisible(!wide);
    _wideBand->setVisible(wide);
    if (wide)
        layoutWide(bottomTop);
    else
        layoutPhone(bottomTop);

    _skip->move(w - _skip->width() - 16, 16);
    _skip->raise();
    _skip->setVisible(_introRunning);
}

void LoginScreen::layoutPhone(int bottomTop) {
    const int w = width();
    // Gives a band `fraction` of its full height while the content keeps all of it, so the content
    // is cut off from below instead of squeezed. With a full height of 200 and a fraction of 0.25
    // the band is 50 high, and the 50 returned is what `y` advances by.
    const auto place = [w](FoldBand *band, QWidget *content, int y, int fullHeight, qreal fraction, qreal opacity) {
        const int shown = qRound(fullHeight * qBound<qreal>(0, fraction, 1));
        band->setGeometry(0, y, w, shown);
        band->setOpacity(opacity);
        band->setVisible(shown > 0 && opacity > 0);
        if (content) {
            // A module may draw beyond its area; it keeps the room it asks for.
            const int cw = content->sizeHint().width();
            content->setGeometry((w - cw) / 2, 0, cw, fullHeight);
        }
        return shown;
    };

    // The branding stays at the top throughout.
    int y = 40;
    _brandBand->setGeometry(0, y, w, 50);
    _brandBand->setOpacity(1);
    _brandBand->show();
    if (_branding) _branding->setGeometry(0, 0, w, 50);
    y += 50 + 20;

    // The devices fade in one by one, then fade and fold away together.
    const qreal devices = 1 - eased(_phase2FadeOut, Curves::easeInOut());
    const int pictureWidth = qMin(w - 48, 340);
    const int pictureHeight = DevicesPicture::heightFor(pictureWidth);
    _devices->setOpacities(eased(_monitorPicture, Curves::easeOut()), eased(_phonePicture, Curves::easeOut()),
                           eased(_tabletPicture, Curves::easeOut()));
    // The same value fades and folds the band. The content is placed by hand on the next line
    // because its width follows the window, not a size hint.
    y += place(_devicesBand, nullptr, y, pictureHeight, devices, devices);
    _devices->setGeometry((w - pictureWidth) / 2, 0, pictureWidth, pictureHeight);
    y += 30;

    // The fade is started at 15.5 s and phase 4 comes 0.3 s later, when syncModules() deletes the
    // module. The zero then closes the band whatever the fade has reached.
    const qreal repetition = _phase4Shown ? 0 : 1 - eased(_phase3FadeOut, Curves::easeInOut());
    const int repetitionHeight = _repetition ? _repetition->sizeHint().height() : 0;
    y += place(_repetitionBand, _repetition, y, repetitionHeight, _repetition ? repetition : 0, repetition);

    // Phases 3 and 4 and the finale sit centred in the room that is left.
    const auto centredTop = [&](int itemHeight) { return y + qMax(0, (bottomTop - y - itemHeight) / 2); };
    // At most one of the two exists at a time, as phase 4 replaces one by the other, so one band
    // serves both.
    QWidget *phase = _generator ? _generator.data() : _analytics.data();
    if (phase) {
        // With `y` at 300, the buttons at 700 and an item of 200 the item starts at 400. An item
        // too tall for the room starts at `y` and is not moved up over the bands above.
        const int itemHeight = phase->sizeHint().height();
        // Analytics leaves upwards while fading, by 300 for a height of 200; the generator fades
        // where it stands.
        const qreal lift = phase == _analytics ? 1.5 * itemHeight * eased(_phase3SlideUp, Curves::easeInOut()) : 0;
        const qreal opacity = 1 - (phase == _analytics ? eased(_phase3FadeOut, Curves::easeInOut())
                                                       : eased(_phase4FadeOut, Curves::easeInOut()));
        place(_phaseBand, phase, centredTop(itemHeight) - qRound(lift), itemHeight, 1, opacity);
    } else {
        // relayout() has just made the band visible, so it has to be hidden again when no module
        // fills it.
        _phaseBand->hide();
    }
    _finale->setVisible(_phoneFinaleShown);
    if (_phoneFinaleShown) {
        const QSize hint = _finale->sizeHint();
        _finale->setGeometry((w - hint.width()) / 2, centredTop(hint.height()), hint.width(), hint.height());
    }
}

void LoginScreen::layoutWide(int bottomTop) {
    const int w = width();
    // One fade covers branding and modules alike; unlike on the phone nothing folds.
    const qreal opacity = 1 - eased(_wideFadeOut, Curves::easeInOut());
    const bool intro = !_wideFinaleShown;
    _brandBand->setVisible(intro && opacity > 0);
    _brandBand->setOpacity(opacity);
    _brandBand->setGeometry(0, 40, w, 60);
    if (_branding) _branding->setGeometry(0, 0, w, 60);

    const int top = 40 + 60 + 30;
    const int areaWidth = w - 80;
    _wideBand->setVisible(intro && opacity > 0);
    _wideBand->setOpacity(opacity);
    // The band spans the margins too, so what a module draws beyond its area
    // shows, and reaches down over the buttons' place, which stays empty until
    // the modules are gone.
    _wideBand->setGeometry(0, top, w, qMax(0, height() - top));
    if (intro) {
        if (_builtLayout == 1) {
            // Side by side in equal columns, aligned at the top.
            const int column = (areaWidth - 40) / 3;
            // A window 1000 wide has an area of 920 and columns of 293, which start at 40, 353 and
            // 666.
            for (int i = 0; i < 3; ++i) {
                QWidget *module = _wideModules[i];
                if (!module) continue;
                // Centred on its column; what it draws beyond its area may reach into the gaps.
                const QSize hint = module->sizeHint();
                module->setGeometry(40 + i * (column + 20) + (column - hint.width()) / 2, 0, hint.width(),
                                    hint.height());
            }
        } else {
            // One above the other: at the start edge, centred, at the end edge.
            const bool rtl = _context.core().localeProvider().isRTL();
            int y = 0;
            for (int i = 0; i < 3; ++i) {
                QWidget *module = _wideModules[i];
                if (!module) continue;
                const QSize hint = module->sizeHint();
                const int mw = hint.width();
                // Start and end trade places in a right-to-left language. In an area of 720 a
                // module of 400 gets x 20 at the left edge, 160 in the middle and 300 at the right
                // edge.
                const int startX = rtl ? areaWidth - 20 - mw : 20;
                const int endX = rtl ? 20 : areaWidth - 20 - mw;
                const int x = i == 0 ? startX : i == 1 ? (areaWidth - mw) / 2 : endX;
                module->setGeometry(40 + x, y, mw, hint.height());
                y += hint.height() + 30;
            }
        }
    }
    _finale->setVisible(_wideFinaleShown);
    if (_wideFinaleShown) {
        const QSize hint = _finale->sizeHint();
        _finale->setGeometry((w - hint.width()) / 2, qMax(0, (bottomTop - hint.height()) / 2), hint.width(),
                             hint.height());
    }
}

void LoginScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // restyle() and not just relayout(), because crossing the 600 limit changes the finale's scale
    // as well.
    restyle();
}

void LoginScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A screen that is hidden and shown again does not start the introduction over.
    if (!_timelineScheduled) {
        _timelineScheduled = true;
        QTimer::singleShot(0, this, &LoginScreen::scheduleTimeline);
    }
}

// Scheduled at the first frame on the pace's clock; every event dies with the
// screen and changes only what the current layout shows.
void LoginScreen::scheduleTimeline() {
    const auto at = [this](double seconds, auto &&event) {
        _pace.after(qint64(seconds * 1000), this, std::forward<decltype(event)>(event));
    };
    // The end of the introduction is chosen once, here.
    const double end = isWide() ? 14.3 : 22.2;
    // The events of both layouts are scheduled whichever one is in use, and flags that concern the
    // other layout have no effect yet. After a resize the modules therefore come up in the phase
    // that the time has reached.
    at(3.5, [this] { _monitorPicture->forward(); });
    at(4.0, [this] { _phonePicture->forward(); });
    at(4.5, [this] { _tabletPicture->forward(); });
    at(7.5, [this] { _phase2FadeOut->forward(); });
    at(8.2, [this] {
        _phase3Shown = true;
        relayout();
    });
    at(13.5, [this] { _wideFadeOut->forward(); });
    at(14.3, [this] {
        _wideFinaleShown = true;
        relayout();
    });
    at(end, [this] { endIntroduction(); });
    at(15.5, [this] {
        _phase3SlideUp->forward();
        _phase3FadeOut->forward();
    });
    at(15.8, [this] {
        _phase4Shown = true;
        relayout();
    });
    at(21.5, [this] { _phase4FadeOut->forward(); });
    at(22.2, [this] {
        _phoneFinaleShown = true;
        relayout();
    });
}

void LoginScreen::endIntroduction() {
    if (_introRunning) {
        _introRunning = false;
        _bottom->setEnabled(true);
    }
    _buttons->forward();
    relayout();
}

void LoginScreen::skipAnimations() {
    if (!isVisible()) return;
    // The flags change before the controllers do, because setValue() can lead to relayout()
    // through valueChanged, which should already find the finale.
    _introRunning = false;
    _phoneFinaleShown = true;
    _wideFinaleShown = true;
    // Timers still pending may set these two again later; the finale flags outrank them in
    // syncModules(), so no module comes back.
    _phase3Shown = false;
    _phase4Shown = false;
    // Everything of the introduction at its end, that is hidden.
    for (AnimationController *c : {_phase2FadeOut, _phase3FadeOut, _phase3SlideUp, _phase4FadeOut, _wideFadeOut})
        c->setValue(1);
    _bottom->setEnabled(true);
    _buttons->forward();
    relayout();
}

void LoginScreen::checkCachedDocuments() {
    Preferences &prefs = _context.core().preferences();
    for (int i = 0; i < 3; ++i) _cached[i] = prefs.contains(legalKey(_urls[i]));
}

QCoro::Task<void> LoginScreen::cacheLegalDocuments() {
    // The screen may go during a fetch; the copy of the addresses and this pointer keep the loop
    // from reading members then.
    QPointer<LoginScreen> self(this);
    const QStringList urls = _urls;
    for (int i = 0; i < urls.size(); ++i) {
        const PlainPage page = co_await fetchPlainPage(*_context.core().network(), QUrl(urls[i]), this);
        if (page.ownerGone || !self) co_return;
        // A connection lost after the status line (a page cut off midway) is
        // a connection failure too; a cut page never replaces the stored copy.
        if (page.transportFailed()) {
            qDebug().noquote() << "[Login] legal pages not fetched:" << page.error;
            ToastService::showError(self, currentText(&SignInTexts::loginNoInternet, "No internet connection"),
                                    std::chrono::milliseconds(5000));
            // One lost connection ends the loop, so the user sees a single message and not three;
            // the signal below still goes out.
            break;
        }
        // A page that arrived but can't be used is passed over and the next one tried; a stored
        // copy stays as it was.
        if (!page.usable()) continue;
        _context.core().preferences().setString(legalKey(urls[i]), QString::fromUtf8(page.body));
        _cached[i] = true;
        restyle();
    }
    if (self) Q_EMIT legalDocumentsChecked();
}

void LoginScreen::openLegal(int index) {
    Navigator *navigator = Navigator::of(this);
    // Without a navigator or a registered legal page the click does nothing.
    if (!navigator || !navigator->hasRoute(QString::fromLatin1(kLegalRoute))) return;
    navigator->pushNamed(QString::fromLatin1(kLegalRoute), QVariantMap{{QStringLiteral("title"), _links[index]->text()},
                                                                       {QStringLiteral("url"), _urls[index]}});
}

void LoginScreen::handleGoogleSignIn() {
    // Both flags are tested by both buttons, so a second flow can't begin next to a running one.
    // The flag itself is set before the coroutine first waits.
    if (_googleBusy || _appleBusy) return;
    detach(runGoogleSignIn(), this, "Login: Google sign-in");
}

QCoro::Task<void> LoginScreen::runGoogleSignIn() {
    // Becomes null when the screen goes, which the coroutine can outlive; then no message is shown
    // and no page opened.
    QPointer<LoginScreen> self(this);
    _googleBusy = true;
    // The new token may be set before the owner check runs.
    _context.core().sessionCleanup().signInStarted();
    _google->setBusy(true);
    GoogleSignInService &google = _context.googleSignIn();
    try {
        const QString idToken = co_await google.obtainIdToken(this);
        co_await google.verifyWithServer(idToken, this);
        if (self) {
            co_await _context.core().database().database();
            qDebug().noquote() << "[Login] navigating to Home (Google), DB ready";
            // The owner check comes after the database is open and before Home is shown, so Home
            // does not appear ahead of it.
            co_await _context.core().sessionCleanup().ensureLocalDataOwner();
            if (self) {
                if (Navigator *navigator = Navigator::of(self))
                    navigator->pushReplacementNamed(QString::fromLatin1(kHomeRoute), 2);
            }
        }
    } catch (const std::exception &e) {
        // Any std::exception from the block lands here, a failed owner check as much as a lost
        // connection; without a known marker word it is shown as Unable.
        const QString text = QString::fromUtf8(e.what());
        qDebug().noquote() << "[Login][Google]" << text;
        if (self) showSignInFailure(classifyGoogleFailure(text), false);
    }
    // Success replaces this screen, so it may be gone by now; the busy state is reset only while
    // it exists.
    if (!self) co_return;
    _googleBusy = false;
    _google->setBusy(false);
}

void LoginScreen::showSignInFailure(SignInFailure kind, bool apple) {
    switch (kind) {
        case SignInFailure::Silent:
            return;
        case SignInFailure::NoInternet:
            ToastService::showError(this, currentText(&SignInTexts::loginNoInternet, "No internet connection"));
            return;
        case SignInFailure::AppleReconnect:
            ToastService::showError(
                this, currentText(&SignInTexts::loginAppleReconnect, "We couldn't identify your Apple account."));
            return;
        case SignInFailure::AppleNotAvailable:
            ToastService::showError(
                this, currentText(&SignInTexts::loginAppleNotAvailable, "Apple Sign In is not available."));
            return;
        case SignInFailure::Unable:
            ToastService::showError(
                this,
                apple ? currentText(&SignInTexts::loginUnableApple, "Unable to sign in with Apple. Please try again.")
                      : currentText(&SignInTexts::loginUnableToSignIn, "Unable to sign in. Please try again."));
            return;
    }
}

void LoginScreen::handleAppleSignIn() {
    if (_googleBusy || _appleBusy) return;
    detach(runAppleSignIn(), this, "Login: Apple sign-in");
}

QCoro::Task<void> LoginScreen::runAppleSignIn() {
    QPointer<LoginScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    // Leaves before the busy state is set, so there is nothing to undo.
    if (!navigator) co_return;
    _appleBusy = true;
    _context.core().sessionCleanup().signInStarted();
    _apple->setBusy(true);
    // The page ends with its result, or without one when it is left with the
    // back action, when it goes some other way, or when this screen goes.
    auto result = std::make_shared<std::optional<QVariantMap>>();
    // Filled in after the view exists: the callbacks must be passed to the view, while the event
    // they fire needs the view as its parent. Until then they find a null pointer and fire
    // nothing.
    auto ending = std::make_shared<QPointer<AsyncEvent>>();
    auto route = std::make_shared<QPointer<Route>>();
    auto shown = std::make_shared<QPointer<QWidget>>();
    QPointer<Navigator> stack(navigator);
    QWidget *view = WebViews::signInView(
        *_context.core().network(), _context.core().preferences(),
        [ending, result](const QVariantMap &r) {
            *result = r;
            if (*ending) (*ending)->fire();
        },
        [ending] {
            if (*ending) (*ending)->fire();
        },
        // This screen stays in front until the page has drawn itself: an
        // empty web view would show as a black window meanwhile.
        [stack, shown, route] {
            if (stack && *shown) *route = stack->push(*shown, QStringLiteral("/web-sign-in"));
        },
        WebSignInTiming{_pace.scaled(WebSignInTiming().settle), _pace.scaled(WebSignInTiming().revealLimit)});
    if (view) {
        *shown = view;
        auto *ended = new AsyncEvent(view);
        *ending = ended;
        QPointer<QWidget> page(view);
        // A page still getting ready goes with this screen.
        connect(this, &QObject::destroyed, view, [page] {
            if (page && !Navigator::routeOf(page)) page->deleteLater();
        });
        navigator->prepare(view);
        co_await waitForSignal(ended, &AsyncEvent::fired, this, std::chrono::milliseconds(-1));
        // A page that was pushed is taken off through its route; one that never reached the
        // navigator has no route and is deleted here. The QPointers are null if either has gone
        // already.
        if (*route && (*route)->navigator())
            (*route)->navigator()->removeRoute(*route);
        else if (page)
            page->deleteLater();  // closed before it was shown
    }                             // without a web view to sign in with: unable to sign in
    try {
        // A result without success carries its error text on to classifyAppleFailure(), so
        // "network_error" gives the no internet message.
        if (!*result || !(*result)->value(QStringLiteral("success")).toBool()) {
            const QString error = *result ? (*result)->value(QStringLiteral("error")).toString() : QString();
            throw SignInError(error.isEmpty() ? "Sign in cancelled" : error.toStdString());
        }
        if (self) {
            co_await _context.core().database().database();
            qDebug().noquote() << "[Login] navigating to Home (Apple), DB ready";
            co_await _context.core().sessionCleanup().ensureLocalDataOwner();
            if (self) {
                if (Navigator *nav = Navigator::of(self)) nav->pushReplacementNamed(QString::fromLatin1(kHomeRoute), 2);
            }
        }
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        qDebug().noquote() << "[Login][Apple]" << text;
        if (self) showSignInFailure(classifyAppleFailure(text), true);
    }
    if (!self) co_return;
    _appleBusy = false;
    _apple->setBusy(false);
}

void LoginScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintSignInBackdrop(painter, rect());
}

}  // namespace quillory
