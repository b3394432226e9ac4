#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qserver {

struct Services;
struct ApiError;
class Store;

// Why an AI request was refused: the period whose quota it would overrun.
struct QuotaRefusal {
    std::string period;    // "day", "week" or "month"
    std::string resetsAt;  // ISO 8601, UTC: when that period's count starts again
    std::int64_t needed = 0;
    std::int64_t remaining = 0;
    std::int64_t limit = 0;
    std::int64_t used = 0;
};

// Counts `units` of AI use against the account when every period's limit
// allows it; otherwise counts nothing and gives the refusal. Periods are the
// UTC day, the week from Monday 00:00 UTC and the calendar month (UTC). When
// several periods would overrun, the one that frees up last is reported.
// AI routes call this before doing the work and answer with quotaError().
std::optional<QuotaRefusal> chargeAi(Services &services, const std::string &ugid, std::int64_t units);

// Units used in each period right now: {"day": n, "week": n, "month": n}.
nlohmann::json aiUsage(Services &services, const std::string &ugid);

// The files allowance of the AI card jobs, charged under the job's id so
// that a job ending in an error code gives its units back.
std::optional<QuotaRefusal> chargeFiles(Services &services, const std::string &ugid, std::int64_t units,
                                        const std::string &jobId);
void refundFiles(Store &store, const std::string &jobId);
nlohmann::json fileUsage(Services &services, const std::string &ugid);

// {"period", "resetsAt", "needed", "remaining", "limit", "used"}
nlohmann::json quotaData(const QuotaRefusal &refusal);
// The 429 "RATE_LIMIT_EXCEEDED" reply carrying quotaData as its data.
ApiError quotaError(const QuotaRefusal &refusal);

// Start of the period containing `now` and of the next one (seconds, UTC).
struct PeriodBounds {
    std::int64_t start;
    std::int64_t end;
};
PeriodBounds periodBounds(const std::string &period, std::int64_t now);
std::string isoUtc(std::int64_t seconds);

}  // namespace qserver
