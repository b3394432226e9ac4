/*
 * Exercises the focus controller as a whole: loading and saving, edits, logout, its clock, labels,
 * goals and held sessions. The tests use a manual clock, a temporary preference store and fake
 * sleep and clock-step sources, so hours pass without waiting. Edits go through a commit that
 * stamps them and marks them dirty, finished phases join a queue of pending sessions, and saves
 * run later, which is why tests flush before reading the store. On the clock, advance() lets due
 * timers fire while jump() only changes the time, as a suspended machine or a changed clock would.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "app/features/focus/focus_provider_access.h"
#include "app_context.h"
#include "features/decks/test_sync.service.h"
#include "features/focus/focus.provider.h"
#include "features/goal/daily_goal.service.h"
#include "features/rewards/user_stars.service.h"
#include "focus_test_support.h"
#include "services/api.service.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "support/test_child.h"

using namespace quillory;

namespace focus_provider {

constexpr qint64 kHour = 3'600'000;

// Lets a test send the suspend and wake signals by hand; it keeps no state.
class FakeSleep : public SleepMonitor {
public:
    void sleep() { Q_EMIT sleeping(); }
    void wake() { Q_EMIT woke(); }
};

class FakeSteps : public ClockStepNotifier {
public:
    void step() { Q_EMIT stepped(); }
};

// A controller on the test's clock and preference file, signed in, with
// fakes for the sleep and clock-step sources.
class FocusProviderTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ApiService::setToken(QStringLiteral("token-a"));
        // Noon local time, on a whole second.
        const QDateTime noon(QDate(2024, 3, 9), QTime(12, 0));
        // jump() takes a distance, not a time, hence the difference to noon. The whole second
        // matters to the tests that compute tick delays.
        clock().jump(noon.toMSecsSinceEpoch() - clock().nowMs());
    }
    void TearDown() override {
        // The controller refers to objects of the test's context, so it goes before the base class
        // tears down.
        provider.reset();
        ApiService::setToken(std::nullopt);
        AppTest::TearDown();
    }

    // Builds a controller that is not loaded yet. Any reference from an earlier call is invalid
    // afterwards, since the old controller is destroyed first; that also gives the restart tests
    // their "restart".
    FocusProvider &make(std::optional<FocusRepository> repo = std::nullopt) {
        provider.reset();
        FocusProvider::Seams seams;
        seams.repository = std::move(repo);
        auto s = std::make_unique<FakeSleep>();
        auto c = std::make_unique<FakeSteps>();
        // Raw pointers are taken before ownership moves into the seams. They stay valid only as
        // long as the controller made here.
        sleep = s.get();
        steps = c.get();
        seams.sleepMonitor = std::move(s);
        seams.clockSteps = std::move(c);
        provider =
            std::make_unique<FocusProvider>(FocusProvider::Pieces{context().clock(), context().preferences(),
                                                                  context().sessionCleanup(), context().notices()},
                                            std::move(seams));
        // No pass reaches a server from here.
        provider->setOnlineCheck([] { return false; });
        return *provider;
    }
    FocusProvider &loaded() {
        FocusProvider &p = make();
        test::await(p.initialize());
        return p;
    }

    // A pomodoro of one-minute phases that run on by themselves.
    FocusTimer newTimer(FocusProvider &p, bool start = true, qint64 focusSeconds = 60) {
        FocusNewTimer options;
        options.settings.focusSeconds = focusSeconds;
        options.settings.shortBreakSeconds = 60;
        options.settings.longBreakSeconds = 60;
        options.settings.autoStartBreaks = true;
        options.settings.autoStartFocus = true;
        options.start = start;
        const auto t = test::await(p.createTimer(QStringLiteral("Study"), options));
        EXPECT_TRUE(t.has_value());
        return *t;
    }
    // Only for a timer that still exists, as the optional is dereferenced unchecked.
    FocusTimer current(const FocusTimer &t) { return *provider->timerById(t.timerUgid); }

    std::unique_ptr<FocusProvider> provider;
    FakeSleep *sleep = nullptr;
    FakeSteps *steps = nullptr;
};

// ---- loading and the commit ---------------------------------------------

TEST_F(FocusProviderTest, LoadsOnlyWithATokenAndTriesAgainOnceSignedIn) {
    ApiService::setToken(std::nullopt);
    FocusRepository(preferences())
        .saveCache(
            {{FocusTimer::create(QStringLiteral("timer-0001"), QStringLiteral("A"), FocusKind::pomodoro, 5, 1000)},
             {},
             {}});
    FocusProvider &p = make();
    test::await(p.initialize());
    EXPECT_FALSE(p.loaded());
    EXPECT_TRUE(p.timers().isEmpty());

    ApiService::setToken(QStringLiteral("token-a"));
    test::await(p.initialize());
    EXPECT_TRUE(p.loaded());
    ASSERT_EQ(p.timers().size(), 1);
    EXPECT_EQ(p.timers()[0].timerUgid, QStringLiteral("timer-0001"));
}

// Sessions still held when the app stopped are merged into the pending queue at load. Stored are a
// and c as pending, a, b and d as held: a is kept once, b is appended, c and d are dropped, which
// leaves two.
TEST_F(FocusProviderTest, HeldSessionsOfTheLastRunJoinThePendingQueueOnce) {
    FocusRepository repo(preferences());
    FocusSession a;
    a.sessionUgid = QStringLiteral("session-a");
    a.timerUgid = QStringLiteral("timer-0001");
    a.localDate = QStringLiteral("2024-03-09");
    FocusSession b = a;
    b.sessionUgid = QStringLiteral("session-b");
    // Never sendable: queued for ever and counted in every figure otherwise.
    FocusSession badDate = a;
    badDate.sessionUgid = QStringLiteral("session-c");
    // The month lacks its leading zero, so this date is not in the form a session needs.
    badDate.localDate = QStringLiteral("2024-3-09");
    FocusSession badId = a;
    badId.sessionUgid = QStringLiteral("s-d");
    repo.savePendingSessions({a, badDate});
    repo.saveHeldSessions({a, b, badId});
    test::LogCapture log;
    FocusProvider &p = loaded();
    test::await(p.flushSaves());
    ASSERT_EQ(p.pendingSessions().size(), 2);
    EXPECT_EQ(p.pendingSessions()[1].sessionUgid, QStringLiteral("session-b"));
    // The held list is emptied in the store as well, or the next start would merge the same
    // sessions again.
    EXPECT_TRUE(repo.loadHeldSessions().isEmpty());
    EXPECT_EQ(repo.loadPendingSessions().size(), 2);
    EXPECT_EQ(log.starting(QStringLiteral("[Focus] dropped a queued session")).size(), 2);
}

TEST_F(FocusProviderTest, EditStampsNeverGoBackAndUnchangedEditsDoNothing) {
    FocusProvider &p = loaded();
    const FocusTimer t = newTimer(p, false);
    const qint64 first = current(t).clientUpdatedAtMs;
    EXPECT_EQ(first, clock().nowMs());
    EXPECT_TRUE(p.cache().dirty.contains(t.timerUgid));

    // The device clock goes back an hour: the next edit is previous + 1.
    clock().jump(-kHour);
    // The stamp is the larger of the current time and the previous stamp plus one. With the clock
    // 3,600,000 ms behind, the second wins.
    test::await(p.start(t.timerUgid));
    EXPECT_EQ(current(t).clientUpdatedAtMs, first + 1);

    // An edit that changes nothing but the stamp: no stamp, no sync.
    FocusProviderTestAccess::resetSync(p);
    const FocusTimer before = current(t);
    FocusTimer same = before;
    same.clientUpdatedAtMs += 500;
    test::await(p.updateTimer(same));
    EXPECT_EQ(current(t), before);
    EXPECT_FALSE(FocusProviderTestAccess::syncDebounceArmed(p));
}

// Timers with the same sort order stay in their present sequence, so repeated commits do not
// shuffle the list; a larger value moves a timer behind them.
TEST_F(FocusProviderTest, EqualSortOrdersKeepTheirOrderAndAnEditedOrderMoves) {
    FocusProvider &p = loaded();
    QList<FocusTimer> made;
    for (int i = 0; i < 3; ++i) made << newTimer(p, false);
    for (const FocusTimer &t : made) {
        FocusTimer edit = current(t);
        edit.sortOrder = 10;
        test::await(p.updateTimer(edit));
    }
    auto ids = [&] {
        QStringList out;
        for (const FocusTimer &t : p.timers()) out << t.timerUgid;
        return out;
    };
    EXPECT_EQ(ids(), (QStringList{made[0].timerUgid, made[1].timerUgid, made[2].timerUgid}));
    FocusTimer edit = current(made[0]);
    edit.sortOrder = 20;
    test::await(p.updateTimer(edit));
    EXPECT_EQ(ids(), (QStringList{made[1].timerUgid, made[2].timerUgid, made[0].timerUgid}));
}

// A new timer takes the highest order plus 1024: 999,500 + 1024 = 1,000,524, cut to 1,000,000. The
// next one gets the same value, so orders are not unique at the cap.
TEST_F(FocusProviderTest, NewSortOrdersStepBy1024UpToTheCap) {
    FocusRepository(preferences())
        .saveCache({{FocusTimer::create(QStringLiteral("timer-0001"), QStringLiteral("A"), FocusKind::pomodoro, 999'500,
                                        1000)},
                    {},
                    {}});
    FocusProvider &p = loaded();
    EXPECT_EQ(newTimer(p, false).sortOrder, 1'000'000);
    EXPECT_EQ(newTimer(p, false).sortOrder, 1'000'000);
}

TEST_F(FocusProviderTest, TheHundredthTimerIsTheLastAndTheToastShowsOnceUntilLogout) {
    QList<FocusTimer> stored;
    // The number is padded to four digits, giving "timer-0000" up to "timer-0098".
    for (int i = 0; i < 99; ++i)
        stored << FocusTimer::create(QStringLiteral("timer-%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("T"),
                                     FocusKind::pomodoro, i, 1000);
    FocusRepository(preferences()).saveCache({stored, {}, {}});
    FocusProvider &p = loaded();
    // Attached after the load, so only messages from creating timers are counted.
    QSignalSpy toasts(&context().notices(), &Notices::info);
    EXPECT_TRUE(p.canCreateTimer());
    newTimer(p, false);
    EXPECT_FALSE(p.canCreateTimer());
    EXPECT_FALSE(test::await(p.createTimer(QStringLiteral("x"))).has_value());
    EXPECT_FALSE(test::await(p.createTimer(QStringLiteral("y"))).has_value());
    // Two refusals produce one toast.
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("You can have up to 100 timers."));
    EXPECT_EQ(p.timers().size(), 100);
}

// Covers undo of a delete. Restoring must beat the deletion in time, so its stamp goes above the
// latest server time seen, even when the device clock is behind it.
TEST_F(FocusProviderTest, DeleteKeepsTheRunOnlyWhenAskedAndRestoreStampsAboveEverything) {
    struct Case {
        bool keepRun;
        int sessions;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.keepRun);
        FocusProvider &p = loaded();
        const FocusTimer t = newTimer(p, true, 1500);
        clock().advance(30'000);
        const int before = int(p.pendingSessions().size());
        const auto removed = test::await(p.deleteTimer(t.timerUgid, c.keepRun));
        ASSERT_TRUE(removed.has_value());
        EXPECT_EQ(p.pendingSessions().size() - before, c.sessions);
        EXPECT_TRUE(p.cache().deletes.contains(t.timerUgid));
        EXPECT_FALSE(p.timerById(t.timerUgid));

        // Pretends the server was seen one hour ahead with no clock offset, so the restored stamp
        // has to be that time plus 1 ms and not the device's own time.
        FocusProviderTestAccess::setServerClock(p, 0, clock().nowMs() + kHour);
        ASSERT_TRUE(test::await(p.restoreTimer(*removed)));
        EXPECT_EQ(current(t).clientUpdatedAtMs, clock().nowMs() + kHour + 1);
        EXPECT_FALSE(p.cache().deletes.contains(t.timerUgid));
        EXPECT_TRUE(p.cache().dirty.contains(t.timerUgid));
        // Clears the stored timers and sessions so that the second case starts empty.
        test::await(p.resetForLogout());
    }
}

// A running phase has no meaning under another kind, so the edit ends the run: the 12 seconds done
// become a session and the timer returns to idle in round 1.
TEST_F(FocusProviderTest, AKindChangeOfARunningTimerStopsItAndKeepsItsSession) {
    FocusProvider &p = loaded();
    const FocusTimer t = newTimer(p, true, 1500);
    clock().advance(12'000);
    FocusTimer edit = current(t);
    edit.kind = FocusKind::countdown;
    test::await(p.updateTimer(edit));
    EXPECT_EQ(current(t).state, FocusState::idle);
    EXPECT_EQ(current(t).round, 1);
    ASSERT_EQ(p.pendingSessions().size(), 1);
    EXPECT_EQ(p.pendingSessions()[0].elapsedSeconds, 12);
}

TEST_F(FocusProviderTest, ASavedEditAndSessionAreThereOnceAfterARestart) {
    {
        FocusProvider &p = loaded();
        const FocusTimer t = newTimer(p);
        // One minute of focus plus the 20 ms after which the controller ends a phase.
        clock().advance(60'020);
        EXPECT_EQ(p.pendingSessions().size(), 1);
        // Saves run in the background; without the flush the second controller might load an older
        // state.
        test::await(p.flushSaves());
    }
    // Making the second controller destroys the first, so the references in the block above must
    // not be used from here on.
    FocusProvider &again = loaded();
    ASSERT_EQ(again.timers().size(), 1);
    EXPECT_TRUE(again.cache().dirty.contains(again.timers()[0].timerUgid));
    EXPECT_EQ(again.pendingSessions().size(), 1);
}

// Loading cleans up bad stored data and writes the result back. The second load has to be a fixed
// point: the same text comes out, so a start does not alter the store again and again.
TEST_F(FocusProviderTest, ASeededStoreIsWrittenBackNormalisedAndStaysSoAfterARestart) {
    test::seedEveryEdgeCase(preferences(), clock().nowMs());
    auto &prefs = preferences();
    FocusProvider &p = loaded();
    test::await(p.flushSaves());
    const FocusRepository repo(preferences());
    const FocusCache stored = repo.loadCache();
    ASSERT_EQ(stored.timers.size(), 2);
    EXPECT_EQ(stored.timers[0].timerUgid, QStringLiteral("timer-0001"));
    EXPECT_EQ(stored.timers[1].name, QStringLiteral("B"));
    EXPECT_EQ(stored.timers[1], stored.timers[1].normalized());
    // What is on disk and what the controller holds must be equal, or a restart would bring up
    // different data.
    EXPECT_EQ(stored, p.cache());
    const QList<FocusSession> pending = repo.loadPendingSessions();
    // Capped to the newest, the 48 h phase that ended meanwhile last.
    EXPECT_EQ(pending.size(), FocusRepository::kMaxPendingSessions);
    EXPECT_EQ(pending.last().timerUgid, QStringLiteral("timer-0001"));

    // Raw text is compared, which also catches differences in order or format that parsed values
    // could hide.
    const QString cacheText = prefs.getString(QLatin1String(FocusRepository::kCacheKey));
    const QString pendingText = prefs.getString(QLatin1String(FocusRepository::kPendingKey));
    FocusProvider &again = loaded();
    test::await(again.flushSaves());
    EXPECT_EQ(prefs.getString(QLatin1String(FocusRepository::kCacheKey)), cacheText);
    EXPECT_EQ(prefs.getString(QLatin1String(FocusRepository::kPendingKey)), pendingText);
}

// ---- logout ------------------------------------------------------------

TEST_F(FocusProviderTest, LogoutWipesTheStoreBeforeTheNextUserLoads) {
    FocusProvider &p = loaded();
    newTimer(p);
    test::await(p.flushSaves());
    // The counter goes up by one at logout, marking the state before it as belonging to another
    // session.
    const int generation = p.generation();
    test::await(p.resetForLogout());
    EXPECT_EQ(p.generation(), generation + 1);
    EXPECT_FALSE(p.loaded());
    // Both timers must be off, or a phase of the former user could still end after the logout.
    EXPECT_FALSE(FocusProviderTestAccess::tickerArmed(p));
    EXPECT_FALSE(FocusProviderTestAccess::boundaryArmed(p));
    EXPECT_FALSE(preferences().contains(QLatin1String(FocusRepository::kCacheKey)));
    ApiService::setToken(QStringLiteral("token-b"));
    test::await(p.initialize());
    EXPECT_TRUE(p.loaded());
    EXPECT_TRUE(p.timers().isEmpty());
}

TEST_F(FocusProviderTest, TheLogoutWipeWaitsForTheFocusReset) {
    FocusProvider &p = loaded();
    newTimer(p);
    test::await(p.flushSaves());
    // The controller was built with this cleanup service, and the wipe awaits the controller's
    // reset; the checks below run with nothing else awaited.
    test::await(context().sessionCleanup().wipe());
    // The reset finished within the wipe: the controller is empty and nothing
    // of the old user came back behind it.
    EXPECT_FALSE(p.loaded());
    EXPECT_FALSE(preferences().contains(QLatin1String(FocusRepository::kCacheKey)));
}

// A wipe that failed is remembered. Until it succeeds the controller stays unloaded, because
// loading would show the former user's timers to the next one.
TEST_F(FocusProviderTest, AFailedWipeIsRunAgainBeforeAnythingIsLoaded) {
    bool failing = false;
    // The repository fetches its preferences through this function, so flipping the flag makes a
    // later access throw without building a new controller.
    FocusRepository repo([&]() -> Preferences & {
        if (failing) throw std::runtime_error("disk gone");
        return preferences();
    });
    FocusProvider &p = make(repo);
    test::await(p.initialize());
    newTimer(p);
    test::await(p.flushSaves());

    failing = true;
    test::await(p.resetForLogout());
    ASSERT_TRUE(preferences().contains(QLatin1String(FocusRepository::kCacheKey)));
    test::await(p.initialize());
    EXPECT_FALSE(p.loaded());  // the old user's timer is still stored

    failing = false;
    // This call first repeats the wipe and then loads, which is why the controller ends up loaded
    // but empty.
    test::await(p.initialize());
    EXPECT_TRUE(p.loaded());
    EXPECT_TRUE(p.timers().isEmpty());
}

// ---- the clock ---------------------------------------------------------

TEST_F(FocusProviderTest, TicksAlignToTheWholeSecond) {
    FocusProvider &p = loaded();
    newTimer(p, true, 1500);
    int owner = 0;
    clock().advance(250);  // 12:00:00.250
    QList<qint64> delays;
    // Records every delay armed on the clock, including those of other timers, so the checks look
    // for a value instead of comparing the whole list.
    clock().onArm([&](qint64 d) { delays << d; });
    p.attachTicker(&owner);
    ASSERT_TRUE(FocusProviderTestAccess::tickerArmed(p));
    EXPECT_TRUE(delays.contains(750));
    delays.clear();
    clock().advance(750);  // the tick, exactly on the second
    EXPECT_TRUE(delays.contains(1000));
    EXPECT_EQ(p.nowMs(), clock().nowMs());
}

// Two timers are at work: the ticker refreshes the display and depends on owner, foreground and a
// running timer, while the boundary timer ends phases and must stay armed without any of the
// display's conditions.
TEST_F(FocusProviderTest, TickerRunsOnlyWithAnOwnerInFrontAndATimerRunning) {
    FocusProvider &p = loaded();
    const FocusTimer t = newTimer(p, true, 1500);
    // Only the address is used, as the owner's key; the value has no meaning.
    int a = 0;
    EXPECT_FALSE(FocusProviderTestAccess::tickerArmed(p));
    EXPECT_TRUE(FocusProviderTestAccess::boundaryArmed(p));
    p.attachTicker(&a);
    // The same owner attached twice counts once: a single detach further down stops the ticker.
    p.attachTicker(&a);
    EXPECT_TRUE(FocusProviderTestAccess::tickerArmed(p));
    p.didChangeAppLifecycleState(AppLifecycleState::Hidden);
    EXPECT_FALSE(FocusProviderTestAccess::tickerArmed(p));
    EXPECT_TRUE(FocusProviderTestAccess::boundaryArmed(p));
    p.didChangeAppLifecycleState(AppLifecycleState::Resumed);
    EXPECT_TRUE(FocusProviderTestAccess::tickerArmed(p));
    test::await(p.pause(t.timerUgid));
    EXPECT_FALSE(FocusProviderTestAccess::tickerArmed(p));
    test::await(p.resume(t.timerUgid));
    EXPECT_TRUE(FocusProviderTestAccess::tickerArmed(p));
    p.detachTicker(&a);
    EXPECT_FALSE(FocusProviderTestAccess::tickerArmed(p));
}

TEST_F(FocusProviderTest, TwoOwnersShareOneTicker) {
    FocusProvider &p = loaded();
    newTimer(p, true, 1500);
    int a = 0;
    int b = 0;
    p.attachTicker(&a);
    const int armed = clock().pendingTimers();
    p.attachTicker(&b);
    EXPECT_EQ(FocusProviderTestAccess::tickerOwnerCount(p), 2);
    // A second owner joins the existing ticker, so no further timer is armed on the clock.
    EXPECT_EQ(clock().pendingTimers(), armed);
    QSignalSpy ticks(&p.clock(), &FocusClock::valueChanged);
    clock().advance(3000);
    EXPECT_EQ(ticks.size(), 3);  // one a second, not two
    p.detachTicker(&a);
    EXPECT_TRUE(FocusProviderTestAccess::tickerArmed(p));
    p.detachTicker(&b);
    EXPECT_FALSE(FocusProviderTestAccess::tickerArmed(p));
}

// The boundary timer is set 20 ms past the end of a phase: at 60,019 ms the focus is still on, at
// 60,020 ms it is over and its session is queued as completed.
TEST_F(FocusProviderTest, APhaseEndsTwentyMillisecondsAfterItsEnd) {
    FocusProvider &p = loaded();
    const FocusTimer t = newTimer(p);
    clock().advance(60'019);
    EXPECT_EQ(current(t).phase, FocusPhase::focus);
    EXPECT_TRUE(p.pendingSessions().isEmpty());
    clock().advance(1);
    EXPECT_EQ(current(t).phase, FocusPhase::shortBreak);
    ASSERT_EQ(p.pendingSessions().size(), 1);
    EXPECT_TRUE(p.pendingSessions()[0].completed);
}

// After a suspend all overdue phases are worked off together, with one change signal and one stamp
// per timer, however many phases have passed.
TEST_F(FocusProviderTest, AResumeAfterSuspendEndsEveryDuePhaseInOneCatchUp) {
    FocusProvider &p = loaded();
    const FocusTimer t = newTimer(p);
    // A second timer with a different rhythm shows that the catch-up is shared, not done once per
    // timer.
    const FocusTimer other = newTimer(p, true, 90);
    const qint64 stamp = current(t).clientUpdatedAtMs;
    const qint64 otherStamp = current(other).clientUpdatedAtMs;
    QSignalSpy changes(&p, &FocusProvider::changed);
    sleep->sleep();
    clock().jump(2 * kHour);  // the machine slept; Qt's timers did not count
    EXPECT_TRUE(p.pendingSessions().isEmpty());
    changes.clear();
    sleep->wake();
    // In 7200 s the first timer ends 60 focus phases (one per 120 s) and the second 48 (one per
    // 150 s), together 108.
    EXPECT_GE(p.pendingSessions().size(), 100);
    EXPECT_EQ(changes.size(), 1);
    // The stamp rises by 1 and does not jump to the present, two hours later: phases that ran out
    // count as a minimal change, not as an edit made now.
    EXPECT_EQ(current(t).clientUpdatedAtMs, stamp + 1);
    EXPECT_EQ(current(other).clientUpdatedAtMs, otherStamp + 1);
    EXPECT_FALSE(FocusProviderTestAccess::syncDebounceArmed(p));  // synced at once
}

// Armed delays are computed from the wall clock, so a clock step makes them wrong in either
// direction. The controller has to check again what is due at the step and arm a new delay.
TEST_F(FocusProviderTest, ClockStepsEndNothingEarlyButEndDuePhasesAtTheStep) {
    FocusProvider &p = loaded();
    const FocusTimer t = newTimer(p);
    // Back an hour: the stale timer fires, nothing is due yet.
    clock().jump(-kHour);
    steps->step();
    // By the stepped clock the phase still has almost an hour to go, so passing the old delay must
    // not end it.
    clock().advance(60'020);
    EXPECT_TRUE(p.pendingSessions().isEmpty());
    EXPECT_TRUE(FocusProviderTestAccess::boundaryArmed(p));
    // The clock is behind the last stamp here, so the pause is stamped previous + 1.
    const qint64 stamp = current(t).clientUpdatedAtMs;
    test::await(p.pause(t.timerUgid));
    EXPECT_EQ(current(t).clientUpdatedAtMs, stamp + 1);
    test::await(p.resume(t.timerUgid));

    // Forward past the end: the phase ends at the step, not when the armed
    // delay would have run out.
    clock().jump(2 * kHour);
    // The time is now well past the end; the session must appear on this signal, with no advance
    // in between.
    steps->step();
    EXPECT_FALSE(p.pendingSessions().isEmpty());
}

// ---- labels ------------------------------------------------------------

TEST_F(FocusProviderTest, CreatingLabelsFindsNamesAndStopsAtSixty) {
    FocusProvider &p = loaded();
    const auto work = test::await(p.createLabel(QStringLiteral("Work"), QStringLiteral("#ff0000")));
    ASSERT_TRUE(work);
    // Names are compared trimmed and without regard to case, so "  work " finds the existing label
    // and no second one is made.
    EXPECT_EQ(test::await(p.createLabel(QStringLiteral("  work "), QStringLiteral("#00ff00")))->labelUgid,
              work->labelUgid);
    EXPECT_FALSE(test::await(p.createLabel(QStringLiteral("   "), QStringLiteral("#00ff00"))));
    // Adds 58 labels, which with "Work" makes 59 and leaves room for exactly one more.
    for (int i = 1; i < 59; ++i) test::await(p.createLabel(QStringLiteral("L%1").arg(i), QStringLiteral("#000000")));
    QSignalSpy toasts(&context().notices(), &Notices::info);
    EXPECT_TRUE(test::await(p.createLabel(QStringLiteral("Sixtieth"), QStringLiteral("#000000"))));
    EXPECT_FALSE(test::await(p.createLabel(QStringLiteral("Sixty-first"), QStringLiteral("#000000"))));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("You can have up to 60 labels."));
}

// A label may change the case of its own name, but may not take the name of another label in any
// case.
TEST_F(FocusProviderTest, UpdatingALabelRefusesTakenNamesAndIgnoresNoChange) {
    FocusProvider &p = loaded();
    const auto work = *test::await(p.createLabel(QStringLiteral("Work"), QStringLiteral("#ff0000")));
    test::await(p.createLabel(QStringLiteral("Read"), QStringLiteral("#00ff00")));
    test::await(p.flushSaves());
    EXPECT_TRUE(test::await(p.updateLabel(work.labelUgid, std::nullopt, QStringLiteral("work"))));
    EXPECT_FALSE(test::await(p.updateLabel(work.labelUgid, std::nullopt, QStringLiteral("read"))));
    // Anything caching by this number would redraw for nothing if an edit without effect raised
    // it.
    const int revision = p.labelsRevision();
    EXPECT_TRUE(test::await(p.updateLabel(work.labelUgid, std::nullopt, QStringLiteral("work"))));
    EXPECT_EQ(p.labelsRevision(), revision);
}

TEST_F(FocusProviderTest, DeletingALabelClearsItFromEveryTimerInOneCommit) {
    FocusProvider &p = loaded();
    const auto work = *test::await(p.createLabel(QStringLiteral("Work"), QStringLiteral("#ff0000")));
    const FocusTimer a = newTimer(p, false), b = newTimer(p, false);
    test::await(p.setTimerLabel(a.timerUgid, work.labelUgid));
    test::await(p.setTimerLabel(b.timerUgid, work.labelUgid));
    // An unknown label id is ignored and the timer keeps the label it had.
    test::await(p.setTimerLabel(b.timerUgid, QStringLiteral("no-such-label")));
    EXPECT_EQ(current(b).runLabelUgid, work.labelUgid);
    QSignalSpy changes(&p, &FocusProvider::changed);
    test::await(p.deleteLabel(work.labelUgid));
    EXPECT_FALSE(current(a).runLabelUgid);
    EXPECT_FALSE(current(b).runLabelUgid);
    // Both timers are cleared in one commit; a commit per timer would give three signals.
    EXPECT_EQ(changes.size(), 2);  // the label cache, then the one timer commit
    EXPECT_TRUE(p.labelCache().deletes.contains(work.labelUgid));
    // A deleted label must leave the dirty set, so that it is listed for deletion only and not for
    // upload as well.
    EXPECT_FALSE(p.labelCache().dirty.contains(work.labelUgid));
}

TEST_F(FocusProviderTest, AFinishedFocusSessionTakesTheRunLabelAndMovesItUp) {
    FocusProvider &p = loaded();
    const auto old = *test::await(p.createLabel(QStringLiteral("Old"), QStringLiteral("#ff0000")));
    // One second apart, so the order by time of use is definite and "New" comes first until "Old"
    // is used.
    clock().advance(1000);
    test::await(p.createLabel(QStringLiteral("New"), QStringLiteral("#00ff00")));
    EXPECT_EQ(p.sortedLabels()[0].name, QStringLiteral("New"));
    const FocusTimer t = newTimer(p, false);
    test::await(p.setTimerLabel(t.timerUgid, old.labelUgid));
    test::await(p.start(t.timerUgid));
    clock().advance(60'020);
    ASSERT_EQ(p.pendingSessions().size(), 1);
    EXPECT_EQ(p.pendingSessions()[0].labelUgid, old.labelUgid);
    EXPECT_EQ(p.sortedLabels()[0].labelUgid, old.labelUgid);
}

// Stored label data may carry a map from timer to label. Loading copies a known label into its
// timer and marks the timer dirty; an entry naming a label that does not exist is dropped, and the
// map is emptied so the move happens once.
TEST_F(FocusProviderTest, TheOlderPerTimerLabelMapMovesIntoTheTimersOnce) {
    FocusLabel work;
    work.labelUgid = QStringLiteral("label-work");
    work.name = QStringLiteral("Work");
    FocusRepository repo(preferences());
    repo.saveLabels(FocusLabelCache{{work},
                                    {},
                                    {},
                                    {{QStringLiteral("timer-0001"), QStringLiteral("label-work")},
                                     {QStringLiteral("timer-0002"), QStringLiteral("label-gone")}}});
    repo.saveCache(
        {{FocusTimer::create(QStringLiteral("timer-0001"), QStringLiteral("A"), FocusKind::pomodoro, 1, 1000),
          FocusTimer::create(QStringLiteral("timer-0002"), QStringLiteral("B"), FocusKind::pomodoro, 2, 1000)},
         {},
         {}});
    FocusProvider &p = loaded();
    test::await(p.flushSaves());
    EXPECT_EQ(p.timerById(QStringLiteral("timer-0001"))->runLabelUgid, QStringLiteral("label-work"));
    EXPECT_FALSE(p.timerById(QStringLiteral("timer-0002"))->runLabelUgid);
    EXPECT_TRUE(p.cache().dirty.contains(QStringLiteral("timer-0001")));
    EXPECT_TRUE(repo.loadLabels().timerLabels.isEmpty());
}

// ---- goals and stars ---------------------------------------------------

TEST_F(FocusProviderTest, TheGoalIsReachedWhenTheSessionCompletesNotWhileItRuns) {
    FocusProvider &p = loaded();
    DailyGoalService goals(DailyGoalService::Pieces{context().clock(), context().preferences(), context().api(),
                                                    context().sessionCleanup()},
                           context().testSync());
    p.setUserGoal(goals.focusGoal());
    QSignalSpy reached(&p, &FocusProvider::goalReached);
    const FocusTimer t = newTimer(p, true, 3600);
    clock().advance(3'599'000);
    const auto live = p.goalProgress();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->doneSeconds, 3599);
    EXPECT_EQ(live->settledSeconds, 0);
    // The last second of the hour plus the 20 ms delay at a phase's end.
    clock().advance(1'020);
    test::settleStartedWork();
    ASSERT_EQ(reached.size(), 1);
    const auto event = reached[0][0].value<FocusGoalReached>();
    EXPECT_EQ(event.goalSeconds, 3600);
    EXPECT_EQ(event.timerUgid, t.timerUgid);
    EXPECT_EQ(event.bonusStars, 15);  // the defaults pair earns the bonus too

    // The server reports the same day: no second event.
    p.announceGoalFromServer(event.localDate, 15, 3600);
    test::settleStartedWork();
    EXPECT_EQ(reached.size(), 1);
}

// One star per full minute, so 119 s gives 1 and 59 s gives 0. Stopwatches, breaks, unfinished
// phases and a phase without a planned length earn nothing, whatever their elapsed time.
TEST_F(FocusProviderTest, StarsAreRoundedDownMinutesOfRealFocus) {
    struct Case {
        FocusPhase phase;
        FocusKind kind;
        bool completed;
        qint64 planned, elapsed;
        int stars;
    };
    const Case cases[] = {
        {FocusPhase::focus, FocusKind::pomodoro, true, 1500, 1500, 25},
        {FocusPhase::focus, FocusKind::pomodoro, true, 1500, 119, 1},
        {FocusPhase::focus, FocusKind::pomodoro, true, 1500, 59, 0},
        {FocusPhase::focus, FocusKind::stopwatch, true, 1, 600, 0},
        {FocusPhase::shortBreak, FocusKind::pomodoro, true, 300, 300, 0},
        {FocusPhase::focus, FocusKind::pomodoro, false, 1500, 600, 0},
        {FocusPhase::focus, FocusKind::countdown, true, 0, 600, 0},
    };
    for (const Case &c : cases) {
        FocusSession s;
        s.phase = c.phase;
        s.kind = c.kind;
        s.completed = c.completed;
        s.plannedSeconds = c.planned;
        s.elapsedSeconds = c.elapsed;
        EXPECT_EQ(focusSessionStars(s), c.stars) << c.elapsed;
    }
}

TEST_F(FocusProviderTest, AFinishedRoundPredictsItsStars) {
    FocusProvider &p = loaded();
    ASSERT_FALSE(UserStars::total()) << "the test's context starts with no total";
    preferences().setInt(QLatin1String(UserStars::kPrefKey), 10);
    newTimer(p, true, 300);
    clock().advance(300'020);
    // The total is raised locally when the round ends: the stored 10 plus 300 / 60 = 5.
    EXPECT_EQ(UserStars::total(), 15);
}

// The index grows with the round number and moves by a fixed step from day to day, here from 1 to
// 8. As 7 and 24 share no factor, such a step visits all 24 lines before one repeats.
TEST(FocusGoals, TheRoundLineMovesByACoprimeStepEachDay) {
    const QDateTime day(QDate(2024, 1, 1), QTime(9, 30));
    EXPECT_EQ(focusRoundLineIndex(QStringLiteral("abc"), day, 1, 24), 1);
    EXPECT_EQ(focusRoundLineIndex(QStringLiteral("abc"), day, 2, 24), 2);
    EXPECT_EQ(focusRoundLineIndex(QStringLiteral("abc"), day.addDays(1), 1, 24), 8);
    EXPECT_EQ(focusRoundLineIndex(QStringLiteral("abc"), day, 5, 1), 0);
    // With no lines the result is 0 instead of a division by zero, so a caller must check for an
    // empty list before using the index.
    EXPECT_EQ(focusRoundLineIndex(QStringLiteral("abc"), day, 5, 0), 0);
    for (int salt = 0; salt < 48; ++salt) EXPECT_LT(focusRoundLineIndex(QStringLiteral("x"), day, salt, 24), 24);
}

// ---- held sessions --------------------------------------------------------

TEST_F(FocusProviderTest, StopAndAskHoldsOnlyUnlabelledFocusOfTenSecondsOrMore) {
    struct Case {
        const char *name;
        qint64 ranMs;
        enum { none, existing, deleted } label;
        bool held;
        int queued;
    };
    const Case cases[] = {
        {"unlabelled, 10 s", 10'000, Case::none, true, 0},
        {"labelled, 10 s", 10'000, Case::existing, false, 1},
        {"unlabelled, 9 s", 9'000, Case::none, false, 0},
        {"deleted label, 10 s", 10'000, Case::deleted, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one preference store, so what the row before left there is removed first.
        FocusRepository(preferences()).clearAll();
        if (c.label == Case::deleted) {
            // The run label names a label that is gone, as one deleted elsewhere would.
            FocusTimer seeded = FocusTimer::create(QStringLiteral("timer-0001"), QStringLiteral("A"),
                                                   FocusKind::pomodoro, 5, clock().nowMs());
            seeded = seeded.copyWith({.runLabelUgid = QStringLiteral("label-gone-0001")});
            FocusRepository(preferences()).saveCache({{seeded}, {}, {}});
        }
        FocusProvider &p = loaded();
        // The row with the deleted label brings its own stored timer; the others start without
        // one.
        FocusTimer t = p.timers().isEmpty() ? newTimer(p, false, 1500) : p.timers()[0];
        if (c.label == Case::existing) {
            const auto label = test::await(p.createLabel(QStringLiteral("Maths"), QStringLiteral("#ff0000")));
            test::await(p.setTimerLabel(t.timerUgid, label->labelUgid));
        }
        test::await(p.start(t.timerUgid));
        FocusProvider &q = *provider;
        clock().advance(c.ranMs);
        const auto unfiled = test::await(q.stopAndAsk(t.timerUgid));
        EXPECT_EQ(unfiled.has_value(), c.held);
        EXPECT_EQ(q.unfiledSessions().size(), c.held ? 1 : 0);
        EXPECT_EQ(q.pendingSessions().size(), c.queued);
        if (unfiled) {
            EXPECT_EQ(unfiled->focusSeconds(), c.ranMs / 1000);
            EXPECT_TRUE(q.isUnfiled(*unfiled));
            // The dead label id is removed from the session too, so it cannot be filed under a
            // label that is gone.
            EXPECT_FALSE(q.unfiledSessions()[0].labelUgid.has_value());
        }
        if (c.label == Case::existing) EXPECT_TRUE(q.pendingSessions()[0].labelUgid.has_value());
        EXPECT_EQ(q.timerById(t.timerUgid)->state, FocusState::idle);
        // The controller of this row is still alive when the next one clears the store, so its
        // queued saves must be done by then.
        test::await(q.flushSaves());
    }
    // An unknown timer has nothing to stop and gives an empty result.
    EXPECT_EQ(test::await(provider->stopAndAsk(QStringLiteral("timer-unknown"))), std::nullopt);
}

// A hold has its own ten minutes. The first is made at 0:20 and the second at 3:20, so they are
// filed at 10:20 and 13:20; a second hold must not extend the first.
TEST_F(FocusProviderTest, HeldSessionsFileThemselvesTenMinutesAfterTheirOwnHold) {
    FocusProvider &p = loaded();
    const FocusTimer a = newTimer(p, true, 1500);
    clock().advance(20'000);
    const auto first = test::await(p.stopAndAsk(a.timerUgid));
    ASSERT_TRUE(first);
    // Subtracts the 20 s already run, which puts the clock at 3:00.
    clock().advance(3 * 60'000 - 20'000);
    test::await(p.start(a.timerUgid));
    clock().advance(20'000);
    const auto second = test::await(p.stopAndAsk(a.timerUgid));
    ASSERT_TRUE(second);
    EXPECT_EQ(p.unfiledSessions().size(), 2);

    QSignalSpy filed(&p, &FocusProvider::sessionFiled);
    // Nothing else happens meanwhile: the app sits idle.
    clock().advance(7 * 60'000 - 1);
    EXPECT_EQ(p.unfiledSessions().size(), 2);
    clock().advance(1);
    ASSERT_EQ(p.pendingSessions().size(), 1);
    // Filed in order of age, and without a label since nobody chose one.
    EXPECT_EQ(p.pendingSessions()[0].sessionUgid, first->sessions[0].sessionUgid);
    EXPECT_FALSE(p.pendingSessions()[0].labelUgid.has_value());
    EXPECT_FALSE(p.isUnfiled(*first));
    EXPECT_TRUE(p.isUnfiled(*second));
    EXPECT_EQ(filed.size(), 1);

    clock().advance(3 * 60'000);
    EXPECT_EQ(p.pendingSessions().size(), 2);
    EXPECT_TRUE(p.unfiledSessions().isEmpty());
    EXPECT_EQ(filed.size(), 2);
    test::await(p.flushSaves());
    EXPECT_TRUE(FocusRepository(preferences()).loadHeldSessions().isEmpty());
    EXPECT_EQ(FocusRepository(preferences()).loadPendingSessions().size(), 2);
}

// Filing works once per hold, so a second call for the same one changes nothing. A label id that
// is not known must not block the filing: the session is queued with no label.
TEST_F(FocusProviderTest, FilingTakesTheChosenLabelOnceAndAnUnknownOneAsNone) {
    FocusProvider &p = loaded();
    int pushes = 0;
    // Replaces the menu bar update with a counter, which shows when filing touches the labels.
    FocusProviderTestAccess::sideEffects(p).pushMenuBar = [&] { ++pushes; };
    const auto label = test::await(p.createLabel(QStringLiteral("Maths"), QStringLiteral("#ff0000")));
    const FocusTimer t = newTimer(p, true, 1500);
    auto holdOne = [&] {
        test::await(p.start(t.timerUgid));
        clock().advance(30'000);
        return *test::await(p.stopAndAsk(t.timerUgid));
    };

    const FocusUnfiled chosen = holdOne();
    // Starting and holding may push updates as well, so the count begins again just before the
    // filing.
    pushes = 0;
    p.fileUnfiled(chosen, label->labelUgid);
    p.fileUnfiled(chosen, label->labelUgid);
    ASSERT_EQ(p.pendingSessions().size(), 1);
    EXPECT_EQ(p.pendingSessions()[0].labelUgid, label->labelUgid);
    EXPECT_FALSE(p.isUnfiled(chosen));
    EXPECT_EQ(pushes, 1);
    // Filing under a label counts as using it.
    EXPECT_GT(p.labelById(label->labelUgid)->lastUsedAtMs, 0);

    const FocusUnfiled unknown = holdOne();
    pushes = 0;
    p.fileUnfiled(unknown, QStringLiteral("label-gone-0001"));
    ASSERT_EQ(p.pendingSessions().size(), 2);
    EXPECT_FALSE(p.pendingSessions()[1].labelUgid.has_value());
    // No label was used, so there is nothing to push.
    EXPECT_EQ(pushes, 0);
    EXPECT_TRUE(p.unfiledSessions().isEmpty());
}

// ---- a kill in the middle ----------------------------------------------

constexpr const char *kChildVariable = "QUILLORY_FOCUS_CONTROLLER_PREFS";

// The test runs in two processes. The parent starts a child in the child role, waits until it
// reports its save, kills it and loads the same file; with no orderly shutdown, only what was
// flushed can survive.
TEST_F(FocusProviderTest, AKilledControllerKeepsItsEditAndSessionOnce) {
    // True only in the started child, which never leaves this block.
    if (const auto path = test::TestChild::role(kChildVariable)) {
        // The child: an edit and a finished session, saved, then it waits to
        // be killed.
        const test::PreferenceFile preferences(QString::fromLocal8Bit(*path));
        FocusProvider &p = loaded();
        const FocusTimer t = newTimer(p);
        clock().advance(60'020);
        FocusTimer edit = current(t);
        edit.name = QStringLiteral("Renamed");
        test::await(p.updateTimer(edit));
        test::await(p.flushSaves());
        std::printf("saved\n");
        // Output to a pipe is buffered, so without the flush the parent would wait for a line that
        // never arrives.
        std::fflush(stdout);
        // Keeps the child alive with its controller in place until the kill, so no destructor gets
        // a chance to save anything.
        for (;;) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
    }
    const QString path = tempRoot() + QStringLiteral("/killed/preferences.json");
    test::TestChild child(kChildVariable, path.toLocal8Bit());
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForOutput("saved")) << child.outputText();
    child.kill();

    // Points the preferences at the child's file before the controller is made; the order matters
    // because loading reads from it.
    const test::PreferenceFile stored(path);
    FocusProvider &p = loaded();
    ASSERT_EQ(p.timers().size(), 1);
    EXPECT_EQ(p.timers()[0].name, QStringLiteral("Renamed"));
    EXPECT_TRUE(p.cache().dirty.contains(p.timers()[0].timerUgid));
    // The session must be there exactly once: not lost with the process, and not added again when
    // the timer is loaded.
    ASSERT_EQ(p.pendingSessions().size(), 1);
    EXPECT_TRUE(p.pendingSessions()[0].completed);
}

}  // namespace focus_provider
