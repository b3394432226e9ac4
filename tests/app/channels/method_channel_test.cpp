#include "channels/method_channel.h"

#include <QPoint>
#include <limits>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/standard_codec.h"
#include "support/app_test.h"

using namespace quillory;
using quillory::test::await;

namespace {

class MethodChannelTest : public quillory::test::AppTest {};

QVariant nestedValue() {
    QVariantMap inner{{QStringLiteral("null"), QVariant()},
                      {QStringLiteral("t"), true},
                      {QStringLiteral("f"), false},
                      {QStringLiteral("i32"), int(-123456)},
                      {QStringLiteral("i64"), qlonglong(std::numeric_limits<qint64>::min())},
                      {QStringLiteral("d"), 3.25},
                      {QStringLiteral("s"), QStringLiteral("مرحبا — 日本 ✓")},
                      {QStringLiteral("empty"), QString()}};
    QVariantList list{1, qlonglong(1) << 40, 0.5, QStringLiteral("x"), QVariant(), inner, QVariantList{}};
    return QVariantMap{{QStringLiteral("list"), list},
                       {QStringLiteral("map"), inner},
                       {QStringLiteral("long"), QString(300, QLatin1Char('a'))},
                       {QStringLiteral("big"), QString(70000, QLatin1Char('b'))}};
}

}  // namespace

TEST_F(MethodChannelTest, CodecRoundTripsEveryValueTypeWithItsType) {
    const QVariant value = nestedValue();
    const QVariant back = StandardCodec::decode(StandardCodec::encode(value));
    EXPECT_EQ(back, value);
    const QVariantMap inner = back.toMap().value(QStringLiteral("map")).toMap();
    EXPECT_EQ(inner.value(QStringLiteral("i32")).typeId(), QMetaType::Int);
    EXPECT_EQ(inner.value(QStringLiteral("i64")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(inner.value(QStringLiteral("d")).typeId(), QMetaType::Double);
    EXPECT_FALSE(inner.value(QStringLiteral("null")).isValid());
    EXPECT_EQ(inner.value(QStringLiteral("empty")).typeId(), QMetaType::QString);
}

TEST_F(MethodChannelTest, CodecRejectsMalformedBytes) {
    const QByteArray good = StandardCodec::encode(nestedValue());
    const QByteArray cases[] = {
        good.left(good.size() / 2),                         // truncated
        good + QByteArray(1, '\0'),                         // trailing bytes
        QByteArray("\x63", 1),                              // unknown tag
        QByteArray("\x0c\xff\xff\xff\xff\x7f", 6),          // list count far beyond the data
        QByteArray("\x0d\x01\x03\x01\x00\x00\x00\x00", 8),  // map key not a string
        QByteArray(100, '\x0c').append('\x01'),             // nesting past the limit
    };
    for (const QByteArray &bytes : cases)
        EXPECT_THROW(StandardCodec::decode(bytes), CodecError) << bytes.toHex().toStdString();
}

TEST_F(MethodChannelTest, CallReachesHandlerAndReplyComesBack) {
    MethodChannel channel(channels::kMenuBar);
    QVariant seen;
    channel.setMethodCallHandler(MethodChannel::SyncHandler([&](const MethodCall &call) {
        seen = call.arguments;
        if (call.method == QLatin1String("echo")) return MethodResult::success(call.arguments);
        return MethodResult::notImplemented();
    }));
    const QVariant reply = await(channel.invokeMethod(QStringLiteral("echo"), nestedValue()));
    EXPECT_EQ(seen, nestedValue());
    EXPECT_EQ(reply, nestedValue());
}

TEST_F(MethodChannelTest, UnknownMethodAndMissingHandlerAreTold) {
    MethodChannel handled(channels::kCalendar);
    handled.setMethodCallHandler(
        MethodChannel::SyncHandler([](const MethodCall &) { return MethodResult::notImplemented(); }));
    try {
        await(handled.invokeMethod(QStringLiteral("nope")));
        FAIL() << "expected MissingPluginException";
    } catch (const MissingPluginException &e) {
        EXPECT_FALSE(e.noHandler());
    }
    try {
        await(MethodChannel(channels::kOpenWith).invokeMethod(QStringLiteral("getOpenedFile")));
        FAIL() << "expected MissingPluginException";
    } catch (const MissingPluginException &e) {
        EXPECT_TRUE(e.noHandler());
        EXPECT_EQ(e.channel(), channels::kOpenWith);
    }
}

TEST_F(MethodChannelTest, ErrorReplyCarriesCodeMessageAndDetails) {
    MethodChannel channel(channels::kReminders);
    channel.setMethodCallHandler(MethodChannel::SyncHandler([](const MethodCall &) {
        return MethodResult::error(QStringLiteral("denied"), QStringLiteral("Not allowed"),
                                   QVariantMap{{QStringLiteral("why"), 7}});
    }));
    try {
        await(channel.invokeMethod(QStringLiteral("schedule"), QVariantMap{}));
        FAIL() << "expected PlatformException";
    } catch (const PlatformException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("denied"));
        EXPECT_EQ(e.message(), QStringLiteral("Not allowed"));
        EXPECT_EQ(e.details().toMap().value(QStringLiteral("why")).toInt(), 7);
    }
}

TEST_F(MethodChannelTest, HandlerExceptionBecomesErrorReply) {
    MethodChannel channel(channels::kTextActions);
    channel.setMethodCallHandler(MethodChannel::AsyncHandler([](MethodCall) -> QCoro::Task<MethodResult> {
        throw std::runtime_error("boom");
        co_return MethodResult::success();
    }));
    EXPECT_THROW(await(channel.invokeMethod(QStringLiteral("run"))), PlatformException);
}

TEST_F(MethodChannelTest, MalformedPayloadsFallBackToDefaults) {
    MethodChannel channel(channels::kMenuBar);
    MethodCall seen;
    int calls = 0;
    channel.setMethodCallHandler(MethodChannel::SyncHandler([&](const MethodCall &call) {
        seen = call;
        ++calls;
        return MethodResult::success(true);
    }));
    // Arguments of the wrong shape: typed readers give defaults.
    await(channel.invokeMethod(QStringLiteral("setTimers"), QStringLiteral("not a map")));
    EXPECT_TRUE(seen.argumentsMap().isEmpty());
    EXPECT_TRUE(seen.argumentsList().isEmpty());
    EXPECT_FALSE(seen.boolArg(QStringLiteral("visible")));
    EXPECT_EQ(seen.stringArg(QStringLiteral("id"), QStringLiteral("dflt")), QStringLiteral("dflt"));

    await(channel.invokeMethod(QStringLiteral("set"), QVariantMap{{QStringLiteral("visible"), QStringLiteral("yes")},
                                                                  {QStringLiteral("count"), 4.5}}));
    EXPECT_FALSE(seen.boolArg(QStringLiteral("visible")));
    EXPECT_EQ(seen.intArg(QStringLiteral("count"), -1), -1);
    EXPECT_DOUBLE_EQ(seen.doubleArg(QStringLiteral("count")), 4.5);

    // Raw bytes: a readable method with garbage arguments reaches the handler
    // with null arguments; an unreadable method is answered with an error.
    QByteArray call = StandardCodec::encodeMethodCall(QStringLiteral("ping"), {});
    call.chop(1);
    call.append("\x63\x01", 2);
    const auto reply = await(BinaryMessenger::instance().send(channels::kMenuBar, call));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(seen.method, QStringLiteral("ping"));
    EXPECT_FALSE(seen.arguments.isValid());

    const int before = calls;
    const auto garbage = await(BinaryMessenger::instance().send(channels::kMenuBar, QByteArray("\xff\xff", 2)));
    ASSERT_TRUE(garbage.has_value());
    EXPECT_EQ(calls, before);
    EXPECT_THROW(MethodChannel::decodeReply(channels::kMenuBar, QStringLiteral("x"), *garbage), PlatformException);
    // A reply the sender cannot read is an error, never a crash.
    EXPECT_THROW(MethodChannel::decodeReply(channels::kMenuBar, QStringLiteral("x"), QByteArray("\x00\x63", 2)),
                 PlatformException);
    EXPECT_THROW(MethodChannel::decodeReply(channels::kMenuBar, QStringLiteral("x"), QByteArray("\x01\x00", 2)),
                 PlatformException);
}

TEST_F(MethodChannelTest, ValuesOutsideTheSetAreRefusedAtTheSender) {
    MethodChannel channel(channels::kMenuBar);
    channel.setMethodCallHandler(
        MethodChannel::SyncHandler([](const MethodCall &) { return MethodResult::success(); }));
    EXPECT_THROW(await(channel.invokeMethod(QStringLiteral("x"), QVariant::fromValue(QPoint(1, 2)))),
                 PlatformException);
}
