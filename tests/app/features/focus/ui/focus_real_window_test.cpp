// The whole app in a process of its own, signed in at the stand-in but
// offline: a countdown ends and is filed with no focus screen open, survives a
// SIGKILL and a restart once, and an idle controller then sleeps. The child
// opens a real window when the suite has a virtual display; its clock is a
// manual one the child moves itself, so nothing waits for wall time.
// Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "app/features/focus/focus_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "core/feature_store.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_screen.h"
#include "features/home/ui/home.screen.h"
#include "features/reminders/reengagement_notification.service.h"
#include "providers/connection.provider.h"
#include "quillory_app.h"
#include "services/preferences.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "utils/clock.h"

namespace quillory::test {
namespace {

constexpr const char *kRunVariable = "QUILLORY_FOCUS_REAL_RUN";
constexpr const char *kRestartVariable = "QUILLORY_FOCUS_REAL_RESTART";
constexpr const char *kSeededVariable = "QUILLORY_FOCUS_REAL_SEEDED";
constexpr const char *kSeededAgainVariable = "QUILLORY_FOCUS_REAL_SEEDED_AGAIN";
const QString kTimer = QStringLiteral("timer-read");
const QString kLabel = QStringLiteral("label-reading");
// Nothing listens here: the app finds itself offline.
const QString kNowhere = QStringLiteral("http://127.0.0.1:9");

std::string demangled(const char *name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// The app's clock with a tally of the timers that fired, by the type of
// their callback: a lambda's type starts with the function that armed it.
class TallyClock : public Clock {
public:
    explicit TallyClock(Clock &inner) : _inner(inner) {}
    qint64 nowMs() const override { return _inner.nowMs(); }
    TimerId callLater(qint64 delayMs, std::function<void()> fn) override {
        const std::string armedBy = demangled(fn.target_type().name());
        return _inner.callLater(delayMs, [this, armedBy, fn = std::move(fn)] {
            ++_fired[armedBy];
            fn();
        });
    }
    void cancel(TimerId id) override { _inner.cancel(id); }

    void clear() { _fired.clear(); }
    // Firings of timers the focus controller (any of its sections) or its
    // sync runner armed. Every runner's count, which only makes the bound
    // stricter.
    int controllerWakeUps() const {
        static const char *const kArmers[] = {
            "quillory::FocusProvider::",  "quillory::FocusStore::",     "quillory::FocusTicking::",
            "quillory::FocusTimerOps::",  "quillory::FocusLabelBook::", "quillory::FocusGoalWatch::",
            "quillory::FocusTaskLinks::", "quillory::FocusTodoTime::",  "quillory::FocusSyncPart::",
            "quillory::FocusHistory::",   "quillory::FocusStatsPart::", "quillory::FocusAlertPlanner::",
            "quillory::FocusDisplay::",   "quillory::SyncRunner::"};
        int n = 0;
        for (const auto &[armedBy, count] : _fired)
            for (const char *armer : kArmers)
                if (armedBy.starts_with(armer)) {
                    n += count;
                    break;
                }
        return n;
    }
    std::string report() const {
        std::string out;
        for (const auto &[armedBy, count] : _fired) out += std::to_string(count) + " x " + armedBy + "\n";
        return out;
    }

private:
    Clock &_inner;
    std::map<std::string, int> _fired;
};

class FocusRealWindowTest : public AppServerTest {
protected:
    void TearDown() override {
        if (app) {
            settleStartedWork();
            app.reset();
        }
        AppServerTest::TearDown();
    }

    // The store of a signed-in user: a 20 s countdown with no run label of
    // its own, and the older per-timer map that gives it "Reading".
    static void seed(const QString &path) {
        const PreferenceFile preferences(path);
        FocusLabel reading;
        reading.labelUgid = kLabel;
        reading.name = QStringLiteral("Reading");
        reading.color = QStringLiteral("#3b82f6");
        FocusRepository repo(preferences.store());
        repo.saveLabels(FocusLabelCache{{reading}, {}, {}, {{kTimer, kLabel}}});
        repo.saveCache({{FocusTimer::create(kTimer, QStringLiteral("Chapter"), FocusKind::countdown, 1024,
                                            1'700'000'000'000, {.focusSeconds = 20})},
                        {},
                        {}});
    }

    // The child's side: the app on the home screen, offline, loaded.
    FocusProvider &startApp(const QByteArray &role) {
        const auto session = ChildSession::decode(role);
        EXPECT_TRUE(session);
        childPreferences = session->use();
        // No notification question in the way, as in the parent.
        childPreferences->store().setBool(reengagement_prefs::kDialogShown, true);
        ManualClock &manual = _env.clock();
        manual.jump(1000 - manual.nowMs() % 1000);
        clock = std::make_unique<TallyClock>(manual);
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), *clock);
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        ConnectionProvider &connection = app->context().connectionProvider();
        await(connection.checkNow());
        EXPECT_FALSE(connection.isOnline());
        FocusProvider &focus = app->context().focusProvider();
        // The home screen's first frame loads the controller.
        EXPECT_TRUE(waitUntil([&] { return focus.loaded(); }, std::chrono::seconds(30)));
        settleStartedWork();
        // No focus screen on show: the controller alone keeps time.
        for (QWidget *w : app->findChildren<QWidget *>()) EXPECT_EQ(dynamic_cast<FocusScreen *>(w), nullptr);
        return focus;
    }
    // Lets the app's own work run between steps of its clock. Each timer
    // already fires at its due time with the events run after it, so the
    // steps need not be small: each one's settling costs real time.
    void advance(qint64 ms) {
        ManualClock &manual = _env.clock();
        const qint64 until = manual.nowMs() + ms;
        while (manual.nowMs() < until) {
            manual.advance(std::min<qint64>(500, until - manual.nowMs()));
            settleStartedWork(std::chrono::milliseconds(20));
        }
    }
    // A line for the parent; a child that failed says so instead.
    static void say(const QString &line) {
        std::printf("%s\n", HasFailure() ? "the child failed" : qPrintable(line));
        std::fflush(stdout);
    }

    // The app runs on; a child that failed ends at once, one whose parent
    // is gone after a while.
    static void waitToBeKilled() {
        if (HasFailure()) return;
        const QDeadlineTimer orphaned(std::chrono::minutes(5));
        while (!orphaned.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        std::_Exit(1);
    }

    std::unique_ptr<TallyClock> clock;
    // The child's preference file, for the rest of its run.
    std::unique_ptr<PreferenceFile> childPreferences;
    std::unique_ptr<QuilloryApp> app;
};

TEST_F(FocusRealWindowTest, ACountdownIsFiledAtItsEndWithItsLabelAndKeptOnceAfterAKill) {
    if (const auto role = TestChild::role(kRunVariable)) {
        FocusProvider &focus = startApp(*role);
        // The per-timer map moved into the timer at load.
        ASSERT_EQ(focus.timerById(kTimer)->runLabelUgid, kLabel);
        EXPECT_TRUE(focus.labelCache().timerLabels.isEmpty());
        await(focus.start(kTimer));
        const qint64 startedAt = _env.clock().nowMs();
        advance(10'000);
        // The top bar's chip shows it; no focus screen is open.
        EXPECT_TRUE(looksDrawn(*app, "focus-real-window-running-en"));
        advance(9'900);
        EXPECT_TRUE(focus.pendingSessions().isEmpty());
        advance(200);
        ASSERT_EQ(focus.pendingSessions().size(), 1);
        const FocusSession filed = focus.pendingSessions().constFirst();
        EXPECT_EQ(filed.endedAtMs, startedAt + 20'000);
        EXPECT_TRUE(filed.completed);
        EXPECT_EQ(focus.timerById(kTimer)->state, FocusState::idle);
        await(focus.flushSaves());
        // The tally sees the controller: the top bar's chip ticked each second.
        EXPECT_GE(clock->controllerWakeUps(), 10) << clock->report();
        EXPECT_TRUE(looksDrawn(*app, "focus-real-window-filed-en"));
        say(QStringLiteral("filed %1 %2").arg(filed.sessionUgid, filed.labelUgid.value_or(QStringLiteral("none"))));
        // Killed here, the app still running.
        waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kRestartVariable)) {
        FocusProvider &focus = startApp(*role);
        const QList<FocusSession> pending = focus.pendingSessions();
        EXPECT_FALSE(focus.hasRunning());
        // Ten seconds with nothing running: the controller barely stirs.
        clock->clear();
        advance(10'000);
        std::printf("%s", clock->report().c_str());
        say(QStringLiteral("kept %1 %2 %3 wakeups %4")
                .arg(pending.size())
                .arg(pending.isEmpty() ? QString() : pending[0].sessionUgid,
                     pending.isEmpty() ? QString() : pending[0].labelUgid.value_or(QStringLiteral("none")))
                .arg(clock->controllerWakeUps()));
        return;
    }

    useSessionOf("ada@example.org");
    const QString path = _env.tempRoot() + QStringLiteral("/home-a/preferences.json");
    seed(path);
    ChildSession session = ChildSession::current(path);
    session.baseUrl = kNowhere;

    TestChild run(kRunVariable, session.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForOutput("filed ")) << run.outputText();
    run.kill();
    static const QRegularExpression filedLine(QStringLiteral("filed (\\S+) (\\S+)"));
    const auto filed = filedLine.match(QString::fromUtf8(run.output()));
    ASSERT_TRUE(filed.hasMatch());
    EXPECT_EQ(filed.captured(2), kLabel);

    TestChild restart(kRestartVariable, session.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(restart.started());
    ASSERT_TRUE(restart.waitForExit()) << restart.outputText();
    static const QRegularExpression keptLine(QStringLiteral("kept (\\d+) (\\S+) (\\S+) wakeups (\\d+)"));
    const auto kept = keptLine.match(QString::fromUtf8(restart.output()));
    ASSERT_TRUE(kept.hasMatch()) << restart.outputText();
    EXPECT_EQ(kept.captured(1).toInt(), 1);
    EXPECT_EQ(kept.captured(2), filed.captured(1));
    EXPECT_EQ(kept.captured(3), kLabel);
    EXPECT_LE(kept.captured(4).toInt(), 5) << restart.outputText();
}

TEST_F(FocusRealWindowTest, ASeededStoreIsWrittenBackNormalisedAndKeptThroughAKill) {
    if (const auto role = TestChild::role(kSeededVariable)) {
        FocusProvider &focus = startApp(*role);
        await(focus.flushSaves());
        say(QStringLiteral("saved"));
        waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kSeededAgainVariable)) {
        await(startApp(*role).flushSaves());
        return;
    }

    useSessionOf("ada@example.org");
    const QString path = _env.tempRoot() + QStringLiteral("/home-a/preferences.json");
    {
        const PreferenceFile seeded(path);
        seedEveryEdgeCase(seeded.store(), _env.clock().nowMs());
    }
    ChildSession session = ChildSession::current(path);
    session.baseUrl = kNowhere;

    TestChild first(kSeededVariable, session.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForOutput("saved\n")) << first.outputText();
    first.kill();

    // Read afresh, as the next start reads it: the focus values moved to a
    // file of their own.
    const QString focusPath = FeatureStore::pathFor(path, QStringLiteral("focus"));
    EXPECT_FALSE(Preferences(path).contains(QLatin1String(FocusRepository::kCacheKey)));
    std::optional<Preferences> file(std::in_place, focusPath);
    const FocusRepository repo(*file);
    const FocusCache stored = repo.loadCache();
    ASSERT_EQ(stored.timers.size(), 2);
    EXPECT_EQ(stored.timers[0].timerUgid, QStringLiteral("timer-0001"));
    EXPECT_EQ(stored.timers[1].name, QStringLiteral("B"));
    for (const FocusTimer &t : stored.timers) EXPECT_EQ(t, t.normalized());
    // Once each, in order; a number is kept as its text.
    EXPECT_EQ(stored.dirty.values(), (QStringList{QStringLiteral("timer-0001"), QStringLiteral("5")}));
    const QList<FocusSession> pending = repo.loadPendingSessions();
    // Capped to the newest, the 48 h phase that ended meanwhile last.
    EXPECT_EQ(pending.size(), FocusRepository::kMaxPendingSessions);
    EXPECT_EQ(pending.last().timerUgid, QStringLiteral("timer-0001"));
    const QString cacheText = file->getString(QLatin1String(FocusRepository::kCacheKey));
    const QString pendingText = file->getString(QLatin1String(FocusRepository::kPendingKey));

    TestChild again(kSeededAgainVariable, session.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.waitForExit()) << again.outputText();
    file.emplace(focusPath);
    EXPECT_EQ(file->getString(QLatin1String(FocusRepository::kCacheKey)), cacheText);
    EXPECT_EQ(file->getString(QLatin1String(FocusRepository::kPendingKey)), pendingText);
}

}  // namespace
}  // namespace quillory::test
