#include "screens/login.screen.h"

#include "app_context.h"
#include "config/api_config.h"
#include "config/app_themes.h"
#include "l10n/app_localizations.h"
#include "providers/locale.provider.h"
#include "services/database.service.h"
#include "services/google_sign_in.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "screens/web_sign_in.view.h"
#include "services/toast.service.h"
#include "ui/navigator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

#include <memory>

namespace quillory {

// A wide rounded button that shows a spinner instead of its label while busy.
class SignInButton : public QPushButton {
public:
    SignInButton(QColor background, QColor content, QWidget *parent) : QPushButton(parent), _bg(background), _fg(content) {
        setMinimumHeight(51);
        setCursor(Qt::PointingHandCursor);
        _spin.setInterval(16);
        connect(&_spin, &QTimer::timeout, this, [this] {
            _angle = (_angle + 8) % 360;
            update();
        });
    }
    void setBusy(bool busy) {
        _busy = busy;
        setEnabled(!busy);
        busy ? _spin.start() : _spin.stop();
        update();
    }
    bool busy() const { return _busy; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor bg = _bg;
        if (_busy) bg.setAlphaF(0.7);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(rect(), 22, 22);
        p.setPen(QPen(_fg, 2));
        if (_busy) {
            const QRectF spinner(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
            p.drawArc(spinner, -_angle * 16, 270 * 16);
            return;
        }
        QFont f = font();
        // Shrinks a label that does not fit.
        const int room = width() - 40;
        while (f.pointSizeF() > 8 && QFontMetrics(f).horizontalAdvance(text()) > room) f.setPointSizeF(f.pointSizeF() - 0.5);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor _bg, _fg;
    bool _busy = false;
    int _angle = 0;
    QTimer _spin;
};

namespace {

double gTimelineScale = 1.0;

const QColor kTop(0x00, 0x12, 0x3E);
const QColor kBottom(0x01, 0x1A, 0x53);

QString msg(QString (AppLocalizations::*getter)() const, const char *fallback) {
    const AppLocalizations *l10n = AppLocalizations::current();
    return l10n ? (l10n->*getter)() : QString::fromUtf8(fallback);
}

QNetworkAccessManager &network() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

const char *kPaths[3] = {"/privacy", "/terms-and-conditions", "/eula"};

void fade(QGraphicsOpacityEffect *effect, double to, int ms, QEasingCurve curve) {
    auto *a = new QPropertyAnimation(effect, "opacity", effect);
    a->setDuration(ms);
    a->setStartValue(effect->opacity());
    a->setEndValue(to);
    a->setEasingCurve(curve);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

SignInFailure classifyGoogleFailure(const QString &text) {
    if (text.contains(QLatin1String("canceled")) || text.contains(QLatin1String("sign_in_canceled")))
        return SignInFailure::Silent;
    if (text.contains(QLatin1String("network_error")) || text.contains(QLatin1String("SocketException")) ||
        text.contains(QLatin1String("TimeoutException")))
        return SignInFailure::NoInternet;
    return SignInFailure::Unable;
}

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

QString LoginScreen::legalBaseUrl() {
    const QString stored = Preferences::instance().getString(QString::fromLatin1(kLegalBaseKey));
    return stored.isEmpty() ? apiBaseUrl() : stored;
}

void LoginScreen::setTimelineScale(double scale) { gTimelineScale = scale; }

LoginScreen::LoginScreen(AppContext &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("login"));
    for (const char *path : kPaths) _urls << legalBaseUrl() + QString::fromLatin1(path);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 40, 0, 30);
    column->setSpacing(0);

    _intro = new QWidget(this);
    auto *introColumn = new QVBoxLayout(_intro);
    _brand = new QLabel(_intro);
    _brand->setTextFormat(Qt::PlainText);
    _brand->setAlignment(Qt::AlignCenter);
    _motto = new QLabel(_intro);
    _motto->setTextFormat(Qt::PlainText);
    _motto->setAlignment(Qt::AlignCenter);
    introColumn->addWidget(_brand);
    introColumn->addWidget(_motto);
    introColumn->addStretch(1);
    _introOpacity = new QGraphicsOpacityEffect(_intro);
    _introOpacity->setOpacity(1);
    _intro->setGraphicsEffect(_introOpacity);
    column->addWidget(_intro, 1);

    _finale = new QWidget(this);
    auto *finaleColumn = new QVBoxLayout(_finale);
    finaleColumn->addStretch(1);
    _logo = new QLabel(_finale);
    _logo->setAlignment(Qt::AlignCenter);
    _closing = new QLabel(_finale);
    _closing->setTextFormat(Qt::PlainText);
    _closing->setAlignment(Qt::AlignCenter);
    _finaleName = new QLabel(_finale);
    _finaleName->setTextFormat(Qt::PlainText);
    _finaleName->setAlignment(Qt::AlignCenter);
    finaleColumn->addWidget(_logo, 0, Qt::AlignHCenter);
    finaleColumn->addWidget(_closing);
    finaleColumn->addWidget(_finaleName);
    finaleColumn->addStretch(1);
    _finaleOpacity = new QGraphicsOpacityEffect(_finale);
    _finaleOpacity->setOpacity(0);
    _finale->setGraphicsEffect(_finaleOpacity);
    _finale->hide();
    column->addWidget(_finale, 1);

    _bottom = new QWidget(this);
    _bottom->setObjectName(QStringLiteral("loginButtons"));
    auto *bottomColumn = new QVBoxLayout(_bottom);
    _google = new SignInButton(QColor(0xFF, 0xB3, 0x47), Qt::white, _bottom);
    _google->setObjectName(QStringLiteral("googleButton"));
    bottomColumn->addWidget(_google);
    // The web sign-in is always available on the desktop.
    bottomColumn->addSpacing(16);
    _apple = new SignInButton(QColor(0xE0, 0xE0, 0xE0), Qt::black, _bottom);
    _apple->setObjectName(QStringLiteral("appleButton"));
    bottomColumn->addWidget(_apple);
    bottomColumn->addSpacing(20);
    auto *links = new QHBoxLayout();
    links->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        _links[i] = new QPushButton(_bottom);
        _links[i]->setObjectName(QStringLiteral("legalLink%1").arg(i));
        _links[i]->setFlat(true);
        _links[i]->setCursor(Qt::PointingHandCursor);
        connect(_links[i], &QPushButton::clicked, this, [this, i] { openLegal(i); });
        links->addWidget(_links[i]);
        if (i < 2) {
            _separators[i] = new QLabel(QStringLiteral(" • "), _bottom);
            _separators[i]->setStyleSheet(QStringLiteral("color:rgba(255,255,255,178);"));
            links->addWidget(_separators[i]);
        }
    }
    links->addStretch(1);
    bottomColumn->addLayout(links);
    _bottomOpacity = new QGraphicsOpacityEffect(_bottom);
    _bottomOpacity->setOpacity(0);
    _bottom->setGraphicsEffect(_bottomOpacity);
    _bottom->setEnabled(false);
    column->addWidget(_bottom);

    _skip = new QPushButton(this);
    _skip->setObjectName(QStringLiteral("loginSkip"));
    _skip->setCursor(Qt::PointingHandCursor);
    _skip->setStyleSheet(QStringLiteral("QPushButton{color:rgba(255,255,255,178);background:rgba(255,255,255,38);"
                                        "border:none;border-radius:16px;padding:6px 16px;}"));
    connect(_skip, &QPushButton::clicked, this, &LoginScreen::skipAnimations);
    connect(_google, &QPushButton::clicked, this, &LoginScreen::handleGoogleSignIn);
    connect(_apple, &QPushButton::clicked, this, &LoginScreen::handleAppleSignIn);
    connect(&_context.localeProvider(), &LocaleProvider::changed, this, &LoginScreen::restyle);

    QCoro::connect(cacheLegalDocuments(), this, [] {});
    checkCachedDocuments();
    restyle();
}

LoginScreen::~LoginScreen() = default;

bool LoginScreen::isWide() const { return qMin(width(), height()) >= 600; }

void LoginScreen::restyle() {
    const QString family = AppThemes::getFontFamily(_context.localeProvider().languageCode(), QStringLiteral("LexendDeca"));
    const double s = isWide() ? 1.4 : 1.0;
    const auto font = [&family](double points, QFont::Weight weight, double spacing = 0) {
        QFont f(family);
        f.setPointSizeF(points);
        f.setWeight(weight);
        if (spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        return f;
    };
    _brand->setFont(font(isWide() ? 34 : 28, QFont::Bold));
    _brand->setStyleSheet(QStringLiteral("color:white;"));
    _brand->setText(msg(&AppLocalizations::appName, "Quillory"));
    _motto->setFont(font(15, QFont::Normal));
    _motto->setStyleSheet(QStringLiteral("color:rgba(255,255,255,178);"));
    _motto->setText(msg(&AppLocalizations::closingMessage, "Start Your Journey"));
    _logo->setFixedSize(int(120 * s), int(84 * s));
    _logo->setStyleSheet(QStringLiteral("background:rgba(97,228,220,40);border-radius:%1px;").arg(int(16 * s)));
    _closing->setFont(font(20 * s, QFont::DemiBold, 0.5));
    _closing->setStyleSheet(QStringLiteral("color:white;margin-top:%1px;").arg(int(20 * s)));
    _closing->setText(msg(&AppLocalizations::closingMessage, "Start Your Journey"));
    _finaleName->setFont(font(14 * s, QFont::Light, 1.0));
    _finaleName->setStyleSheet(QStringLiteral("color:rgba(255,255,255,178);margin-top:%1px;").arg(int(8 * s)));
    _finaleName->setText(msg(&AppLocalizations::appName, "Quillory"));
    _google->setFont(font(16, QFont::DemiBold));
    _google->setText(msg(&AppLocalizations::loginContinueGoogle, "Continue with Google"));
    _apple->setFont(font(16, QFont::DemiBold));
    _apple->setText(msg(&AppLocalizations::loginContinueApple, "Continue with Apple"));
    _google->setLayoutDirection(_context.localeProvider().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    const QString labels[3] = {msg(&AppLocalizations::loginPrivacyPolicy, "Privacy Policy"),
                               msg(&AppLocalizations::loginTermsConditions, "Terms and Conditions"),
                               QStringLiteral("EULA")};
    for (int i = 0; i < 3; ++i) {
        _links[i]->setFont(font(12, QFont::Normal));
        _links[i]->setText(labels[i]);
        _links[i]->setEnabled(_cached[i]);
        _links[i]->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;}")
                                     .arg(_cached[i] ? QStringLiteral("rgba(255,255,255,178)")
                                                     : QStringLiteral("rgba(255,255,255,77)")));
    }
    _skip->setFont(font(14, QFont::Normal));
    _skip->setText(msg(&AppLocalizations::commonSkip, "Skip"));
    _skip->adjustSize();
    relayout();
}

void LoginScreen::relayout() {
    const int margin = isWide() ? 150 : qBound(16, int(width() * 0.17), 65);
    _bottom->layout()->setContentsMargins(margin, 0, margin, 0);
    _skip->move(width() - _skip->width() - 16, 16);
    _skip->raise();
    _skip->setVisible(_introRunning);
}

void LoginScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    restyle();
}

void LoginScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!_timelineScheduled) {
        _timelineScheduled = true;
        // The end of the introduction is chosen once, at the first frame.
        QTimer::singleShot(0, this, &LoginScreen::scheduleTimeline);
    }
}

void LoginScreen::scheduleTimeline() {
    const auto at = [this](double seconds, auto &&event) {
        QTimer::singleShot(int(seconds * 1000 * gTimelineScale), this, std::forward<decltype(event)>(event));
    };
    const bool wide = isWide();
    at(13.5, [this] {
        if (_introRunning) fade(_introOpacity, 0, 800, QEasingCurve::InOutCubic);
    });
    at(wide ? 14.3 : 22.2, [this] { endIntroduction(); });
}

void LoginScreen::endIntroduction() {
    if (!_introRunning) return;
    _introRunning = false;
    _skip->hide();
    _introOpacity->setOpacity(0);
    _intro->hide();
    if (!_finaleShown) {
        _finaleShown = true;
        _finale->show();
        fade(_finaleOpacity, 1, 800, QEasingCurve::OutCubic);
    }
    _bottom->setEnabled(true);
    fade(_bottomOpacity, 1, 900, QEasingCurve::OutCubic);
}

void LoginScreen::skipAnimations() {
    if (!isVisible()) return;
    endIntroduction();
}

void LoginScreen::checkCachedDocuments() {
    Preferences &prefs = Preferences::instance();
    for (int i = 0; i < 3; ++i) _cached[i] = prefs.contains(legalKey(_urls[i]));
}

QCoro::Task<void> LoginScreen::cacheLegalDocuments() {
    QPointer<LoginScreen> self(this);
    const QStringList urls = _urls;
    for (int i = 0; i < urls.size(); ++i) {
        std::unique_ptr<QNetworkReply> reply(co_await network().get(QNetworkRequest(QUrl(urls[i]))));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) {
            qDebug().noquote() << "[Login] legal pages not fetched:" << reply->errorString();
            if (self)
                ToastService::showError(self, msg(&AppLocalizations::loginNoInternet, "No internet connection"),
                                        std::chrono::milliseconds(5000));
            break;
        }
        if (status != 200) continue;
        Preferences::instance().setString(legalKey(urls[i]), QString::fromUtf8(reply->readAll()));
        if (!self) co_return;
        _cached[i] = true;
        restyle();
    }
    if (self) Q_EMIT legalDocumentsChecked();
}

void LoginScreen::openLegal(int index) {
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !navigator->hasRoute(QString::fromLatin1(kLegalRoute))) return;
    navigator->pushNamed(QString::fromLatin1(kLegalRoute),
                         QVariantMap{{QStringLiteral("title"), _links[index]->text()},
                                     {QStringLiteral("url"), _urls[index]}});
}

void LoginScreen::handleGoogleSignIn() {
    if (_googleBusy || _appleBusy) return;
    QCoro::connect(runGoogleSignIn(), this, [] {});
}

QCoro::Task<void> LoginScreen::runGoogleSignIn() {
    QPointer<LoginScreen> self(this);
    _googleBusy = true;
    _google->setBusy(true);
    try {
        const QString idToken = co_await GoogleSignInService::obtainIdToken();
        co_await GoogleSignInService::verifyWithServer(idToken);
        if (self) {
            co_await DatabaseService::instance().database();
            qDebug().noquote() << "[Login] navigating to Home (Google), DB ready";
            co_await SessionCleanupService::ensureLocalDataOwner();
            if (self) {
                if (Navigator *navigator = Navigator::of(self))
                    navigator->pushReplacementNamed(QString::fromLatin1(kHomeRoute), 2);
            }
        }
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        qDebug().noquote() << "[Login][Google]" << text;
        if (self) showSignInFailure(classifyGoogleFailure(text), false);
    }
    if (!self) co_return;
    _googleBusy = false;
    _google->setBusy(false);
}

void LoginScreen::showSignInFailure(SignInFailure kind, bool apple) {
    switch (kind) {
    case SignInFailure::Silent:
        return;
    case SignInFailure::NoInternet:
        ToastService::showError(this, msg(&AppLocalizations::loginNoInternet, "No internet connection"));
        return;
    case SignInFailure::AppleReconnect:
        ToastService::showError(this, msg(&AppLocalizations::loginAppleReconnect, "We couldn't identify your Apple account."));
        return;
    case SignInFailure::AppleNotAvailable:
        ToastService::showError(this, msg(&AppLocalizations::loginAppleNotAvailable, "Apple Sign In is not available."));
        return;
    case SignInFailure::Unable:
        ToastService::showError(this, apple ? msg(&AppLocalizations::loginUnableApple,
                                                  "Unable to sign in with Apple. Please try again.")
                                            : msg(&AppLocalizations::loginUnableToSignIn,
                                                  "Unable to sign in. Please try again."));
        return;
    }
}

void LoginScreen::handleAppleSignIn() {
    if (_googleBusy || _appleBusy) return;
    QCoro::connect(runAppleSignIn(), this, [] {});
}

QCoro::Task<void> LoginScreen::runAppleSignIn() {
    QPointer<LoginScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator) co_return;
    _appleBusy = true;
    _apple->setBusy(true);
    auto *view = new WebSignInView;
    QPointer<WebSignInView> page(view);
    // Wakes the flow when the page closes, however it closes.
    auto *wake = new QTimer(this);
    wake->setSingleShot(true);
    connect(view, &QObject::destroyed, wake, [wake] { wake->start(0); });
    auto result = std::make_shared<std::optional<QVariantMap>>();
    connect(view, &WebSignInView::finished, wake, [wake, result](const QVariantMap &r) {
        *result = r;
        wake->start(0);
    });
    connect(view, &WebSignInView::cancelled, wake, [wake] { wake->start(0); });
    QPointer<Route> route = navigator->push(view, QStringLiteral("/web-sign-in"));
    co_await qCoro(wake, &QTimer::timeout);
    wake->deleteLater();
    if (route && route->navigator()) route->navigator()->removeRoute(route);
    try {
        if (!*result || !(*result)->value(QStringLiteral("success")).toBool()) {
            const QString error = *result ? (*result)->value(QStringLiteral("error")).toString() : QString();
            throw SignInError(error.isEmpty() ? "Sign in cancelled" : error.toStdString());
        }
        if (self) {
            co_await DatabaseService::instance().database();
            qDebug().noquote() << "[Login] navigating to Home (Apple), DB ready";
            co_await SessionCleanupService::ensureLocalDataOwner();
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
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, kTop);
    gradient.setColorAt(1, kBottom);
    painter.fillRect(rect(), gradient);
}

}  // namespace quillory
