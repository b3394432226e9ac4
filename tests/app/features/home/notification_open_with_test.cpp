/*
 * Runs the notification calls and the open-with service against handlers that each test installs
 * on their method channels, in place of the platform's runner. The notification test reads the
 * boolean each call gives for a missing handler, a good reply, a reply of the wrong type and an
 * error. The open-with tests script one reply, call the service and look at what reached the file
 * opener. That service is one shared instance, so its fixture sets readiness and opener before
 * each test and undoes both afterwards.
 */
#include <QDir>
#include <QFile>

#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/home/open_with.service.h"
#include "features/reminders/notification.service.h"
#include "support/app_test.h"

namespace quillory {
namespace {

class NotificationServiceTest : public test::AppTest {};

TEST_F(NotificationServiceTest, EachCallGivesTheRunnersBooleanAndFalseOnAnyFailure) {
    // No handler for the channel.
    EXPECT_FALSE(test::await(checkNotificationStatus()));
    EXPECT_FALSE(test::await(scheduleDailyNotification(QTime(10, 30), "t", "b")));

    // Filled by the handler through a reference, so the arguments can be read once the call has
    // returned.
    QVariantMap scheduled;
    MethodChannel(channels::kNotification).setMethodCallHandler(MethodChannel::SyncHandler([&](const MethodCall &call) {
        if (call.method == QLatin1String("scheduleNotification")) {
            scheduled = call.argumentsMap();
            return MethodResult::success(true);
        }
        if (call.method == QLatin1String("cancelNotification")) return MethodResult::success(true);
        if (call.method == QLatin1String("checkNotificationStatus"))
            return MethodResult::success(QStringLiteral("yes"));
        // Any method not matched above ends here; the permission request at the end relies on it.
        return MethodResult::error(QStringLiteral("DENIED"), QStringLiteral("no"));
    }));
    EXPECT_TRUE(test::await(scheduleDailyNotification(QTime(7, 5), "Time to learn!", "Hi!")));
    EXPECT_EQ(scheduled.value("hour").toInt(), 7);
    EXPECT_EQ(scheduled.value("minute").toInt(), 5);
    EXPECT_EQ(scheduled.value("title").toString(), QStringLiteral("Time to learn!"));
    EXPECT_TRUE(test::await(cancelDailyNotification()));
    EXPECT_FALSE(test::await(checkNotificationStatus()));        // not a boolean
    EXPECT_FALSE(test::await(requestNotificationPermission()));  // error reply
}

class OpenWithTest : public test::AppTest {
protected:
    void SetUp() override {
        test::AppTest::SetUp();
        // A test before this one may have left the shared service ready; it has to start unready
        // for the first check to ask nothing.
        OpenWithService::instance().markNotReady();
        OpenWithService::instance().setFileOpener(
            [this](const QString &path, const QString &title) { opened << title + QLatin1Char('|') + path; });
    }
    void TearDown() override {
        OpenWithService::instance().markNotReady();
        // The opener holds this fixture's pointer, so it must be gone before the fixture is.
        OpenWithService::instance().setFileOpener({});
        test::AppTest::TearDown();
    }
    // Replaces the handler with one that gives the same reply to every call. The count in asked
    // runs on across replacements, so four answers with one check each give 4.
    void answer(QVariant reply) {
        MethodChannel(channels::kOpenWith)
            .setMethodCallHandler(MethodChannel::SyncHandler([this, reply](const MethodCall &) {
                ++asked;
                return MethodResult::success(reply);
            }));
    }
    // One entry per opened file, title first: "lecture.pdf|" and then the full path.
    QStringList opened;
    int asked = 0;
};

TEST(OpenWithNames, PrefixIsDroppedOnce) {
    EXPECT_EQ(OpenWithService::displayName("/x/open_with_notes.pdf"), QStringLiteral("notes.pdf"));
    EXPECT_EQ(OpenWithService::displayName("/x/notes.pdf"), QStringLiteral("notes.pdf"));
    EXPECT_EQ(OpenWithService::displayName("/x/open_with_open_with_a.pdf"), QStringLiteral("open_with_a.pdf"));
}

TEST_F(OpenWithTest, OpensAnExistingFileOnlyWhileReady) {
    const QString path = QDir(tempRoot()).filePath("open_with_lecture.pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    answer(path);

    test::await(OpenWithService::instance().check());  // not ready: the runner is not asked
    EXPECT_EQ(asked, 0);

    // Becoming ready is enough to start a check: the first file opens with no call to check()
    // here.
    OpenWithService::instance().notifyReady();
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.first(), "lecture.pdf|" + path);
    test::await(OpenWithService::instance().check());
    EXPECT_EQ(opened.size(), 2);  // every non-null reply opens again
}

TEST_F(OpenWithTest, MissingRelativeOrNullRepliesAndNoHandlerOpenNothing) {
    OpenWithService::instance().notifyReady();
    // The condition never holds, so this just runs events for 20 ms. The check that notifyReady()
    // starts must end before the first answer is installed, or it could be counted as a fifth
    // request.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(20));  // no handler: logged only
    for (const QVariant &reply : {QVariant(), QVariant(QDir(tempRoot()).filePath("gone.pdf")),
                                  QVariant(QStringLiteral("relative.pdf")), QVariant(7)}) {
        answer(reply);
        test::await(OpenWithService::instance().check());
    }
    // All four replies were fetched and then turned down: a null, an absolute path to no file, a
    // relative path and a number.
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace quillory
