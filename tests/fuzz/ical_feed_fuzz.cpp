// What the stand-in service makes of a held calendar feed: its name and the
// occurrences of a short span. The first byte picks the span's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ical_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    const auto info = qserver::ical::inspect(text);
    nlohmann::json out = nlohmann::json::array();
    const std::string to = qserver::ical::dayKeyOf(*qserver::ical::epochDay("2024-03-01") + data[0] % 40);
    qserver::ical::expand(text, "sub", "2024-03-01", to, out, qserver::ical::kMaxOccurrences);
    if (!info && !out.empty()) std::abort();
    if (out.size() > qserver::ical::kMaxOccurrences) std::abort();
    for (const auto &row : out)
        if (!row.contains("id") || !row["id"].is_string()) std::abort();
    return 0;
}
