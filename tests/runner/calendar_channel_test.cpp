// The runner's calendar channel: day texts, month limits and labels in the
// planner's calendar systems.
#include "calendar_channel.h"

#include <QRegularExpression>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

using runner::PlannerCalendarChannel;

// The tests talk to the channel through a MethodChannel of the same name, so arguments and replies
// pass through the messenger in both directions instead of going straight into the class. The
// direct calls are to epochDay and iso, which are static, and to cachedFormatters.
class CalendarChannelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        channel = std::make_unique<PlannerCalendarChannel>(BinaryMessenger::instance());
        channel->attach();
    }
    // Released before the base class tears down, so the channel does not outlive the setup it was
    // attached in.
    void TearDown() override {
        channel.reset();
        AppTest::TearDown();
    }
    // Blocks until the reply is there. An error reply comes out as a PlatformException, which the
    // month range test relies on.
    QVariant call(const QString &method, const QVariantMap &arguments) {
        return await(MethodChannel(channels::kCalendar).invokeMethod(method, arguments));
    }
    // The shift is sent even when it is 0. A caller that compares the whole returned map also
    // proves that the reply holds no further keys.
    QVariantMap range(const QString &calendar, const QString &iso, int shift = 0) {
        return call(QStringLiteral("monthRange"), {{QStringLiteral("calendar"), calendar},
                                                   {QStringLiteral("iso"), iso},
                                                   {QStringLiteral("shift"), shift}})
            .toMap();
    }
    std::unique_ptr<PlannerCalendarChannel> channel;
};

// The three parts are read as numbers, not as fixed-width fields, so single digits and a plus sign
// pass. A part out of range rolls over: 30 February 2026 is two days past the 28th and gives 2
// March, while in the leap year 2024 it is one day past the 29th and gives 1 March. Month 13 is
// the next January and month 0 the December before. The upper limit holds for the rolled date too:
// 9999-13-01 would be January 10000 and is refused.
TEST(CalendarDays, DayTextsRollOverAndStayWithinTenThousandYears) {
    struct Case {
        const char *text;
        const char *iso;  // nullptr: not a day
    } cases[] = {{"2026-02-14", "2026-02-14"},
                 {"2026-2-5", "2026-02-05"},
                 {"+2026-+02-05", "2026-02-05"},
                 {"2026-02-30", "2026-03-02"},
                 {"2024-02-30", "2024-03-01"},
                 {"2026-13-01", "2027-01-01"},
                 {"2026-00-10", "2025-12-10"},
                 {"1970-01-01", "1970-01-01"},
                 {"2026/02/14", nullptr},
                 {"2026-02", nullptr},
                 {"2026-02-14-01", nullptr},
                 {"2026-x-14", nullptr},
                 {"9999-12-31", "9999-12-31"},
                 {"9999-13-01", nullptr},
                 {"10000-01-01", nullptr},
                 {"2026-999999999999999999-01", nullptr},
                 {"2026-01-999999999999999999", nullptr},
                 {"99999999999999999999-01-01", nullptr}};
    for (const Case &c : cases) {
        const auto day = PlannerCalendarChannel::epochDay(QString::fromLatin1(c.text));
        EXPECT_EQ(day.has_value(), c.iso != nullptr) << c.text;
        // Compared only when both sides have a day, so a mismatch reported by the line above does
        // not go on to dereference an empty optional.
        if (day && c.iso) EXPECT_EQ(PlannerCalendarChannel::iso(*day), QString::fromLatin1(c.iso)) << c.text;
    }
    // Day 0 is 1970-01-01 and earlier days are negative. These two lines pin the origin and the
    // sign, which a round trip through iso would not notice if both functions were off by the same
    // amount.
    EXPECT_EQ(PlannerCalendarChannel::epochDay(QStringLiteral("1970-01-02")), 1);
    EXPECT_EQ(PlannerCalendarChannel::epochDay(QStringLiteral("1969-12-31")), -1);
}

TEST_F(CalendarChannelTest, MonthRangesFollowTheChosenCalendar) {
    EXPECT_EQ(range(QStringLiteral("gregory"), QStringLiteral("2026-02-14")),
              (QVariantMap{{QStringLiteral("first"), QStringLiteral("2026-02-01")},
                           {QStringLiteral("last"), QStringLiteral("2026-02-28")}}));
    // In a leap year the last day is itself a valid question and must stay inside its own month.
    EXPECT_EQ(range(QStringLiteral("gregory"), QStringLiteral("2024-02-29")).value(QStringLiteral("last")),
              QStringLiteral("2024-02-29"));
    // Esfand 1404 runs from 20 February to 20 March 2026.
    EXPECT_EQ(range(QStringLiteral("persian"), QStringLiteral("2026-03-15")),
              (QVariantMap{{QStringLiteral("first"), QStringLiteral("2026-02-20")},
                           {QStringLiteral("last"), QStringLiteral("2026-03-20")}}));
    // The shift moves an Islamic month's limits back by a day; Hebrew ignores it.
    const QVariantMap plain = range(QStringLiteral("islamic-umalqura"), QStringLiteral("2026-03-10"));
    // With a shift of 1, 9 March stands where 10 March stands without one, so the question moves
    // back a day along with the limits. Both calls therefore land in the same Islamic month, and
    // their answers differ by exactly one day.
    const QVariantMap shifted = range(QStringLiteral("islamic-umalqura"), QStringLiteral("2026-03-09"), 1);
    // Goes through the day number so that a limit on the first of a month steps back into the
    // month before, as 2026-03-01 would give 2026-02-28. It dereferences the parsed day, so it
    // needs a valid day text.
    const auto minusOne = [](const QVariant &iso) {
        return PlannerCalendarChannel::iso(*PlannerCalendarChannel::epochDay(iso.toString()) - 1);
    };
    EXPECT_EQ(shifted.value(QStringLiteral("first")), minusOne(plain.value(QStringLiteral("first"))));
    EXPECT_EQ(shifted.value(QStringLiteral("last")), minusOne(plain.value(QStringLiteral("last"))));
    EXPECT_EQ(range(QStringLiteral("hebrew"), QStringLiteral("2026-03-10"), 1),
              range(QStringLiteral("hebrew"), QStringLiteral("2026-03-10")));
    // Not a day: the channel's error.
    for (const QVariantMap &bad : {QVariantMap{{QStringLiteral("iso"), QStringLiteral("2026/02/14")}}, QVariantMap{},
                                   QVariantMap{{QStringLiteral("iso"), 20260214}}}) {
        // The three inputs are a text with the wrong separators, no iso at all, and a number where
        // a text belongs. All three must end in the same code and message.
        try {
            call(QStringLiteral("monthRange"), bad);
            // Reached only when the call returns normally; without it a reply that succeeds would
            // let the test pass.
            ADD_FAILURE() << "no error";
        } catch (const PlatformException &e) {
            EXPECT_EQ(e.code(), QStringLiteral("calendar"));
            EXPECT_EQ(e.message(), QStringLiteral("not a day"));
        }
    }
}

TEST_F(CalendarChannelTest, DescribeLabelsDaysInTheMainAndSecondCalendar) {
    // Asks for two days on either side of the Persian new year, with Gregorian as the second
    // calendar, so a mix-up of the two calendars shows in the numbers.
    const QVariantMap fa =
        call(QStringLiteral("describe"),
             {{QStringLiteral("calendar"), QStringLiteral("persian")},
              {QStringLiteral("locale"), QStringLiteral("fa")},
              {QStringLiteral("days"), QVariantList{QStringLiteral("2026-03-15"), QStringLiteral("2026-03-21")}},
              {QStringLiteral("second"), QStringLiteral("gregory")},
              {QStringLiteral("wantMonths"), true},
              {QStringLiteral("monthOf"), QStringLiteral("2026-03-15")}})
            .toMap();
    // Esfand 1404 starts on 20 February, so its first nine days fall in February and 15 March is
    // day 9 + 15 = 24. 21 March is the first day of the next year. The days are plain integers,
    // while the labels below carry the same numbers in the locale's own digits.
    EXPECT_EQ(fa.value(QStringLiteral("days")), QVariant(QVariantList{24, 1}));
    EXPECT_EQ(fa.value(QStringLiteral("labels")), QVariant(QVariantList{QStringLiteral("۲۴"), QStringLiteral("۱")}));
    EXPECT_EQ(fa.value(QStringLiteral("secondDays")), QVariant(QVariantList{15, 21}));
    // One month name for each day asked about, even when both days share a month.
    EXPECT_EQ(fa.value(QStringLiteral("secondMonths")).toList().size(), 2);
    const QString title = fa.value(QStringLiteral("monthTitle")).toString();
    // 15 March is both the first of the days and the day of the title, so the title has to open
    // with the first entry of months. The added space keeps a name that is only the beginning of a
    // longer word from matching.
    EXPECT_TRUE(title.startsWith(fa.value(QStringLiteral("months")).toList().value(0).toString() + u' '))
        << title.toStdString();

    const QVariantMap same = call(QStringLiteral("describe"), {{QStringLiteral("calendar"), QStringLiteral("hebrew")},
                                                               {QStringLiteral("second"), QStringLiteral("hebrew")},
                                                               {QStringLiteral("shortOf"), QVariantList{}}})
                                 .toMap();
    // A second calendar equal to the main one adds nothing, and an empty shortOf list gives no key
    // at all. The days and labels keys are there even though no days were sent. QVariantMap sorts
    // its keys, so the order of this list is fixed.
    EXPECT_EQ(same.keys(), (QStringList{QStringLiteral("days"), QStringLiteral("labels")}));
    const QVariantMap dangi =
        call(QStringLiteral("describe"), {{QStringLiteral("calendar"), QStringLiteral("dangi")},
                                          {QStringLiteral("second"), QStringLiteral("dangi")},
                                          {QStringLiteral("days"), QVariantList{QStringLiteral("2026-03-15")}}})
            .toMap();
    // The names test shows dangi being left out of the reply. Here it is treated as Gregorian,
    // where 15 March is day 15; in a lunar count the same date would be day 27.
    EXPECT_EQ(dangi.value(QStringLiteral("days")), QVariant(QVariantList{15}));
    EXPECT_FALSE(dangi.contains(QStringLiteral("second")));
    // A list holding a non-text counts as missing; a non-day is 1970-01-01.
    const QVariantMap odd =
        call(QStringLiteral("describe"), {{QStringLiteral("days"), QVariantList{QStringLiteral("x")}},
                                          {QStringLiteral("shortOf"), QVariantList{1}}})
            .toMap();
    EXPECT_EQ(odd.value(QStringLiteral("days")), QVariant(QVariantList{1}));
    // The number in the list makes the whole shortOf argument count as absent, so the key is
    // missing rather than present with an empty list.
    EXPECT_FALSE(odd.contains(QStringLiteral("short")));
}

TEST_F(CalendarChannelTest, TitlesInEnglish) {
    // Neither locale nor calendar is sent, so this also pins the defaults: English texts in the
    // Gregorian calendar.
    const QVariantMap en =
        call(QStringLiteral("describe"), {{QStringLiteral("monthOf"), QStringLiteral("2026-02-14")},
                                          {QStringLiteral("rangeFrom"), QStringLiteral("2026-02-09")},
                                          {QStringLiteral("rangeTo"), QStringLiteral("2026-02-15")},
                                          {QStringLiteral("longOf"), QStringLiteral("2026-02-14")},
                                          {QStringLiteral("shortOf"), QVariantList{QStringLiteral("2026-02-14")}},
                                          {QStringLiteral("monthShortOf"), QVariantList{QStringLiteral("2026-02-14")}}})
            .toMap();
    EXPECT_EQ(en.value(QStringLiteral("monthTitle")), QStringLiteral("February 2026"));
    // ICU may put thin spaces (U+2009) around the dash of a range. Both they and plain spaces are
    // taken out, so the check holds for the words, digits and punctuation and not for the spacing.
    EXPECT_EQ(en.value(QStringLiteral("rangeTitle")).toString().remove(QChar(0x2009)).remove(u' '),
              QStringLiteral("Feb9–15,2026"));
    EXPECT_EQ(en.value(QStringLiteral("longTitle")), QStringLiteral("Saturday, February 14"));
    EXPECT_EQ(en.value(QStringLiteral("short")), QVariant(QVariantList{QStringLiteral("Feb 14")}));
    EXPECT_EQ(en.value(QStringLiteral("monthShort")), QVariant(QVariantList{QStringLiteral("Feb")}));
    // Ten thousand years on: no day, and no overflow.
    const QVariantMap far =
        call(QStringLiteral("describe"), {{QStringLiteral("monthOf"), QStringLiteral("99999999999-01-01")}}).toMap();
    // The refused day falls back to day 0, the same way as the text "x" in the test above.
    EXPECT_EQ(far.value(QStringLiteral("monthTitle")), QStringLiteral("January 1970"));
}

// Where ICU's data has no name for an era, a month or a cyclic year in a
// language, the titles leave the era out and write the month's number and
// the Gregorian year; Persian and Arabic titles take the Arabic comma.
TEST_F(CalendarChannelTest, TitlesHoldNoCodesWhereTheDataHasNoNames) {
    const QVariantList day{QStringLiteral("2026-03-15")};
    // Asks for all title kinds in one call, so each pair of locale and calendar costs one round
    // trip. The range ends six days after the day itself.
    const auto titles = [&](const char *locale, const char *calendar) {
        return call(QStringLiteral("describe"), {{QStringLiteral("calendar"), QString::fromLatin1(calendar)},
                                                 {QStringLiteral("locale"), QString::fromLatin1(locale)},
                                                 {QStringLiteral("monthOf"), day[0]},
                                                 {QStringLiteral("rangeFrom"), day[0]},
                                                 {QStringLiteral("rangeTo"), QStringLiteral("2026-03-21")},
                                                 {QStringLiteral("longOf"), day[0]},
                                                 {QStringLiteral("longYear"), true},
                                                 {QStringLiteral("shortOf"), day},
                                                 {QStringLiteral("monthShortOf"), day}})
            .toMap();
    };
    // Matches placeholders that must not reach a reader: an era code such as ERA1, a month code
    // such as M07, and lower-case identifiers joined by a hyphen, such as islamic-umalqura.
    const QRegularExpression code(QStringLiteral("ERA\\d|M\\d\\d|[a-z]+-[a-z]+"));
    for (const char *locale : {"en", "de", "fa", "ar", "ja", "zh", "ru"})
        for (const char *calendar : {"ethiopic", "coptic", "chinese", "persian", "japanese", "gregory"}) {
            // The loops cover 42 pairs of locale and calendar; the trace names the pair in a
            // failure.
            SCOPED_TRACE(std::string(locale) + " " + calendar);
            const QVariantMap t = titles(locale, calendar);
            // A missing title reads as an empty text here and fails the check for emptiness below.
            // A missing list, in contrast, would simply add no texts.
            QStringList texts{t.value(QStringLiteral("monthTitle")).toString(),
                              t.value(QStringLiteral("rangeTitle")).toString(),
                              t.value(QStringLiteral("longTitle")).toString()};
            texts << t.value(QStringLiteral("short")).toStringList()
                  << t.value(QStringLiteral("monthShort")).toStringList();
            for (const QString &text : texts) {
                EXPECT_FALSE(text.trimmed().isEmpty());
                EXPECT_FALSE(text.contains(code)) << text.toStdString();
                if (qstrcmp(locale, "fa") == 0 || qstrcmp(locale, "ar") == 0)
                    EXPECT_FALSE(text.contains(u',')) << text.toStdString();
            }
        }
    // Exact texts for 15 March 2026. In the Chinese calendar that is day 27 of the first month,
    // hence "27. 1" in German. In the Coptic calendar it falls in month 7 of 1742, which Japanese
    // writes with the number.
    const struct {
        const char *locale, *calendar, *key, *text;
    } cases[] = {
        {"fa", "persian", "longTitle", "۱۴۰۴ اسفند ۲۴، یکشنبه"},
        {"fa", "persian", "monthTitle", "اسفند ۱۴۰۴"},
        {"en", "ethiopic", "monthTitle", "Megabit 2018"},
        {"ja", "coptic", "monthTitle", "1742年7月"},
        {"en", "chinese", "monthTitle", "First Month 2026"},
        {"fa", "chinese", "monthTitle", "۱ ۲۰۲۶"},
        {"de", "chinese", "short", "27. 1"},
        // Names the data has are kept.
        {"zh", "chinese", "monthTitle", "2026丙午年正月"},
        {"ar", "islamic-umalqura", "monthTitle", "رمضان ١٤٤٧ هـ"},
    };
    for (const auto &c : cases) {
        const QVariant value = titles(c.locale, c.calendar).value(QString::fromLatin1(c.key));
        // The short labels come as a list and the titles as a single text, so the first entry is
        // taken from a list and the rest is read as it is.
        const QString text =
            value.typeId() == QMetaType::QVariantList ? value.toList().value(0).toString() : value.toString();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.locale << " " << c.calendar << " " << c.key;
    }
}

TEST_F(CalendarChannelTest, SupportedAndNames) {
    const QStringList supported = call(QStringLiteral("supported"), {}).toStringList();
    EXPECT_EQ(supported.size(), 13);
    EXPECT_TRUE(supported.contains(QStringLiteral("islamic-umalqura")));
    const QVariantMap no =
        call(QStringLiteral("names"),
             {{QStringLiteral("locale"), QStringLiteral("no")},
              {QStringLiteral("ids"), QVariantList{QStringLiteral("gregory"), QStringLiteral("dangi")}}})
            .toMap();
    // An id that is not offered is left out of the map; it gives neither an error nor an empty
    // name.
    EXPECT_EQ(no.keys(), QStringList{QStringLiteral("gregory")});
    EXPECT_EQ(no.value(QStringLiteral("gregory")), QStringLiteral("gregoriansk kalender"));
    const QVariantMap en =
        call(QStringLiteral("names"), {{QStringLiteral("ids"), QVariantList{QStringLiteral("persian")}}}).toMap();
    EXPECT_EQ(en.value(QStringLiteral("persian")), QStringLiteral("Persian Calendar"));
}

TEST_F(CalendarChannelTest, FormattersAreMadeOncePerLocaleCalendarAndTemplate) {
    const QVariantMap args{{QStringLiteral("days"), QVariantList{QStringLiteral("2026-02-14")}},
                           {QStringLiteral("second"), QStringLiteral("persian")}};
    call(QStringLiteral("describe"), args);
    // The exact count of 2 at the end relies on the fixture making a new channel for this test.
    // The call needs a Gregorian formatter for the main labels and a Persian one for the second
    // calendar; repeating it must add none.
    const int made = channel->cachedFormatters();
    call(QStringLiteral("describe"), args);
    EXPECT_EQ(channel->cachedFormatters(), made);
    EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace quillory::test
