#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory::lenient_json {

// The readers stored and sent records share: a field may be missing, given
// as a string, or of another kind; each record keeps its own fallback.
using Json = nlohmann::ordered_json;

// The member `key` of an object, or null when absent or when `object` is not
// an object.
const Json *member(const Json &object, const char *key);

// A string as it is, anything else in its JSON form (invalid UTF-8 replaced,
// never thrown).
QString text(const Json &value);

// A whole decimal number written as text ("12", " -3 "); nullopt for
// anything else, fractions and out-of-range numbers included.
std::optional<qint64> integerFromText(const QString &text);

// A decimal number written as text ("12", "-3.5", "1e3", blanks around
// allowed); nullopt for anything else (NaN, hex, words, overlong exponents).
std::optional<double> numberFromText(const QString &text);

// An unsigned JSON integer held inside qint64.
qint64 clampedUnsigned(std::uint64_t value);

// Rounds half away from zero and keeps the result inside qint64.
qint64 roundToInt64(double value);

}  // namespace quillory::lenient_json
