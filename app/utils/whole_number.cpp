/*
 * Both overloads sort a value by its stored type: signed integers pass, unsigned ones are checked
 * against the qint64 maximum, and reals go through wholeFromReal(). Text and booleans are refused,
 * not parsed, so a stored "12" gives none.
 */
#include "utils/whole_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quillory {

namespace {

// 2^63: the first double past the largest 64-bit integer.
constexpr double kTwoTo63 = 9223372036854775808.0;

std::optional<qint64> wholeFromReal(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double cut = std::trunc(v);
    // 2^63 is already too large while -2^63 still fits, hence `>=` on one side and `<` on the
    // other.
    if (cut >= kTwoTo63 || cut < -kTwoTo63) return std::nullopt;
    return qint64(cut);
}

}  // namespace

std::optional<qint64> wholeNumber(const QVariant &value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
            return value.toLongLong();
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::ULong: {
            const qulonglong u = value.toULongLong();
            if (u > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
            return qint64(u);
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return wholeFromReal(value.toDouble());
        default:
            return std::nullopt;
    }
}

std::optional<qint64> wholeNumber(const nlohmann::ordered_json &value) {
    // is_number_integer() is also true for unsigned values, so this test must come first, or a
    // value above the qint64 maximum would skip the range check.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) return wholeFromReal(value.get<double>());
    return std::nullopt;
}

// Only a usable number is clamped: 150 in [0, 100] gives 100, but a real of 1e30 gives none, not
// `hi`. `lo` must not exceed `hi`, as std::clamp requires.
std::optional<qint64> wholeNumberIn(const QVariant &value, qint64 lo, qint64 hi) {
    const auto n = wholeNumber(value);
    if (!n) return std::nullopt;
    return std::clamp(*n, lo, hi);
}

}  // namespace quillory
