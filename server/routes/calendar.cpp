// Outside calendar paths: the account's subscriptions to the feeds the
// service holds, their events by span, and the private link of the
// account's dated todos. Nothing here fetches an address: a pasted address is
// checked and then looked up among the held feeds.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "calendar_feeds.h"
#include "crypto.h"
#include "ical_feed.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

using nlohmann::json;

// Counted in bytes of the address as sent, before it is looked up.
constexpr std::size_t kMaxUrlLength = 2048;

// Builds the error without throwing it, so callers write "throw refused(...)". The code travels
// beside the message, which lets a client tell the cases apart without reading the text.
ApiError refused(const std::string &code, const std::string &message) {
    return ApiError(400, message, json{{"code", code}});
}

// Reads the columns by position, so the order must match kColumns: a column added there in the
// middle would shift every index after it. A NULL last_status goes out as JSON null, not as an
// empty string.
json rowOf(const Row &r) {
    return {{"sub_ugid", asText(r[0])},
            {"name", asText(r[1])},
            {"color", asText(r[2])},
            {"url_host", asText(r[3])},
            {"is_enabled", asInt(r[4]) != 0},
            {"last_status", std::holds_alternative<std::nullptr_t>(r[5]) ? json(nullptr) : json(asText(r[5]))}};
}

// Shared by the queries whose rows go to rowOf. The full address and the calendar's body are not
// in it, so an answer shows only the host of the address.
constexpr const char *kColumns = "sub_ugid, name, color, url_host, is_enabled, last_status";

// Starts from an empty array, so an account without subscriptions gets [] and not null. The order
// by seq is the one events() uses too.
json subscriptionsOf(Store &store, const std::string &account) {
    json out = json::array();
    for (const auto &r : store.query(
             std::string("SELECT ") + kColumns + " FROM calendar_subscriptions WHERE account_ugid = ? ORDER BY seq",
             {account}))
        out.push_back(rowOf(r));
    return out;
}

// The account condition makes another account's id give the same 404 as an unknown one. Callers
// then update or delete by sub_ugid alone, which is right only because this lookup came first.
Row ownSubscription(Call &call) {
    const std::string id = call.requireString("sub_ugid", 64);
    const auto row = call.services.store->queryOne(
        std::string("SELECT ") + kColumns + " FROM calendar_subscriptions WHERE account_ugid = ? AND sub_ugid = ?",
        {call.account().ugid, id});
    if (!row) throw ApiError(404, "Calendar not found");
    return *row;
}

// An absent or null colour gives the default, but a colour that is sent and malformed is an error.
// "#8ea2cc" passes; "#abc" and "red" do not.
std::string colorOf(const json &body) {
    static const std::regex pattern("^#[0-9A-Fa-f]{6}$");
    const auto it = body.find("color");
    if (it == body.end() || it->is_null()) return "#8EA2CC";
    if (!it->is_string() || !std::regex_match(it->get<std::string>(), pattern))
        throw ApiError(400, "Missing or invalid field: color");
    return it->get<std::string>();
}

json addSubscription(Call &call) {
    const json &body = call.object();
    const auto url = body.find("url");
    // A missing address, one of the wrong type and one that is too long share the code
    // invalid_url.
    if (url == body.end() || !url->is_string() || url->get<std::string>().size() > kMaxUrlLength)
        throw refused("invalid_url", "This address is not a web address");
    const std::string color = colorOf(body);
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    // A failed read is reported through a non-empty code, not by an exception. It runs before the
    // transaction, which then covers only the work on the account's own rows.
    const calendar_feeds::Read read = calendar_feeds::read(store, url->get<std::string>());
    if (!read.code.empty()) throw refused(read.code, read.message);
    // Lookup, count and insert belong together, since the count must still hold when the row is
    // written. The lookup compares the address as read returned it, not the text that was sent. It
    // precedes the limit, so an account that is full can still add a calendar it already has and
    // get its row back.
    return store.transaction([&] {
        // An address already held is the same calendar: its row comes back,
        // so its events are not shown twice.
        if (const auto held = store.queryOne(
                std::string("SELECT ") + kColumns + " FROM calendar_subscriptions WHERE account_ugid = ? AND url = ?",
                {account, read.url}))
            return json{{"data", rowOf(*held)}};
        const auto count = asInt(
            (*store.queryOne("SELECT COUNT(*) FROM calendar_subscriptions WHERE account_ugid = ?", {account}))[0]);
        const int max = call.services.options.maxCalendarSubscriptions;
        // With a maximum of 5, an account holding 4 may add one more and an account holding 5 is
        // refused.
        if (count >= max) throw refused("limit", "At most " + std::to_string(max) + " calendars");
        const json row = calendar_feeds::insert(store, account, read, color);
        return json{{"data", row}};
    });
}

json updateSubscription(Call &call) {
    const Row row = ownSubscription(call);
    const json &body = call.object();
    // The whole request is checked before any of it is written.
    std::optional<std::string> color;
    // The guard is needed because colorOf turns a missing colour into the default: without it, a
    // request that sends only is_enabled would reset the colour.
    if (const auto it = body.find("color"); it != body.end() && !it->is_null()) color = colorOf(body);
    std::optional<bool> enabled;
    if (const auto it = body.find("is_enabled"); it != body.end() && !it->is_null()) {
        // Only a JSON true or false is accepted; 1 or "true" gives 400.
        if (!it->is_boolean()) throw ApiError(400, "Missing or invalid field: is_enabled");
        enabled = it->get<bool>();
    }
    Store &store = *call.services.store;
    // Both changes are written or neither. A request with neither field writes nothing and still
    // gets the normal answer.
    store.transaction([&] {
        if (color)
            store.exec("UPDATE calendar_subscriptions SET color = ? WHERE sub_ugid = ?", {*color, asText(row[0])});
        if (enabled)
            store.exec("UPDATE calendar_subscriptions SET is_enabled = ? WHERE sub_ugid = ?",
                       {std::int64_t(*enabled ? 1 : 0), asText(row[0])});
    });
    return {{"data", nullptr}};
}

// A feed that cannot be read is not an error answer here: the code is stored as last_status and
// the row is returned as usual. Body and name keep their last good values, so the calendar goes on
// showing its earlier events.
json refreshSubscription(Call &call) {
    const Row row = ownSubscription(call);
    Store &store = *call.services.store;
    // The address needs its own query because kColumns leaves it out; the row is known to exist
    // from ownSubscription.
    const auto url = store.queryOne("SELECT url FROM calendar_subscriptions WHERE sub_ugid = ?", {asText(row[0])});
    const calendar_feeds::Read read = calendar_feeds::read(store, asText((*url)[0]));
    if (read.code.empty())
        store.exec("UPDATE calendar_subscriptions SET body = ?, name = ?, last_status = 'ok' WHERE sub_ugid = ?",
                   {read.text, read.name, asText(row[0])});
    else
        store.exec("UPDATE calendar_subscriptions SET last_status = ? WHERE sub_ugid = ?", {read.code, asText(row[0])});
    // Read again, since the row fetched at the start still holds the old name and status.
    return {{"data", rowOf(*store.queryOne(
                         std::string("SELECT ") + kColumns + " FROM calendar_subscriptions WHERE sub_ugid = ?",
                         {asText(row[0])}))}};
}

// Shares `cap` between calendars wanting `wants`: each gets what it wants up
// to an equal share, and what the smaller ones leave goes to the others.
std::vector<std::size_t> fairShares(const std::vector<std::size_t> &wants, std::size_t cap) {
    // With wants of 10, 500 and 700 and a cap of 1000, the first round offers 333 each: 10, 333
    // and 333 are given and 324 are left. The second round offers 162 to the two still open, which
    // ends at 10, 495 and 495.
    std::vector<std::size_t> shares(wants.size(), 0);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < wants.size(); ++i) open.push_back(i);
    std::size_t left = cap;
    while (!open.empty() && left > 0) {
        // The floor of 1 keeps the loop moving when fewer are left than calendars are open: 2 left
        // for 3 calendars would divide to 0 and never end. The first two then get one each.
        const std::size_t share = std::max<std::size_t>(1, left / open.size());
        std::vector<std::size_t> still;
        for (const std::size_t i : open) {
            // Bounded by the equal share, by what this calendar still lacks and by what is left,
            // so no subtraction here can go below zero and the shares never add up to more than
            // the cap.
            const std::size_t give = std::min({share, wants[i] - shares[i], left});
            shares[i] += give;
            left -= give;
            // A satisfied calendar leaves the round, including one that wanted nothing, so the
            // next division is among those still short.
            if (shares[i] < wants[i]) still.push_back(i);
        }
        open = std::move(still);
    }
    return shares;
}

// Expands each enabled calendar, trims the results to a common cap, then adds notes to the
// subscription list so the client knows which calendars are incomplete.
json events(Call &call) {
    const std::string from = call.request.get_param_value("from");
    const std::string to = call.request.get_param_value("to");
    // A missing parameter arrives as an empty string. The same day for both ends is allowed; only
    // an end before the start is refused.
    const auto first = ical::epochDay(from), last = ical::epochDay(to);
    if (!first || !last || *last < *first) throw ApiError(400, "Missing or invalid field: from, to");
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    const FeedBudget &limits = call.services.options.feeds;
    // Fixed once for the whole request. Each calendar's deadline is the earlier of this and its
    // own allowance, so with 2 seconds per request and 1 per calendar, two slow calendars leave no
    // time for a third.
    const auto requestEnd = std::chrono::steady_clock::now() + limits.perRequest;

    // Each calendar expands on its own budget, up to the whole cap; the cap
    // is then shared so that a large calendar does not hide the others.
    struct Expanded {
        std::string ugid;
        json events = json::array();
        ical::Expansion how;
    };
    std::vector<Expanded> calendars;
    for (const auto &r : store.query(
             "SELECT sub_ugid, body FROM calendar_subscriptions WHERE account_ugid = ? AND is_enabled = 1 ORDER BY seq",
             {account})) {
        // Only the id is given; events keeps its initializer, an empty array, so a calendar
        // without events counts as 0.
        Expanded e{asText(r[0])};
        ical::Budget budget;
        budget.steps = limits.steps;
        budget.deadline = std::min(requestEnd, std::chrono::steady_clock::now() + limits.perCalendar);
        // Points at the shared flag and does not copy it, so a change made while the expansion
        // runs can still be seen.
        budget.stop = &call.services.stopping;
        // Each calendar may fill the whole cap by itself, so the total can exceed it until the
        // shares are applied.
        e.how = ical::expand(asText(r[1]), e.ugid, from, to, e.events, ical::kMaxOccurrences, budget);
        calendars.push_back(std::move(e));
    }
    std::vector<std::size_t> wants;
    for (const auto &c : calendars) wants.push_back(c.events.size());
    const std::vector<std::size_t> shares = fairShares(wants, ical::kMaxOccurrences);
    json out = json::array();
    std::map<std::string, const Expanded *> byUgid;
    for (std::size_t i = 0; i < calendars.size(); ++i) {
        Expanded &c = calendars[i];
        // Keeps the first events in the order the expansion wrote them. The cut flag may already
        // be set by the expansion; trimming here sets it as well.
        if (c.events.size() > shares[i]) {
            c.events.erase(c.events.begin() + static_cast<std::ptrdiff_t>(shares[i]), c.events.end());
            c.how.cut = true;
        }
        for (auto &row : c.events) out.push_back(std::move(row));
        // The pointer stays valid because the vector no longer grows once this loop has begun. The
        // event rows were moved out above, so only the flags in "how" may be read through it.
        byUgid[c.ugid] = &c;
    }
    json list = subscriptionsOf(store, account);
    for (auto &row : list) {
        const auto it = byUgid.find(row["sub_ugid"].get<std::string>());
        // The list includes disabled calendars, which were not expanded and so have no entry.
        if (it == byUgid.end()) continue;
        if (it->second->how.cut) row["events_cut"] = true;
        // Events so far, and the reason there are no more.
        if (it->second->how.overBudget) row["last_status"] = "parse_timeout";
    }
    return {{"data", {{"events", std::move(out)}, {"calendars", std::move(list)}}}};
}

// ---- The account's own feed -------------------------------------------------

json feedOf(Call &call) {
    const auto row = call.services.store->queryOne("SELECT token FROM calendar_feed_links WHERE account_ugid = ?",
                                                   {call.account().ugid});
    // A missing row is what "off" means; there is no separate flag.
    if (!row) return {{"enabled", false}, {"url", nullptr}, {"webcal_url", nullptr}};
    const std::string base = call.services.baseUrl();
    const std::string url = base + "/feeds/" + asText((*row)[0]) + ".ics";
    const auto scheme = url.find("://");
    return {{"enabled", true}, {"url", url}, {"webcal_url", "webcal" + url.substr(scheme)}};
}

// "enable" on a feed that is already on changes nothing and keeps its token, so calendars that use
// the address go on working; "reset" makes a new token in either state. "disable" without a link
// deletes nothing and still succeeds.
json feedAction(Call &call, const std::string &action) {
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    const bool exists =
        store.queryOne("SELECT 1 FROM calendar_feed_links WHERE account_ugid = ?", {account}).has_value();
    if (action == "disable") {
        store.exec("DELETE FROM calendar_feed_links WHERE account_ugid = ?", {account});
    } else if (action == "reset" || !exists) {
        // A new token: the old address stops working.
        store.exec("INSERT OR REPLACE INTO calendar_feed_links (account_ugid, token) VALUES (?, ?)",
                   {account, crypto::randomHex(24)});
    }
    return {{"data", feedOf(call)}};
}

// The token alone selects the account: this handler has no Call and no signed-in account, as it
// answers calendar programs that know just the address.
void serveFeed(Services &services, const httplib::Request &req, httplib::Response &res) {
    const std::string token = req.matches[1].str();
    const auto owner =
        services.store->queryOne("SELECT account_ugid FROM calendar_feed_links WHERE token = ?", {token});
    if (!owner) {
        res.status = 404;
        res.set_content("Not found", "text/plain; charset=utf-8");
        return;
    }
    std::vector<ical::FeedTodo> todos;
    for (const auto &r : services.store->query(
             "SELECT todo_ugid, body FROM todos WHERE account_ugid = ? AND deleted = 0 ORDER BY rowid",
             {asText((*owner)[0])})) {
        // Parsing without exceptions turns broken text into a value that is not an object, so one
        // bad row is skipped and the rest of the feed is still served.
        const json body = json::parse(asText(r[1]), nullptr, false);
        if (!body.is_object()) continue;
        const auto due = body.find("due_date");
        if (due == body.end() || !due->is_string()) continue;
        if (body.value("is_skipped", false) == true) continue;
        const auto title = body.find("title");
        todos.push_back({asText(r[0]), title != body.end() && title->is_string() ? title->get<std::string>() : "",
                         due->get<std::string>()});
    }
    res.status = 200;
    res.set_content(ical::writeCalendar("Quillory", todos), "text/calendar; charset=utf-8");
}

}  // namespace

void addCalendarRoutes(Router &router) {
    router.get("/v1/calendar/events", Access::Account, events);
    router.get("/v1/calendar/subscriptions", Access::Account, [](Call &call) -> json {
        return {{"data",
                 {{"calendars", subscriptionsOf(*call.services.store, call.account().ugid)},
                  {"max", call.services.options.maxCalendarSubscriptions}}}};
    });
    router.post("/v1/calendar/subscriptions", Access::Account, addSubscription);
    router.post("/v1/calendar/subscriptions/update", Access::Account, updateSubscription);
    router.post("/v1/calendar/subscriptions/refresh", Access::Account, refreshSubscription);
    router.post("/v1/calendar/subscriptions/delete", Access::Account, [](Call &call) -> json {
        const Row row = ownSubscription(call);
        call.services.store->exec("DELETE FROM calendar_subscriptions WHERE sub_ugid = ?", {asText(row[0])});
        return {{"data", nullptr}};
    });
    router.get("/v1/calendar/feed", Access::Account, [](Call &call) -> json { return {{"data", feedOf(call)}}; });
    // Each handler holds its own copy of the action name, because it runs long after the loop is
    // over.
    for (const char *action : {"enable", "disable", "reset"})
        router.post(std::string("/v1/calendar/feed/") + action, Access::Account,
                    [action = std::string(action)](Call &call) { return feedAction(call, action); });
    // The page handler keeps this reference, so the services must outlive the routes.
    Services &services = router.services();
    router.page("GET", R"(/feeds/([0-9a-f]{16,64})\.ics)",
                [&services](const httplib::Request &req, httplib::Response &res) { serveFeed(services, req, res); });
}

}  // namespace qserver
