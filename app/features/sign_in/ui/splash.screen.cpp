#include "features/sign_in/ui/splash.screen.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/rewards/activity_streak.service.h"
#include "features/sign_in/user_info.service.h"
#include "l10n/current_text.h"
#include "l10n/texts/sign_in_texts.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "services/session_cleanup.service.h"
#include "splash_look.h"
#include "ui/navigator.h"
#include "ui/sign_in_backdrop.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

constexpr std::chrono::milliseconds kUndrawnStart{250};

bool isTrue(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

SplashScreen::SplashScreen(Core &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("splash"));
    // The logo where the window's first frame drew it, before the app's faces
    // were loaded: its place does not follow the name's face.
    _logo = new QLabel(this);
    _logo->setObjectName(QStringLiteral("splashLogo"));
    _logo->setFixedSize(splash_look::kLogoBox);
    _logo->setAlignment(Qt::AlignCenter);
    _logo->setPixmap(splash_look::logoPixmap());
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("splashTitle"));
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);

    connect(&_context.localeProvider(), &LocaleProvider::changed, this, &SplashScreen::restyle);
    restyle();

    // The check opens the local store, which blocks for a moment: it starts
    // right after the first frame is drawn, so the window shows at once. A
    // splash that is not drawn soon (a hidden window) starts it all the same.
    QTimer::singleShot(kUndrawnStart, this, &SplashScreen::startCheck);
}

void SplashScreen::startCheck() {
    if (_checkStarted) return;
    _checkStarted = true;
    detach(checkAuthAndNavigate(), this, "Splash: session check");
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::restyle() {
    const QString code = _context.localeProvider().languageCode();
    QFont font(AppThemes::getFontFamily(code, QStringLiteral("LexendDeca")));
    font.setPointSize(24);
    font.setWeight(QFont::Bold);
    // The language's face has every letter of the name: the first frame
    // need not look up the faces that would stand in for missing ones.
    font.setStyleStrategy(QFont::NoFontMerging);
    _title->setFont(font);
    QPalette p = _title->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    _title->setPalette(p);
    _title->setText(currentText(&SignInTexts::appName, "Quillory"));
    place();
}

void SplashScreen::place() {
    const QRect box = splash_look::logoBox(rect());
    _logo->move(box.topLeft());
    const int below = box.bottom() + 1 + splash_look::kTitleGap;
    _title->setGeometry(0, below, width(), qMax(splash_look::kTitleBand, _title->sizeHint().height()));
}

void SplashScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void SplashScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintSignInBackdrop(painter, rect());
    // Once this frame is on the screen.
    if (!_checkStarted) QTimer::singleShot(0, this, &SplashScreen::startCheck);
}

QCoro::Task<void> SplashScreen::checkAuthAndNavigate() {
    QPointer<SplashScreen> self(this);
    // Still shown and not yet replaced.
    const auto mounted = [&self] {
        if (!self) return false;
        if (Navigator::routeOf(self)) return true;
        if (Navigator::wasRemoved(self)) return false;
        // A replaced splash lingers until its deferred deletion, hidden in
        // the navigator and on no route: it must not navigate any more. One
        // not pushed yet has no parent.
        return !self->parentWidget() || !self->isHidden();
    };
    QElapsedTimer stopwatch;
    stopwatch.start();
    // The minimum display time runs alongside the work; it ends early when
    // the splash goes.
    Clock &clock = _context.clock();
    const qint64 startedAt = clock.nowMs();
    const std::chrono::milliseconds minimum = _context.animationClock().scaled(kMinimumDisplay);
    const auto waitMinimum = [&clock, startedAt, minimum, &self]() -> QCoro::Task<void> {
        const auto left = minimum - std::chrono::milliseconds(clock.nowMs() - startedAt);
        if (left.count() > 0) co_await sleepWhileAlive(self.data(), left, clock);
    };

    // Neither failure may keep the app on the splash: the home screen and the
    // sign-in work without them, and the user is told what failed. The list
    // lives in the frame: the screen may be gone when a wait ends.
    QStringList problems;
    // The screen is put in its navigator right after it is made; the opening
    // of the store runs on the UI thread and may take longer than the minimum
    // display, so without this turn the outcome could come before there is
    // anywhere to navigate.
    if (!co_await sleepWhileAlive(this, std::chrono::milliseconds(0), clock)) co_return;
    // Read before the store opens: the screen (and its members) may be gone
    // when that wait ends, and the streak is counted all the same.
    const std::weak_ptr<Preferences> preferences = _context.preferences().weak_from_this();
    try {
        co_await _context.database().database();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Splash] local database failed to open:" << e.what();
        problems << currentText(&SignInTexts::splashLocalDataUnavailable, "The local data could not be opened.");
    }
    try {
        if (const std::shared_ptr<Preferences> held = preferences.lock())
            co_await ActivityStreakService::markTodayAsActive(*held, clock);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Splash] marking today active failed:" << e.what();
        problems << currentText(&SignInTexts::splashStreakNotCounted, "Today could not be counted in your streak.");
    }
    if (!mounted()) co_return;
    _problems << problems;

    const StoredCredentials stored = co_await SecureStorageService::getCredentials(_context.preferences());
    if (!mounted()) co_return;
    const bool haveToken = stored.token && !stored.token->isEmpty();
    const bool haveDevice = stored.deviceId && !stored.deviceId->isEmpty();
    if (!haveToken || !haveDevice) {
        // An unreadable keychain is not a sign-out: nothing is removed and no
        // owner check runs, so the local data stays for the next start.
        const SplashOutcome outcome = stored.readFailed ? SplashOutcome::KeychainError : SplashOutcome::SignedOut;
        co_await waitMinimum();
        if (!mounted()) co_return;
        if (outcome == SplashOutcome::KeychainError)
            _problems << currentText(&SignInTexts::splashSignInUnreadable,
                                     "Your saved sign-in could not be read. Please sign in again.");
        navigateToLogin(outcome);
        co_return;
    }

    ApiService::setToken(stored.token);
    ApiService::setDeviceId(stored.deviceId);
    // The owner comes from the token itself, before any request: offline and
    // with a refused token too, so a later sign-in of another account finds
    // the data marked as this one's.
    co_await _context.sessionCleanup().ensureLocalDataOwner(OwnerCheck::SavedSession);
    if (!mounted()) co_return;

    const auto signOut = [&]() -> QCoro::Task<void> {
        try {
            co_await SecureStorageService::clearCredentials(_context.preferences());
        } catch (const std::exception &e) {
            qWarning().noquote() << "[Splash] removing the stored credentials failed:" << e.what();
        }
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
    };

    enum class Next { Home, Login, OfflineHome, FailedHome } next = Next::Home;
    SplashOutcome outcome = SplashOutcome::Valid;
    try {
        ApiRequestOptions options;
        options.owner = this;
        const Json reply = co_await ApiService::get(QStringLiteral("/v1/authentication/find-status"), options);
        if (!mounted()) co_return;
        const auto data = reply.find("data");
        if (data == reply.end() || !data->is_object()) throw std::runtime_error("the status reply has no data object");
        if (isTrue(*data, "tokenIsValid") && isTrue(*data, "active")) {
            qDebug().noquote() << QStringLiteral("[Splash] status ok in %1ms").arg(stopwatch.elapsed());
            detach(UserInfoService::fetchAndSave(_context.preferences()), this, "Splash: user info");
        } else {
            qDebug().noquote() << "[Splash] invalid token → login";
            co_await signOut();
            next = Next::Login;
            outcome = SplashOutcome::Rejected;
        }
    } catch (const ApiException &e) {
        if (!mounted()) co_return;
        if (e.status() == 400 || e.status() == 401) {
            qDebug().noquote() << QStringLiteral("[Splash] auth error %1 → login").arg(*e.status());
            next = Next::Login;
            outcome = SplashOutcome::Refused;
        } else {
            qDebug().noquote() << "[Splash] offline → home with cache";
            next = Next::OfflineHome;
            outcome = SplashOutcome::Offline;
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Splash] status check failed (" << e.what() << ") → home with cache";
        next = Next::FailedHome;
        outcome = SplashOutcome::Failed;
    }
    if (outcome == SplashOutcome::Refused) co_await signOut();

    co_await waitMinimum();
    if (!mounted()) co_return;
    switch (next) {
        case Next::Login:
            navigateToLogin(outcome);
            break;
        case Next::OfflineHome:
            _problems.prepend(currentText(&SignInTexts::offlineMode, "Entering offline mode"));
            _offline = true;
            navigateToHome(outcome);
            break;
        case Next::Home:
        case Next::FailedHome:
            navigateToHome(outcome);
            break;
    }
}

void SplashScreen::navigateToLogin(SplashOutcome outcome) {
    const bool chosen = _context.preferences().getBool(QStringLiteral("language_selected"), false);
    go(outcome, QString::fromLatin1(chosen ? kLoginRoute : kLanguageRoute));
}

void SplashScreen::navigateToHome(SplashOutcome outcome) {
    go(outcome, QString::fromLatin1(kHomeRoute));
}

void SplashScreen::go(SplashOutcome outcome, const QString &route) {
    // Shown only now, when the window is surely up; one toast says it all.
    // Offline, it is the offline notice, which the failures of the start-up
    // requests that follow do not bury.
    if (!_problems.isEmpty()) {
        const QString text = _problems.join(QLatin1Char(' '));
        if (_offline)
            _context.notices().showOfflineMode(text, std::chrono::milliseconds(3000));
        else
            _context.notices().showError(text, std::chrono::milliseconds(3000));
    }
    Q_EMIT finished(outcome, route);
    Navigator *navigator = Navigator::of(this);
    if (!navigator) return;
    const QVariant arguments = route == QLatin1String(kHomeRoute) ? QVariant(kDashboardTab) : QVariant();
    navigator->pushReplacementNamed(route, arguments);
}

}  // namespace quillory
