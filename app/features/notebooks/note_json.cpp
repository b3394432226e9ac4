/*
 * Turns loosely typed JSON members into Qt values. The readers that take a key go through member,
 * which folds absent and null into one null pointer, and then through one text form, so a number
 * sent as 7 or as "7" reads the same.
 */
#include "features/notebooks/note_json.h"

#include "models/db_fields.h"

namespace quillory::note_json {

// The result points into `object`, so it must not outlive it or be kept across a change to it.
const Json *member(const Json &object, const char *key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

namespace {

QString textForm(const Json &value) {
    // Taken unquoted; dump would wrap the string in quotes and escape it.
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer() || value.is_number_unsigned()) return QString::fromStdString(value.dump());
    if (value.is_number_float()) {
        // Decimal text as the server's writer gives it: 3.0 stays "3.0".
        return QString::fromStdString(value.dump());
    }
    return QString::fromStdString(value.dump());
}

}  // namespace

std::optional<QString> optionalText(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value) return std::nullopt;
    return textForm(*value);
}

QString text(const Json &object, const char *key, const QString &fallback) {
    return optionalText(object, key).value_or(fallback);
}

std::optional<qint64> wholeNumber(const Json *value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer() || value->is_number_unsigned()) return value->get<qint64>();
    bool ok = false;
    // Text such as " 42 " gives 42, while true or an array fails the parse and gives nothing.
    const qint64 n = textForm(*value).trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

QDateTime time(const Json &object, const char *key) {
    const auto value = optionalText(object, key);
    return value ? dbfields::parseTime(*value) : QDateTime();
}

}  // namespace quillory::note_json
