#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory::note_json {

using Json = nlohmann::ordered_json;

// The member `key` of an object, or null when absent (or not an object).
const Json *member(const Json &object, const char *key);
// A server value read through its text form: a number becomes its decimal
// text; absent or null gives nothing.
std::optional<QString> optionalText(const Json &object, const char *key);
QString text(const Json &object, const char *key, const QString &fallback = {});
// A whole number from the value's text form; nothing when it is not one
// ("3.0" is not).
std::optional<qint64> wholeNumber(const Json *value);
// ISO-8601 text read leniently; invalid when absent or unparsable.
QDateTime time(const Json &object, const char *key);

}  // namespace quillory::note_json
