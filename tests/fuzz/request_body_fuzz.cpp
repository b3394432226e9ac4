// What the stand-in service reads from a request before any handler: JSON
// bodies and their fields, content types, Host headers and failure rules.
// The first byte picks the reader; the rest is its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "faults.h"
#include "loopback.h"
#include "request_body.h"

using namespace qserver;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            const auto parsed = request::parseJson(input);
            if (parsed.error != request::JsonError::None && !parsed.value.is_null()) std::abort();
            if (parsed.value.is_object()) {
                std::string out;
                for (const auto &item : parsed.value.items())
                    request::stringField(parsed.value, item.key().c_str(), 16, true, out);
            }
            // What was accepted can be copied and written out again (both
            // recurse once per level).
            const nlohmann::json copy = parsed.value;
            const std::string text = copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            if (request::parseJson(text).error == request::JsonError::TooDeep) std::abort();
            break;
        }
        case 1:
            request::isJsonMediaType(input);
            request::characterCount(input);
            break;
        case 2:
            isLoopbackHostHeader(input);
            isLoopbackHost(input);
            break;
        default:
            if (const auto rule = parseFaultRule(input); rule && !rule->matches(rule->method, rule->path)) std::abort();
            break;
    }
    return 0;
}
