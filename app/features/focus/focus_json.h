#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

// Stored and sent focus JSON keeps its member order.
using Json = nlohmann::ordered_json;

namespace focus_json {

// The member `key` of an object, or null when absent or when `object` is not
// an object.
const Json *member(const Json &object, const char *key);

// The text of a value: a string as it is, anything else in its JSON form.
QString textOf(const Json &value);
// The text of a member; nullopt when it is missing or null.
std::optional<QString> optTextOf(const Json &object, const char *key);

// A number as a double: JSON numbers as they are, strings holding decimal
// text ("12", "-3.5", "1e3", blanks around allowed); nullopt otherwise (NaN,
// hex, words, other kinds).
std::optional<double> numberOf(const Json &value);
// The JSON number rounded half away from zero, or nullopt for other kinds;
// integers are taken exactly.
std::optional<qint64> roundedNumber(const Json &value);
// A number, or a string holding one (as `numberOf`), rounded half away from
// zero; nullopt for anything else.
std::optional<qint64> lenientInteger(const Json &value);
// Rounds half away from zero and keeps the result inside qint64.
qint64 roundToInt64(double value);

// UTF-8 text of a QString for JSON, and back.
inline std::string utf8(const QString &text) {
    return text.toStdString();
}
inline QString fromUtf8(const std::string &text) {
    return QString::fromStdString(text);
}
inline Json optionalText(const std::optional<QString> &text) {
    return text ? Json(utf8(*text)) : Json(nullptr);
}

// JSON text that never throws: invalid UTF-8 is replaced.
std::string dump(const Json &value);
// The parsed value, or nullopt when the text is not JSON.
std::optional<Json> parse(const QString &text);

}  // namespace focus_json
}  // namespace quillory
