// The App's calls on the runner's focus-alert channel: what goes out, and
// what a missing runner gives back.
#include <gtest/gtest.h>

#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/focus/focus_alerts.h"
#include "focus_test_support.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

// Adds nothing to the app fixture; the name groups the tests.
class FocusAlertsBridgeTest : public AppTest {};

// No handler is set on the channel here, so each call fails. The caller sees false or an empty
// result instead of an exception, and the log gets one line per failed call.
TEST_F(FocusAlertsBridgeTest, WithoutARunnerEachCallFailsQuietlyWithOneLine) {
    LogCapture log;
    FocusAlertsMacos bridge;
    EXPECT_FALSE(await(bridge.schedule({.id = QStringLiteral("t1_5000"),
                                        .fireAtMs = 5000,
                                        .title = QStringLiteral("Tea"),
                                        .body = QStringLiteral("Done")})));
    // Exactly one line: none would hide the failure, and more would repeat it.
    EXPECT_EQ(log.starting(QStringLiteral("[FocusAlerts] schedule failed: ")).size(), 1);
    await(bridge.cancel(QStringLiteral("t1_5000")));
    await(bridge.cancelAll());
    EXPECT_FALSE(await(bridge.takeTap()));
    EXPECT_EQ(log.starting(QStringLiteral("[FocusAlerts] cancel failed: ")).size(), 1);
    EXPECT_EQ(log.starting(QStringLiteral("[FocusAlerts] cancelAll failed: ")).size(), 1);
    EXPECT_EQ(log.starting(QStringLiteral("[FocusAlerts] take tap failed: ")).size(), 1);
}

TEST_F(FocusAlertsBridgeTest, ValuesGoOutUnchangedAndATapIsHandedOutOnce) {
    QList<MethodCall> calls;
    std::optional<QString> pendingTap = QStringLiteral("review-2024-03-10");
    // The handler plays the runner's part. It records calls and answers at once, holding the
    // test's locals by reference.
    MethodChannel(channels::kFocusAlerts).setMethodCallHandler(MethodChannel::SyncHandler([&](const MethodCall &c) {
        calls << c;
        if (c.method == QLatin1String("takeNotificationTap")) {
            const QVariant tap = pendingTap ? QVariant(*pendingTap) : QVariant();
            // Cleared as soon as it is read, so the second request finds nothing and gets an empty
            // QVariant.
            pendingTap.reset();
            return MethodResult::success(tap);
        }
        // A null answer to a schedule counts as not added.
        return MethodResult::success(
            c.arguments.toMap().value(QStringLiteral("kind")) == QLatin1String("goal") ? QVariant() : QVariant(true));
    }));
    FocusAlertsMacos bridge;
    // The time does not fit in 32 bits, so a narrowing on the way would show. The kind is left
    // unset and goes out as "alarm".
    const FocusAlertSpec alarm{.id = QStringLiteral("t1_1709985600000"),
                               .fireAtMs = 1709985600000,
                               .title = QStringLiteral("Tea"),
                               .body = QStringLiteral("Time's up!"),
                               .endsFocus = true};
    const FocusAlertSpec goal{
        .id = QStringLiteral("g1"), .fireAtMs = 1, .title = QStringLiteral("Goal"), .kind = FocusAlertKind::goal};
    // Sent through FocusAlerts, and the next one through the bridge directly; both must arrive on
    // the same channel in the same form.
    EXPECT_TRUE(await(FocusAlerts().schedule(alarm)));
    // The handler answers a goal with an empty value, so the call succeeds but the result is still
    // false.
    EXPECT_FALSE(await(bridge.schedule(goal)));
    ASSERT_EQ(calls.size(), 2);
    // The record goes out in its one channel shape, whichever side sends it.
    EXPECT_EQ(calls[0].method, QStringLiteral("scheduleFocusAlert"));
    EXPECT_EQ(calls[0].arguments.toMap(), alarm.toMap());
    EXPECT_EQ(calls[1].arguments.toMap(), goal.toMap());
    const QVariantMap sent = calls[0].arguments.toMap();
    EXPECT_EQ(sent.value(QStringLiteral("id")).toString(), alarm.id);
    // The type is checked besides the value, because toLongLong() would also convert a text or a
    // double.
    EXPECT_EQ(sent.value(QStringLiteral("fireAtMs")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(sent.value(QStringLiteral("fireAtMs")).toLongLong(), 1709985600000);
    EXPECT_EQ(sent.value(QStringLiteral("title")).toString(), QStringLiteral("Tea"));
    EXPECT_EQ(sent.value(QStringLiteral("body")).toString(), QStringLiteral("Time's up!"));
    EXPECT_EQ(sent.value(QStringLiteral("kind")).toString(), QStringLiteral("alarm"));
    EXPECT_EQ(calls[1].arguments.toMap().value(QStringLiteral("kind")).toString(), QStringLiteral("goal"));
    EXPECT_EQ(await(bridge.takeTap()), QStringLiteral("review-2024-03-10"));
    // The runner's empty answer becomes nullopt, not an empty string.
    EXPECT_EQ(await(bridge.takeTap()), std::nullopt);
}

}  // namespace
}  // namespace quillory::test
