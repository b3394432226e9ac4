/*
 * Turns iCalendar text into JSON rows for a range of days and writes dated tasks back out as a
 * calendar. Text goes through parse, which yields one owned VCALENDAR. From there expand first
 * collects the events and the occurrences that overrides replace, then walks each event's rules
 * under a shared Meter and keeps the earliest rows. Times are handled as seconds since 1970 and
 * dates as day numbers, which epochDay and dayKeyOf convert from and to text.
 */
#include "ical_feed.h"

#include <libical/ical.h>

#include <algorithm>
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

// Gives null for oversized or unreadable text and for text without a VCALENDAR. With several
// calendars, the first is used.
ComponentPtr parse(const std::string &text) {
    if (text.size() > kMaxFeedBytes) return nullptr;
    icalcomponent *root = icalparser_parse_string(text.c_str());
    if (!root) return nullptr;
    ComponentPtr owned(root);
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) return owned;
    // Several top-level components come wrapped in an XROOT.
    icalcomponent *inner = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
    if (!inner) return nullptr;
    // Detached first, because the wrapper is freed on return and would take the calendar with it,
    // leaving the new owner with a dangling pointer.
    icalcomponent_remove_component(root, inner);
    return ComponentPtr(inner);
}

// Day number with 1970-01-01 as 0. Years are counted from March, so the leap day comes last and
// month lengths follow one formula. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and
// doe 135080, and 584388 + 135080 - 719468 is 0.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Rounds down for a positive divisor. One second before 1970 is -1, which belongs to day -1, while
// plain division would give day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The zone of a time, from the feed's own VTIMEZONE or the system's data.
const icaltimezone *zoneOf(icalcomponent *calendar, icalproperty *prop, icaltimetype t) {
    // Null stands for dates, UTC times and times without a usable TZID; expand tells these apart
    // through is_date and icaltime_is_utc.
    if (t.is_date || icaltime_is_utc(t)) return nullptr;
    icalparameter *param = prop ? icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER) : nullptr;
    if (!param) return nullptr;
    const char *tzid = icalparameter_get_tzid(param);
    if (!tzid) return nullptr;
    // The feed's own definition comes first, since a feed may give a TZID its own rules.
    if (icaltimezone *own = icalcomponent_get_timezone(calendar, tzid)) return own;
    return icaltimezone_get_builtin_timezone(tzid);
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
        // Dates count as midnight, so dividing by 86400 gives their day number.
        copy.hour = copy.minute = copy.second = 0;
    }
    return static_cast<std::int64_t>(icaltime_as_timet_with_zone(copy, icaltimezone_get_utc_timezone()));
}

// At most `max` characters (code points), cut between characters.
std::string capText(const std::string &text, std::size_t max) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and aren't counted. With max 2 and the
        // text a, a two-byte letter, b, the count reaches 3 at byte index 3, so the first three
        // bytes are kept.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++chars > max) return text.substr(0, i);
    }
    return text;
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
    // February gets its extra day here: 2024-02-29 passes, while 2023-02-29 exceeds 28 and is
    // refused.
    if (d > lengths[mo - 1] + (mo == 2 && leap ? 1 : 0)) return std::nullopt;
    return daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
}

// The inverse of daysFromCivil. Day 0 becomes 719468, giving era 4, doe 135080, yoe 369 and doy
// 306; then mp is 10, which means January, so the March-based year 1969 is raised to 1970 and the
// result is 1970-01-01.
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
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y + (m <= 2)), m, d);
    return buf;
}

// Null means that the text doesn't parse as a calendar. One without the name property still
// succeeds, and if the property is repeated the last one counts.
std::optional<FeedInfo> inspect(const std::string &text) {
    ComponentPtr calendar = parse(text);
    if (!calendar) return std::nullopt;
    FeedInfo info;
    for (icalproperty *p = icalcomponent_get_first_property(calendar.get(), ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(calendar.get(), ICAL_X_PROPERTY)) {
        const char *name = icalproperty_get_x_name(p);
        const char *value = icalproperty_get_x(p);
        if (name && value && std::string(name) == "X-WR-CALNAME") info.name = capText(value, kMaxNameChars);
    }
    return info;
}

namespace {

// Counts the work of one expansion against its budget.
class Meter {
public:
    explicit Meter(const Budget &budget) : _budget(budget) {}
    // False once the budget is spent.
    bool step() {
        // Once spent it stays spent, so one exhausted rule also stops the remaining rules and
        // events of the same expansion.
        if (_spent) return false;
        if (++_steps > _budget.steps) return spend();
        // The clock and the stop flag are looked at every 256 steps to keep a step cheap, so a
        // passed deadline may go unnoticed for up to 255 more.
        if ((_steps & 255) == 0) {
            if (std::chrono::steady_clock::now() > _budget.deadline) return spend();
            if (_budget.stop && _budget.stop->load(std::memory_order_relaxed)) return spend();
        }
        return true;
    }
    bool spent() const { return _spent; }

private:
    bool spend() {
        _spent = true;
        return false;
    }
    const Budget &_budget;
    std::int64_t _steps = 0;
    bool _spent = false;
};

bool noByParts(const icalrecurrencetype &r) {
    const short *parts[] = {r.by_second,   r.by_minute,  r.by_hour,  r.by_day,    r.by_month_day,
                            r.by_year_day, r.by_week_no, r.by_month, r.by_set_pos};
    // The library marks an unused part by this value in its first slot.
    for (const short *p : parts)
        if (p[0] != ICAL_RECURRENCE_ARRAY_MAX) return false;
    return true;
}

std::int64_t unitSeconds(icalrecurrencetype_frequency freq) {
    switch (freq) {
        case ICAL_SECONDLY_RECURRENCE:
            return 1;
        case ICAL_MINUTELY_RECURRENCE:
            return 60;
        case ICAL_HOURLY_RECURRENCE:
            return 3600;
        case ICAL_DAILY_RECURRENCE:
            return 86400;
        case ICAL_WEEKLY_RECURRENCE:
            return 7 * 86400;
        default:
            // Zero marks months and years, whose length varies, so no fixed number of seconds can
            // be skipped.
            return 0;
    }
}

// Moves a rule of fixed steps close to `from` (seconds): each period holds
// exactly one occurrence, so the start moves by whole periods and COUNT
// loses as many. The start moves in its own wall time, as the rule walks.
// False when nothing of the rule is left.
bool jumpTowards(icalrecurrencetype &rule, icaltimetype &start, const icaltimezone *zone, std::int64_t from) {
    const std::int64_t unit = unitSeconds(rule.freq);
    // With BY parts a period may hold none or several occurrences, so counting periods would be
    // wrong; such rules are walked from their start.
    if (unit == 0 || !noByParts(rule) || rule.interval < 1) return true;
    const std::int64_t period = unit * rule.interval;
    // Short of the span by more than a change of offset (summer time) moves
    // a wall time: the walk there is cheap even by the second.
    const std::int64_t gap = from - 3 * 3600 - secondsOf(start, zone);
    if (gap <= 0) return true;
    // Rounded down, so the new start never passes the target. For every second day with a gap of
    // 864000 s, the period is 172800 s and 5 periods are skipped; a COUNT of 8 becomes 3.
    const std::int64_t periods = gap / period;
    if (periods == 0) return true;
    if (rule.count > 0) {
        // With COUNT 5 the last occurrence lies 4 periods after the start, so skipping 5 or more
        // leaves none.
        if (periods >= rule.count) return false;
        rule.count -= static_cast<int>(periods);
    }
    const std::int64_t seconds = periods * period;
    // Split into days and a rest below one day, since the total in seconds could exceed an int
    // over a long span.
    icaltime_adjust(&start, static_cast<int>(seconds / 86400), 0, 0, static_cast<int>(seconds % 86400));
    return true;
}

// The rule's occurrences in [from, to) seconds, in order; stops at `room`.
void walkRule(icalrecurrencetype rule, icaltimetype start, const icaltimezone *zone, std::int64_t from, std::int64_t to,
              std::size_t room, const Budget &budget, Meter &meter, std::vector<std::int64_t> &out) {
    if (budget.jump && !jumpTowards(rule, start, zone, from)) return;
    icalrecur_iterator *it = icalrecur_iterator_new(rule, start);
    if (!it) return;
    std::size_t found = 0;
    while (meter.step()) {
        const icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t)) break;
        // Each occurrence is converted by itself, so a 09:00 meeting stays at 09:00 local time
        // when the zone's offset changes.
        const std::int64_t s = secondsOf(t, zone);
        if (s >= to) break;
        // Occurrences before the window still cost a step, which bounds rules that start long ago
        // and can't be jumped.
        if (s < from) continue;
        out.push_back(s);
        // Stops at room + 1, not at room, so that trim can notice there was more than fits and
        // report the cut.
        if (++found > room) break;
    }
    icalrecur_iterator_free(it);
}

// The instants of a date-time list property (RDATE, EXDATE), each in the
// zone its own TZID names.
std::vector<std::int64_t> listInstants(icalcomponent *calendar, icalcomponent *event, icalproperty_kind kind) {
    std::vector<std::int64_t> out;
    for (icalproperty *p = icalcomponent_get_first_property(event, kind); p;
         p = icalcomponent_get_next_property(event, kind)) {
        icaltimetype t;
        if (kind == ICAL_RDATE_PROPERTY) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
            // An RDATE may carry a period instead of a single time; its start is then the
            // occurrence.
            t = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        } else {
            t = icalproperty_get_exdate(p);
        }
        if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) continue;
        out.push_back(secondsOf(t, zoneOf(calendar, p, t)));
    }
    return out;
}

}  // namespace

// Appends rows for the days from..to, both included, to out. A malformed or reversed range, a room
// of 0 or unreadable text gives the default result and adds nothing.
Expansion expand(const std::string &text, const std::string &subUgid, const std::string &from, const std::string &to,
                 nlohmann::json &out, std::size_t room, const Budget &budget) {
    Expansion result;
    const auto first = epochDay(from), last = epochDay(to);
    if (!first || !last || *last < *first || room == 0) return result;
    ComponentPtr calendar = parse(text);
    if (!calendar) return result;
    Meter meter(budget);
    // Half-open in seconds: for day 10 alone the range is 864000 to 950400, and the window below
    // is 777600 to 1036800. The wider window is needed because a time's local day can differ from
    // its UTC day.
    const std::int64_t rangeStart = *first * 86400, rangeEnd = (*last + 1) * 86400;
    // Timed occurrences one day wider on each side.
    const std::int64_t windowStart = rangeStart - 86400, windowEnd = rangeEnd + 86400;

    // Moved occurrences: UID → the instants their RECURRENCE-ID replaces.
    std::map<std::string, std::set<std::int64_t>> moved;
    // Collected in a pass of their own, because an override may stand after the event it changes
    // and must be known before that event is expanded.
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
    // Rows with their instants, so the earliest are kept when cut.
    std::vector<std::pair<std::int64_t, nlohmann::json>> rows;
    const auto trim = [&] {
        // A stable sort, so rows of the same instant keep the feed's order and a cut gives the
        // same rows for the same input.
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        if (rows.size() > room) {
            rows.resize(room);
            result.cut = true;
        }
    };
    for (icalcomponent *e : events) {
        if (meter.spent()) break;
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
        // An event with RECURRENCE-ID stands for one occurrence and adds its own start alone;
        // rules and date lists on it are ignored.
        const bool isOverride = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) != nullptr;

        // Length in days of an all-day event; none given: one day.
        std::int64_t lengthDays = 1;
        if (allDay) {
            icalproperty *endProp = icalcomponent_get_first_property(e, ICAL_DTEND_PROPERTY);
            if (endProp) {
                const icaltimetype end = icalproperty_get_dtend(endProp);
                // DTEND is the first day after the event: 1 May to 3 May gives 2 days. A length
                // outside 1 to 3660 falls back to one day.
                const std::int64_t days = (secondsOf(end, nullptr) - secondsOf(start, nullptr)) / 86400;
                if (days >= 1 && days <= 3660) lengthDays = days;
            }
        }
        // All-day spans that began before the window still touch it.
        const std::int64_t from = allDay ? windowStart - lengthDays * 86400 : windowStart;

        // DTSTART counts as an occurrence even without a rule. A rule normally yields it again,
        // and seen below drops the repeat.
        std::vector<std::int64_t> starts{secondsOf(start, zone)};
        if (!isOverride) {
            for (icalproperty *p = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY); p;
                 p = icalcomponent_get_next_property(e, ICAL_RRULE_PROPERTY)) {
                icaltimetype zonedStart = start;
                if (zone) zonedStart.zone = zone;
                walkRule(icalproperty_get_rrule(p), zonedStart, zone, from, windowEnd, room, budget, meter, starts);
            }
            for (const std::int64_t s : listInstants(calendar.get(), e, ICAL_RDATE_PROPERTY)) starts.push_back(s);
        }
        std::set<std::int64_t> excluded;
        if (!isOverride) {
            for (const std::int64_t s : listInstants(calendar.get(), e, ICAL_EXDATE_PROPERTY)) excluded.insert(s);
            const auto it = moved.find(uid);
            // Takes the replaced instants out of the main event. Overrides skip this step; one
            // that changes just the title keeps its instant and would otherwise remove itself.
            if (it != moved.end()) excluded.insert(it->second.begin(), it->second.end());
        }
        std::set<std::int64_t> seen;
        for (const std::int64_t s : starts) {
            if (!seen.insert(s).second || excluded.count(s)) continue;
            nlohmann::json row = {{"sub_ugid", subUgid}, {"title", summary ? summary : ""}};
            if (allDay) {
                const std::int64_t day = floorDiv(s, 86400);
                std::int64_t endDay = day + lengthDays;
                // The end day is exclusive: a two-day event from day 8 ends at day 10 and is left
                // out of a range that begins on day 10.
                if (endDay * 86400 <= rangeStart || day * 86400 >= rangeEnd) continue;
                const std::int64_t clippedStart = std::max(day, *first), clippedEnd = std::min(endDay, *last + 1);
                // Built from the real start day, not the clipped one, so an occurrence has the
                // same id whichever range is asked for.
                row["id"] = uid + "|" + dayKeyOf(day);
                row["all_day"] = true;
                row["start_date"] = dayKeyOf(clippedStart);
                row["end_date"] = dayKeyOf(clippedEnd);
            } else {
                if (s < windowStart || s >= windowEnd) continue;
                row["id"] = uid + "|" + std::to_string(s * 1000);
                row["all_day"] = false;
                row["start_ms"] = s * 1000;
                row["floating"] = floating;
            }
            rows.emplace_back(s, std::move(row));
        }
        // Trimming at twice the room keeps memory bounded across many events without sorting after
        // each one. The rows dropped are the latest, so they can't belong to the final result.
        if (rows.size() > 2 * room) trim();
    }
    trim();
    // Rows found before the budget ran out are still returned; this flag tells the caller that the
    // list may be incomplete.
    result.overBudget = meter.spent();
    for (auto &row : rows) out.push_back(std::move(row.second));
    return result;
}

// Writes each task as an all-day event. A task whose day isn't a valid date is left out, and the
// rest are still written.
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
        // The end is the following day because DTEND is exclusive; going through day numbers
        // carries over months and years, so 2024-12-31 gives 2025-01-01.
        const std::string key = dayKeyOf(*day), next = dayKeyOf(*day + 1);
        // Eight digits without a time part, such as 20241231, are read as a date, which makes the
        // event all-day.
        start = icaltime_from_string((key.substr(0, 4) + key.substr(5, 2) + key.substr(8, 2)).c_str());
        icaltimetype end = icaltime_from_string((next.substr(0, 4) + next.substr(5, 2) + next.substr(8, 2)).c_str());
        icalcomponent_set_dtstart(event, start);
        icalcomponent_set_dtend(event, end);
        // From here the calendar owns the event and frees it with itself.
        icalcomponent_add_component(calendar.get(), event);
    }
    // The _r form returns memory that belongs to the caller, so it is copied and then freed.
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    std::string out = text ? text : "";
    free(text);
    return out;
}

}  // namespace qserver::ical
