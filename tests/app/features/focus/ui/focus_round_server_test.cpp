// A pomodoro round driven from the face against the in-process stand-in, on
// the test's manual clock.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>

#include "app/features/focus/focus_provider_access.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_celebration.h"
#include "features/focus/ui/focus_clock_text.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "store.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

class FocusRoundServerTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // On a whole second, as the controller's ticker counts, and the
        // service's clock agreeing with the app's.
        _env.clock().jump(1000 - _env.clock().nowMs() % 1000);
    }
    std::int64_t count(const std::string &sql, const std::string &arg) {
        return qserver::asInt((*server->services().store->queryOne(sql, {arg}))[0]);
    }
    std::string serverTimerState(const QString &id) {
        const auto row = server->services().store->queryOne("SELECT body FROM focus_timers WHERE timer_ugid = ?",
                                                            {id.toStdString()});
        if (!row) return "absent";
        return nlohmann::json::parse(qserver::asText((*row)[0])).value("state", "?");
    }
};

TEST_F(FocusRoundServerTest, ARoundFromPlayToTheCheerReachesTheServer) {
    ManualClock &clock = _env.clock();
    FocusProvider &focus = _env.context().focusProvider();
    await(focus.initialize());
    await(focus.syncNow(true));
    FocusNewTimer options;
    options.settings.focusSeconds = 60;
    options.settings.autoStartBreaks = true;
    const FocusTimer created = *await(focus.createTimer(QStringLiteral("Study"), options));
    clock.advance(1500);
    ASSERT_TRUE(waitUntil([&] { return serverTimerState(created.timerUgid) == "idle"; }));

    Navigator nav;
    nav.resize(1100, 780);
    nav.show();
    auto *screen = new FocusScreen(_env.context(), created.timerUgid);
    nav.push(screen);
    // The screen's own pass on opening ends first: a pass still out at the
    // tap would send the running timer as soon as it returns.
    ASSERT_TRUE(waitUntil([&] {
        settleStartedWork();
        return !FocusProviderTestAccess::syncRunning(focus);
    }));
    FocusTimerFace *face = screen->face();
    ASSERT_NE(face, nullptr);

    // Play: the upsert goes 1.5 s later, not before.
    auto *play = face->findChild<QAbstractButton *>("focus-toggle-" + created.timerUgid);
    ASSERT_NE(play, nullptr);
    play->click();
    settleStartedWork();
    const FocusTimer running = *focus.timerById(created.timerUgid);
    ASSERT_EQ(running.state, FocusState::running);
    clock.advance(1499);
    settleStartedWork();
    EXPECT_EQ(serverTimerState(created.timerUgid), "idle");
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return serverTimerState(created.timerUgid) == "running"; }));

    // The boundary files the session under its name-based id; the break
    // starts at the old end; the face cheers once with the round's star.
    QList<FocusSession> filed;
    QObject::connect(&focus, &FocusProvider::sessionFiled, &nav, [&](const FocusSession &s) { filed << s; });
    clock.advance(60'000 - 1500 + FocusProvider::kBoundarySlackMs);
    settleStartedWork();
    ASSERT_EQ(filed.size(), 1);
    const qint64 startedAt = *running.phaseStartedAtMs;
    EXPECT_EQ(filed[0].sessionUgid, stableSessionUgid(created.timerUgid, FocusPhase::focus, 1, startedAt));
    EXPECT_TRUE(filed[0].completed);
    const FocusTimer onBreak = *focus.timerById(created.timerUgid);
    EXPECT_EQ(onBreak.phase, FocusPhase::shortBreak);
    EXPECT_EQ(onBreak.phaseStartedAtMs, startedAt + 60'000);
    EXPECT_FALSE(face->celebration()->current());
    clock.advance(FocusTimerFace::kCheerFlushMs);
    EXPECT_EQ(face->celebration()->current(), (FocusCelebration{FocusCheer::round, 1}));

    // The next pass sends the session.
    clock.advance(1500);
    const std::string id = filed[0].sessionUgid.toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return count("SELECT COUNT(*) FROM focus_sessions WHERE session_ugid = ?", id) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return focus.pendingSessions().isEmpty(); }));
}

TEST_F(FocusRoundServerTest, AfterAKillTheFaceShowsTheRightTimeAndEndedPhasesOnce) {
    ManualClock &clock = _env.clock();
    QString id;
    qint64 startedAt = 0;
    {
        // The first run: a pomodoro of one-minute focus and five-minute breaks.
        AppContext first(clock);
        FocusProvider &focus = first.focusProvider();
        await(focus.initialize());
        FocusNewTimer options;
        options.settings.focusSeconds = 60;
        options.settings.shortBreakSeconds = 300;
        options.settings.autoStartBreaks = true;
        options.start = true;
        const FocusTimer t = *await(focus.createTimer(QStringLiteral("Study"), options));
        id = t.timerUgid;
        startedAt = *t.phaseStartedAtMs;
        await(focus.flushSaves());
        // Killed: nothing more runs in this process.
        focus.dispose();
    }
    // 90 s later the app starts again.
    clock.jump(90'000);
    AppContext second(clock);
    FocusProvider &focus = second.focusProvider();
    await(focus.initialize());
    const FocusTimer back = *focus.timerById(id);
    EXPECT_EQ(back.phase, FocusPhase::shortBreak);
    EXPECT_EQ(back.phaseStartedAtMs, startedAt + 60'000);
    int focusSessions = 0;
    for (const FocusSession &s : focus.pendingSessions()) focusSessions += s.phase == FocusPhase::focus ? 1 : 0;
    EXPECT_EQ(focusSessions, 1);

    Navigator nav;
    nav.resize(900, 760);
    nav.show();
    auto *face = new FocusTimerFace(second, id, {});
    nav.push(face);
    settleStartedWork();
    EXPECT_EQ(face->findChild<FocusClockText *>("focusFaceClock")->text(), "04:30");
    // The ended phase is completed once. Counted once the queue has drained:
    // while a send is on its way the session is both queued and stored.
    await(focus.initialize());
    settleStartedWork();
    EXPECT_TRUE(waitUntil([&] { return focus.pendingSessions().isEmpty(); }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM focus_sessions WHERE timer_ugid = ? AND phase = 'focus'", id.toStdString()),
              1);
}

}  // namespace
}  // namespace quillory::test
