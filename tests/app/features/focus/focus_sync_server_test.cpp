/*
 * Runs a real FocusProvider against the in-process server and checks that timers, queued sessions
 * and clears end up the same on both sides. make() builds the provider from whatever the
 * preferences hold, so calling it again acts as an app restart. A second device is played by plain
 * HTTP calls, or by a child process that runs the same test body in another role. Two clocks are
 * steered separately: `now` is the server's, in seconds, and _env.clock() is the app's, in
 * milliseconds. Much of what is tested depends on which of them is ahead.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <cstdio>

#include "app/features/focus/focus_provider_access.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/common/sync_errors.h"
#include "features/focus/focus.provider.h"
#include "focus_test_support.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "store.h"
#include "support/manual_clock.h"
#include "support/test_child.h"

using namespace quillory;

namespace focus_sync_server {

constexpr qint64 kHour = 3'600'000;

// The controller against the in-process stand-in. Its transport is the real
// one; `during` runs once a reply has arrived and before the pass reads it,
// which is the moment a user's edit "during the request" lands.
class FocusSyncServerTest : public test::AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // The service's clock and the app's agree to the second.
        now = _env.clock().nowMs() / 1000;
    }
    void TearDown() override {
        // The provider was built on the clock, preferences, cleanup and notices of _env's context,
        // so it goes before the base class tears down.
        provider.reset();
        AppServerTest::TearDown();
    }

    // Loaded, with the load's own pass over unless `settle` is false.
    FocusProvider &make(bool settle = true) {
        // Destroys the previous provider before the new one loads. A reference returned by an
        // earlier make() dangles from here on.
        provider.reset();
        FocusProvider::Seams seams;
        seams.api = FocusSyncApi([this](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
            // One entry per sync request, 0 when it carries no sessions, so the list shows both
            // how many passes sent something and how large each batch was.
            if (path == QLatin1String("/v1/timer/sync") && body)
                sentSessions << int(body->value("sessions", Json::array()).size());
            Json reply = co_await silentApiCall(path, method, body);
            if (during) {
                // Moved out and cleared before it runs, so the hook fires for one reply only. A
                // hook that itself causes a request would otherwise be entered again when that
                // reply arrives. It reacts to the next reply on whatever path, not just to a sync.
                const auto hook = std::move(during);
                during = nullptr;
                hook();
            }
            co_return reply;
        });
        provider = std::make_unique<FocusProvider>(
            FocusProvider::Pieces{_env.context().clock(), _env.context().preferences(), _env.context().sessionCleanup(),
                                  _env.context().notices()},
            std::move(seams));
        test::await(provider->initialize());
        if (settle) test::await(provider->syncNow());
        return *provider;
    }
    FocusTimer newTimer(const QString &name = QStringLiteral("Study")) {
        return *test::await(provider->createTimer(name));
    }
    // Returns a copy, so a test can change it and pass it to updateTimer. The timer has to exist,
    // as the lookup is dereferenced.
    FocusTimer current(const FocusTimer &t) const { return *provider->timerById(t.timerUgid); }
    void sync() { test::await(provider->syncNow(true)); }

    // Another device of the same account, speaking plain HTTP.
    nlohmann::json otherDevice(const nlohmann::json &body) {
        // Signs in on first use and keeps the token, so later calls in a test come from the same
        // device. An empty object as the body changes nothing and just returns the server's
        // current data.
        if (device.token.empty()) device = signInWithGoogle("ada@example.org");
        return call(device, "POST", "/v1/timer/sync", body)["data"];
    }
    // Counts straight from the store, past the API and across all accounts.
    std::int64_t storedSessions() {
        return qserver::asInt((*server->services().store->queryOne("SELECT COUNT(*) FROM focus_sessions"))[0]);
    }
    QList<FocusSession> queued(int count, const QString &timerUgid) {
        QList<FocusSession> out;
        for (int i = 0; i < count; ++i) {
            FocusSession s;
            // Pads the index to five digits, session-00000 and up, which keeps the ids distinct
            // and equal in length.
            s.sessionUgid = QStringLiteral("session-%1").arg(i, 5, 10, QLatin1Char('0'));
            s.timerUgid = timerUgid;
            s.phase = FocusPhase::shortBreak;
            // The start lies 60,000 ms back and the end 1,000 ms back, which makes the 59 elapsed
            // seconds set below. Both are in the past, so a clear made later covers them.
            s.startedAtMs = _env.clock().nowMs() - 60'000;
            s.endedAtMs = _env.clock().nowMs() - 1000;
            s.elapsedSeconds = 59;
            s.localDate = localDateOfMs(s.startedAtMs);
            out << s;
        }
        return out;
    }

    std::unique_ptr<FocusProvider> provider;
    std::function<void()> during;
    QList<int> sentSessions;
    qserver::test::SignedIn device;
};

TEST_F(FocusSyncServerTest, AnEditMadeWhileItsUpsertIsOutSurvivesAndIsSentAgain) {
    FocusProvider &p = make();
    const FocusTimer t = newTimer();
    // The request already carries the name "Study" when this edit is made, so the reply confirms
    // an older version than the one held locally.
    during = [&] {
        FocusTimer edit = current(t);
        edit.name = QStringLiteral("Edited meanwhile");
        test::await(p.updateTimer(edit));
    };
    sync();
    EXPECT_EQ(current(t).name, QStringLiteral("Edited meanwhile"));
    // The reply must not clear the mark for a version the server never got; without it the second
    // pass would not send the new name.
    EXPECT_TRUE(p.cache().dirty.contains(t.timerUgid));
    EXPECT_EQ(otherDevice(nlohmann::json::object())["timers"][0]["name"], "Study");

    sync();
    EXPECT_FALSE(p.cache().dirty.contains(t.timerUgid));
    EXPECT_EQ(otherDevice(nlohmann::json::object())["timers"][0]["name"], "Edited meanwhile");
}

TEST_F(FocusSyncServerTest, ADeleteElsewhereRemovesACleanTimerButNotOneEditedHere) {
    FocusProvider &p = make();
    const FocusTimer clean = newTimer(QStringLiteral("Clean"));
    const FocusTimer edited = newTimer(QStringLiteral("Edited"));
    sync();
    ASSERT_TRUE(p.cache().dirty.isEmpty());
    now += 5;  // the other device deletes later than both were written
    otherDevice({{"deletes", {clean.timerUgid.toStdString(), edited.timerUgid.toStdString()}}});
    _env.clock().advance(6000);
    // The edit comes 6 seconds after the start and the delete 5 seconds after it, so the edit is
    // the newer of the two.
    FocusTimer edit = current(edited);
    edit.name = QStringLiteral("Edited here");
    test::await(p.updateTimer(edit));

    sync();
    // The clean timer has nothing unsent and follows the delete. The edited one is dirty and
    // stays.
    ASSERT_EQ(p.timers().size(), 1);
    EXPECT_EQ(p.timers()[0].name, QStringLiteral("Edited here"));
    sync();
    // The edit is newer than the delete, so it brought the timer back.
    const auto server = otherDevice(nlohmann::json::object())["timers"];
    ASSERT_EQ(server.size(), 1u);
    EXPECT_EQ(server[0]["name"], "Edited here");
}

TEST_F(FocusSyncServerTest, ADeleteUndoneDuringItsRequestComesBackNewerThanTheServer) {
    FocusProvider &p = make();
    const FocusTimer t = newTimer();
    sync();
    // The server's clock runs ahead of this device's stamps.
    now += 3600;
    const auto removed = test::await(p.deleteTimer(t.timerUgid));
    // The delete is already with the server when the timer is restored, so the reply confirms a
    // delete that no longer holds here.
    during = [&] { test::await(p.restoreTimer(*removed)); };
    sync();
    ASSERT_TRUE(p.timerById(t.timerUgid));
    // The server's hour-ahead clock dated the delete. The restored timer needs a stamp at least 1
    // ms past that time, or it would lose to the delete when it is sent.
    EXPECT_GE(current(t).clientUpdatedAtMs, now.load() * 1000 + 1);
    EXPECT_TRUE(p.cache().dirty.contains(t.timerUgid));
    sync();
    EXPECT_EQ(otherDevice(nlohmann::json::object())["timers"].size(), 1u);
}

TEST_F(FocusSyncServerTest, SixHundredSessionsDrainInTwoPassesOneAfterTheOther) {
    make();
    const FocusTimer t = newTimer();
    sync();
    // Waits for outstanding saves first, because the next line writes the queue through a separate
    // repository and a late save could overwrite it.
    test::await(provider->flushSaves());
    FocusRepository(_env.preferences()).savePendingSessions(queued(600, t.timerUgid));
    // Forgets the passes made so far, so that the list below holds only those of the restarted
    // provider.
    sentSessions.clear();
    // The load's pass, and the one its `more` runs at once.
    FocusProvider &q = make();
    // 600 sessions go out as a full batch of 500 and the remaining 100. There is no third entry,
    // so make()'s own syncNow sent no further request.
    EXPECT_EQ(sentSessions, (QList<int>{500, 100}));
    EXPECT_TRUE(q.pendingSessions().isEmpty());
    EXPECT_EQ(storedSessions(), 600);
    // Idle afterwards: at most the debounce of a pass asked for.
    EXPECT_EQ(_env.clock().pendingTimers(), FocusProviderTestAccess::syncDebounceArmed(q) ? 1 : 0);
}

TEST_F(FocusSyncServerTest, TheHundredFirstTimerStaysDirtyWithOneToast) {
    // Each timer is sent in a request of its own. The ids run from timer-1000 to timer-1099, which
    // fills the account to 100.
    for (int i = 0; i < 100; ++i)
        otherDevice(
            {{"upserts",
              {{{"timer_ugid", "timer-" + std::to_string(1000 + i)}, {"name", "T"}, {"client_updated_at_ms", 1}}}}});
    FocusProvider &p = make();
    sync();
    ASSERT_EQ(p.timers().size(), 100);
    // As if made offline before the others arrived.
    FocusCache cache = p.cache();
    FocusTimer extra = FocusTimer::create(QStringLiteral("timer-extra-01"), QStringLiteral("Extra"),
                                          FocusKind::pomodoro, 5000, _env.clock().nowMs());
    cache.timers << extra;
    cache.dirty.insert(extra.timerUgid);
    // Has to finish before saveCache, or a pending save of the old cache could replace the one
    // with the extra timer.
    test::await(p.flushSaves());
    FocusRepository(_env.preferences()).saveCache(cache);
    // Attached before make(), so that a toast from the load's own pass is counted too.
    QSignalSpy toasts(&_env.context().notices(), &Notices::info);
    FocusProvider &q = make();
    sync();
    EXPECT_TRUE(q.cache().dirty.contains(extra.timerUgid));
    EXPECT_EQ(q.timers().size(), 101);
    // Both make() and sync() ran a pass with the refused timer still dirty, yet the user is told
    // once.
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(FocusSyncServerTest, ClearsDropQueuedAndHeldSessionsAndAReplyAfterLogoutChangesNothing) {
    FocusProvider &p = make();
    const FocusTimer t = newTimer();
    sync();
    // Offline, so nothing is sent before the clear.
    p.setOnlineCheck([] { return false; });
    test::await(p.start(t.timerUgid));
    _env.clock().advance(30'000);
    // Yields the id of a session that is held for filing and not queued. The second run, ended
    // with stop(), goes to the queue, so the clear meets one session of each kind.
    const auto unfiled = test::await(p.stopAndAsk(t.timerUgid));
    ASSERT_TRUE(unfiled);
    test::await(p.start(t.timerUgid));
    _env.clock().advance(30'000);
    test::await(p.stop(t.timerUgid));
    ASSERT_EQ(p.pendingSessions().size(), 1);
    p.setOnlineCheck({});
    const int history = p.historyRevision();
    // Dividing by 1000 rounds down, so the added second puts the server's time past the end of
    // both sessions. At 5,400 ms, for example, the result is 6 s.
    now = _env.clock().nowMs() / 1000 + 1;
    ASSERT_TRUE(test::await(p.clearHistory()));
    EXPECT_TRUE(p.pendingSessions().isEmpty());
    EXPECT_TRUE(p.unfiledSessions().isEmpty());
    EXPECT_FALSE(p.isUnfiled(*unfiled));
    EXPECT_EQ(p.historyRevision(), history + 1);
    EXPECT_EQ(p.historyClearedBefore(), now.load() * 1000);

    // The other device renames the timer; the reply comes after a logout.
    otherDevice({{"upserts",
                  {{{"timer_ugid", t.timerUgid.toStdString()},
                    {"name", "Renamed"},
                    {"client_updated_at_ms", current(t).clientUpdatedAtMs + 10}}}}});
    // The rename is stamped 10 ms newer than the local timer, so it would be taken in normally.
    // The logout lands between the reply's arrival and its use.
    during = [&] { test::await(p.resetForLogout()); };
    sync();
    EXPECT_TRUE(p.timers().isEmpty());
    EXPECT_FALSE(p.loaded());
    test::await(p.flushSaves());
    // Reads what was stored and not what is in memory: the late reply must not write the timer
    // back after the logout.
    EXPECT_TRUE(FocusRepository(_env.preferences()).loadCache().timers.isEmpty());
}

TEST_F(FocusSyncServerTest, TheFirstScopeMarksOnlyCleanTheQueueAndLaterOnesAlsoTheFigures) {
    make();
    const FocusTimer t = newTimer();
    sync();
    test::await(provider->flushSaves());
    // These sessions carry no label, so the clear of the scope "none" below covers them.
    FocusRepository(_env.preferences()).savePendingSessions(queued(3, t.timerUgid));
    device = signInWithGoogle("ada@example.org");
    now += 1;
    call(device, "POST", "/v1/timer/sessions/clear-scope", {{"label_ugid", "none"}});

    FocusProvider &p = make();
    EXPECT_TRUE(p.pendingSessions().isEmpty());
    // The first marks a provider receives only drop queued sessions. They do not count as a
    // removal, so the revision stays at 0.
    EXPECT_EQ(p.removalRevision(), 0);
    // The queued sessions did not reach the store either; they were dropped and not merely sent.
    EXPECT_EQ(storedSessions(), 0);

    now += 1;
    call(device, "POST", "/v1/timer/sessions/clear-scope", {{"timer_ugid", t.timerUgid.toStdString()}});
    const int epoch = p.goalRefreshEpoch();
    sync();
    EXPECT_EQ(p.removalRevision(), 1);
    EXPECT_GT(p.goalRefreshEpoch(), epoch);
    sync();  // the same marks again change nothing
    EXPECT_EQ(p.removalRevision(), 1);
}

TEST_F(FocusSyncServerTest, HistoryIsReadLocalFirstDeletedAndClearedByScope) {
    FocusProvider &p = make();
    const FocusTimer t = newTimer();
    const FocusTimer other = newTimer(QStringLiteral("Other"));
    // Produces one finished 30-second session for the given timer, queued at the end by stop().
    auto run = [&](const FocusTimer &timer) {
        test::await(p.start(timer.timerUgid));
        _env.clock().advance(30'000);
        test::await(p.stop(timer.timerUgid));
    };
    // Offline while the clock runs, so no pass is cut short by its time-out.
    p.setOnlineCheck([] { return false; });
    run(t);
    run(other);
    p.setOnlineCheck({});
    sync();
    p.setOnlineCheck([] { return false; });
    run(t);
    const QString today = localDateOfMs(_env.clock().nowMs());
    const FocusRangeSessions local = test::await(p.loadRangeSessions(today, today));
    EXPECT_FALSE(local.fromServer);
    // Two runs have already been sent and only the third is still queued, so a local read finds
    // one session.
    ASSERT_EQ(local.sessions.size(), 1);
    EXPECT_FALSE(test::await(p.deleteSession(local.sessions[0].sessionUgid)));  // offline

    p.setOnlineCheck({});
    const FocusRangeSessions all = test::await(p.loadRangeSessions(today, today));
    EXPECT_TRUE(all.fromServer);
    // The two stored sessions and the one made offline, each listed once.
    ASSERT_EQ(all.sessions.size(), 3);
    EXPECT_EQ(all.sessions[0].sessionUgid, local.sessions[0].sessionUgid);  // newest first
    EXPECT_GT(all.sessions[1].startedAtMs, all.sessions[2].startedAtMs);
    const auto onlyOther = test::await(p.loadRangeSessions(today, today, std::nullopt, other.timerUgid));
    EXPECT_EQ(onlyOther.sessions.size(), 1);

    EXPECT_FALSE(test::await(p.deleteSession(QStringLiteral("bad id"))));
    ASSERT_TRUE(test::await(p.deleteSession(all.sessions[0].sessionUgid)));
    EXPECT_EQ(p.removalRevision(), 1);
    EXPECT_EQ(storedSessions(), 2);

    // Moves the server's clock past the end of the last run, so that the clears below cover every
    // session.
    now = _env.clock().nowMs() / 1000 + 1;
    // A timer wins over a label given with it.
    const auto cleared = test::await(p.clearScope(QStringLiteral("label-0000-none"), t.timerUgid));
    // The timer had two runs, and the newer was deleted above, which leaves one to clear. Had the
    // label won, the other timer's unlabelled session would have been removed as well.
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(storedSessions(), 1);
    EXPECT_EQ(test::await(p.clearScope()), 1);  // the unlabelled scope: the other timer's one
    EXPECT_EQ(storedSessions(), 0);
}

TEST_F(FocusSyncServerTest, TheServerClockMovesStampsUnlessTheTripWasTooSlow) {
    FocusProvider &p = make();
    const FocusTimer t = newTimer();
    // The division drops up to 999 ms, so the offset is an hour less that remainder. This is why
    // the check below allows anything above kHour - 1000.
    now = (_env.clock().nowMs() + kHour) / 1000;
    sync();
    const qint64 offset = now.load() * 1000 - _env.clock().nowMs();
    EXPECT_GT(offset, kHour - 1000);
    EXPECT_EQ(FocusProviderTestAccess::serverOffsetMs(p), offset);
    FocusTimer edit = current(t);
    edit.name = QStringLiteral("B");
    test::await(p.updateTimer(edit));
    // A local edit is stamped in server time: this device's clock plus the measured offset.
    EXPECT_EQ(current(t).clientUpdatedAtMs, _env.clock().nowMs() + offset);

    now += 3600;  // two hours ahead now, but the answer takes 10,001 ms
    // The jump happens after the request has gone out and before the reply is read, so the
    // provider measures a round trip of 10,001 ms.
    during = [&] { _env.clock().jump(10'001); };
    sync();
    EXPECT_EQ(FocusProviderTestAccess::serverOffsetMs(p), offset);
    // The slow reply leaves the offset alone, but the server time it reported is still recorded.
    EXPECT_EQ(FocusProviderTestAccess::serverTimeSeenMs(p), now.load() * 1000);
}

// ---- a kill in the middle of a pass ----------------------------------------

constexpr const char *kChildVariable = "QUILLORY_FOCUS_SYNC_CHILD";

TEST_F(FocusSyncServerTest, AKilledPassLeavesEachSessionOnceOnTheServer) {
    // The test body runs in two processes. The role is set only in the child, which takes this
    // branch; the parent goes on below and starts it.
    if (const auto role = test::TestChild::role(kChildVariable)) {
        // The child: the parent's service, store and session; it stops dead
        // once the first batch has been answered, before taking the reply in.
        const auto session = test::ChildSession::decode(*role);
        ASSERT_TRUE(session);
        const auto preferences = session->use();
        // Never returns, so the pass stays stuck between the reply and its handling until the
        // parent kills the process. The flush is needed because the parent waits for this word,
        // which could otherwise stay in the output buffer.
        during = [] {
            std::printf("answered\n");
            std::fflush(stdout);
            for (;;) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        };
        // Does not wait for the load's pass: the hook blocks in the first reply, and make() would
        // not get as far as the check of the queue.
        FocusProvider &p = make(false);
        ASSERT_EQ(p.pendingSessions().size(), 600);
        sync();
        return;
    }
    const QString path = _env.tempRoot() + QStringLiteral("/killed/preferences.json");
    const test::PreferenceFile preferences(path);
    {
        FocusProvider &p = make();
        // Made offline: dirty, not sent.
        p.setOnlineCheck([] { return false; });
        newTimer(QStringLiteral("Dirty one"));
        newTimer(QStringLiteral("Dirty two"));
        test::await(p.flushSaves());
        FocusRepository(preferences.store()).savePendingSessions(queued(600, p.timers()[0].timerUgid));
        // Ends the parent's provider before the child opens the same preferences file, so that
        // only one of them works on it.
        provider.reset();
    }
    test::TestChild child(kChildVariable, test::ChildSession::current(path).encoded());
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForOutput("answered")) << child.outputText();
    child.kill();
    // The server kept the first batch of 500, although the child died before it could note that.
    ASSERT_EQ(storedSessions(), 500);

    // The reply was never taken in.
    EXPECT_EQ(FocusRepository(preferences.store()).loadPendingSessions().size(), 600);
    // The stored queue and the dirty marks are as they were before the child ran, so the next
    // provider sends everything again.
    EXPECT_EQ(FocusRepository(preferences.store()).loadCache().dirty.size(), 2);
    FocusProvider &p = make();
    EXPECT_TRUE(p.pendingSessions().isEmpty());
    EXPECT_TRUE(p.cache().dirty.isEmpty());
    // The first 500 are sent a second time under the same session ids and stored once, giving 600
    // and not 1,100.
    EXPECT_EQ(storedSessions(), 600);
    EXPECT_EQ(otherDevice(nlohmann::json::object())["timers"].size(), 2u);
}

// ---- two homes, one account ---------------------------------------------

constexpr const char *kOtherHomeVariable = "QUILLORY_FOCUS_OTHER_HOME";

TEST_F(FocusSyncServerTest, TwoHomesOfOneAccountConverge) {
    if (const auto role = test::TestChild::role(kOtherHomeVariable)) {
        // Device B: its own store, the parent's service, another sign-in.
        const auto session = test::ChildSession::decode(*role);
        ASSERT_TRUE(session);
        const auto preferences = session->use();
        FocusProvider &p = make();
        // B's own store starts without timers, so this one can only have come from the server.
        ASSERT_EQ(p.timers().size(), 1);
        FocusTimer edit = p.timers()[0];
        edit.name = QStringLiteral("Renamed on B");
        test::await(p.updateTimer(edit));
        test::await(p.createTimer(QStringLiteral("Made on B")));
        sync();
        test::await(p.flushSaves());
        // Reports the number of changes still unsent, which the parent expects to be 0.
        std::printf("synced %d\n", int(p.cache().dirty.size()));
        std::fflush(stdout);
        return;
    }
    FocusProvider &a = make();
    const FocusTimer t = newTimer(QStringLiteral("Made on A"));
    sync();
    // A sign-in of its own gives B a different token and device id on the same account, so the
    // server sees two devices.
    const auto b = signInWithGoogle("ada@example.org");
    const auto home =
        test::ChildSession::signedIn(_env.tempRoot() + QStringLiteral("/home-b/preferences.json"), b.token, b.deviceId);
    test::TestChild child(kOtherHomeVariable, home.encoded());
    ASSERT_TRUE(child.started());
    // B has to be finished before A syncs; otherwise A could ask before the rename and the new
    // timer are on the server.
    ASSERT_TRUE(child.waitForExit()) << child.outputText();
    EXPECT_TRUE(child.output().contains("synced 0"));

    sync();
    // A's own timer, now under B's name, and the one made on B. A had nothing unsent, so B's
    // rename is taken over.
    ASSERT_EQ(a.timers().size(), 2);
    EXPECT_EQ(current(t).name, QStringLiteral("Renamed on B"));
    EXPECT_TRUE(a.cache().dirty.isEmpty());
}

}  // namespace focus_sync_server
