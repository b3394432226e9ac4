// What the runner hears on its channels from a start to a logout and the next
// sign-in: a recording stands in for the runner's handlers.
#include <gtest/gtest.h>

#include <QDateTime>

#include "app_context.h"
#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_wakelock.h"
#include "features/menu_bar/focus_menu_bar_feed.h"
#include "features/menu_bar/menu_bar.service.h"
#include "features/menu_bar/ui/menu_bar_panel_binder.h"
#include "features/todo/todo.provider.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/session_cleanup.service.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// One recorded call, with the raw arguments so that a test can check them as a map. The recorder
// in SetUp fills the fields by position, so their order matters.
struct Heard {
    QString channel;
    QString method;
    QVariant args;
};

// Ignores the flag and calls done at once, so the focus provider gets its answer without any
// platform wake lock.
class QuietLock : public WakeLock {
public:
    void setHeld(bool, Done done) override { done(QString()); }
};

class MenuBarTraceTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        const QDateTime noon(QDate(2024, 3, 9), QTime(12, 0));
        // jump takes an offset, not a point in time, so the current reading is subtracted to land
        // on noon.
        clock().jump(noon.toMSecsSinceEpoch() - clock().nowMs());
        ApiService::setToken(QStringLiteral("token-a"));
        // The handlers go in before the test builds its focus provider and attaches the binder, so
        // the pushes from that start are recorded. Each lambda keeps its own copy of the channel
        // name, because the list it comes from is gone after the loop.
        for (const QString &channel : {channels::kMenuBar, channels::kNotification, channels::kFocusAlerts,
                                       channels::kReminders, channels::kTextActions})
            MethodChannel(channel).setMethodCallHandler(
                MethodChannel::SyncHandler([this, channel](const MethodCall &c) {
                    trace << Heard{channel, c.method, c.arguments};
                    if (c.method == QLatin1String("permissionStatus"))
                        return MethodResult::success(QStringLiteral("granted"));
                    if (c.method == QLatin1String("permissionState"))
                        return MethodResult::success(QStringLiteral("granted"));
                    // The menu bar gets an empty reply and the other channels get true, unless one
                    // of the two permission questions was answered above.
                    return MethodResult::success(channel == channels::kMenuBar ? QVariant() : QVariant(true));
                }));
    }
    void TearDown() override {
        // Work still under way ends while its token and database are there; both are taken away
        // only afterwards.
        settleStartedWork();
        ApiService::setToken(std::nullopt);
        DatabaseService::instance().closeAndReset();
        AppTest::TearDown();
    }
    // Returns copies in the order of arrival, so a result taken earlier outlives a later
    // trace.clear().
    QList<Heard> heard(const QString &method, const QString &channel = channels::kMenuBar) const {
        QList<Heard> out;
        for (const Heard &h : trace)
            if (h.method == method && h.channel == channel) out << h;
        return out;
    }
    QList<Heard> trace;
};

TEST_F(MenuBarTraceTest, FromTheStartThroughTheLogoutToTheNextSignIn) {
    // The start: the locale object sends the labels; the home screen's first
    // frame attaches the panel.
    LocaleProvider &locale = context().localeProvider();
    TodoProvider &todos = context().todoProvider();
    FocusProvider::Seams seams;
    seams.wakeLock = std::make_unique<QuietLock>();
    FocusProvider focus(FocusProvider::Pieces{context().clock(), context().preferences(), context().sessionCleanup(),
                                              context().notices()},
                        std::move(seams));
    bindFocusToMenuBar(focus, context().menuBarService());
    MenuBarPanelBinder &binder = context().menuBarPanelBinder();
    binder.attach(focus, locale, todos);
    settleStartedWork();

    const QList<Heard> labels = heard(QStringLiteral("setLabels"));
    ASSERT_EQ(labels.size(), 1);
    const QVariantMap table = labels[0].args.toMap();
    // The size is pinned: adding or removing a label has to change this number too.
    EXPECT_EQ(table.size(), 113);
    // Placeholders go out unfilled, as "{minutes} min" and not "10 min".
    EXPECT_EQ(table.value(QStringLiteral("minutes")).toString(), QStringLiteral("{minutes} min"));
    EXPECT_EQ(table.value(QStringLiteral("moreTasks")).toString(), QStringLiteral("+{count} more"));
    EXPECT_EQ(table.value(QStringLiteral("lang")).toString(), QStringLiteral("en"));
    EXPECT_EQ(table.value(QStringLiteral("rtl")), QVariant(false));
    for (const QString &key : table.keys()) EXPECT_TRUE(table.value(key).isValid()) << key.toStdString();
    for (const Heard &h : heard(QStringLiteral("setSession")))
        EXPECT_TRUE(h.args.toMap().value(QStringLiteral("signedIn")).toBool());
    // The runner's empty task snapshot has no lists; the first real one has
    // the default list.
    ASSERT_FALSE(heard(QStringLiteral("setTasks")).isEmpty());
    for (const Heard &h : heard(QStringLiteral("setTasks")))
        EXPECT_FALSE(h.args.toMap().value(QStringLiteral("lists")).toList().isEmpty());
    // The loop over setSession above would also pass on an empty list; this count makes sure that
    // there was one to look at.
    ASSERT_EQ(heard(QStringLiteral("setSession")).size(), 1);

    // Identical timers go out once.
    FocusNewTimer options;
    options.kind = FocusKind::stopwatch;
    await(focus.createTimer(QStringLiteral("Deep work"), options));
    settleStartedWork();
    // Counted once the new timer's own pushes are out. The two calls below send the unchanged
    // state, so the count has to stay the same.
    const qsizetype timerPushes = heard(QStringLiteral("setTimers")).size();
    context().menuBarService().setTimers(focusMenuBarTimers(focus), focusMenuBarLabels(focus));
    context().menuBarService().setTimers(focusMenuBarTimers(focus), focusMenuBarLabels(focus));
    settleStartedWork();
    EXPECT_EQ(heard(QStringLiteral("setTimers")).size(), timerPushes);

    // The logout, in the wipe's order.
    trace.clear();
    // The trace was emptied just before, so the order built below starts with the logout.
    await(context().sessionCleanup().wipe());
    settleStartedWork();
    QStringList order;
    for (const Heard &h : trace) {
        if (h.channel == channels::kMenuBar && h.method == QLatin1String("setTimers")) {
            EXPECT_EQ(h.args.toMap().value(QStringLiteral("timers")).toList().size(), 0);
        }
        if (h.channel == channels::kMenuBar && h.method == QLatin1String("setSession")) {
            EXPECT_FALSE(h.args.toMap().value(QStringLiteral("signedIn")).toBool());
        }
        // Keeps the last part of the channel name, so a channel ending in "/menu_bar" and the
        // method setTimers give "menu_bar setTimers".
        order << h.channel.section(QLatin1Char('/'), -1) + QLatin1Char(' ') + h.method;
    }
    const QStringList expected{QStringLiteral("menu_bar setTimers"),
                               QStringLiteral("menu_bar setSession"),
                               QStringLiteral("menu_bar clear"),
                               QStringLiteral("quillory_notification_channel cancelNotification"),
                               QStringLiteral("quillory_notification_channel cancelReengagementNotifications"),
                               QStringLiteral("focus_alerts cancelAllFocusAlerts"),
                               QStringLiteral("reminders cancelAll"),
                               QStringLiteral("text_actions clear")};
    // In this order; the focus controller's own reset may cancel its alerts
    // earlier as well.
    qsizetype at = 0;
    // Looks for a subsequence: each search starts behind the last hit, so extra calls in between
    // are allowed but swapped ones are not. With an early "focus_alerts cancelAllFocusAlerts" at 0
    // and "menu_bar setTimers" at 1, the search passes over the early one and needs another after
    // "menu_bar clear".
    for (const QString &line : expected) {
        at = order.indexOf(line, at);
        // A miss gives -1 and has to end the test here, since indexOf counts a negative start from
        // the end of the list.
        ASSERT_GE(at, 0) << line.toStdString()
                         << " missing or out of order in: " << order.join(QStringLiteral(", ")).toStdString();
        ++at;
    }
    // The test never detaches the binder itself, so the wipe must have done it.
    EXPECT_FALSE(binder.attached());

    // The next sign-in's session goes out although it equals the one sent
    // before the logout.
    trace.clear();
    ApiService::setToken(QStringLiteral("token-b"));
    binder.attach(focus, locale, todos);
    settleStartedWork();
    // The trace was cleared after the logout, so this one call comes from the second attach.
    ASSERT_EQ(heard(QStringLiteral("setSession")).size(), 1);
    EXPECT_TRUE(heard(QStringLiteral("setSession"))[0].args.toMap().value(QStringLiteral("signedIn")).toBool());
}

}  // namespace
}  // namespace quillory::test
