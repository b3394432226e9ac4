/*
 * Checks the planner provider's settings, views, lists request, server replies and weekly
 * decision, and the store for the panel state. make() builds the provider on the test context with
 * a scripted transport that logs each request and replies through answer, or with empty data if
 * answer is not set. Settings pass through three stages that many tests walk in order: before
 * loading, after ensureLoaded(), and after a change or logout. Stored values are written to the
 * preferences before the load, which reads them.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/features/focus/focus_test_support.h"
#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_calendar_client.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// The provider with a scripted transport and a fake runner that supports
// every calendar but the Korean one.
class PlannerProviderStateTest : public AppTest {
protected:
    // The base class goes first, since the provider is later built from its context. The handler
    // answers "supported" with the known calendar ids and reports every other method as not
    // implemented.
    void SetUp() override {
        AppTest::SetUp();
        MethodChannel(channels::kCalendar).setMethodCallHandler([](const MethodCall &call) {
            if (call.method == "supported") {
                QVariantList ids;
                for (const auto &k : PlannerCalendar::known()) ids << QString::fromLatin1(k.id);
                return MethodResult::success(ids);
            }
            return MethodResult::notImplemented();
        });
    }
    // The order matters: the provider goes while the context it was built from still exists, then
    // work already started gets to finish while the members captured by the transport are alive,
    // and the base class comes last.
    void TearDown() override {
        provider.reset();
        settleStartedWork();
        AppTest::TearDown();
    }
    // Calling this again replaces the provider, so a reference from an earlier call is no longer
    // valid.
    PlannerProvider &make() {
        PlannerProvider::Seams seams;
        // Reads the member at every call, so a test can sign out midway by clearing token.
        seams.token = [this] { return token; };
        seams.transport = [this](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
            // Logged before the first suspension, so a request counts as sent even while its reply
            // is pending. Entries in sent and bodies share an index, with a null Json for a
            // request without a body.
            sent << method + QLatin1Char(' ') + path;
            bodies << body.value_or(Json());
            // Even a zero wait suspends, so the reply comes through the event loop and not inside
            // the call. This lets a second load overlap the first.
            co_await sleepWhileAlive(nullptr, std::chrono::milliseconds(0));
            if (answer) co_return answer(path, method);
            co_return Json{{"data", Json::object()}};
        };
        provider = std::make_unique<PlannerProvider>(context().clock(), context().preferences(),
                                                     context().sessionCleanup(), std::move(seams));
        return *provider;
    }
    // An absent entry reads as an empty object, so the parse does not fail before anything is
    // saved.
    Json storedSettings() { return Json::parse(preferences().getString("planner_settings", "{}").toStdString()); }

    QString token = QStringLiteral("token");
    std::function<Json(const QString &, const QString &)> answer;
    QStringList sent;
    QList<Json> bodies;
    std::unique_ptr<PlannerProvider> provider;
};

// Until the runner has named its calendars, "fa" gets the Gregorian one with no second calendar;
// once loaded it becomes Persian with Gregorian as the second.
TEST_F(PlannerProviderStateTest, PersianStartsGregorianWhileLoadingThenPersian) {
    PlannerProvider &p = make();
    auto loading = p.settingsFor("fa", 1);
    EXPECT_EQ(loading.calendar, "gregory");
    EXPECT_EQ(loading.shownSecond(), std::nullopt);
    // The number passed in is a fallback for the week start: "de" takes the 1 below, while "fa"
    // has its own 6 even before loading.
    EXPECT_EQ(loading.weekStart, 6);
    await(p.ensureLoaded());
    const auto loaded = p.settingsFor("fa", 1);
    EXPECT_EQ(loaded.calendar, "persian");
    EXPECT_EQ(loaded.second, "gregory");
    EXPECT_EQ(loaded.weekStart, 6);
    EXPECT_EQ(loaded.islamicShift, 0);
    EXPECT_EQ(p.settingsFor("ko", 0).second, std::nullopt) << "no Korean calendar on the runner";
    EXPECT_EQ(p.settingsFor("ar", 1).second, "islamic-umalqura");
    EXPECT_EQ(p.settingsFor("zh", 1).second, "chinese");
    EXPECT_EQ(p.settingsFor("de", 1).weekStart, 1);
}

// A bad value loses its own field and leaves the rest of the entry alone. For "de" a week start of
// 7 gives way to the passed 1 and a shift of 2 to 0, while the shift of −1 for "fa" is kept.
// "lists" is accepted as view but not as calendarView, and the week start "1" is refused because
// it is a string.
TEST_F(PlannerProviderStateTest, StoredEntriesFallBackValueByValue) {
    preferences().setString("planner_settings",
                            QString::fromStdString(Json{
                                {"ar", {{"second", nullptr}}},
                                {"de", {{"weekStart", 7}, {"islamicShift", 2}, {"calendarView", "lists"}}},
                                {"en", {{"weekStart", "1"}, {"view", "lists"}, {"calendar", "mars"}}},
                                {"fa", {{"islamicShift", -1}, {"calendarView", "month"}, {"second", "dangi"}}},
                                {"it",
                                 "not an object"}}.dump()));
    PlannerProvider &p = make();
    await(p.ensureLoaded());
    EXPECT_EQ(p.settingsFor("ar", 1).second, std::nullopt) << "a stored none beats the default";
    const auto de = p.settingsFor("de", 1);
    EXPECT_EQ(de.weekStart, 1);
    EXPECT_EQ(de.islamicShift, 0);
    EXPECT_EQ(de.calendarView, std::nullopt);
    const auto en = p.settingsFor("en", 0);
    EXPECT_EQ(en.weekStart, 0);
    EXPECT_EQ(en.view, PlannerView::lists);
    EXPECT_EQ(en.calendar, "gregory");
    const auto fa = p.settingsFor("fa", 1);
    EXPECT_EQ(fa.islamicShift, -1);
    EXPECT_EQ(fa.calendarView, PlannerView::month);
    EXPECT_EQ(fa.second, "gregory") << "an unsupported choice takes the default";
    // An entry that is not an object counts as absent, so the result equals the defaults.
    EXPECT_EQ(p.settingsFor("it", 1), PlannerSettings::defaults("it", 1, p.supportedCalendars()));
    // Compared as text, so the order of the keys counts as well; a view that was not chosen is
    // written as null.
    EXPECT_EQ(
        fa.toJson().dump(),
        R"({"calendar":"persian","second":"gregory","weekStart":6,"islamicShift":-1,"view":null,"calendarView":"month"})");
}

// A view set before loading applies in memory at once and reaches the preferences when the load
// ends.
TEST_F(PlannerProviderStateTest, ViewsChosenEarlyAreFoldedInAndSavedOnce) {
    PlannerProvider &p = make();
    QSignalSpy changed(&p, &PlannerProvider::changed);
    p.setView("en", PlannerView::month);
    EXPECT_EQ(p.settingsFor("en", 0).view, PlannerView::month) << "applied at once";
    EXPECT_FALSE(preferences().contains("planner_settings"));
    await(p.ensureLoaded());
    // Choosing a calendar view sets both fields, and fields that were not chosen stay out of the
    // entry, so they keep following the defaults.
    EXPECT_EQ(storedSettings()["en"], (Json{{"view", "month"}, {"calendarView", "month"}}));

    p.setView("en", PlannerView::lists);
    // The lists are not a calendar view, so calendarView still remembers the month to return to.
    EXPECT_EQ(storedSettings()["en"], (Json{{"view", "lists"}, {"calendarView", "month"}}));
    const int before = int(changed.count());
    p.setView("en", PlannerView::lists);
    EXPECT_EQ(changed.count(), before) << "the same view again changes nothing";

    PlannerSettings chosen = p.settingsFor("en", 0);
    chosen.calendar = "hebrew";
    p.saveSettings("en", chosen);
    EXPECT_EQ(storedSettings()["en"]["calendar"], "hebrew");
    const int after = int(changed.count());
    // Saving equal settings sends no second signal, just like setting the same view twice.
    p.saveSettings("en", chosen);
    EXPECT_EQ(changed.count(), after);
}

// Unlike an early view, early settings are dropped: the call starts the load, and the calendar is
// still Gregorian afterwards.
TEST_F(PlannerProviderStateTest, SettingsSavedBeforeLoadingAreNotStored) {
    PlannerProvider &p = make();
    PlannerSettings s;
    s.calendar = "hebrew";
    p.saveSettings("en", s);
    settleStartedWork();
    EXPECT_TRUE(p.isLoaded()) << "the call starts the load";
    EXPECT_EQ(p.settingsFor("en", 0).calendar, "gregory");
}

// The load is still running when the logout comes. If it were allowed to finish, the stored week
// start of 3 would return after the reset. The later load starts afresh on an empty store and
// yields the passed 0.
TEST_F(PlannerProviderStateTest, ALogoutDuringTheLoadDropsItAndClearsTheStore) {
    preferences().setString("planner_settings", R"({"en": {"weekStart": 3}})");
    PlannerProvider &p = make();
    detach(p.ensureLoaded(), &p, "test");
    p.requestLists();
    p.resetForLogout();
    settleStartedWork();
    EXPECT_FALSE(p.isLoaded());
    EXPECT_FALSE(preferences().contains("planner_settings"));
    // The logout also withdraws a lists request that nobody has taken yet.
    EXPECT_FALSE(p.takeListsRequest());
    await(p.ensureLoaded());
    EXPECT_TRUE(p.isLoaded());
    EXPECT_EQ(p.settingsFor("en", 0).weekStart, 0);
}

// Taking the request clears it without a signal, so a listener that takes it in response to
// changed does not trigger itself again.
TEST_F(PlannerProviderStateTest, TheListsRequestIsOneShot) {
    PlannerProvider &p = make();
    QSignalSpy changed(&p, &PlannerProvider::changed);
    p.requestLists();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(p.takeListsRequest());
    EXPECT_FALSE(p.takeListsRequest());
    EXPECT_EQ(changed.count(), 1);
}

// The number 0 is not false, so the panel stays open, and an empty list id reads as none. An
// array, broken JSON or a missing entry gives the open panel with no list.
TEST_F(PlannerProviderStateTest, PanelPreferenceOnlyClosesOnFalse) {
    struct Case {
        const char *stored;
        std::optional<QString> list;
        bool open;
    } cases[] = {
        {R"({"list": "", "open": 0})", std::nullopt, true},
        {R"({"list": "list-1", "open": false})", QStringLiteral("list-1"), false},
        {R"([1, 2])", std::nullopt, true},
        {"not json", std::nullopt, true},
        {nullptr, std::nullopt, true},
    };
    for (const Case &c : cases) {
        // A null case removes the entry; otherwise the text of the case before it would still be
        // stored.
        if (c.stored)
            preferences().setString("planner_panel", QString::fromLatin1(c.stored));
        else
            preferences().remove("planner_panel");
        // The temporary store lives to the end of the full expression, so it outlasts the load
        // being awaited.
        const PlannerPanelState state =
            await(PlannerPanelStore([this]() -> Preferences & { return preferences(); }).load());
        EXPECT_EQ(state.list, c.list) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(state.open, c.open) << (c.stored ? c.stored : "absent");
    }
    await(PlannerPanelStore([this]() -> Preferences & { return preferences(); }).save(QStringLiteral("list-2"), false));
    EXPECT_EQ(preferences().getString("planner_panel"), R"({"open":false,"list":"list-2"})");
}

// Bad elements are dropped one by one and do not fail the whole reply. Flags count when they are
// true itself, not 1.
TEST_F(PlannerProviderStateTest, RepliesAreReadElementByElement) {
    answer = [](const QString &path, const QString &) -> Json {
        if (path.startsWith("/v1/calendar/events"))
            return Json::parse(R"({"data": {"events": [
                {"id": "a", "sub_ugid": "s1", "all_day": true, "start_date": "2024-03-01", "end_date": "2024-03-02", "title": 5},
                {"id": "b", "sub_ugid": "s1", "all_day": true, "start_date": "2024-13-01", "end_date": "2024-03-02"},
                {"id": "c", "sub_ugid": "s1", "all_day": false},
                {"id": 4, "sub_ugid": "s1", "start_ms": 1},
                {"id": "d", "sub_ugid": "s1", "start_ms": 1709726400000.7, "floating": 1},
                "junk"],
              "calendars": [{"sub_ugid": "s1", "is_enabled": 1, "name": 7}, {"sub_ugid": "s1", "color": "#10B981", "is_enabled": true}, {"no": "id"}]}})");
        if (path == "/v1/calendar/subscriptions") return Json::parse(R"({"data": {"calendars": "no", "max": 0}})");
        return Json::parse(R"({"data": {"enabled": true}})");
    };
    PlannerProvider &p = make();
    const auto events = await(p.loadEvents("2024-03-01", "2024-03-31"));
    ASSERT_TRUE(events);
    // "a" and "d" remain. "b" has a month 13, "c" has no start, the fourth has a number as its id,
    // and the last is no object. The title 5 becomes empty, and the fraction of the start time is
    // cut off.
    ASSERT_EQ(events->events.size(), 2);
    EXPECT_EQ(events->events[0].title, "");
    EXPECT_EQ(events->events[0].endDate, "2024-03-02");
    EXPECT_EQ(events->events[1].startMs, 1709726400000);
    EXPECT_FALSE(events->events[1].floating);
    // Calendars are keyed by their id, so the two entries for "s1" become one and the entry
    // without an id is left out.
    EXPECT_EQ(events->calendars.size(), 1);
    EXPECT_EQ(events->calendars["s1"].color, "#10B981") << "a later entry replaces an earlier one";
    EXPECT_EQ(sent.last(), "GET /v1/calendar/events?from=2024-03-01&to=2024-03-31");

    // Parsed separately, because the map keeps the later "s1". A missing colour takes the default,
    // and a numeric name becomes the text "7", whereas a numeric event title becomes empty.
    const auto first = OutsideCalendar::fromJson(Json::parse(R"({"sub_ugid": "s1", "is_enabled": 1, "name": 7})"));
    EXPECT_EQ(first->color, "#8EA2CC");
    EXPECT_FALSE(first->isEnabled);
    EXPECT_EQ(first->name, "7");
    EXPECT_EQ(first->copyWith(QStringLiteral("#EC4899"), true).lastStatus, first->lastStatus);

    const auto subs = await(p.loadSubscriptions());
    ASSERT_TRUE(subs);
    EXPECT_TRUE(subs->calendars.isEmpty());
    // A maximum of 0 is not accepted and gives way to 10; calendars that are not a list read as
    // none.
    EXPECT_EQ(subs->max, 10);
    EXPECT_EQ(await(p.loadFeed()), CalendarFeed::disabled()) << "enabled without an address";

    // Keys that are not days never reach the query.
    const int asked = int(sent.size());
    EXPECT_FALSE(await(p.loadEvents("2024-03-01&x=1", "2024-03-31")));
    EXPECT_EQ(sent.size(), asked);
}

// The second load begins while the first is pending, yet a single request goes out. The reply's
// text is trimmed, and its "hidden" is the string "true", not a boolean, so the decision is still
// shown.
TEST_F(PlannerProviderStateTest, TheDecisionIsAskedOncePerKeyAndStaysHiddenInThisRun) {
    answer = [](const QString &path, const QString &) -> Json {
        if (path.startsWith("/v1/review/decision"))
            return Json::parse(
                R"({"data": {"decision": {"week_start": "2024-03-18", "text": " Sleep ", "hidden": "true"}}})");
        return Json{{"data", Json::object()}};
    };
    PlannerProvider &p = make();
    detach(p.loadDecision("2024-03-18", "2024-03-20"), &p, "test");
    await(p.loadDecision("2024-03-18", "2024-03-20"));
    EXPECT_EQ(sent, QStringList{"GET /v1/review/decision?start=2024-03-18&today=2024-03-20"});
    ASSERT_TRUE(p.decisionFor("2024-03-18"));
    EXPECT_EQ(p.decisionFor("2024-03-18")->text, "Sleep");
    EXPECT_FALSE(p.decisionFor("2024-03-25"));
    // The call takes today alone; the week start in the body comes from the decision already
    // loaded.
    EXPECT_TRUE(await(p.hideDecision("2024-03-20")));
    EXPECT_EQ(bodies.last(), (Json{{"start", "2024-03-18"}, {"today", "2024-03-20"}, {"hidden", true}}));
    EXPECT_FALSE(p.decisionFor("2024-03-18"));
    p.decisionChanged();
    await(p.loadDecision("2024-03-18", "2024-03-20"));
    // The three requests are the first load, the hiding and the new load.
    EXPECT_EQ(sent.size(), 3) << "a new revision asks again";
    // The new reply contains the same decision still not marked as hidden, so it is the provider's
    // own memory of the week that keeps it away.
    EXPECT_FALSE(p.decisionFor("2024-03-18")) << "hidden earlier in this run";

    token.clear();
    // The new revision would normally cause another request, so the unchanged count is due to the
    // empty token and not to the earlier answer.
    p.decisionChanged();
    await(p.loadDecision("2024-03-18", "2024-03-20"));
    EXPECT_FALSE(await(p.loadEvents("2024-03-01", "2024-03-02")));
    EXPECT_EQ(sent.size(), 3) << "nothing is asked signed out";
}

}  // namespace
}  // namespace quillory::test
