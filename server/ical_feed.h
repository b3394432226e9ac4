#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qserver::ical {

inline constexpr std::size_t kMaxFeedBytes = 2u * 1024 * 1024;
inline constexpr std::size_t kMaxOccurrences = 5000;

// What a feed is, from its text: none when it is no calendar.
struct FeedInfo {
    std::string name;  // X-WR-CALNAME, "" without one
};
std::optional<FeedInfo> inspect(const std::string &text);

// The occurrences of the feed's events that touch the days `from`..`to`
// (day keys, both included), as the app reads them, at most `room` of them
// appended to `out`. Timed ones are taken one day wider on each side so that
// every zone's days are covered; all-day spans are clipped to the range.
void expand(const std::string &text, const std::string &subUgid, const std::string &from, const std::string &to,
            nlohmann::json &out, std::size_t room);

struct FeedTodo {
    std::string uid;
    std::string title;
    std::string day;  // day key
};
// A calendar of all-day events.
std::string writeCalendar(const std::string &name, const std::vector<FeedTodo> &todos);

// Days since 1970-01-01 of a day key; none when it is not a real day.
std::optional<std::int64_t> epochDay(const std::string &dayKey);
std::string dayKeyOf(std::int64_t epochDay);

}  // namespace qserver::ical
