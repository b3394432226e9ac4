// The focus alert channel's records: what the App plans comes back whole
// through the codec, and the runner's reader refuses what it cannot ring.
#include "channels/focus_alert_messages.h"

#include <gtest/gtest.h>

#include <limits>

#include "channels/standard_codec.h"

using namespace quillory;

namespace focus_alert_messages_test {

// Encodes the value to bytes and decodes it again, so the tests read what would arrive on the far
// side. Comparing toMap() with fromMap() directly would miss a type that changes on the way.
QVariant throughTheCodec(const QVariant &value) {
    return StandardCodec::decode(StandardCodec::encode(value));
}

TEST(FocusAlertMessages, AlertsComeBackWholeThroughTheCodec) {
    // The cases cover emoji and non-ASCII text, empty id, title and body, both kinds, both flag
    // values and the two ends of the 64-bit time range.
    const FocusAlertMessage cases[] = {
        {QStringLiteral("f-1"), 1'766'000'000'123, QStringLiteral("📚 Essay"), QStringLiteral("Nice work!"),
         FocusAlertKind::alarm, true},
        {QStringLiteral("review-next"), 1, QStringLiteral("Review"), QString(), FocusAlertKind::goal, false},
        {QString(), std::numeric_limits<qint64>::max(), QString(), QStringLiteral("ü"), FocusAlertKind::alarm, false},
        {QStringLiteral("past"), std::numeric_limits<qint64>::min(), {}, {}, FocusAlertKind::goal, true},
    };
    // fromMap() gives an optional, so this comparison fails on a refused record as well as on one
    // with a changed field.
    for (const FocusAlertMessage &alert : cases)
        EXPECT_EQ(FocusAlertMessage::fromMap(throughTheCodec(alert.toMap())), alert) << alert.id.toStdString();
    // A false endsFocus is left out of the map, so the reader has to take a missing key as false.
    EXPECT_FALSE(cases[1].toMap().contains(QStringLiteral("endsFocus")));
    // 1'766'000'000'123 does not fit 32 bits, so the moment must be stored as a 64-bit integer
    // before it is encoded.
    EXPECT_EQ(cases[0].toMap().value(QStringLiteral("fireAtMs")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(FocusAlertCancel::fromMap(throughTheCodec(FocusAlertCancel{QStringLiteral("f-1")}.toMap())),
              FocusAlertCancel{QStringLiteral("f-1")});
}

TEST(FocusAlertMessages, TheRunnersReaderIsLenientButNeverRingsEarly) {
    // Puts a valid text id into every map, so the result depends only on the fields a case passes
    // in.
    const auto alert = [](QVariantMap extra) {
        extra.insert(QStringLiteral("id"), QStringLiteral("a"));
        return FocusAlertMessage::fromMap(extra);
    };
    // 1000.2 must become 1001: cutting it to 1000 would ring before the moment asked for. The
    // numeric title reads as empty, "Goal" with a capital falls back to alarm, and the number 1 is
    // no boolean, so endsFocus stays false.
    const auto at = alert({{QStringLiteral("fireAtMs"), 1000.2},
                           {QStringLiteral("title"), 4},
                           {QStringLiteral("kind"), QStringLiteral("Goal")},
                           {QStringLiteral("endsFocus"), 1}});
    // Stops the test here if the record was refused, since the next line dereferences the
    // optional.
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, (FocusAlertMessage{QStringLiteral("a"), 1001, {}, {}, FocusAlertKind::alarm, false}));
    EXPECT_EQ(alert({{QStringLiteral("fireAtMs"), int(5)}})->fireAtMs, 5);

    // Each entry spoils the id or the moment, or is no map at all. Unlike a bad title or kind,
    // these have no fallback, so the whole alert is refused.
    const struct {
        const char *what;
        QVariant sent;
    } refused[] = {
        {"a moment sent as text", QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                              {QStringLiteral("fireAtMs"), QStringLiteral("1700000000000")}}},
        {"a numeric id", QVariantMap{{QStringLiteral("id"), 5}, {QStringLiteral("fireAtMs"), 9000}}},
        {"no moment", QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}}},
        {"an endless moment", QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                          {QStringLiteral("fireAtMs"), std::numeric_limits<double>::infinity()}}},
        {"a moment beyond 64 bits",
         QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("fireAtMs"), 1e30}}},
        {"not a map", QStringLiteral("a")},
    };
    for (const auto &c : refused) EXPECT_FALSE(FocusAlertMessage::fromMap(c.sent)) << c.what;
    // A cancel needs a text id just as an alert does; the number 3 is not turned into "3".
    EXPECT_FALSE(FocusAlertCancel::fromMap(QVariantMap{{QStringLiteral("id"), 3}}));
}

TEST(FocusAlertMessages, ATapComesBackWholeAndAnythingButATextIsNone) {
    for (const FocusAlertTap &sent :
         {FocusAlertTap{QStringLiteral("review-2026-12-13")}, FocusAlertTap{QString()}, FocusAlertTap{}}) {
        EXPECT_EQ(FocusAlertTap::fromWire(throughTheCodec(sent.toWire())), sent);
    }
    // A tap without a payload travels as an invalid QVariant, not as a map or a placeholder text.
    EXPECT_FALSE(FocusAlertTap{}.toWire().isValid());
    // A number, a boolean and a map all read as the empty tap; 7 must not turn into the payload
    // "7".
    for (const QVariant &odd :
         {QVariant(7), QVariant(true), QVariant(QVariantMap{{QStringLiteral("payload"), QStringLiteral("x")}})})
        EXPECT_EQ(FocusAlertTap::fromWire(throughTheCodec(odd)), FocusAlertTap{}) << odd.toString().toStdString();
}

}  // namespace focus_alert_messages_test
