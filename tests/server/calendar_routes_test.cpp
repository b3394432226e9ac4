/*
 * Tests calendars at three levels: the feed reader by itself, the subscription and feed routes of
 * a service in the test's process, and a service in a child process that is killed and started
 * again. The reader tests pass feed text to ical::expand and compare the occurrences it adds to a
 * JSON array. The route tests never fetch over the network: writeCalendarSeed or holdFeed puts a
 * file on disk and ties it to an address, and a subscription to that address then reads the file.
 * Seed files must exist before the service starts, since they are named in its options.
 */
#include <atomic>
#include <fstream>
#include <map>

#include "calendar_feeds.h"
#include "ical_feed.h"
#include "seed.h"
#include "server_child.h"
#include "server_fixture.h"
#include "store.h"
#include "support/build_info.h"

using namespace qserver;
using namespace qserver::test;

namespace {

// Ends in a slash because callers append a bare file name. The instants expected below are worked
// out from these files, so editing a feed means working them out again.
const std::string kFixtures = std::string(quillory::test::sourceDir()) + "/tests/fuzz/corpus/ical_feed/";

// Turns the events with one title into short strings, in the order they were added. An all-day
// event becomes "2024-03-07..2024-03-10", where the end is the first day after it; a timed one
// becomes its start in milliseconds, with " f" added if it is floating.
std::vector<std::string> fields(const nlohmann::json &events, const std::string &title) {
    std::vector<std::string> out;
    for (const auto &e : events) {
        if (e["title"] != title) continue;
        out.push_back(e["all_day"] == true
                          ? e["start_date"].get<std::string>() + ".." + e["end_date"].get<std::string>()
                          : std::to_string(e["start_ms"].get<std::int64_t>()) + (e["floating"] == true ? " f" : ""));
    }
    return out;
}

// Binary mode keeps the CRLF line ends that the calendar format uses. A file that cannot be opened
// gives an empty string.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IcalFeedTest, OccurrencesOfTheFixtureFeeds) {
    // Both from and to are included in the span. An empty list states that the title must not
    // occur at all.
    struct Case {
        const char *file;
        const char *from;
        const char *to;
        const char *title;
        std::vector<std::string> expected;
    } cases[] = {
        // 09:00 in Berlin: 08:00 UTC before the clocks go forward on 31
        // March, 07:00 after (8 April); the 25th is excluded and the 1 April
        // one moved.
        {"weekly_class.ics", "2024-03-18", "2024-04-10", "Physics", {"1710748800000", "1712559600000"}},
        {"weekly_class.ics", "2024-03-18", "2024-04-10", "Physics (moved)", {"1712059200000"}},
        {"mixed.ics", "2024-03-01", "2024-03-31", "Call", {"1709679600000"}},
        {"mixed.ics", "2024-03-01", "2024-03-31", "Lunch", {"1709726400000 f"}},
        {"mixed.ics", "2024-03-01", "2024-03-31", "Trip", {"2024-03-07..2024-03-10"}},
        {"mixed.ics", "2024-03-01", "2024-03-31", "Holiday", {"2024-03-08..2024-03-09"}},
        // Clipped to the span asked for.
        {"mixed.ics", "2024-03-08", "2024-03-08", "Trip", {"2024-03-08..2024-03-09"}},
        // A timed one a day outside the span still comes (another zone's day).
        {"mixed.ics", "2024-03-07", "2024-03-07", "Lunch", {"1709726400000 f"}},
        {"mixed.ics", "2024-03-09", "2024-03-31", "Call", {}},
        {"rdate.ics",
         "2024-01-01",
         "2024-01-31",
         "Dates",
         {"2024-01-01..2024-01-02", "2024-01-05..2024-01-06", "2024-01-10..2024-01-11"}},
    };
    // As a check on the Berlin times, 1710748800000 is 18 March 08:00 UTC and 1712559600000 is 8
    // April 07:00 UTC, both 09:00 on the local clock. The moved lesson, 1712059200000, is 2 April
    // 12:00 UTC.
    for (const Case &c : cases) {
        nlohmann::json out = nlohmann::json::array();
        ical::expand(readFile(kFixtures + c.file), "sub-1", c.from, c.to, out, ical::kMaxOccurrences);
        EXPECT_EQ(fields(out, c.title), c.expected) << c.file << " " << c.title << " " << c.from;
        for (const auto &e : out) {
            EXPECT_EQ(e["sub_ugid"], "sub-1");
            EXPECT_TRUE(e["id"].is_string());
        }
    }
    // The feed has four events in March, so a room of two must leave two out.
    nlohmann::json out = nlohmann::json::array();
    ical::expand(readFile(kFixtures + "mixed.ics"), "s", "2024-03-01", "2024-03-31", out, 2);
    EXPECT_EQ(out.size(), 2u) << "the reply's room bounds what is added";
    EXPECT_EQ(ical::inspect(readFile(kFixtures + "weekly_class.ics"))->name, "Physics");
    // inspect gives an empty result for text that is not a calendar, here a contact card.
    EXPECT_FALSE(ical::inspect("BEGIN:VCARD\r\nEND:VCARD\r\n"));
}

// With neither COUNT nor UNTIL the rule never ends by itself, and March alone has 31 × 1440 =
// 44,640 minutes. The reply must stop at its limit exactly.
TEST(IcalFeedTest, ARuleWithoutEndIsBoundedByTheReply) {
    const std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:m@test\r\nSUMMARY:Tick\r\nDTSTART:20240301T000000Z\r\n"
        "RRULE:FREQ=MINUTELY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    nlohmann::json out = nlohmann::json::array();
    ical::expand(text, "s", "2024-03-01", "2024-03-31", out, ical::kMaxOccurrences);
    EXPECT_EQ(out.size(), ical::kMaxOccurrences);
}

// Instants as an independent reader gives them for the same files
// (python-dateutil's rules with the zoneinfo database).
TEST(IcalFeedTest, ZonedDatesAgreeWithAnIndependentReader) {
    // In the second row 07:30 in Berlin is 06:30 UTC on 28 and 29 March and 05:30 UTC from 30
    // March, so that step is 23 hours long. The next is 48 hours, because the 31st is excluded.
    // The 28th and 1 April appear since timed events a day outside the span are included.
    struct Case {
        const char *from;
        const char *to;
        const char *title;
        std::vector<std::string> expected;
    } cases[] = {
        // 12:00 in Berlin is 10:00Z in summer; RDATEs each in their own zone.
        {"2025-03-31", "2025-04-06", "Dates", {"1743501600000", "1743687000000", "1743753600000", "1743847200000"}},
        // 07:30 in Berlin across the change to summer time, 31 March excluded.
        {"2025-03-29", "2025-03-31", "Daily", {"1743143400000", "1743229800000", "1743312600000", "1743485400000"}},
    };
    for (const Case &c : cases) {
        nlohmann::json out = nlohmann::json::array();
        ical::expand(readFile(kFixtures + "zones.ics"), "s", c.from, c.to, out, ical::kMaxOccurrences);
        EXPECT_EQ(fields(out, c.title), c.expected) << c.title;
    }
}

// The events are placed directly before the closing line, so each must end with its own line
// break.
std::string calendarOf(const std::string &events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n";
}
// start brings its own separator, since DTSTART may carry parameters: ":20240101T000700Z" or
// ";TZID=Europe/Berlin:20231201T093000". The title repeats the uid, so fields can find the events
// by it.
std::string ruleEvent(const std::string &uid, const std::string &start, const std::string &rule) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + uid + "\r\nDTSTART" + start + "\r\nRRULE:" + rule +
           "\r\nEND:VEVENT\r\n";
}

// A rule of fixed steps starts near the span instead of walking from its
// start: the same occurrences as the walk, COUNT and INTERVAL kept.
TEST(IcalFeedTest, RulesThatJumpToTheSpanGiveWhatTheWalkGives) {
    // Each pair is the text after DTSTART and the rule. 90,000 minutes are 62.5 days, so the third
    // rule has its last occurrence on 3 March at 11:59, inside the span; a jump that lost count
    // would end it elsewhere.
    const char *rules[][2] = {
        {":20240101T000700Z", "FREQ=MINUTELY;INTERVAL=7"},
        {":20240101T000000Z", "FREQ=MINUTELY;COUNT=100000"},
        {":20240101T000000Z", "FREQ=MINUTELY;COUNT=90000"},  // ends inside the span
        {":20240105T101500", "FREQ=HOURLY;INTERVAL=5"},      // floating
        {";TZID=Europe/Berlin:20231201T093000", "FREQ=DAILY;INTERVAL=3"},
        {";TZID=Europe/Berlin:20231201T093000", "FREQ=WEEKLY;COUNT=20"},
        {";VALUE=DATE:20231130", "FREQ=DAILY;INTERVAL=2"},
        {":20240301T000000Z", "FREQ=SECONDLY;INTERVAL=97"},
        {":20231201T080000Z", "FREQ=DAILY;BYDAY=MO,WE"},  // BY parts: walks
    };
    for (const auto &r : rules) {
        const std::string text = calendarOf(ruleEvent("r", r[0], r[1]));
        // The reference run: with jumping off, the rule is followed from its first occurrence, and
        // the step limit is high enough for each rule to finish.
        ical::Budget walk;
        walk.jump = false;
        walk.steps = 10'000'000;
        nlohmann::json walked = nlohmann::json::array(), jumped = nlohmann::json::array();
        const auto slow = ical::expand(text, "s", "2024-03-01", "2024-03-04", walked, ical::kMaxOccurrences, walk);
        // The rule with COUNT=100000 has 59 × 1440 = 84,960 occurrences before 29 February, far
        // more than 20,000 steps allow. It can stay within this budget only by jumping.
        ical::Budget small;
        small.steps = 20000;  // no walk from the start fits in it
        const auto fast = ical::expand(text, "s", "2024-03-01", "2024-03-04", jumped, ical::kMaxOccurrences, small);
        // Whole events are compared, so ids and the other fields must agree as well as the times.
        EXPECT_EQ(jumped, walked) << r[1];
        EXPECT_FALSE(slow.overBudget) << r[1];
        // The BYDAY rule has to walk, so it is exempt from the promise to stay within the small
        // budget.
        if (std::string(r[1]).find("BYDAY") == std::string::npos) EXPECT_FALSE(fast.overBudget) << r[1];
        // Two empty arrays would also be equal, so the reference must hold something.
        EXPECT_FALSE(walked.empty()) << r[1];
    }
}

TEST(IcalFeedTest, CostlyRulesStopAtTheBudgetWithWhatCameSoFar) {
    // Minutely from 1970 for a week: the jump makes it cheap and whole.
    const std::string minutely = calendarOf(ruleEvent("m", ":19700101T000000Z", "FREQ=MINUTELY;COUNT=100000000"));
    nlohmann::json out = nlohmann::json::array();
    // The two flags are separate: cut means that more occurrences existed than there was room for,
    // overBudget that the work stopped early. COUNT is 100 million minutes, about 190 years from
    // 1970, so the rule is still running in 2025.
    auto how = ical::expand(minutely, "s", "2025-03-03", "2025-03-09", out, ical::kMaxOccurrences);
    EXPECT_FALSE(how.overBudget);
    EXPECT_TRUE(how.cut);
    ASSERT_EQ(out.size(), ical::kMaxOccurrences);
    // Starts one day before the span, because timed events of the neighbouring day are included.
    EXPECT_EQ(out[0]["start_ms"], (*ical::epochDay("2025-03-02")) * 86400 * 1000) << "the earliest are kept";

    // Secondly without end over a year.
    out = nlohmann::json::array();
    how = ical::expand(calendarOf(ruleEvent("s", ":20240101T000000Z", "FREQ=SECONDLY")), "s", "2025-01-01",
                       "2025-12-31", out, ical::kMaxOccurrences);
    EXPECT_FALSE(how.overBudget);
    EXPECT_EQ(out.size(), ical::kMaxOccurrences);

    // A rule that cannot jump walks until the steps run out, then the next
    // events of the feed are not read, and what came first stays.
    const std::string walking =
        calendarOf("BEGIN:VEVENT\r\nUID:first\r\nSUMMARY:first\r\nDTSTART:20250304T090000Z\r\nEND:VEVENT\r\n" +
                   ruleEvent("w", ":19700101T000000Z", "FREQ=MINUTELY;BYSECOND=0") +
                   "BEGIN:VEVENT\r\nUID:after\r\nSUMMARY:after\r\nDTSTART:20250305T090000Z\r\nEND:VEVENT\r\n");
    // From 1970 to 2025 a minutely rule passes about 29 million minutes, so 50,000 steps run out
    // decades before the span.
    ical::Budget budget;
    budget.steps = 50'000;
    out = nlohmann::json::array();
    how = ical::expand(walking, "s", "2025-03-03", "2025-03-09", out, ical::kMaxOccurrences, budget);
    EXPECT_TRUE(how.overBudget);
    EXPECT_EQ(fields(out, "first").size(), 1u);
    // This event lies inside the span, but it stands after the costly rule in the feed and so is
    // not reached.
    EXPECT_TRUE(fields(out, "after").empty());

    // The service ending stops an expansion as the budget does.
    std::atomic<bool> stopping{true};
    // The flag is already set when the expansion starts. The budget holds a pointer to it, so the
    // flag has to outlive the call.
    ical::Budget ending;
    ending.stop = &stopping;
    out = nlohmann::json::array();
    how = ical::expand(walking, "s", "2025-03-03", "2025-03-09", out, ical::kMaxOccurrences, ending);
    EXPECT_TRUE(how.overBudget);
}

TEST(IcalFeedTest, TheNameOfAFeedIsBoundedAndAFoldedFirstLineIsACalendar) {
    const std::string longName(1'900'000, 'n');
    const auto info =
        ical::inspect("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:" + longName + "\r\nEND:VCALENDAR\r\n");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name.size(), ical::kMaxNameChars);
    // 300 letters and two accented ones of two bytes each make 304 bytes. The cut leaves 255 plain
    // letters, with no part of an accented one at the end.
    const auto accents = ical::inspect("BEGIN:VCALENDAR\r\nX-WR-CALNAME:" + std::string(300, 'a') +
                                       "\xC3\xA9\xC3\xA9\r\nEND:VCALENDAR\r\n");
    ASSERT_TRUE(accents);
    EXPECT_EQ(accents->name, std::string(255, 'a'));
}

// Writes the fixture feeds and a seed that holds them into `dir`: Ada with a
// subscription to the weekly class and a decision for the week of 18 March.
std::string writeCalendarSeed(const std::filesystem::path &dir) {
    // The seed file sits beside its feeds.
    std::ofstream(dir / "class.ics") << readFile(kFixtures + "weekly_class.ics");
    std::ofstream(dir / "mixed.ics") << readFile(kFixtures + "mixed.ics");
    // Two kinds of bad feed: a different format altogether, and a calendar header followed by text
    // that does not parse.
    std::ofstream(dir / "card.ics") << "BEGIN:VCARD\r\nEND:VCARD\r\n";
    std::ofstream(dir / "broken.ics") << "BEGIN:VCALENDAR\r\nthis is not\r\n";
    {
        std::ofstream big(dir / "big.ics");
        // The header comes on top of kMaxFeedBytes, which puts the file just over the limit. The
        // enclosing block closes the stream, so the file is complete before anything reads it.
        big << "BEGIN:VCALENDAR\r\n" << std::string(ical::kMaxFeedBytes, 'x');
    }
    nlohmann::json feeds = nlohmann::json::array();
    // Feed files are named without a directory, as they lie next to the seed file.
    for (const char *name : {"class", "mixed", "card", "broken", "big"})
        feeds.push_back(
            {{"url", std::string("https://cal.example.org/") + name + ".ics"}, {"file", std::string(name) + ".ics"}});
    // Eleven addresses share one file. Each counts as a calendar of its own, which is enough to
    // reach the limit of ten subscriptions.
    for (int i = 0; i < 11; ++i)
        feeds.push_back({{"url", "https://many.example.org/" + std::to_string(i) + ".ics"}, {"file", "mixed.ics"}});
    nlohmann::json account = {{"email", "ada@example.org"}};
    // json::array is spelled out because the library reads a braced list of pairs that begin with
    // strings as an object.
    account["calendar_subscriptions"] =
        nlohmann::json::array({nlohmann::json{{"url", "https://cal.example.org/class.ics"}, {"color", "#10B981"}}});
    account["week_decisions"] =
        nlohmann::json::array({nlohmann::json{{"week_start", "2024-03-18"}, {"text", "Sleep by eleven"}}});
    nlohmann::json seed = {{"calendar_feeds", feeds}};
    seed["accounts"] = nlohmann::json::array({account});
    std::ofstream(dir / "seed.json") << seed.dump();
    return (dir / "seed.json").string();
}

class CalendarRoutesTest : public ServerTest {
protected:
    // Called while the fixture sets up, before the service opens its seed, so the files have to be
    // written here and not in the test body.
    void adjust(ServerOptions &options) override { options.seedFile = writeCalendarSeed(dir.path()); }
    // The base has to run first: signing in needs a running service.
    void SetUp() override {
        ServerTest::SetUp();
        ada = signInWithGoogle("ada@example.org");
    }
    // Returns the whole reply, refused or not, so that callers can read data.code and message;
    // expected is the status that call checks.
    nlohmann::json add(const std::string &url, int expected = 200) {
        return call(ada, "POST", "/v1/calendar/subscriptions", {{"url", url}, {"color", "#F4674F"}}, expected);
    }
    // Gives an object with the list in calendars and the allowed number in max.
    nlohmann::json subscriptions() { return call(ada, "GET", "/v1/calendar/subscriptions")["data"]; }
    SignedIn ada;
};

TEST_F(CalendarRoutesTest, PastedAddressesAreCheckedAndOnlyHeldFeedsAreRead) {
    struct Case {
        std::string url;
        std::string code;
    } cases[] = {
        {"ftp://cal.example.org/a.ics", "invalid_url"},
        {"webcal://cal.example.org/a.ics", "invalid_url"},
        {"https:///a.ics", "invalid_url"},
        {"not an address", "invalid_url"},
        {"http://127.0.0.1:8787/feeds/x.ics", "blocked_address"},
        {"http://localhost/a.ics", "blocked_address"},
        {"http://10.1.2.3/a.ics", "blocked_address"},
        {"http://192.168.0.4/a.ics", "blocked_address"},
        {"http://172.20.0.1/a.ics", "blocked_address"},
        {"http://169.254.169.254/latest", "blocked_address"},
        {"http://[::1]/a.ics", "blocked_address"},
        {"http://[fe80::1]/a.ics", "blocked_address"},
        {"http://[::ffff:127.0.0.1]/a.ics", "blocked_address"},
        {"http://2130706433/a.ics", "blocked_address"},
        {"http://user@LOCALHOST./a.ics", "blocked_address"},
        {"https://elsewhere.example.com/a.ics", "unreachable"},
        {"https://cal.example.org/card.ics", "not_calendar"},
        {"https://cal.example.org/broken.ics", "not_calendar"},
        {"https://cal.example.org/big.ics", "too_large"},
    };
    for (const Case &c : cases) {
        const auto reply = add(c.url, 400);
        EXPECT_EQ(reply["data"]["code"], c.code) << c.url;
        // A feed that is not held has a message explaining that this service does not fetch from
        // elsewhere.
        if (c.code == "unreachable")
            EXPECT_NE(reply["message"].get<std::string>().find("serves only the calendars it holds"),
                      std::string::npos);
    }
    // None of the refused addresses was kept; the one calendar comes from the seed.
    EXPECT_EQ(subscriptions()["calendars"].size(), 1u);

    // The spaces around the pasted address are dropped.
    const auto added = add("  https://cal.example.org/mixed.ics ")["data"];
    EXPECT_EQ(added["name"], "cal.example.org") << "no name of its own: the host";
    EXPECT_EQ(added["url_host"], "cal.example.org");
    EXPECT_EQ(added["color"], "#F4674F");
    EXPECT_EQ(added["last_status"], "ok");
    const auto list = subscriptions();
    EXPECT_EQ(list["max"], 10);
    ASSERT_EQ(list["calendars"].size(), 2u);
    EXPECT_EQ(list["calendars"][0]["name"], "Physics");
    EXPECT_EQ(list["calendars"][0]["color"], "#10B981");
    const auto again = add("https://cal.example.org/mixed.ics")["data"];
    EXPECT_EQ(again["sub_ugid"], added["sub_ugid"]) << "an address already held is the same calendar";
    EXPECT_EQ(subscriptions()["calendars"].size(), 2u);
    // Two calendars are there already, so these eight bring the count to exactly ten, and the next
    // address meets the limit.
    for (int i = 0; i < 8; ++i) add("https://many.example.org/" + std::to_string(i) + ".ics");
    EXPECT_EQ(add("https://many.example.org/9.ics", 400)["data"]["code"], "limit");
    EXPECT_EQ(add("http://localhost/a.ics", 400)["data"]["code"], "blocked_address") << "checked before the limit";
}

TEST_F(CalendarRoutesTest, EventsComeFromEnabledSubscriptionsAndChangesPersist) {
    const std::string physics = subscriptions()["calendars"][0]["sub_ugid"];
    const auto span = [&] { return call(ada, "GET", "/v1/calendar/events?from=2024-03-18&to=2024-04-10")["data"]; };
    auto data = span();
    // The lessons of 18 March and 8 April and the moved one of 2 April.
    EXPECT_EQ(data["events"].size(), 3u);
    EXPECT_EQ(data["calendars"][0]["sub_ugid"], physics);
    // The month must have two digits; 2024-3-18 is refused, not guessed at.
    EXPECT_EQ(call(ada, "GET", "/v1/calendar/events?from=2024-3-18&to=2024-04-10", nullptr, 400)["message"].is_string(),
              true);

    // The two updates each name a single field. The check after the restart finds both, so the
    // second did not reset the first.
    call(ada, "POST", "/v1/calendar/subscriptions/update", {{"sub_ugid", physics}, {"is_enabled", false}});
    call(ada, "POST", "/v1/calendar/subscriptions/update", {{"sub_ugid", physics}, {"color", "#EC4899"}});
    EXPECT_TRUE(span()["events"].empty());
    call(ada, "POST", "/v1/review/week/decision", {{"start", "2024-03-18"}, {"today", "2024-03-20"}, {"hidden", true}});

    // Started again on the same store.
    restart();
    ada = signInWithGoogle("ada@example.org");
    const auto after = subscriptions()["calendars"];
    ASSERT_EQ(after.size(), 1u) << "the seed does not add it again";
    EXPECT_EQ(after[0]["is_enabled"], false);
    EXPECT_EQ(after[0]["color"], "#EC4899");
    // The request above sent hidden without a text, so the seeded text must still be there beside
    // the new flag.
    const auto decision = call(ada, "GET", "/v1/review/decision?start=2024-03-18&today=2024-03-20")["data"]["decision"];
    EXPECT_EQ(decision["text"], "Sleep by eleven");
    EXPECT_EQ(decision["hidden"], true);
    EXPECT_TRUE(
        call(ada, "GET", "/v1/review/decision?start=2024-03-25&today=2024-03-26")["data"]["decision"].is_null());

    // A calendar that is turned off can still be refreshed.
    const auto refreshed = call(ada, "POST", "/v1/calendar/subscriptions/refresh", {{"sub_ugid", physics}})["data"];
    EXPECT_EQ(refreshed["last_status"], "ok");
    call(ada, "POST", "/v1/calendar/subscriptions/delete", {{"sub_ugid", physics}});
    EXPECT_TRUE(subscriptions()["calendars"].empty());
    call(ada, "POST", "/v1/calendar/subscriptions/delete", {{"sub_ugid", physics}}, 404);
    const SignedIn bob = signInWithGoogle("bob@example.org");
    call(bob, "POST", "/v1/calendar/subscriptions/update", {{"sub_ugid", "nope"}, {"is_enabled", true}}, 404);
}

TEST_F(CalendarRoutesTest, EveryCalendarKeepsItsShareAndACutOneIsMarked) {
    // 20,000 occurrences in the span, subscribed first, then a small one.
    const auto holdFeed = [&](const std::string &name, const std::string &text) {
        std::ofstream(dir.path() / name) << text;
        calendar_feeds::hold(*server->services().store, "https://big.example.org/" + name,
                             (dir.path() / name).string());
        return add("https://big.example.org/" + name)["data"]["sub_ugid"].get<std::string>();
    };
    const std::string physics = subscriptions()["calendars"][0]["sub_ugid"];
    // Turned off so that just the two new calendars compete for the room in the reply.
    call(ada, "POST", "/v1/calendar/subscriptions/update", {{"sub_ugid", physics}, {"is_enabled", false}});
    const std::string big =
        holdFeed("big.ics", calendarOf(ruleEvent("many", ":20240301T000000Z", "FREQ=MINUTELY;COUNT=20000")));
    const std::string small = holdFeed("small.ics", readFile(kFixtures + "mixed.ics"));
    const auto data = call(ada, "GET", "/v1/calendar/events?from=2024-03-01&to=2024-03-31")["data"];
    // 20,000 minutes from 1 March are just under 14 days, so the big feed's occurrences all fall
    // in the span and exceed the room. Had the room been filled in order of subscription, the big
    // calendar would leave nothing for the small one; instead it gets what remains after the small
    // one's four.
    std::map<std::string, std::size_t> perCalendar;
    for (const auto &e : data["events"]) ++perCalendar[e["sub_ugid"].get<std::string>()];
    EXPECT_EQ(data["events"].size(), ical::kMaxOccurrences);
    EXPECT_EQ(perCalendar[small], 4u) << "the small calendar keeps all its events";
    EXPECT_EQ(perCalendar[big], ical::kMaxOccurrences - 4);
    for (const auto &c : data["calendars"]) {
        // events_cut may be absent, which counts as false; it must be true for the big calendar
        // and for no other.
        EXPECT_EQ(c.value("events_cut", false), c["sub_ugid"] == big) << c.dump();
        EXPECT_EQ(c["last_status"], "ok");
    }

    // A feed over its budget gives its events so far and says so.
    server->services().options.feeds.steps = 1000;
    // Held after the step limit was lowered to 1000, and the subscription still succeeds; the
    // limit shows when the events are asked for.
    const std::string slow =
        holdFeed("slow.ics", calendarOf(ruleEvent("slow", ":19700101T000000Z", "FREQ=MINUTELY;BYSECOND=0")));
    for (const auto &c : call(ada, "GET", "/v1/calendar/events?from=2024-03-01&to=2024-03-31")["data"]["calendars"])
        if (c["sub_ugid"] == slow) EXPECT_EQ(c["last_status"], "parse_timeout");
    EXPECT_EQ(subscriptions()["calendars"].back()["last_status"], "ok") << "marked in that reply only";
}

TEST_F(CalendarRoutesTest, ARefusedUpdateChangesNothingAndAFoldedFirstLineIsRead) {
    const std::string physics = subscriptions()["calendars"][0]["sub_ugid"];
    // Each body pairs one acceptable value with one that is not, once in either order. If fields
    // were stored as they were read, the good half would survive the refusal.
    for (const nlohmann::json &bad : {nlohmann::json{{"color", "#123456"}, {"is_enabled", "no"}},
                                      nlohmann::json{{"color", "red"}, {"is_enabled", false}}}) {
        nlohmann::json body = bad;
        body["sub_ugid"] = physics;
        call(ada, "POST", "/v1/calendar/subscriptions/update", body, 400);
        const auto row = subscriptions()["calendars"][0];
        EXPECT_EQ(row["color"], "#10B981") << bad.dump();
        EXPECT_EQ(row["is_enabled"], true) << bad.dump();
    }

    // A valid flag beside a decision that is not text must leave the flag alone too. The next
    // request is for a week with no row, and its refusal must not create one.
    call(ada, "POST", "/v1/review/week/decision", {{"start", "2024-03-18"}, {"hidden", true}, {"decision", 5}}, 400);
    call(ada, "POST", "/v1/review/week/decision", {{"start", "2024-03-25"}, {"hidden", "yes"}}, 400);
    const auto kept = call(ada, "GET", "/v1/review/decision?start=2024-03-18&today=2024-03-20")["data"]["decision"];
    EXPECT_EQ(kept["hidden"], false);
    EXPECT_EQ(kept["text"], "Sleep by eleven");
    EXPECT_FALSE(server->services().store->queryOne("SELECT 1 FROM week_decisions WHERE week_start = '2024-03-25'"));

    // The calendar format lets a long line go on after a line break and a space, so the two pieces
    // join to BEGIN:VCALENDAR again. Code that compares the raw first line would reject this feed.
    std::string folded = readFile(kFixtures + "zones.ics");
    folded.replace(0, std::string("BEGIN:VCALENDAR").size(), "BEGIN:VCALEN\r\n DAR");
    std::ofstream(dir.path() / "folded.ics") << folded;
    calendar_feeds::hold(*server->services().store, "https://cal.example.org/folded.ics",
                         (dir.path() / "folded.ics").string());
    EXPECT_EQ(add("https://cal.example.org/folded.ics")["data"]["last_status"], "ok");
}

TEST_F(CalendarRoutesTest, TheFeedServesDatedTodosAndAResetRetiresTheOldAddress) {
    EXPECT_EQ(call(ada, "GET", "/v1/calendar/feed")["data"]["enabled"], false);
    using nlohmann::json;
    const json essay = {{"todo_ugid", "todo-dated-01"}, {"title", "Essay"}, {"due_date", "2024-03-20"}};
    const json someday = {{"todo_ugid", "todo-undated1"}, {"title", "Someday"}};
    const json account = {{"email", "ada@example.org"}, {"todos", json::array({essay, someday})}};
    applySeed(server->services(), {{"accounts", json::array({account})}});
    const auto feed = call(ada, "POST", "/v1/calendar/feed/enable", nlohmann::json::object())["data"];
    ASSERT_EQ(feed["enabled"], true);
    const std::string url = feed["url"];
    // The substring starts at "://", so the two addresses differ in their scheme and nowhere else.
    EXPECT_EQ(feed["webcal_url"], "webcal" + url.substr(url.find("://")));
    // Sent without credentials: the address alone opens the feed, which is why a reset has to
    // retire the old one.
    const auto served = client->Get(pathAndQuery(url));
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    nlohmann::json events = nlohmann::json::array();
    ical::expand(served->body, "own", "2024-03-01", "2024-03-31", events, 100);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["title"], "Essay");
    EXPECT_EQ(events[0]["start_date"], "2024-03-20");
    // Enabling a feed that is already on keeps its address, so calendars that follow it go on
    // working.
    EXPECT_EQ(call(ada, "POST", "/v1/calendar/feed/enable", nlohmann::json::object())["data"]["url"], url);

    const std::string fresh = call(ada, "POST", "/v1/calendar/feed/reset", nlohmann::json::object())["data"]["url"];
    EXPECT_NE(fresh, url);
    EXPECT_EQ(client->Get(pathAndQuery(url))->status, 404);
    EXPECT_EQ(client->Get(pathAndQuery(fresh))->status, 200);
    EXPECT_EQ(call(ada, "POST", "/v1/calendar/feed/disable", nlohmann::json::object())["data"]["enabled"], false);
    EXPECT_EQ(client->Get(pathAndQuery(fresh))->status, 404);
}

// The service as its own process on a data directory that outlives it.
class CalendarRestartTest : public ServerTest {
protected:
    // Does not call the base SetUp. The service runs in the child process, so tests here act
    // through client and have no access to its store or options.
    void SetUp() override {
        std::filesystem::create_directory(dir.path() / "data");
        seedFile = writeCalendarSeed(dir.path());
        startChild();
    }
    // Used for the first start and again after a kill, with the same data directory and seed. The
    // client is rebuilt each time because the child reports its own port. The assignment creates
    // the new process before it destroys the old ServerChild, so the old one must be killed first
    // or two services would share the directory.
    void startChild() {
        client.reset();
        child = std::make_unique<ServerChild>(
            std::vector<std::string>{"--data-dir", (dir.path() / "data").string(), "--seed", seedFile});
        ASSERT_GT(child->port(), 0) << child->output();
        client = std::make_unique<httplib::Client>("127.0.0.1", child->port());
        client->set_follow_location(false);
    }
    std::string seedFile;
    std::unique_ptr<ServerChild> child;
};

TEST_F(CalendarRestartTest, SubscriptionsHiddenFlagsAndTheFeedAddressSurviveAKill) {
    SignedIn ada = signInWithGoogle("ada@example.org");
    const std::string physics = call(ada, "GET", "/v1/calendar/subscriptions")["data"]["calendars"][0]["sub_ugid"];
    const std::string mixed =
        call(ada, "POST", "/v1/calendar/subscriptions",
             {{"url", "https://cal.example.org/mixed.ics"}, {"color", "#F4674F"}})["data"]["sub_ugid"];
    call(ada, "POST", "/v1/calendar/subscriptions/update",
         {{"sub_ugid", physics}, {"is_enabled", false}, {"color", "#EC4899"}});
    call(ada, "POST", "/v1/review/week/decision", {{"start", "2024-03-18"}, {"today", "2024-03-20"}, {"hidden", true}});
    const std::string old = call(ada, "POST", "/v1/calendar/feed/enable", nlohmann::json::object())["data"]["url"];
    const std::string fresh = call(ada, "POST", "/v1/calendar/feed/reset", nlohmann::json::object())["data"]["url"];
    ASSERT_NE(fresh, old);

    // The process gets no chance to finish work, so whatever its replies confirmed must already be
    // on disk.
    child->kill();
    startChild();
    ada = signInWithGoogle("ada@example.org");
    const auto calendars = call(ada, "GET", "/v1/calendar/subscriptions")["data"]["calendars"];
    ASSERT_EQ(calendars.size(), 2u) << "the seed does not add its subscription again";
    // Keyed by id so that the checks do not depend on the order of the list.
    std::map<std::string, nlohmann::json> bySub;
    for (const auto &c : calendars) bySub[c["sub_ugid"]] = c;
    EXPECT_EQ(bySub[physics]["is_enabled"], false);
    EXPECT_EQ(bySub[physics]["color"], "#EC4899");
    EXPECT_EQ(bySub[mixed]["is_enabled"], true);
    EXPECT_EQ(bySub[mixed]["color"], "#F4674F");
    // The range covers the Physics lessons as well, so their absence shows that the calendar
    // stayed off.
    const auto events = call(ada, "GET", "/v1/calendar/events?from=2024-03-01&to=2024-04-10")["data"]["events"];
    ASSERT_EQ(events.size(), 4u) << "the four of the added feed, none of the one turned off";
    for (const auto &e : events) EXPECT_EQ(e["sub_ugid"], mixed) << e.dump();

    const auto decision = call(ada, "GET", "/v1/review/decision?start=2024-03-18&today=2024-03-20")["data"]["decision"];
    EXPECT_EQ(decision["text"], "Sleep by eleven");
    EXPECT_EQ(decision["hidden"], true);

    const auto feed = call(ada, "GET", "/v1/calendar/feed")["data"];
    EXPECT_EQ(feed["enabled"], true);
    // Only path and query are compared, since the port in the address can change with the new
    // process.
    EXPECT_EQ(pathAndQuery(feed["url"]), pathAndQuery(fresh));
    // The retired address must stay retired after the restart, and the one that replaced it must
    // still work.
    EXPECT_EQ(client->Get(pathAndQuery(old))->status, 404);
    EXPECT_EQ(client->Get(pathAndQuery(fresh))->status, 200);
}

}  // namespace
