#pragma once

#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

// A number from a channel or stored JSON as a 64-bit integer, a real cut
// toward zero. None for anything that is not a number, and for a real that
// is not finite or lies outside the 64-bit range: converting such a value
// has no defined result, so it is out of range rather than some integer.
std::optional<qint64> wholeNumber(const QVariant &value);
std::optional<qint64> wholeNumber(const nlohmann::ordered_json &value);

// `wholeNumber` clamped to [lo, hi].
std::optional<qint64> wholeNumberIn(const QVariant &value, qint64 lo, qint64 hi);

}  // namespace quillory
