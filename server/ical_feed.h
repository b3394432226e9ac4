#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qserver::ical {

inline constexpr std::size_t kMaxFeedBytes = 2u * 1024 * 1024;
inline constexpr std::size_t kMaxOccurrences = 5000;
inline constexpr std::size_t kMaxNameChars = 255;

// What a feed is, from its text: none when it is no calendar.
struct FeedInfo {
    std::string name;  // X-WR-CALNAME, "" without one, at most 255 characters
};
std::optional<FeedInfo> inspect(const std::string &text);

// What one expansion may cost. A rule walks from its start unless it can
// jump to the span (fixed steps without BY parts).
struct Budget {
    std::int64_t steps = 200'000;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    const std::atomic<bool> *stop = nullptr;  // the service is ending
    bool jump = true;                         // off: always walk (tests compare)
};

struct Expansion {
    bool cut = false;         // more occurrences than `room`
    bool overBudget = false;  // stopped by the budget; what came so far is kept
};

// The occurrences of the feed's events that touch the days `from`..`to`
// (day keys, both included), as the app reads them, the earliest `room` of
// them appended to `out`. Timed ones are taken one day wider on each side so
// that every zone's days are covered; all-day spans are clipped to the range.
Expansion expand(const std::string &text, const std::string &subUgid, const std::string &from, const std::string &to,
                 nlohmann::json &out, std::size_t room, const Budget &budget = {});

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
