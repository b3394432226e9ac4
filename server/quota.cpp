/*
 * Meters two allowances by adding a row per charge to a table and summing the rows since the start
 * of the current UTC day, week and month. No counter is ever reset: a period frees up because its
 * start moves on and older rows drop out of the sum. The AI and the file functions share charge()
 * and usage() and differ in the table and limits they pass; file charges also carry a job id,
 * which is how refundFiles finds them. The calendar arithmetic below works on plain integers,
 * without the system's time zone functions.
 */
#include "quota.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "router.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

constexpr std::int64_t kDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Rounds down where C++ division rounds toward zero. For one second before the epoch, -1 /
    // 86400 is 0, and the correction makes it day -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day is the last day of its year; January and
    // February therefore belong to the year before.
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * n + 2) / 5 is the number of days before month n counted from March: 0, 31, 61 and so
    // on. For months after February the -3 wraps in unsigned arithmetic and still lands on 0 to 9.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years always have 146097 days, and 719468 is the day number of 1970-01-01 counted from
    // 0000-03-01. For that date: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t &y, unsigned &m, unsigned &d) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day count before dividing by 365. Day 0 gives doe 135080,
    // then (135080 - 92 + 3 - 0) / 365 = 369, which with era 4 is the March-based year 1969.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // Moves January and February back into the civil year: the 1969 of the example becomes 1970.
    y += m <= 2;
}

}  // namespace

// The bounds are half-open: `end` is the first second of the following period. Names other than
// the three below throw.
PeriodBounds periodBounds(const std::string &period, std::int64_t now) {
    const std::int64_t days = floorDiv(now, kDay);
    if (period == "day") return {days * kDay, (days + 1) * kDay};
    if (period == "week") {
        // Adding 3 makes Monday 0, and adding 7 first keeps the remainder from being negative for
        // days before 1970. Day 0 gives 3, so its week starts on day -3, Monday 1969-12-29.
        const std::int64_t monday = days - ((days % 7 + 7 + 3) % 7);  // 1970-01-01 was a Thursday
        return {monday * kDay, (monday + 7) * kDay};
    }
    if (period == "month") {
        std::int64_t y;
        unsigned m, d;
        civilFromDays(days, y, m, d);
        const std::int64_t start = daysFromCivil(y, m, 1);
        // daysFromCivil takes months 1 to 12, so December has to roll over to January of the next
        // year here.
        const std::int64_t next = m == 12 ? daysFromCivil(y + 1, 1, 1) : daysFromCivil(y, m + 1, 1);
        return {start * kDay, next * kDay};
    }
    throw std::invalid_argument("unknown quota period " + period);
}

std::string isoUtc(std::int64_t seconds) {
    std::int64_t y;
    unsigned m, d;
    const std::int64_t days = floorDiv(seconds, kDay);
    // Between 0 and 86399 even for negative input, because the day was rounded down: -1 gives
    // 1969-12-31T23:59:59Z.
    const std::int64_t rest = seconds - days * kDay;
    civilFromDays(days, y, m, d);
    char text[80];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return text;
}

namespace {

// The name serves three purposes: argument of periodBounds, key in the usage reply and period
// named in a refusal.
struct Period {
    const char *name;
    std::int64_t limit;
};

std::array<Period, 3> periods(const AiLimits &limits) {
    return {{{"day", limits.daily}, {"week", limits.weekly}, {"month", limits.monthly}}};
}

// The two allowances: their table of charges and their limits. Table names
// are our own constants.
struct Allowance {
    // Joined into the SQL text, as a placeholder cannot stand for a table name; the values are
    // bound instead.
    const char *table;
    const AiLimits &limits;
};

std::int64_t usedSince(Store &store, const Allowance &allowance, const std::string &ugid, std::int64_t start) {
    // An aggregate without GROUP BY gives one row even when nothing matches, so the result can be
    // dereferenced; COALESCE turns the null sum of that case into 0.
    return asInt(store
                     .queryOne(std::string("SELECT COALESCE(SUM(units), 0) FROM ") + allowance.table +
                                   " WHERE account_ugid = ? AND at >= ?",
                               {ugid, start})
                     ->at(0));
}

std::optional<QuotaRefusal> charge(Services &services, const Allowance &allowance, const std::string &ugid,
                                   std::int64_t units, const std::string *jobId) {
    // A negative charge would lower the sums and so hand out allowance.
    if (units < 0) throw std::invalid_argument("negative AI units");
    Store &store = *services.store;
    // The sums and the insert belong in one transaction; otherwise another charge could land
    // between the check and the row it permits.
    return store.transaction([&]() -> std::optional<QuotaRefusal> {
        // Read once, so that the three periods and the stored row agree even when midnight passes
        // meanwhile.
        const std::int64_t now = services.now();
        std::optional<QuotaRefusal> refusal;
        std::int64_t refusalEnd = 0;
        for (const Period &p : periods(allowance.limits)) {
            if (p.limit <= 0) continue;
            const auto bounds = periodBounds(p.name, now);
            const std::int64_t used = usedSince(store, allowance, ugid, bounds.start);
            // Filling a limit exactly is allowed: with 45 of 50 used, 5 units pass and 6 are
            // refused.
            if (used + units <= p.limit) continue;
            // The latest end wins. On a tie, such as day and week both ending on Sunday night, the
            // strict comparison keeps the shorter period, which came first.
            if (!refusal || bounds.end > refusalEnd) {
                // `used` can exceed a limit that is now lower than it was at the time of the
                // charges, hence the floor of 0 for what remains.
                refusal = QuotaRefusal{
                    p.name, isoUtc(bounds.end), units, std::max<std::int64_t>(0, p.limit - used), p.limit, used};
                refusalEnd = bounds.end;
            }
        }
        // Zero units leave no row, yet they are still refused when a period is already over its
        // limit.
        if (!refusal && units > 0) {
            if (jobId)
                store.exec(std::string("INSERT INTO ") + allowance.table +
                               " (account_ugid, at, units, job_id) VALUES (?, ?, ?, ?)",
                           {ugid, now, units, *jobId});
            else
                store.exec(
                    std::string("INSERT INTO ") + allowance.table + " (account_ugid, at, units) VALUES (?, ?, ?)",
                    {ugid, now, units});
        }
        return refusal;
    });
}

// Periods without a limit are reported too, as the sums do not depend on the limits.
nlohmann::json usage(Services &services, const Allowance &allowance, const std::string &ugid) {
    const std::int64_t now = services.now();
    nlohmann::json used = nlohmann::json::object();
    for (const Period &p : periods(allowance.limits))
        used[p.name] = usedSince(*services.store, allowance, ugid, periodBounds(p.name, now).start);
    return used;
}

}  // namespace

std::optional<QuotaRefusal> chargeAi(Services &services, const std::string &ugid, std::int64_t units) {
    return charge(services, {"ai_usage", services.options.ai}, ugid, units, nullptr);
}

nlohmann::json aiUsage(Services &services, const std::string &ugid) {
    return usage(services, {"ai_usage", services.options.ai}, ugid);
}

std::optional<QuotaRefusal> chargeFiles(Services &services, const std::string &ugid, std::int64_t units,
                                        const std::string &jobId) {
    return charge(services, {"ai_file_usage", services.options.aiFiles.files}, ugid, units, &jobId);
}

void refundFiles(Store &store, const std::string &jobId) {
    // Since usage is a sum over rows, deleting them gives the units back to every period at once.
    // A job without charges deletes nothing, so repeating the call is harmless.
    store.exec("DELETE FROM ai_file_usage WHERE job_id = ?", {jobId});
}

nlohmann::json fileUsage(Services &services, const std::string &ugid) {
    return usage(services, {"ai_file_usage", services.options.aiFiles.files}, ugid);
}

nlohmann::json quotaData(const QuotaRefusal &r) {
    return {{"period", r.period},       {"resetsAt", r.resetsAt}, {"needed", r.needed},
            {"remaining", r.remaining}, {"limit", r.limit},       {"used", r.used}};
}

ApiError quotaError(const QuotaRefusal &refusal) {
    return ApiError(429, "RATE_LIMIT_EXCEEDED", quotaData(refusal));
}

}  // namespace qserver
