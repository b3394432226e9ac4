// The calendar channel's records as both programs see them: what one side
// writes comes back whole through the codec, and each side reads odd values
// the way it always has.
#include "channels/calendar_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "channels/standard_codec.h"

using namespace quillory;

namespace calendar_messages_test {

// Gives the value as the other side receives it, with the types the codec produces rather than
// those that were put in.
QVariant overTheWire(const QVariant &value) {
    return StandardCodec::decode(StandardCodec::encode(value));
}

// Sent, decoded and read again, the record is the one that was sent.
template <class Record>
std::function<bool()> comesBackWhole(Record record) {
    // The record is captured by value, so the check can run after the temporary it was made from
    // has gone.
    return [record] {
        // Some records travel as a bare value and have toVariant(), the others as a map. Some
        // fromMap() functions return an optional and some the record itself; wrapping the result
        // in an optional lets one comparison serve both, and a refused record counts as unequal.
        if constexpr (requires { record.toVariant(); })
            return Record::fromVariant(overTheWire(record.toVariant())) == record;
        else
            return std::optional<Record>(Record::fromMap(overTheWire(record.toMap()))) == record;
    };
}

// Sets all thirteen keys that the call's map carries, so a field lost in writing or reading shows
// up as a difference.
CalendarDescribeCall fullDescribe() {
    CalendarDescribeCall call;
    call.calendar = QStringLiteral("persian");
    call.second = QStringLiteral("islamic-umalqura");
    call.locale = QStringLiteral("fa");
    call.shift = -1;
    call.days = {QStringLiteral("2026-03-15"), QStringLiteral("2026-03-21")};
    call.monthOf = QStringLiteral("2026-03-15");
    call.rangeFrom = QStringLiteral("2026-03-09");
    call.rangeTo = QStringLiteral("2026-03-15");
    call.longOf = QStringLiteral("2026-03-15");
    call.longYear = true;
    call.shortOf = {QStringLiteral("2026-03-15")};
    call.monthShortOf = {QStringLiteral("2026-03-01"), QStringLiteral("2026-04-01")};
    call.wantMonths = true;
    return call;
}

// Values at the edges: an empty text among the days, a character outside the basic plane, and a
// date that does not exist. Dates travel as plain text, so 2026-02-30 must come back unchanged.
CalendarDescribeCall oddDescribe() {
    CalendarDescribeCall call;
    call.calendar = QString();
    call.second = QString();  // there, though empty
    call.locale = QStringLiteral("zh-Hant-TW");
    // Does not fit 32 bits, so it has to travel in the wider form.
    call.shift = std::numeric_limits<qint64>::min();
    call.days = {QString(), QStringLiteral("not a day 📅")};
    call.longOf = QStringLiteral("2026-02-30");
    return call;
}

CalendarDescription fullDescription() {
    CalendarDescription reply;
    // Labels, numbers and month names go by index: the first day is 24 in all three lists' first
    // places, and the second day's empty month name must keep its place.
    reply.main = {{QStringLiteral("۲۴"), QStringLiteral("۱")}, {24, 1}, QStringList{QStringLiteral("اسفند"), {}}};
    // The empty list of month names is still present, unlike a missing one, so secondMonths is
    // among the keys checked further down.
    reply.second = CalendarDayTexts{{QStringLiteral("25"), QStringLiteral("1")}, {25, 1}, QStringList{}};
    reply.monthTitle = QStringLiteral("اسفند ۱۴۰۴");
    reply.rangeTitle = QStringLiteral("Mar 9 – 15, 2026");
    // Set but empty, which is not the same as unset: its key must still be written.
    reply.longTitle = QString();
    reply.shortTexts = {QStringLiteral("15 Mar")};
    reply.monthShort = {QStringLiteral("Mar"), QStringLiteral("Apr")};
    return reply;
}

CalendarDescription oddDescription() {
    CalendarDescription reply;
    // Three numbers with no labels: the lists are carried separately, and neither is cut or filled
    // to match the other.
    reply.main = {{}, {std::numeric_limits<qint64>::max(), -7, 0}, std::nullopt};
    // Must come back as a calendar with empty lists, not as no second calendar.
    reply.second = CalendarDayTexts{};  // a second calendar with no days
    return reply;
}

TEST(CalendarMessages, EveryMessageComesBackWholeThroughTheCodec) {
    // std::function hides the record types, so one table can hold a check for each of them; `what`
    // names the row that failed.
    const struct {
        const char *what;
        std::function<bool()> comesBack;
    } rows[] = {
        {"supported", comesBackWhole(CalendarSupported{{QStringLiteral("gregory"), QStringLiteral("persian")}})},
        {"supported, none", comesBackWhole(CalendarSupported{})},
        {"names call", comesBackWhole(CalendarNamesCall{QStringLiteral("fr"), {QStringLiteral("persian")}})},
        {"names call, odd ids", comesBackWhole(CalendarNamesCall{QString(), {QString(), QStringLiteral("mars 🚀")}})},
        {"names", comesBackWhole(CalendarNames{{{QStringLiteral("persian"), QStringLiteral("calendrier persan")},
                                                {QStringLiteral("x-ü"), QStringLiteral("日本暦")}}})},
        {"month call",
         comesBackWhole(CalendarMonthCall{QStringLiteral("islamic-civil"), QStringLiteral("2026-03-10"), 1})},
        {"month call, odd",
         comesBackWhole(CalendarMonthCall{QString(), QString(), std::numeric_limits<qint64>::max()})},
        {"month", comesBackWhole(CalendarMonth{QStringLiteral("2026-02-20"), QStringLiteral("2026-03-20")})},
        {"month, empty", comesBackWhole(CalendarMonth{})},
        {"describe call", comesBackWhole(fullDescribe())},
        {"describe call, bare", comesBackWhole(CalendarDescribeCall{})},
        {"describe call, odd", comesBackWhole(oddDescribe())},
        {"description", comesBackWhole(fullDescription())},
        {"description, bare", comesBackWhole(CalendarDescription{})},
        {"description, odd", comesBackWhole(oddDescription())},
    };
    for (const auto &row : rows) EXPECT_TRUE(row.comesBack()) << row.what;
}

TEST(CalendarMessages, TheWireKeepsItsShape) {
    // The describe call carries every key, a missing text as null, and small
    // numbers as 32-bit ones.
    const QVariantMap bare = CalendarDescribeCall{}.toMap();
    // QVariantMap sorts its keys, so the expected list is alphabetical whatever order they were
    // written in.
    EXPECT_EQ(bare.keys(), (QStringList{"calendar", "days", "locale", "longOf", "longYear", "monthOf", "monthShortOf",
                                        "rangeFrom", "rangeTo", "second", "shift", "shortOf", "wantMonths"}));
    // value() is null for an absent key too; the key list above is what shows that this one is
    // present.
    EXPECT_TRUE(bare.value(QStringLiteral("second")).isNull());
    EXPECT_EQ(bare.value(QStringLiteral("shift")).typeId(), QMetaType::Int);
    // A reply holds only what was asked for.
    EXPECT_EQ(CalendarDescription{}.toMap().keys(), (QStringList{"days", "labels"}));
    EXPECT_EQ(fullDescription().toMap().value(QStringLiteral("secondDays")), QVariant(QVariantList{25, 1}));
    // Both calendars are laid flat in one map: the main one as labels, days and months, the second
    // one as second, secondDays and secondMonths.
    EXPECT_EQ(fullDescription().toMap().keys(),
              (QStringList{"days", "labels", "longTitle", "monthShort", "monthTitle", "months", "rangeTitle", "second",
                           "secondDays", "secondMonths", "short"}));
}

TEST(CalendarMessages, TheRunnerReadsOddCallsAsItAlwaysHas) {
    // A list holding a non-text counts as empty; a number as text is none.
    const CalendarDescribeCall odd = CalendarDescribeCall::fromMap(
        QVariantMap{{QStringLiteral("days"), QVariantList{QStringLiteral("2026-03-15"), 3}},
                    {QStringLiteral("shortOf"), QVariantList{1}},
                    {QStringLiteral("shift"), QStringLiteral("1")},
                    {QStringLiteral("calendar"), 5},
                    {QStringLiteral("wantMonths"), 1},
                    {QStringLiteral("monthOf"), 20260315}});
    // Each unfit value leaves its field at the default, so the whole equals an untouched call. The
    // 3 costs `days` its valid date as well, and the number 1 is not read as a bool.
    EXPECT_EQ(odd, CalendarDescribeCall{});
    // A fraction is cut, not rounded: 1.9 gives 1.
    EXPECT_EQ(CalendarDescribeCall::fromMap(QVariantMap{{QStringLiteral("shift"), 1.9}}).shift, 1);
    EXPECT_EQ(CalendarDescribeCall::fromMap(QStringLiteral("describe")), CalendarDescribeCall{});

    // A month call is refused as a whole when `iso` is absent, is a number, or when there is no
    // map at all.
    for (const QVariant &bad : {QVariant(QVariantMap{}), QVariant(QVariantMap{{QStringLiteral("iso"), 20260214}}),
                                QVariant(QStringLiteral("2026-02-14"))})
        EXPECT_FALSE(CalendarMonthCall::fromMap(bad));
    // With `iso` there, the other two fields are filled in as gregory and 0.
    EXPECT_EQ(CalendarMonthCall::fromMap(QVariantMap{{QStringLiteral("iso"), QStringLiteral("2026-02-14")}}),
              (CalendarMonthCall{QStringLiteral("gregory"), QStringLiteral("2026-02-14"), 0}));
    // The 2 empties the whole list of ids, so "roc" goes too, and the absent locale becomes "en".
    EXPECT_EQ(CalendarNamesCall::fromMap(QVariantMap{{QStringLiteral("ids"), QVariantList{QStringLiteral("roc"), 2}}}),
              (CalendarNamesCall{QStringLiteral("en"), {}}));
}

TEST(CalendarMessages, TheAppReadsOddRepliesWithoutLosingPlaces) {
    // An entry of another kind keeps its place, so later labels stay with
    // their days.
    const CalendarDescription reply = CalendarDescription::fromMap(
        QVariantMap{{QStringLiteral("labels"), QVariantList{QStringLiteral("1"), 2, QStringLiteral("3")}},
                    {QStringLiteral("days"), QVariantList{1, QStringLiteral("2"), 3.0}},
                    {QStringLiteral("secondDays"), QVariantList{4}},
                    {QStringLiteral("monthTitle"), 7},
                    {QStringLiteral("short"), QStringLiteral("Mar 15")}});
    // The number 2 turns into an empty text in the middle place, so "3" stays third.
    EXPECT_EQ(reply.main.labels, (QStringList{"1", "", "3"}));
    // The text "2" becomes 0, while the real number 3.0 is accepted as 3.
    EXPECT_EQ(reply.main.numbers, (QList<qint64>{1, 0, 3}));
    EXPECT_FALSE(reply.main.months);
    EXPECT_FALSE(reply.second) << "no second labels, no second calendar";
    // A title that is a number counts as absent, and a single text in place of a list gives an
    // empty list.
    EXPECT_FALSE(reply.monthTitle);
    EXPECT_TRUE(reply.shortTexts.isEmpty());
    EXPECT_EQ(CalendarDescription::fromMap(QVariantList{}), CalendarDescription{});

    // Both ends of the month must be texts: with `last` absent or a number, no month is returned.
    EXPECT_FALSE(CalendarMonth::fromMap(QVariantMap{{QStringLiteral("first"), QStringLiteral("2026-02-01")}}));
    EXPECT_FALSE(CalendarMonth::fromMap(
        QVariantMap{{QStringLiteral("first"), QStringLiteral("2026-02-01")}, {QStringLiteral("last"), 28}}));
    // Names are looked up by id, so an unfit entry is dropped alone: "roc" for its empty name,
    // "hebrew" for its number.
    EXPECT_EQ(CalendarNames::fromMap(QVariantMap{{QStringLiteral("persian"), QStringLiteral("Persan")},
                                                 {QStringLiteral("roc"), QString()},
                                                 {QStringLiteral("hebrew"), 3}})
                  .names,
              (QMap<QString, QString>{{QStringLiteral("persian"), QStringLiteral("Persan")}}));
    // No other list runs alongside the ids, so unfit entries are left out instead of keeping an
    // empty place.
    EXPECT_EQ(CalendarSupported::fromVariant(QVariantList{QStringLiteral("roc"), 1, QVariant()}).ids,
              QStringList{QStringLiteral("roc")});
    EXPECT_TRUE(CalendarSupported::fromVariant(QStringLiteral("roc")).ids.isEmpty());
}

}  // namespace calendar_messages_test
