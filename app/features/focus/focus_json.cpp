/*
 * Reads loosely typed JSON members as text or numbers and turns whole values into text and back.
 * Failure is reported as an empty optional, so callers choose their own defaults.
 */
#include "features/focus/focus_json.h"

#include <cmath>
#include <limits>

#include "utils/lenient_json.h"

namespace quillory::focus_json {

const Json *member(const Json &object, const char *key) {
    return lenient_json::member(object, key);
}

QString textOf(const Json &value) {
    return lenient_json::text(value);
}

std::optional<QString> optTextOf(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value || value->is_null()) return std::nullopt;
    return textOf(*value);
}

std::optional<double> numberOf(const Json &value) {
    if (value.is_number()) {
        const double d = value.get<double>();
        if (std::isnan(d)) return std::nullopt;
        return d;
    }
    if (!value.is_string()) return std::nullopt;
    return lenient_json::numberFromText(fromUtf8(value.get_ref<const std::string &>()));
}

qint64 roundToInt64(double value) {
    return lenient_json::roundToInt64(value);
}

std::optional<qint64> roundedNumber(const Json &value) {
    // The library counts unsigned values as integers too, so they are excluded here; one above the
    // qint64 range would wrap to a negative number in this conversion.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<qint64>();
    if (value.is_number_unsigned()) return lenient_json::clampedUnsigned(value.get<std::uint64_t>());
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isnan(d)) return std::nullopt;
        return roundToInt64(d);
    }
    return std::nullopt;
}

std::optional<qint64> lenientInteger(const Json &value) {
    // JSON integers must take this path first, because a double is exact only up to 2^53. Strings
    // go through a double: "2.5" gives 3.
    if (const auto n = roundedNumber(value)) return n;
    if (!value.is_string()) return std::nullopt;
    const auto d = numberOf(value);
    return d ? std::optional<qint64>(roundToInt64(*d)) : std::nullopt;
}

std::string dump(const Json &value) {
    // The default error handler would throw on invalid UTF-8.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> parse(const QString &text) {
    const std::string bytes = utf8(text);
    // Bad input yields a discarded value instead of an exception. The text "null" is valid and
    // returns a JSON null, not nullopt.
    Json parsed = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

}  // namespace quillory::focus_json
