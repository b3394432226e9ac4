// The channel trace: one line per call and per reply, in a file of the
// user's alone, and nothing without the variable.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "channels/binary_messenger.h"
#include "channels/method_channel.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

class ChannelTraceTest : public AppTest {
protected:
    // The environment and the messenger's handlers belong to the whole process. Left in place,
    // later tests would write trace lines or reach this handler.
    void TearDown() override {
        qunsetenv("QUILLORY_CHANNEL_TRACE");
        BinaryMessenger::appSide().setMessageHandler(QStringLiteral("test/trace"), {});
        AppTest::TearDown();
    }
    // Both MethodChannel objects are temporaries: the handler stays registered with the messenger
    // under the channel's name, so the second object reaches what the first one set.
    void call(const QVariantMap &arguments) {
        MethodChannel(QStringLiteral("test/trace"), BinaryMessenger::appSide())
            .setMethodCallHandler(MethodChannel::SyncHandler([](const MethodCall &c) {
                return MethodResult::success(
                    QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("echo"), c.argumentsMap()}});
            }));
        await(MethodChannel(QStringLiteral("test/trace"), BinaryMessenger::appSide())
                  .invokeMethod(QStringLiteral("onAction"), QVariant(arguments)));
    }
};

TEST_F(ChannelTraceTest, CallsAndRepliesAreLinesOfAPrivateFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    // The first call runs without the variable and must leave no file. The next one is traced
    // after the variable is set, so the setting takes effect while the process is running.
    call({{QStringLiteral("action"), QStringLiteral("before")}});
    EXPECT_FALSE(QFile::exists(path));

    qputenv("QUILLORY_CHANNEL_TRACE", path.toLocal8Bit());
    call({{QStringLiteral("action"), QStringLiteral("timerCreate")}, {QStringLiteral("minutes"), 25}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Masks out the owner's bits and requires the rest to be empty: group and others may neither
    // read nor write.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    // One line for the call and one for its reply, in that order. The earlier untraced call must
    // not turn up here.
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject sent = QJsonDocument::fromJson(lines[0]).object();
    const QJsonObject reply = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(sent.value(QStringLiteral("channel")).toString(), QStringLiteral("test/trace"));
    EXPECT_EQ(sent.value(QStringLiteral("to")).toString(), QStringLiteral("app"));
    EXPECT_EQ(sent.value(QStringLiteral("method")).toString(), QStringLiteral("onAction"));
    EXPECT_EQ(sent.value(QStringLiteral("arguments")).toObject().value(QStringLiteral("minutes")).toInt(), 25);
    EXPECT_TRUE(sent.contains(QStringLiteral("t")));
    // The shared number is what ties a reply to its call.
    EXPECT_EQ(reply.value(QStringLiteral("seq")), sent.value(QStringLiteral("seq")));
    EXPECT_TRUE(reply.value(QStringLiteral("reply")).toObject().value(QStringLiteral("ok")).toBool());
}

}  // namespace
}  // namespace quillory::test
