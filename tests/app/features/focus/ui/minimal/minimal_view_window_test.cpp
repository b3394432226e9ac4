// The minimal view of the whole app in Arabic, against the in-process
// stand-in, on the test's manual clock: a pomodoro with a view of its own is
// started on its face with Space, handed over to the timer view, swiped to
// the hourglass, paused, and then left at rest. With a virtual display the
// walk runs in a child process in a real window (1100 × 780); without one it
// runs here, headless. Pictures are written when QUILLORY_SCREENSHOT_DIR is
// set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSet>
#include <QTest>
#include <cstdio>
#include <map>
#include <string>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_minimal_view.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/minimal/hourglass_art.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"
#include "features/home/ui/home.screen.h"
#include "quillory_app.h"
#include "services/preferences.h"
#include "store.h"
#include "support/animation_frames.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "ui/animation_controller.h"
#include "ui/frame_ticker.h"
#include "ui/navigator.h"
#include "utils/clock.h"

namespace quillory::test {
namespace {

constexpr const char *kRealWindowVariable = "QUILLORY_MINIMAL_REAL_WINDOW";
constexpr const char *kHourglassWindowVariable = "QUILLORY_HOURGLASS_REAL_WINDOW";

// The app's clock, counting every timer that fires through it.
class CountingClock : public Clock {
public:
    explicit CountingClock(Clock &inner) : _inner(inner) {}
    qint64 nowMs() const override { return _inner.nowMs(); }
    TimerId callLater(qint64 delayMs, std::function<void()> fn) override {
        return _inner.callLater(delayMs, [this, fn = std::move(fn)] {
            ++fired;
            fn();
        });
    }
    void cancel(TimerId id) override { _inner.cancel(id); }
    int fired = 0;

private:
    Clock &_inner;
};

class MinimalViewWindowTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        _env.clock().jump(1000 - _env.clock().nowMs() % 1000);
        FocusMinimalViewStore::instance().onLogout();
    }
    void TearDown() override {
        if (app) {
            settleStartedWork();
            app.reset();
        }
        FocusMinimalViewStore::instance().onLogout();
        AppServerTest::TearDown();
    }
    std::string serverField(const QString &id, const char *field) {
        const auto row = server->services().store->queryOne("SELECT body FROM focus_timers WHERE timer_ugid = ?",
                                                            {id.toStdString()});
        if (!row) return "absent";
        const auto body = nlohmann::json::parse(qserver::asText((*row)[0]));
        return body.contains(field) && body[field].is_string() ? body[field].get<std::string>() : "none";
    }
    // Moves the manual clock in small steps until `done`, the app's work
    // running between them.
    bool advanceUntil(const std::function<bool()> &done, qint64 maxMs) {
        for (qint64 spent = 0; spent <= maxMs; spent += 250) {
            if (waitUntil(done, std::chrono::milliseconds(50))) return true;
            _env.clock().advance(250);
        }
        return done();
    }
    // Which of the two dots is drawn brighter: the left one or the right one.
    static bool leftDotLit(ViewDots &dots) {
        const QImage image = dots.grab().toImage();
        const auto brightness = [&](QPointF centre) {
            int sum = 0;
            const QPoint c = (centre * image.devicePixelRatio()).toPoint();
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    if (image.rect().contains(c + QPoint(dx, dy))) sum += qGray(image.pixel(c + QPoint(dx, dy)));
            return sum;
        };
        const QPointF a = dots.dotCentre(0), b = dots.dotCentre(1);
        const bool aLeft = a.x() < b.x();
        const int left = brightness(aLeft ? a : b), right = brightness(aLeft ? b : a);
        EXPECT_NE(left, right);
        return left > right;
    }

    // The app in `lang`, 1100 × 780, on its home page with the focus timers
    // loaded; its clock counts the timers that fire.
    void openApp(const QString &lang) {
        counting = std::make_unique<CountingClock>(_env.clock());
        app = std::make_unique<QuilloryApp>(lang, QStringLiteral("default"), *counting);
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        ASSERT_TRUE(waitUntil([&] { return app->context().focusProvider().loaded(); }, std::chrono::seconds(30)));
        settleStartedWork();
    }
    // Space on the face starts the timer; the first start's question about
    // notifications is answered "not now".
    void startWithSpace(FocusTimerFace *face, FocusProvider &focus, const QString &id) {
        face->setFocus();
        QTest::keyClick(face, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return focus.timerById(id)->state == FocusState::running; }));
        if (waitUntil([&] { return app->findChild<QWidget *>(QStringLiteral("focusPermissionDialog")) != nullptr; },
                      std::chrono::milliseconds(1500))) {
            settleStartedWork(std::chrono::milliseconds(400));
            if (auto *no = app->findChild<QAbstractButton *>(QStringLiteral("permission-ask-no"))) no->click();
            stepAnimations(std::chrono::milliseconds(600));  // it fades out
            face->setFocus();
        }
    }
    // Space pauses; once the sync, the face's fades and the glass's last
    // frames (4 s after the stream) are done, the app rests.
    void pauseAndRest(FocusTimerFace *face, FocusProvider &focus, const QString &id, PomodoroMinimalController &view) {
        face->setFocus();
        QTest::keyClick(face, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return focus.timerById(id)->state == FocusState::paused; }));
        ASSERT_TRUE(advanceUntil([&] { return serverField(id, "state") == "paused"; }, 8000));
        _env.clock().advance(6000);
        settleStartedWork(std::chrono::milliseconds(1500));
        ASSERT_TRUE(waitUntil([&] { return !view.framesRunning(); }, std::chrono::seconds(15)));
        restQuietly();
    }
    // Ten seconds of the clock and of the display with the app's timers,
    // frames and animations counted: at most five wakes.
    void restQuietly() {
        int frames = 0;
        for (FrameTicker *ticker : app->findChildren<FrameTicker *>())
            QObject::connect(ticker, &FrameTicker::tick, app.get(), [&frames] { ++frames; });
        counting->fired = 0;
        QElapsedTimer real;
        real.start();
        for (int step = 0; step < 40; ++step) {
            _env.clock().advance(250);
            QTest::qWait(250);
        }
        const int wakes = counting->fired + frames;
        std::printf("at rest in 10 s: %d wakes (%d timers, %d frames) on %s\n", wakes, counting->fired, frames,
                    qPrintable(QGuiApplication::platformName()));
        std::fflush(stdout);
        EXPECT_LE(wakes, 5) << counting->fired << " timers, " << frames << " frames";
        int animating = 0;
        for (AnimationController *a : app->findChildren<AnimationController *>()) animating += a->isAnimating();
        EXPECT_EQ(animating, 0);
        EXPECT_GE(real.elapsed(), 9000);
    }
    // Runs `walk` in a real window when a display is there, here otherwise.
    void inRealWindow(const char *variable, const std::function<void()> &walk) {
        if (TestChild::role(variable)) {
            EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
            walk();
            return;
        }
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            walk();
            return;
        }
        TestChild child(variable, "1", {.keepErrors = true, .realWindow = true});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitForExit(std::chrono::minutes(3))) << child.outputText();
        const qsizetype line = child.output().indexOf("at rest in 10 s:");
        ASSERT_NE(line, -1) << child.outputText();
        std::printf("%s\n", child.output().mid(line, child.output().indexOf('\n', line) - line).constData());
    }

    void walk();
    void hourglassWalk();

    std::unique_ptr<CountingClock> counting;
    std::unique_ptr<QuilloryApp> app;
};

void MinimalViewWindowTest::walk() {
    openApp(QStringLiteral("ar"));
    if (HasFatalFailure()) return;
    FocusProvider &focus = app->context().focusProvider();
    const bool hadDefault = _env.preferences().contains(QLatin1String(FocusMinimalViewStore::kKey));

    // An idle pomodoro whose own view is the timer.
    FocusNewTimer options;
    options.kind = FocusKind::pomodoro;
    options.settings.focusSeconds = 1500;
    const FocusTimer made = *await(focus.createTimer(QStringLiteral("قراءة"), options));
    await(focus.setTimerMinimalView(made.timerUgid, QStringLiteral("timer")));
    ASSERT_TRUE(advanceUntil([&] { return serverField(made.timerUgid, "minimal_view") == "timer"; }, 8000));

    Route *route = openFocusScreen(app.get(), app->context(), made.timerUgid);
    ASSERT_NE(route, nullptr);
    auto *screen = dynamic_cast<FocusScreen *>(route->page());
    ASSERT_NE(screen, nullptr);
    FocusTimerFace *face = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (face = screen->face()) && face->isVisible(); }));
    settleStartedWork(std::chrono::milliseconds(400));
    EXPECT_EQ(face->layoutDirection(), Qt::RightToLeft);

    // Space on the face starts it.
    startWithSpace(face, focus, made.timerUgid);
    if (HasFatalFailure()) return;
    const qint64 startedAt = _env.clock().nowMs();

    // Five quiet seconds hand over to the timer view; its dot (the second)
    // is on the left in Arabic.
    _env.clock().advance(FocusTimerFace::kRevealMs - 100);
    settleStartedWork();
    EXPECT_FALSE(face->minimalShown());
    _env.clock().advance(100);
    ASSERT_TRUE(waitUntil([&] { return face->minimalShown(); }));
    EXPECT_GE(_env.clock().nowMs() - startedAt, FocusTimerFace::kRevealMs);
    stepAnimations(std::chrono::milliseconds(1600));  // the slowest fade
    PomodoroMinimalController *view = face->minimalView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->shownView(), FocusMinimalView::timer);
    EXPECT_EQ(view->pageDots(), (MinimalPageDots{2, 1}));
    auto *dots = app->findChild<ViewDots *>(QStringLiteral("minimalViewDots"));
    ASSERT_NE(dots, nullptr);
    EXPECT_TRUE(leftDotLit(*dots));
    EXPECT_TRUE(looksDrawn(*app, "minimal-window-timer-ar", {{"pomodoroMinimalScene", {600, 450}}}));

    // A 120 px drag to the left goes backwards in Arabic: to the hourglass.
    const QPoint from = face->rect().center();
    QTest::mousePress(face, Qt::LeftButton, {}, from);
    for (int dx = 20; dx <= 120; dx += 20) {
        QTest::qWait(16);
        QTest::mouseMove(face, from - QPoint(dx, 0));
    }
    QTest::mouseRelease(face, Qt::LeftButton, {}, from - QPoint(120, 0));
    ASSERT_TRUE(waitUntil([&] { return view->chosenView() == FocusMinimalView::hourglass; }));
    EXPECT_EQ(focus.timerById(made.timerUgid)->minimalView, QStringLiteral("hourglass"));
    EXPECT_EQ(_env.preferences().contains(QLatin1String(FocusMinimalViewStore::kKey)), hadDefault)
        << "the app's default is left alone";
    EXPECT_EQ(FocusMinimalViewStore::instance().view(), FocusMinimalView::hourglass);
    ASSERT_TRUE(advanceUntil([&] { return serverField(made.timerUgid, "minimal_view") == "hourglass"; }, 8000));
    stepAnimations(std::chrono::milliseconds(1000));  // the dots move
    EXPECT_EQ(view->pageDots(), (MinimalPageDots{2, 0}));
    EXPECT_FALSE(leftDotLit(*dots));
    EXPECT_TRUE(looksDrawn(*app, "minimal-window-hourglass-ar", {{"pomodoroMinimalScene", {600, 450}}}));

    pauseAndRest(face, focus, made.timerUgid, *view);
}

// The part of the scene around (fx, fy) (fractions of its size), w × h
// fractions wide and tall.
QImage sceneRegion(const QImage &scene, double fx, double fy, double w, double h) {
    const QSizeF s = scene.deviceIndependentSize();
    const double dpr = scene.devicePixelRatio();
    return scene.copy(QRectF((fx - w / 2) * s.width() * dpr, (fy - h / 2) * s.height() * dpr, w * s.width() * dpr,
                             h * s.height() * dpr)
                          .toRect());
}

void MinimalViewWindowTest::hourglassWalk() {
    openApp(QStringLiteral("en"));
    if (HasFatalFailure()) return;
    FocusProvider &focus = app->context().focusProvider();

    // An idle pomodoro without a view of its own: the hourglass.
    FocusNewTimer options;
    options.kind = FocusKind::pomodoro;
    options.settings.focusSeconds = 1500;
    const FocusTimer made = *await(focus.createTimer(QStringLiteral("Reading"), options));
    Route *route = openFocusScreen(app.get(), app->context(), made.timerUgid);
    ASSERT_NE(route, nullptr);
    auto *screen = dynamic_cast<FocusScreen *>(route->page());
    ASSERT_NE(screen, nullptr);
    FocusTimerFace *face = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (face = screen->face()) && face->isVisible(); }));
    settleStartedWork(std::chrono::milliseconds(400));

    startWithSpace(face, focus, made.timerUgid);
    if (HasFatalFailure()) return;
    const qint64 startedAt = _env.clock().nowMs();
    _env.clock().advance(FocusTimerFace::kRevealMs);
    ASSERT_TRUE(waitUntil([&] { return face->minimalShown(); }));
    PomodoroMinimalController *view = face->minimalView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->shownView(), FocusMinimalView::hourglass);
    auto *scene = app->findChild<QWidget *>(QStringLiteral("pomodoroMinimalScene"));
    ASSERT_NE(scene, nullptr);
    // The glass fades in once its art is there, within 9 s of the start.
    for (qint64 spent = _env.clock().nowMs() - startedAt; spent < 9000; spent += 250) {
        if (waitUntil([&] { return view->hourglass()->value() == 1; }, std::chrono::milliseconds(250))) break;
        _env.clock().advance(250);
    }
    ASSERT_EQ(view->hourglass()->value(), 1);
    EXPECT_LE(_env.clock().nowMs() - startedAt, 9000);
    EXPECT_TRUE(view->framesRunning());

    // Two pictures 0.3 s of frames apart: textured sand above, grains and a
    // stream moving below.
    const QImage first = scene->grab().toImage();
    const double t0 = view->hourglassFrame().tMs;
    ASSERT_TRUE(waitUntil([&] { return view->hourglassFrame().tMs >= t0 + 300; }));
    const QImage second = scene->grab().toImage();
    const QImage sand = sceneRegion(first, 0.5, 0.36, 0.06, 0.1);
    QSet<QRgb> shades;
    for (int y = 0; y < sand.height(); ++y)
        for (int x = 0; x < sand.width(); ++x) shades.insert(sand.pixel(x, y));
    EXPECT_GT(shades.size(), 30) << "the upper sand is textured";
    const QImage below0 = sceneRegion(first, 0.5, 0.62, 0.12, 0.24),
                 below1 = sceneRegion(second, 0.5, 0.62, 0.12, 0.24);
    int moved = 0;
    for (int y = 0; y < below0.height(); ++y)
        for (int x = 0; x < below0.width(); ++x) moved += below0.pixel(x, y) != below1.pixel(x, y);
    EXPECT_GT(moved, 20) << "grains fall";
    EXPECT_TRUE(looksDrawn(*app, "minimal-window-hourglass-flowing-en", {{"pomodoroMinimalScene", {600, 450}}}));

    pauseAndRest(face, focus, made.timerUgid, *view);
}

TEST_F(MinimalViewWindowTest, ArabicSwipesBackToTheHourglassAndRestsQuietly) {
    inRealWindow(kRealWindowVariable, [this] { walk(); });
}

TEST_F(MinimalViewWindowTest, TheHourglassRunsWithTheFocusPhaseAndRestsWhenPaused) {
    inRealWindow(kHourglassWindowVariable, [this] { hourglassWalk(); });
}

}  // namespace
}  // namespace quillory::test
