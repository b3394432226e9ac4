#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Readers of single values of the service's records (fromJson).
namespace quillory::jsonfields {

// The value's text form: a string as it is, a number or boolean as written;
// `fallback` when absent or null.
QString text(const nlohmann::ordered_json &object, const char *key, const QString &fallback = {});
// As `text`, but nullopt when absent or null.
std::optional<QString> optionalText(const nlohmann::ordered_json &object, const char *key);
// The value's text form read as a decimal integer; 0 when absent or not one
// (12.0 and 12.5 give 0).
qint64 integer(const nlohmann::ordered_json &object, const char *key);

}  // namespace quillory::jsonfields
