/*
 * Drives the focus permission code from the platform channel up to the dialog, with a fake runner
 * that records the methods called and answers from fields the test sets. A started timer reports
 * what it needs, the guard checks the switch, the state and the screen, the dialog asks, and a yes
 * leads to the platform request. The recorded call lists are the main evidence, because their
 * order and length show which layer read the state and that nothing was retried. Much of the work
 * runs in detached coroutines, so helpers settle it before looking at widgets or calls.
 */
#include "features/focus/focus_permissions.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVariantMap>
#include <algorithm>

#include "app/features/focus/focus_provider_access.h"
#include "app_context.h"
#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_permission_dialog.h"
#include "focus_test_support.h"
#include "services/api.service.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/app_lifecycle.h"
#include "utils/async.h"

using namespace quillory;
using namespace quillory::test;

namespace {

// A runner on the alert channel whose permission answers the test sets: the
// state it reports, whether it implements the three methods, and what a
// request or the settings change.
class FocusPermissionsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The context's focus provider loads its data only while a token is set.
        ApiService::setToken(QStringLiteral("token-a"));
        runner();
    }
    void TearDown() override {
        // An open question keeps the guard's coroutine suspended; answering it lets that coroutine
        // finish while the navigator still exists.
        if (nav) {
            clickIfShown("permission-ask-no");
            settleStartedWork();
        }
        // The root pointer does not own the navigator, so it is cleared before the window is
        // destroyed.
        setRootNavigator(nullptr);
        nav.reset();
        // The lifecycle is a process-wide object; a test that ended in Hidden would otherwise
        // change how the next one starts.
        AppLifecycle::instance().moveTo(AppLifecycleState::Resumed);
        settleStartedWork();
        ApiService::setToken(std::nullopt);
        AppTest::TearDown();
    }

    // Installs the fake handler. Alert methods are recorded and answered ahead of the check on
    // "implemented", so a runner without permission methods can still schedule alerts. The handler
    // reads the fields at call time, so a test may change them between calls without installing it
    // again.
    void runner() {
        MethodChannel(channels::kFocusAlerts)
            .setMethodCallHandler(MethodChannel::SyncHandler([this](const MethodCall &c) {
                calls << c.method;
                if (c.method == QLatin1String("scheduleFocusAlert")) {
                    scheduled << c.stringArg(QStringLiteral("id"));
                    return MethodResult::success(true);
                }
                if (c.method == QLatin1String("cancelFocusAlert") || c.method == QLatin1String("cancelAllFocusAlerts"))
                    return MethodResult::success();
                if (!implemented) return MethodResult::notImplemented();
                if (c.method == QLatin1String("permissionState")) return MethodResult::success(state);
                if (c.method == QLatin1String("requestPermission")) {
                    // A null variant means the prompt changes nothing; otherwise the new state
                    // shows up in the next permissionState answer.
                    if (!afterRequest.isNull()) state = afterRequest;
                    return MethodResult::success();
                }
                if (c.method == QLatin1String("openSettings")) {
                    if (!afterSettings.isNull()) state = afterSettings;
                    // The answer tells the caller whether the settings opened, which decides if it
                    // waits for the user's return.
                    return MethodResult::success(settingsOpen);
                }
                return MethodResult::notImplemented();
            }));
    }
    // Leaves out the three alert methods, whose names all contain "FocusAlert", so that scheduling
    // in the background does not disturb the expected lists.
    QStringList permissionCalls() const {
        QStringList out;
        for (const QString &c : calls)
            if (!c.contains(QLatin1String("FocusAlert"))) out << c;
        return out;
    }
    FocusPermissionsPlatform &platform() { return context().focusPermissions(); }

    // A shown window with its overlay layer as the root navigator.
    void showWindow() {
        nav = std::make_unique<Navigator>();
        nav->resize(900, 680);
        new OverlayHost(nav.get());
        nav->push(new QWidget);
        nav->show();
        setRootNavigator(nav.get());
    }
    // Settles pending work first, since the dialog is opened from a coroutine and would be missed
    // right after the call that causes it. Gives null when no window was made.
    QWidget *dialog() {
        settleStartedWork();
        return nav ? nav->findChild<QWidget *>(QStringLiteral("focusPermissionDialog")) : nullptr;
    }
    int dialogsShown() {
        settleStartedWork();
        return nav ? int(nav->findChildren<QWidget *>(QStringLiteral("focusPermissionDialog")).size()) : 0;
    }
    // Does nothing when the dialog or the button is absent, which lets TearDown and the table
    // tests call it without checking.
    void clickIfShown(const char *button) {
        QWidget *d = nav ? nav->findChild<QWidget *>(QStringLiteral("focusPermissionDialog")) : nullptr;
        if (!d) return;
        if (auto *b = d->findChild<QPushButton *>(QString::fromLatin1(button))) b->click();
    }
    // Creates and starts a timer of 25 minutes. Creation has to succeed here, because the optional
    // is dereferenced unchecked.
    FocusTimer started(FocusKind kind, FocusProvider &focus) {
        FocusNewTimer options;
        options.kind = kind;
        options.settings.focusSeconds = 1500;
        options.start = true;
        return *await(focus.createTimer(QStringLiteral("Reading"), options));
    }

    QStringList calls, scheduled;
    // Denied is the starting answer, so a test that sets nothing takes the path that asks.
    QVariant state = QStringLiteral("denied");
    QVariant afterRequest, afterSettings;
    bool settingsOpen = true;
    bool implemented = true;
    std::unique_ptr<Navigator> nav;
};

}  // namespace

// Two exact texts have a meaning of their own. Any other answer tried here, such as "GRANTED" in
// capitals or a bool, reads as denied, so an unexpected reply never counts as a grant.
TEST_F(FocusPermissionsTest, StatusReadsGrantedAndBlockedAndEverythingElseAsDenied) {
    struct Case {
        const char *what;
        QVariant answer;
        bool implemented;
        FocusPermissionState expected;
    };
    const Case cases[] = {
        {"granted", QStringLiteral("granted"), true, FocusPermissionState::granted},
        {"blocked", QStringLiteral("blocked"), true, FocusPermissionState::blocked},
        {"denied", QStringLiteral("denied"), true, FocusPermissionState::denied},
        {"undecided", QStringLiteral("notDetermined"), true, FocusPermissionState::denied},
        {"other text", QStringLiteral("GRANTED"), true, FocusPermissionState::denied},
        {"not a text", QVariant(true), true, FocusPermissionState::denied},
        {"not implemented", QStringLiteral("granted"), false, FocusPermissionState::denied},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state = c.answer;
        implemented = c.implemented;
        // A fresh capture for a case keeps the failure line of one row out of the count of
        // another.
        LogCapture log;
        EXPECT_EQ(await(platform().status(FocusPermission::notifications)), c.expected);
        // Only a failed call is logged; an odd but delivered answer is not an error.
        EXPECT_EQ(log.starting(QStringLiteral("[FocusPermissions] permissionState failed: ")).size(),
                  c.implemented ? 0 : 1);
    }
    // Without any handler on the channel the call fails the same way.
    MethodChannel(channels::kFocusAlerts).clearMethodCallHandler();
    EXPECT_EQ(await(platform().status(FocusPermission::notifications)), FocusPermissionState::denied);

    // Exact alarms and do-not-disturb do not exist here and are never asked.
    runner();
    // Emptied here so that the check at the end of the test covers just the two unsupported
    // permissions.
    calls.clear();
    for (FocusPermission p : {FocusPermission::exactAlarms, FocusPermission::doNotDisturb}) {
        EXPECT_FALSE(platform().supports(p));
        EXPECT_EQ(await(platform().status(p)), FocusPermissionState::unsupported);
        EXPECT_EQ(await(platform().request(p)), FocusPermissionState::unsupported);
    }
    EXPECT_TRUE(platform().supports(FocusPermission::notifications));
    EXPECT_TRUE(calls.isEmpty()) << calls.join(',').toStdString();
}

// request() reads the state, prompts if it is denied, then reads again, because the prompt's own
// reply carries no state. Hence "denied" to "granted" takes three calls, while an initial
// "granted" takes one.
TEST_F(FocusPermissionsTest, RequestPromptsWhenDeniedAndReadsTheStateAgain) {
    struct Case {
        const char *what;
        QString before, after;
        bool implemented;
        QStringList calls;
        FocusPermissionState expected;
    };
    const Case cases[] = {
        {"granted stays", "granted", "", true, {"permissionState"}, FocusPermissionState::granted},
        {"denied asks the prompt",
         "denied",
         "granted",
         true,
         {"permissionState", "requestPermission", "permissionState"},
         FocusPermissionState::granted},
        {"the prompt refused",
         "denied",
         "blocked",
         true,
         {"permissionState", "requestPermission", "permissionState"},
         FocusPermissionState::blocked},
        // Nothing answers: one try of each step, no retry.
        {"runner without the methods",
         "granted",
         "",
         false,
         {"permissionState", "requestPermission", "permissionState"},
         FocusPermissionState::denied},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state = c.before;
        // An empty text in the table becomes a null variant, which tells the fake to leave the
        // state as it is.
        afterRequest = c.after.isEmpty() ? QVariant() : QVariant(c.after);
        implemented = c.implemented;
        calls.clear();
        EXPECT_EQ(await(platform().request(FocusPermission::notifications)), c.expected);
        EXPECT_EQ(permissionCalls(), c.calls);
    }
}

// A blocked permission goes to the settings instead of the prompt. The request then stays
// suspended until the app has been out of front and has come back, and only then reads the state
// again.
TEST_F(FocusPermissionsTest, ABlockedPermissionOpensTheSettingsAndWaitsForTheUsersReturn) {
    state = QStringLiteral("blocked");
    afterSettings = QStringLiteral("granted");
    bool done = false;
    // Starts as the opposite of the expected result, so a value that was never written would fail
    // the check.
    FocusPermissionState result = FocusPermissionState::blocked;
    // The coroutine reaches its captures through the closure, so "run" and the locals it refers to
    // must outlive the task.
    auto run = [&]() -> QCoro::Task<void> {
        result = co_await platform().request(FocusPermission::notifications);
        done = true;
    };
    auto task = run();
    settleStartedWork();
    // The second permissionState is missing at this point, which shows that the request is waiting
    // and has not yet read the new state.
    EXPECT_EQ(permissionCalls(), (QStringList{"permissionState", "openSettings"}));
    // Staying in front is no return; leaving and coming back is.
    AppLifecycle::instance().moveTo(AppLifecycleState::Resumed);
    settleStartedWork();
    EXPECT_FALSE(done);
    // Leaving alone does not end the wait; it only makes the next Resumed count as a return.
    AppLifecycle::instance().moveTo(AppLifecycleState::Hidden);
    settleStartedWork();
    EXPECT_FALSE(done);
    AppLifecycle::instance().moveTo(AppLifecycleState::Resumed);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(result, FocusPermissionState::granted);
    EXPECT_EQ(permissionCalls(), (QStringList{"permissionState", "openSettings", "permissionState"}));

    // Settings that did not open: no wait.
    calls.clear();
    // The first half left the fake at granted, so it has to be blocked again.
    state = QStringLiteral("blocked");
    afterSettings = QVariant();
    settingsOpen = false;
    // No lifecycle change is made here: a request that still waited for a return would not finish
    // through one.
    EXPECT_EQ(await(platform().request(FocusPermission::notifications)), FocusPermissionState::blocked);
    EXPECT_EQ(permissionCalls(), (QStringList{"permissionState", "openSettings", "permissionState"}));
}

// The wait has an upper limit for a user who never leaves the app. It is tested at the edge: still
// pending one millisecond before kReturnWaitMs, finished at the limit.
TEST_F(FocusPermissionsTest, TheWaitForTheUserEndsAfterTenMinutes) {
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        co_await platform().waitForReturn();
        done = true;
    };
    auto task = run();
    // The coroutine must have armed its timeout before the clock moves, or the advance would not
    // count towards it.
    settleStartedWork();
    clock().advance(FocusPermissionsPlatform::kReturnWaitMs - 1);
    settleStartedWork();
    EXPECT_FALSE(done);
    clock().advance(1);
    EXPECT_TRUE(waitUntil([&] { return done; }));
}

// Needs are three flags in the order notifications, exact alarms, do-not-disturb. A stopwatch has
// no planned end and reports none, a countdown and a focus phase report all three, and a break
// reports the first two.
TEST_F(FocusPermissionsTest, StartedTimersNeedWhatTheirKindAndPhaseRing) {
    FocusProvider focus(FocusProvider::Pieces{context().clock(), context().preferences(), context().sessionCleanup(),
                                              context().notices()},
                        FocusProvider::Seams{});
    QList<FocusPermissionNeeds> heard;
    // The handler only collects, so the test sees what the provider reports without any guard or
    // dialog behind it.
    focus.setPermissionNeedsHandler([&](FocusPermissionNeeds n) { heard << n; });
    await(focus.initialize());
    const FocusPermissionNeeds all{true, true, true};
    const FocusPermissionNeeds noDnd{true, true, false};

    started(FocusKind::stopwatch, focus);
    EXPECT_TRUE(heard.isEmpty());
    started(FocusKind::countdown, focus);
    EXPECT_EQ(heard, (QList<FocusPermissionNeeds>{all}));
    heard.clear();

    // A pomodoro made idle, then started, paused, resumed; a goal asks nothing.
    FocusNewTimer options;
    options.settings.focusSeconds = 1500;
    options.settings.shortBreakSeconds = 300;
    // With automatic breaks off, the later skip lands on a break that is not running, so start()
    // is the one call that reports.
    options.settings.autoStartBreaks = false;
    const FocusTimer p = *await(focus.createTimer(QStringLiteral("Essay"), options));
    EXPECT_TRUE(heard.isEmpty());
    await(focus.start(p.timerUgid));
    await(focus.pause(p.timerUgid));
    await(focus.resume(p.timerUgid));
    // Start and resume each report once and pause reports nothing, which makes two entries.
    EXPECT_EQ(heard, (QList<FocusPermissionNeeds>{all, all}));
    heard.clear();
    // Taken fresh, because the copy from creation predates the start, pause and resume.
    FocusTimer withGoal = *focus.timerById(p.timerUgid);
    withGoal.goalSeconds = 3600;
    withGoal.goalPeriod = FocusGoalPeriod::day;
    await(focus.updateTimer(withGoal));
    ASSERT_TRUE(focus.timerById(p.timerUgid)->hasGoal());
    EXPECT_TRUE(heard.isEmpty());

    // A break rings but leaves do-not-disturb out.
    await(focus.skip(p.timerUgid));
    ASSERT_NE(focus.timerById(p.timerUgid)->phase, FocusPhase::focus);
    ASSERT_NE(focus.timerById(p.timerUgid)->state, FocusState::running);
    await(focus.start(p.timerUgid));
    EXPECT_EQ(heard, (QList<FocusPermissionNeeds>{noDnd}));
    EXPECT_EQ(noDnd.ordered(), (QList<FocusPermission>{FocusPermission::notifications, FocusPermission::exactAlarms}));
    EXPECT_TRUE(FocusPermissionNeeds{}.isEmpty());
    focus.dispose();
}

// Follows one start through to rescheduled alerts. A grant has to schedule them again, as those
// sent earlier went out while permission was denied.
TEST_F(FocusPermissionsTest, StartingATimerAsksOnceAndAGrantReplansTheAlerts) {
    showWindow();
    FocusProvider &focus = context().focusProvider();
    await(focus.initialize());
    afterRequest = QStringLiteral("granted");
    const FocusTimer first = started(FocusKind::pomodoro, focus);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    QWidget *d = dialog();
    EXPECT_EQ(d->findChild<QWidget *>(QStringLiteral("focusPermissionTitle"))->property("text").toString(),
              QStringLiteral("Ring when a round ends?"));

    // A second start while the question is open is dropped, not queued.
    started(FocusKind::countdown, focus);
    EXPECT_EQ(dialogsShown(), 1);
    EXPECT_TRUE(context().focusPermissionGuard().busy());

    // Alert jobs are queued; without the flush the "before" list could be incomplete and the later
    // comparison would fail.
    await(FocusProviderTestAccess::flushAlerts(focus));
    const QStringList before = scheduled;
    ASSERT_FALSE(before.isEmpty());
    scheduled.clear();
    clickIfShown("permission-ask-yes");
    ASSERT_TRUE(waitUntil([&] { return !context().focusPermissionGuard().busy(); }));
    await(FocusProviderTestAccess::flushAlerts(focus));
    // The guard reads once, the ask reads again before showing the dialog, and after the yes the
    // platform request adds its own read, the prompt and a final read. The dropped second start
    // adds no call.
    EXPECT_EQ(permissionCalls(), (QStringList{"permissionState", "permissionState", "permissionState",
                                              "requestPermission", "permissionState"}));
    // Forced: every wanted alert goes again under its same id.
    EXPECT_EQ(QSet<QString>(scheduled.begin(), scheduled.end()), QSet<QString>(before.begin(), before.end()));
    // Alert ids begin with the timer's id and an underscore, so this ties a rescheduled alert to
    // the first timer.
    EXPECT_TRUE(std::any_of(scheduled.begin(), scheduled.end(),
                            [&](const QString &id) { return id.startsWith(first.timerUgid + QLatin1Char('_')); }));
    EXPECT_EQ(dialogsShown(), 0);
}

// The checks run from cheap to visible: the switch stops the guard before any channel call, a
// grant or a missing window stops it after one read, and only the last row makes the second read
// and opens a dialog.
TEST_F(FocusPermissionsTest, TheGuardAsksNothingWhenItMustNot) {
    struct Case {
        const char *what;
        bool window;
        bool switchOn;
        QString state;
        QStringList calls;
        int dialogs;
    };
    const Case cases[] = {
        {"switch off", true, false, "denied", {}, 0},
        {"already granted", true, true, "granted", {"permissionState"}, 0},
        {"no screen to ask over", false, true, "denied", {"permissionState"}, 0},
        {"missing", true, true, "denied", {"permissionState", "permissionState"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.window)
            showWindow();
        else
            setRootNavigator(nullptr);
        FocusSwitches &switches = context().focusProvider().switches();
        // Set in each row, because the switches belong to the shared context and keep the value of
        // the row before.
        switches.set(FocusPermission::notifications, c.switchOn);
        state = c.state;
        calls.clear();
        FocusPermissionGuard &guard = context().focusPermissionGuard();
        // handle() does not finish until the dialog is answered, so awaiting it here would block
        // the test.
        detach(guard.handle({true, true, true}), nullptr, "test guard");
        settleStartedWork();
        EXPECT_EQ(permissionCalls(), c.calls);
        EXPECT_EQ(dialogsShown(), c.dialogs);
        EXPECT_EQ(guard.busy(), c.dialogs > 0);
        // "Not Now": nothing is requested.
        clickIfShown("permission-ask-no");
        ASSERT_TRUE(waitUntil([&] { return !guard.busy(); }));
        EXPECT_FALSE(permissionCalls().contains(QStringLiteral("requestPermission")));
        // Root pointer first, then the window, so the row without a screen really starts with
        // none.
        setRootNavigator(nullptr);
        nav.reset();
    }
}

// A missing method must not cause a loop: the failed read counts as denied, the user is asked
// once, and the failed request ends the matter.
TEST_F(FocusPermissionsTest, ARunnerWithoutTheMethodsReadsDeniedAndNothingTriesAgainByItself) {
    showWindow();
    implemented = false;
    FocusProvider &focus = context().focusProvider();
    await(focus.initialize());
    LogCapture log;
    started(FocusKind::pomodoro, focus);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    clickIfShown("permission-ask-yes");
    ASSERT_TRUE(waitUntil([&] { return !context().focusPermissionGuard().busy(); }));
    // Kept as a snapshot to compare with after the clock has moved.
    const QStringList asked = permissionCalls();
    EXPECT_EQ(asked, (QStringList{"permissionState", "permissionState", "permissionState", "requestPermission",
                                  "permissionState"}));
    EXPECT_EQ(log.starting(QStringLiteral("[FocusPermissions] requestPermission failed: ")).size(), 1);
    // Time passing asks nothing more.
    clock().advance(15 * 60'000);
    settleStartedWork();
    EXPECT_EQ(permissionCalls(), asked);
    EXPECT_EQ(dialogsShown(), 0);
}

// An unsupported permission counts as given, so a caller need not treat this platform specially.
TEST_F(FocusPermissionsTest, AskingForAPermissionThatDoesNotExistHereIsTrueAtOnce) {
    showWindow();
    for (FocusPermission p : {FocusPermission::exactAlarms, FocusPermission::doNotDisturb})
        EXPECT_TRUE(await(askFocusPermission(nav->currentRoute()->page(), context(), p)));
    state = QStringLiteral("granted");
    EXPECT_TRUE(await(askFocusPermission(nav->currentRoute()->page(), context(), FocusPermission::notifications)));
    // The single read belongs to the notifications ask; the two unsupported ones never reached the
    // channel.
    EXPECT_EQ(permissionCalls(), (QStringList{"permissionState"}));
    EXPECT_EQ(dialogsShown(), 0);

    // A page that left the screen is not asked over.
    state = QStringLiteral("denied");
    QWidget *page = nav->currentRoute()->page();
    nav->push(new QWidget);
    // Popping may delete the page, and QPointer then turns null instead of dangling; either way
    // the ask has to answer false.
    QPointer<QWidget> top = nav->currentRoute()->page();
    nav->pop();
    EXPECT_FALSE(await(askFocusPermission(top.data(), context(), FocusPermission::notifications)));
    EXPECT_EQ(dialogsShown(), 0);
    // The texts given replace the defaults.
    FocusAskOptions options;
    options.title = QStringLiteral("<b>Ring?</b>");
    // Starts as true so that the false at the end proves the answer came from the dialog.
    bool answer = true;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        answer = co_await askFocusPermission(page, context(), FocusPermission::notifications, options);
        done = true;
    };
    auto task = run();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    // The given title reaches the text property unchanged, markup characters included.
    EXPECT_EQ(dialog()->findChild<QWidget *>(QStringLiteral("focusPermissionTitle"))->property("text").toString(),
              QStringLiteral("<b>Ring?</b>"));
    clickIfShown("permission-ask-no");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(answer);
}
