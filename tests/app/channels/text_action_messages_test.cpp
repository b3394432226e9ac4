// The text action channel's records come back whole through the codec, and
// an odd reply reads as nothing offered.
#include "channels/text_action_messages.h"

#include <gtest/gtest.h>

#include "channels/standard_codec.h"

using namespace quillory;

namespace text_action_messages_test {

QVariant throughTheCodec(const QVariant &value) {
    return StandardCodec::decode(StandardCodec::encode(value));
}

TEST(TextActionMessages, RecordsComeBackWholeThroughTheCodec) {
    for (const bool entryPoints : {false, true}) {
        const TextActionCapabilities sent{entryPoints};
        EXPECT_EQ(TextActionCapabilities::fromMap(throughTheCodec(sent.toMap())), sent);
    }
    for (const TextActionRequest &sent : {
             TextActionRequest{QStringLiteral("explain"), QStringLiteral("  Photosynthèse 🌱\n")},
             TextActionRequest{QString(), QString()},
         }) {
        SCOPED_TRACE(sent.text.toStdString());
        EXPECT_EQ(TextActionRequest::fromMap(throughTheCodec(sent.toMap())), sent);
    }
}

TEST(TextActionMessages, OddRepliesReadAsNothing) {
    const QVariant odd[] = {
        QVariant(),
        QVariant(true),
        QVariantMap{{QStringLiteral("entryPoints"), 1}},
        QVariantMap{{QStringLiteral("entryPoints"), QStringLiteral("true")}},
        QVariantMap{{QStringLiteral("action"), 7}, {QStringLiteral("text"), QVariantList{}}},
    };
    for (const QVariant &value : odd) {
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_FALSE(TextActionCapabilities::fromMap(throughTheCodec(value)).entryPoints);
        EXPECT_EQ(TextActionRequest::fromMap(throughTheCodec(value)), TextActionRequest{});
    }
}

}  // namespace text_action_messages_test
