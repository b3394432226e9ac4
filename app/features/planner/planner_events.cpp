/*
 * Reads loosely typed JSON into the planner's event, subscription and feed values. eventMember
 * gives a null pointer for an absent key, and the small readers below accept that pointer, so a
 * missing member and one of the wrong type take the same branch. A bad required member rejects the
 * whole object, while optional ones fall back to a default. Events and subscriptions then come
 * back as nullopt, a feed as the shared disabled value.
 */
#include "features/planner/planner_events.h"

#include "features/common/day_keys.h"

namespace quillory {

namespace {

// The result points into `object`, so it must not outlive it.
const Json *eventMember(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Only a JSON true counts; 1, "true" and null all read as false.
bool eventTrue(const Json *value) {
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<QString> eventText(const Json *value) {
    if (!value || !value->is_string()) return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// The value's text form: a text as it is, "" when missing, other values as
// JSON.
QString eventTextForm(const Json *value) {
    if (!value || value->is_null()) return {};
    if (value->is_string()) return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

}  // namespace

std::optional<CalendarEvent> CalendarEvent::fromJson(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    // The id must be present as text, but it is not kept in the event.
    if (!eventText(eventMember(value, "id"))) return std::nullopt;
    const auto sub = eventText(eventMember(value, "sub_ugid"));
    if (!sub) return std::nullopt;
    CalendarEvent e;
    e.subUgid = *sub;
    e.title = eventText(eventMember(value, "title")).value_or(QString());
    e.allDay = eventTrue(eventMember(value, "all_day"));
    e.floating = eventTrue(eventMember(value, "floating"));
    if (e.allDay) {
        const QString start = eventTextForm(eventMember(value, "start_date"));
        const QString end = eventTextForm(eventMember(value, "end_date"));
        // One bad day drops the event, so an all-day event from here has both days set and no
        // startMs.
        if (!days::isValidPlannerDay(start) || !days::isValidPlannerDay(end)) return std::nullopt;
        e.startDate = start;
        e.endDate = end;
        return e;
    }
    const Json *ms = eventMember(value, "start_ms");
    if (!ms || !ms->is_number()) return std::nullopt;
    // Integers are read directly because a double is exact only up to 2^53. A fraction takes the
    // other branch and is cut towards zero: 1500.7 becomes 1500.
    if (ms->is_number_integer()) {
        e.startMs = ms->get<qint64>();
    } else {
        const double d = ms->get<double>();
        // Beyond what an instant can be: no event.
        if (!(d > -9.2e18 && d < 9.2e18)) return std::nullopt;
        e.startMs = qint64(d);
    }
    return e;
}

std::optional<OutsideCalendar> OutsideCalendar::fromJson(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    const auto sub = eventText(eventMember(value, "sub_ugid"));
    if (!sub) return std::nullopt;
    OutsideCalendar c;
    c.subUgid = *sub;
    c.name = eventTextForm(eventMember(value, "name"));
    c.color = eventText(eventMember(value, "color")).value_or(QString::fromLatin1(kDefaultColor));
    c.urlHost = eventTextForm(eventMember(value, "url_host"));
    c.isEnabled = eventTrue(eventMember(value, "is_enabled"));
    c.lastStatus = eventText(eventMember(value, "last_status"));
    return c;
}

// nullopt means "leave as it is", so an explicit false switches the calendar off and an explicit
// empty text replaces the colour.
OutsideCalendar OutsideCalendar::copyWith(std::optional<QString> newColor, std::optional<bool> enabled) const {
    OutsideCalendar c = *this;
    if (newColor) c.color = *newColor;
    if (enabled) c.isEnabled = *enabled;
    return c;
}

const CalendarFeed &CalendarFeed::disabled() {
    static const CalendarFeed off;
    return off;
}

CalendarFeed CalendarFeed::fromJson(const Json &value) {
    if (!value.is_object()) return disabled();
    const auto url = eventText(eventMember(value, "url"));
    // An enabled feed therefore has a url, while webcalUrl may still be missing.
    if (!eventTrue(eventMember(value, "enabled")) || !url) return disabled();
    CalendarFeed f;
    f.enabled = true;
    f.url = url;
    f.webcalUrl = eventText(eventMember(value, "webcal_url"));
    return f;
}

}  // namespace quillory
