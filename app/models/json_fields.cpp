/*
 * Reads single values out of a JSON record: one private helper turns whatever is stored into text,
 * which the public readers then default, pass on or parse.
 */
#include "models/json_fields.h"

namespace quillory::jsonfields {

namespace {

std::optional<QString> textForm(const nlohmann::ordered_json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

}  // namespace

QString text(const nlohmann::ordered_json &object, const char *key, const QString &fallback) {
    return textForm(object, key).value_or(fallback);
}

std::optional<QString> optionalText(const nlohmann::ordered_json &object, const char *key) {
    return textForm(object, key);
}

qint64 integer(const nlohmann::ordered_json &object, const char *key) {
    bool ok = false;
    // An absent value becomes empty text, which fails the parse just as a number beyond 64 bits
    // does, so both end as 0.
    const qint64 value = textForm(object, key).value_or(QString()).toLongLong(&ok, 10);
    return ok ? value : 0;
}

}  // namespace quillory::jsonfields
