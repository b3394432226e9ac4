#include "features/focus/focus_json.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace quillory::focus_json {

const Json *member(const Json &object, const char *key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString textOf(const Json &value) {
    if (value.is_string()) return fromUtf8(value.get_ref<const std::string &>());
    return fromUtf8(dump(value));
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
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString text = fromUtf8(value.get_ref<const std::string &>()).trimmed();
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double d = text.toDouble(&ok);
    // Overlong exponents fail here as well as words.
    if (!ok || std::isnan(d)) return std::nullopt;
    return d;
}

qint64 roundToInt64(double value) {
    constexpr double top = 9.2e18;  // below the qint64 limit, above any real epoch
    const double r = std::round(value);
    if (r >= top) return std::numeric_limits<qint64>::max();
    if (r <= -top) return std::numeric_limits<qint64>::min();
    return qint64(r);
}

std::optional<qint64> roundedNumber(const Json &value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isnan(d)) return std::nullopt;
        return roundToInt64(d);
    }
    return std::nullopt;
}

std::optional<qint64> lenientInteger(const Json &value) {
    if (const auto n = roundedNumber(value)) return n;
    if (!value.is_string()) return std::nullopt;
    const auto d = numberOf(value);
    return d ? std::optional<qint64>(roundToInt64(*d)) : std::nullopt;
}

std::string dump(const Json &value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> parse(const QString &text) {
    const std::string bytes = utf8(text);
    Json parsed = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

}  // namespace quillory::focus_json
