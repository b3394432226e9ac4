#include "ical_feed.h"

#include <libical/ical.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <vector>

namespace qserver::ical {

namespace {

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

ComponentPtr parse(const std::string &text) {
    if (text.size() > kMaxFeedBytes) return nullptr;
    icalcomponent *root = icalparser_parse_string(text.c_str());
    if (!root) return nullptr;
    ComponentPtr owned(root);
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) return owned;
    // Several top-level components come wrapped in an XROOT.
    icalcomponent *inner = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
    if (!inner) return nullptr;
    icalcomponent_remove_component(root, inner);
    return ComponentPtr(inner);
}

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The zone of a time, from the feed's own VTIMEZONE or the system's data.
const icaltimezone *zoneOf(icalcomponent *calendar, icalproperty *prop, icaltimetype t) {
    if (t.is_date || icaltime_is_utc(t)) return nullptr;
    icalparameter *param = prop ? icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER) : nullptr;
    if (!param) return nullptr;
    const char *tzid = icalparameter_get_tzid(param);
    if (!tzid) return nullptr;
    if (icaltimezone *own = icalcomponent_get_timezone(calendar, tzid)) return own;
    return icaltimezone_get_builtin_timezone(tzid);
}

struct Collector {
    std::vector<std::int64_t> starts;
};

void collect(icalcomponent *, struct icaltime_span *span, void *data) {
    auto *c = static_cast<Collector *>(data);
    // Bounded apart from the reply's own limit: a rule can make many.
    if (c->starts.size() <= kMaxOccurrences) c->starts.push_back(static_cast<std::int64_t>(span->start));
}

// The instant of a time as the expansion counts it: zoned times in UTC,
// floating and date values as if written in UTC.
std::int64_t secondsOf(icaltimetype t, const icaltimezone *zone) {
    icaltimetype copy = t;
    if (zone) {
        icaltimetype zoned = t;
        zoned.zone = zone;
        copy = icaltime_convert_to_zone(zoned, icaltimezone_get_utc_timezone());
    }
    copy.zone = icaltimezone_get_utc_timezone();
    if (copy.is_date) {
        copy.is_date = 0;
        copy.hour = copy.minute = copy.second = 0;
    }
    return static_cast<std::int64_t>(icaltime_as_timet_with_zone(copy, icaltimezone_get_utc_timezone()));
}

icaltimetype utcMidnight(std::int64_t epochDay) {
    icaltimetype t =
        icaltime_from_timet_with_zone(static_cast<time_t>(epochDay * 86400), 0, icaltimezone_get_utc_timezone());
    return t;
}

}  // namespace

std::optional<std::int64_t> epochDay(const std::string &dayKey) {
    static const std::regex pattern("^([0-9]{4})-([0-9]{2})-([0-9]{2})$");
    std::smatch m;
    if (!std::regex_match(dayKey, m, pattern)) return std::nullopt;
    const int y = std::stoi(m[1]), mo = std::stoi(m[2]), d = std::stoi(m[3]);
    if (y < 1900 || y > 2200 || mo < 1 || mo > 12 || d < 1) return std::nullopt;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > lengths[mo - 1] + (mo == 2 && leap ? 1 : 0)) return std::nullopt;
    return daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
}

std::string dayKeyOf(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y + (m <= 2)), m, d);
    return buf;
}

std::optional<FeedInfo> inspect(const std::string &text) {
    ComponentPtr calendar = parse(text);
    if (!calendar) return std::nullopt;
    FeedInfo info;
    for (icalproperty *p = icalcomponent_get_first_property(calendar.get(), ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(calendar.get(), ICAL_X_PROPERTY)) {
        const char *name = icalproperty_get_x_name(p);
        const char *value = icalproperty_get_x(p);
        if (name && value && std::string(name) == "X-WR-CALNAME") info.name = value;
    }
    return info;
}

void expand(const std::string &text, const std::string &subUgid, const std::string &from, const std::string &to,
            nlohmann::json &out, std::size_t room) {
    const auto first = epochDay(from), last = epochDay(to);
    if (!first || !last || *last < *first || room == 0) return;
    ComponentPtr calendar = parse(text);
    if (!calendar) return;
    const std::int64_t rangeStart = *first * 86400, rangeEnd = (*last + 1) * 86400;
    // Timed occurrences one day wider on each side.
    const icaltimetype windowStart = utcMidnight(*first - 1), windowEnd = utcMidnight(*last + 2);

    // Moved occurrences: UID → the instants their RECURRENCE-ID replaces.
    std::map<std::string, std::set<std::int64_t>> moved;
    std::vector<icalcomponent *> events;
    for (icalcomponent *e = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
        events.push_back(e);
        icalproperty *rid = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY);
        const char *uid = icalcomponent_get_uid(e);
        if (rid && uid) {
            const icaltimetype t = icalproperty_get_recurrenceid(rid);
            moved[uid].insert(secondsOf(t, zoneOf(calendar.get(), rid, t)));
        }
    }
    for (icalcomponent *e : events) {
        if (out.size() >= room) return;
        icalproperty *startProp = icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY);
        if (!startProp) continue;
        const icaltimetype start = icalproperty_get_dtstart(startProp);
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) continue;
        const char *uidText = icalcomponent_get_uid(e);
        const std::string uid = uidText ? uidText : "";
        const char *summary = icalcomponent_get_summary(e);
        const bool allDay = start.is_date != 0;
        const icaltimezone *zone = zoneOf(calendar.get(), startProp, start);
        const bool floating = !allDay && !zone && !icaltime_is_utc(start);
        const bool isOverride = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) != nullptr;

        // Length in days of an all-day event; none given: one day.
        std::int64_t lengthDays = 1;
        if (allDay) {
            icalproperty *endProp = icalcomponent_get_first_property(e, ICAL_DTEND_PROPERTY);
            if (endProp) {
                const icaltimetype end = icalproperty_get_dtend(endProp);
                const std::int64_t days = (secondsOf(end, nullptr) - secondsOf(start, nullptr)) / 86400;
                if (days >= 1 && days <= 3660) lengthDays = days;
            }
        }

        std::vector<std::int64_t> starts;
        if (isOverride || !icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY)) {
            if (!icalcomponent_get_first_property(e, ICAL_RDATE_PROPERTY) || isOverride) {
                starts.push_back(secondsOf(start, zone));
            }
        }
        if (starts.empty()) {
            Collector c;
            icalcomponent_foreach_recurrence(e, windowStart, windowEnd, collect, &c);
            starts = std::move(c.starts);
            // libical counts zoned times in UTC already; floating and dates
            // come as if written in UTC, as wanted.
        }
        const auto movedHere = isOverride ? std::set<std::int64_t>() : moved[uid];
        std::set<std::int64_t> seen;
        for (const std::int64_t s : starts) {
            if (out.size() >= room) return;
            if (!seen.insert(s).second) continue;
            if (movedHere.count(s)) continue;
            nlohmann::json row = {{"sub_ugid", subUgid}, {"title", summary ? summary : ""}};
            if (allDay) {
                const std::int64_t day = floorDiv(s, 86400);
                std::int64_t endDay = day + lengthDays;
                if (endDay * 86400 <= rangeStart || day * 86400 >= rangeEnd) continue;
                const std::int64_t clippedStart = std::max(day, *first), clippedEnd = std::min(endDay, *last + 1);
                row["id"] = uid + "|" + dayKeyOf(day);
                row["all_day"] = true;
                row["start_date"] = dayKeyOf(clippedStart);
                row["end_date"] = dayKeyOf(clippedEnd);
            } else {
                if (s < rangeStart - 86400 || s >= rangeEnd + 86400) continue;
                row["id"] = uid + "|" + std::to_string(s * 1000);
                row["all_day"] = false;
                row["start_ms"] = s * 1000;
                row["floating"] = floating;
            }
            out.push_back(std::move(row));
        }
    }
}

std::string writeCalendar(const std::string &name, const std::vector<FeedTodo> &todos) {
    ComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quillory//Tasks//EN"));
    icalproperty *calName = icalproperty_new_x(name.c_str());
    icalproperty_set_x_name(calName, "X-WR-CALNAME");
    icalcomponent_add_property(calendar.get(), calName);
    for (const FeedTodo &t : todos) {
        const auto day = epochDay(t.day);
        if (!day) continue;
        icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_set_uid(event, t.uid.c_str());
        icalcomponent_set_summary(event, t.title.c_str());
        icaltimetype start = icaltime_null_date();
        const std::string key = dayKeyOf(*day), next = dayKeyOf(*day + 1);
        start = icaltime_from_string((key.substr(0, 4) + key.substr(5, 2) + key.substr(8, 2)).c_str());
        icaltimetype end = icaltime_from_string((next.substr(0, 4) + next.substr(5, 2) + next.substr(8, 2)).c_str());
        icalcomponent_set_dtstart(event, start);
        icalcomponent_set_dtend(event, end);
        icalcomponent_add_component(calendar.get(), event);
    }
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    std::string out = text ? text : "";
    free(text);
    return out;
}

}  // namespace qserver::ical
