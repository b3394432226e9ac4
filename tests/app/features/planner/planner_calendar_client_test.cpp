/*
 * Drives PlannerCalendar against a fake handler on the calendar channel and checks what it sends,
 * what it remembers and what it falls back to. The fixture's serve() installs the handler and
 * records each call, so a test can read the arguments and also count how often the channel was
 * asked, which is how caching is proved. Every test has its own PlannerCalendar, so the caches and
 * the absent state start fresh. A handler must be in place before the first request that needs it,
 * because a client that once found none stops asking.
 */
#include "features/planner/planner_calendar_client.h"

#include <gtest/gtest.h>

#include "app/features/focus/focus_test_support.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

// The client against a fake runner on the calendar channel.
class PlannerCalendarClientTest : public AppTest {
protected:
    // The call is recorded before the handler runs, so calls that end in notImplemented are
    // counted too.
    void serve(std::function<MethodResult(const MethodCall &)> handler) {
        MethodChannel(channels::kCalendar).setMethodCallHandler([this, handler](const MethodCall &call) {
            calls << call;
            return handler(call);
        });
    }
    QStringList methods() const {
        QStringList out;
        for (const MethodCall &c : calls) out << c.method;
        return out;
    }
    // Sets only the calendar and the locale. The other fields keep their defaults, so each test
    // shows just the ones it is about.
    static CalendarRequest request(QString calendar, QString locale = QStringLiteral("en")) {
        CalendarRequest r;
        r.calendar = std::move(calendar);
        r.locale = std::move(locale);
        return r;
    }

    PlannerCalendar calendar;
    QList<MethodCall> calls;
};

TEST_F(PlannerCalendarClientTest, SupportedKeepsTheTableOrderWithoutKoreanAndAsksOnce) {
    serve([](const MethodCall &) {
        // Fifteen entries come in a mixed order and thirteen are kept: dangi is left out, and so
        // is the number 7, which is no calendar id.
        return MethodResult::success(QVariantList{"coptic", "gregory", "hebrew", "persian", "islamic", "chinese",
                                                  "islamic-civil", "islamic-umalqura", "japanese", "buddhist", "roc",
                                                  "indian", "ethiopic", "dangi", 7});
    });
    const QStringList expected{"gregory", "persian",  "islamic-umalqura", "islamic-civil", "islamic", "hebrew",
                               "chinese", "japanese", "buddhist",         "roc",           "indian",  "ethiopic",
                               "coptic"};
    EXPECT_EQ(await(calendar.supported()), expected);
    // The second answer comes from memory, as the single recorded call shows.
    EXPECT_EQ(await(calendar.supported()), expected);
    EXPECT_EQ(methods(), QStringList{"supported"});
}

TEST_F(PlannerCalendarClientTest, ChineseDaysGetTheirTraditionalNamesOnlyForChineseReaders) {
    serve([](const MethodCall &) {
        // The three lists run in step with the requested days. Entry 1, for example, gives
        // 2024-02-24 the label "15", the day number 15 and its month's name.
        return MethodResult::success(QVariantMap{{"labels", QVariantList{"1", "15", "3", "31"}},
                                                 {"days", QVariantList{1, 15, 3, 31}},
                                                 {"months", QVariantList{"正月", "正月", "正月", "正月"}}});
    });
    CalendarRequest zh = request("chinese", "zh");
    zh.days = {"2024-02-10", "2024-02-24", "2024-02-12", "2024-03-11"};
    const CalendarText text = await(calendar.describe(zh));
    ASSERT_EQ(calls.size(), 1);
    // Month names are asked for only when the calendar and the reader are both Chinese. They are
    // needed because the first day of a month shows the month's name in place of its number.
    EXPECT_TRUE(calls[0].boolArg("wantMonths"));
    EXPECT_EQ(text.label("2024-02-10"), QString::fromUtf8("正月"));
    EXPECT_EQ(text.label("2024-02-24"), QString::fromUtf8("十五"));
    EXPECT_EQ(text.label("2024-02-12"), QString::fromUtf8("初三"));
    EXPECT_EQ(text.label("2024-03-11"), "31");  // beyond 30: the runner's own text
    // A day that was not in the request gives an empty label.
    EXPECT_EQ(text.label("2024-01-01"), "");

    CalendarRequest en = zh;
    en.locale = "en";
    // Only the locale differs from the request before, yet the channel is asked again: the locale
    // is part of the cache key. The labels now stay as the runner sent them.
    const CalendarText plain = await(calendar.describe(en));
    EXPECT_FALSE(calls[1].boolArg("wantMonths"));
    EXPECT_EQ(plain.label("2024-02-10"), "1");
    EXPECT_EQ(plain.label("2024-02-24"), "15");
}

TEST_F(PlannerCalendarClientTest, DerivedFieldsAreSentAndMakeTheKey) {
    serve([](const MethodCall &) {
        return MethodResult::success(QVariantMap{{"labels", QVariantList{"5"}}, {"second", QVariantList{"x"}}});
    });
    CalendarRequest same = request("persian");
    // A second calendar equal to the first adds nothing, so it is sent as null and the "second"
    // list in the reply is ignored.
    same.second = "persian";
    same.days = {"2024-03-05"};
    const CalendarText text = await(calendar.describe(same));
    EXPECT_TRUE(calls.last().argumentsMap().value("second").isNull());
    EXPECT_TRUE(text.secondLabels.isEmpty());

    CalendarRequest persian = request("persian");
    // The shift counts only for Islamic calendars. The same value of 1 is sent as 0 for persian
    // and as 1 for islamic-civil.
    persian.shift = 1;
    CalendarRequest civil = request("islamic-civil");
    civil.shift = 1;
    await(calendar.describe(persian));
    // The default of -9 stands for a missing argument, so a shift that was left out cannot pass
    // for 0.
    EXPECT_EQ(calls.last().intArg("shift", -9), 0);
    await(calendar.describe(civil));
    EXPECT_EQ(calls.last().intArg("shift", -9), 1);
    // The key holds the shift that is really sent. Persian requests that differ only in their
    // shift therefore share one cache entry.
    EXPECT_EQ(persian.key().split('|').at(3), "0");
    EXPECT_EQ(civil.key().split('|').at(3), "1");
    EXPECT_EQ(persian.key().split('|').size(), 12);
    // Pins the whole key: unset values are written as null and empty lists as nothing, which gives
    // the same twelve parts as above.
    EXPECT_EQ(request("gregory").key(), "gregory|null|en|0||null|null|null|null|false||");
    // A second Islamic calendar carries the shift too.
    CalendarRequest withSecond = request("gregory");
    withSecond.second = "islamic-umalqura";
    withSecond.shift = -1;
    EXPECT_EQ(withSecond.shownShift(), -1);
}

TEST_F(PlannerCalendarClientTest, AMonthIsCachedUnderEveryDayAndAWrongAnswerFallsBack) {
    serve([](const MethodCall &call) {
        // Only this day gets a month that contains it. Any other day is told January 2024, which
        // the June request below uses as its wrong answer.
        if (call.stringArg("iso") == "2024-03-12")
            return MethodResult::success(QVariantMap{{"first", "2024-03-11"}, {"last", "2024-04-09"}});
        return MethodResult::success(QVariantMap{{"first", "2024-01-01"}, {"last", "2024-01-30"}});
    });
    const CalendarMonth month = await(calendar.monthOf("2024-03-12", "islamic-umalqura", 0));
    EXPECT_EQ(month, (CalendarMonth{"2024-03-11", "2024-04-09"}));
    // One entry for each day of the month: 21 from 11 to 31 March and 9 from 1 to 9 April. Any day
    // of the month then finds it without a call.
    EXPECT_EQ(calendar.monthCacheSize(), 30);
    EXPECT_EQ(calendar.peekMonth("2024-04-01", "islamic-umalqura", 0), month);
    // The shift is part of the cache key, so the same day with another shift is not found.
    EXPECT_FALSE(calendar.peekMonth("2024-04-01", "islamic-umalqura", 1));
    await(calendar.monthOf("2024-04-01", "islamic-umalqura", 0));
    EXPECT_EQ(calls.size(), 1);
    // An answer that does not hold the day: its Gregorian month.
    EXPECT_EQ(await(calendar.monthOf("2024-06-15", "persian", 1)), (CalendarMonth{"2024-06-01", "2024-06-30"}));
    EXPECT_EQ(calls.last().intArg("shift", -9), 0);
    // Gregorian months need neither the channel nor an earlier request. 2024 is a leap year, hence
    // the 29th, and the call count stays at two.
    EXPECT_EQ(calendar.peekMonth("2024-02-10", "gregory", 0), (CalendarMonth{"2024-02-01", "2024-02-29"}));
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(PlannerCalendarClientTest, TheTextCacheIsEmptiedWhenItOverflows) {
    // An empty map is still a successful reply, so each answer is cached even though it holds no
    // texts.
    serve([](const MethodCall &) { return MethodResult::success(QVariantMap{}); });
    for (int i = 0; i < 301; ++i) {
        CalendarRequest r = request("persian");
        r.days = {QStringLiteral("2024-01-01")};
        // A different longOf gives each request its own key, so the loop makes 301 entries and 301
        // calls.
        r.longOf = QString::number(i);
        await(calendar.describe(r));
    }
    EXPECT_EQ(calendar.textCacheSize(), 301);
    CalendarRequest last = request("persian");
    last.monthOf = "2024-05-05";
    await(calendar.describe(last));
    // The next new request finds the cache too full and empties it before it is stored, so it is
    // the only entry left.
    EXPECT_EQ(calendar.textCacheSize(), 1);
    EXPECT_TRUE(calendar.peek(last));
    await(calendar.describe(last));
    // 301 calls from the loop and one for the last request; its repeat is served from the cache.
    EXPECT_EQ(calls.size(), 302);
}

TEST_F(PlannerCalendarClientTest, WithoutAHandlerTheGregorianTextsComeSilentlyAndTheChannelIsNotAskedAgain) {
    LogCapture log;
    // No handler is installed yet. The request fills the title and list fields so that each
    // locally made text can be checked.
    CalendarRequest r = request("persian");
    r.days = {"2024-03-05"};
    r.monthOf = "2024-03-05";
    r.rangeFrom = "2024-03-04";
    r.rangeTo = "2024-03-10";
    r.longOf = "2024-03-05";
    r.longYear = true;
    r.shortOf = {"2024-03-05"};
    r.monthShortOf = {"2024-03-05"};
    const CalendarText text = await(calendar.describe(r));
    // A missing handler is taken as a platform without this channel: the client remembers it and
    // writes nothing to the log.
    EXPECT_TRUE(calendar.isAbsent());
    EXPECT_TRUE(log.starting("[Planner]").isEmpty());
    EXPECT_EQ(text.label("2024-03-05"), "5");
    EXPECT_EQ(text.monthTitle, "March 2024");
    EXPECT_EQ(text.rangeTitle, QString::fromUtf8("Mar 4 – Mar 10, 2024"));
    EXPECT_EQ(text.longTitle, "Tuesday, March 5, 2024");
    EXPECT_EQ(text.shortText.value("2024-03-05"), "Mar 5");
    EXPECT_EQ(text.monthShort.value("2024-03-05"), "Mar");

    // The handler comes too late. The client has already marked the channel as absent, so only
    // gregory is supported, months are Gregorian and no call is recorded.
    serve([](const MethodCall &) { return MethodResult::success(QVariantList{"persian"}); });
    EXPECT_EQ(await(calendar.supported()), QStringList{"gregory"});
    EXPECT_EQ(await(calendar.monthOf("2024-03-05", "persian", 0)), (CalendarMonth{"2024-03-01", "2024-03-31"}));
    // Names come from the built-in English list here, and an unknown id such as "mars" stands for
    // itself. dangi has a name although supported() never offers it.
    const auto names = await(calendar.names("en", {"persian", "dangi", "mars"}));
    EXPECT_EQ(names.value("persian"), "Persian");
    EXPECT_EQ(names.value("dangi"), "Korean");
    EXPECT_EQ(names.value("mars"), "mars");
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PlannerCalendarClientTest, ANotImplementedReplyIsLoggedAndFallsBackForThatCallOnly) {
    LogCapture log;
    // Unlike a missing handler, this one exists and refuses the call. That is logged and answered
    // locally, but the channel is not marked as absent.
    serve([](const MethodCall &) { return MethodResult::notImplemented(); });
    CalendarRequest r = request("hebrew", "de");
    r.days = {"2024-03-05"};
    EXPECT_EQ(await(calendar.describe(r)).label("2024-03-05"), "5");
    EXPECT_FALSE(calendar.isAbsent());
    EXPECT_EQ(log.starting("[Planner] calendar describe: ").size(), 1);
    await(calendar.monthOf("2024-03-05", "hebrew", 0));
    // The second method still reached the handler, so one refusal does not stop later calls.
    EXPECT_EQ(methods(), QStringList({"describe", "monthRange"}));
}

TEST_F(PlannerCalendarClientTest, NamesAskAgainWhenTheCachedMapLacksAnId) {
    serve([](const MethodCall &call) {
        // The reply leaves out roc and adds an empty name. The "N:" prefix tells the runner's
        // names from the built-in ones.
        QVariantMap out;
        for (const QVariant &id : call.listArg("ids"))
            if (id.toString() != "roc") out.insert(id.toString(), "N:" + id.toString());
        out.insert("empty", "");
        return MethodResult::success(out);
    });
    auto first = await(calendar.names("fr", {"persian"}));
    EXPECT_EQ(first.value("persian"), "N:persian");
    EXPECT_FALSE(first.contains("empty"));
    await(calendar.names("fr", {"persian"}));
    EXPECT_EQ(calls.size(), 1);
    // The map kept for "fr" has no hebrew, so the runner is asked once more. It still gives
    // nothing for roc, whose name then comes from the built-in list.
    const auto second = await(calendar.names("fr", {"persian", "hebrew", "roc"}));
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(second.value("hebrew"), "N:hebrew");
    EXPECT_EQ(second.value("roc"), "Minguo");
}

}  // namespace
}  // namespace quillory::test
