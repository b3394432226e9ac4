// The reminder channel's records: what the App hands over comes back whole
// through the codec, and the runner skips what it cannot read.
#include "channels/reminder_messages.h"

#include <gtest/gtest.h>

#include <limits>

#include "channels/standard_codec.h"

using namespace quillory;

namespace reminder_messages_test {

QVariant throughTheCodec(const QVariant &value) {
    return StandardCodec::decode(StandardCodec::encode(value));
}

TEST(ReminderMessages, RemindersComeBackWholeThroughTheCodec) {
    const NativeReminderSync sync{{
        {QStringLiteral("r1"), QStringLiteral("Stretch 🧘"), QStringLiteral("daily"), 8, 30, {}, {}},
        {QStringLiteral("r2"), QString(), QStringLiteral("weekly"), 0, 0, 7, {}},
        {QStringLiteral("r3"), QStringLiteral("Pay"), QStringLiteral("monthly"), 23, 59, {}, 28},
        // The runner checks the ranges; the record carries what it is given.
        {QStringLiteral("odd"), QStringLiteral("x"), QStringLiteral("yearly"), std::numeric_limits<qint64>::max(), -1,
         std::numeric_limits<qint64>::min(), 0},
    }};
    const QVariantMap sent = throughTheCodec(sync.toMap()).toMap();
    EXPECT_EQ(NativeReminderSync::fromList(sent.value(NativeReminderSync::itemsKey()).toList()), sync);
    // Small numbers still travel as 32-bit ones.
    EXPECT_EQ(sync.items[0].toMap().value(QStringLiteral("hour")).typeId(), QMetaType::Int);
    EXPECT_FALSE(sync.items[0].toMap().contains(QStringLiteral("weekday")));
}

TEST(ReminderMessages, TheRunnerSkipsWhatItCannotRead) {
    const auto with = [](QVariantMap extra) {
        QVariantMap m{{QStringLiteral("id"), QStringLiteral("r")},
                      {QStringLiteral("freq"), QStringLiteral("daily")},
                      {QStringLiteral("hour"), 9},
                      {QStringLiteral("minute"), 0}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
        return QVariant(m);
    };
    const struct {
        const char *what;
        QVariant sent;
    } skipped[] = {
        {"an empty id", with({{QStringLiteral("id"), QString()}})},
        {"a numeric id", with({{QStringLiteral("id"), 4}})},
        {"an hour sent as text", with({{QStringLiteral("hour"), QStringLiteral("9")}})},
        {"a minute beyond 64 bits", with({{QStringLiteral("minute"), 1e30}})},
        {"no freq", with({{QStringLiteral("freq"), QVariant()}})},
        {"not a map", QStringLiteral("r")},
    };
    for (const auto &c : skipped) EXPECT_FALSE(NativeReminder::fromMap(c.sent)) << c.what;
    EXPECT_EQ(NativeReminder::fromMap(with({{QStringLiteral("hour"), 9.9},
                                            {QStringLiteral("title"), 3},
                                            {QStringLiteral("weekday"), QStringLiteral("1")}})),
              (NativeReminder{QStringLiteral("r"), {}, QStringLiteral("daily"), 9, 0, {}, {}}));
    EXPECT_EQ(NativeReminderSync::fromList({with({}), 5, QVariantMap{}}).items.size(), 1);
}

TEST(ReminderMessages, TheStudyReminderComesBackWholeAndNeedsItsTime) {
    for (const StudyNotification &study :
         {StudyNotification{10, 30, QStringLiteral("Study time"), QStringLiteral("📚 Ten minutes?")},
          StudyNotification{0, 0, {}, {}}, StudyNotification{std::numeric_limits<qint64>::min(), 60, {}, {}}})
        EXPECT_EQ(StudyNotification::fromMap(throughTheCodec(study.toMap())), study);
    EXPECT_EQ((StudyNotification{9, 5, {}, {}}.toMap().value(QStringLiteral("minute")).typeId()), QMetaType::Int);
    EXPECT_FALSE(StudyNotification::fromMap(QVariantMap{{QStringLiteral("hour"), 9}}));
    EXPECT_FALSE(StudyNotification::fromMap(
        QVariantMap{{QStringLiteral("hour"), QStringLiteral("9")}, {QStringLiteral("minute"), 0}}));
    EXPECT_EQ(StudyNotification::fromMap(QVariantMap{
                  {QStringLiteral("hour"), 9.5}, {QStringLiteral("minute"), 0}, {QStringLiteral("title"), 1}}),
              (StudyNotification{9, 0, {}, {}}));
}

}  // namespace reminder_messages_test
