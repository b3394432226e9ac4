#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

// A card side travels and is stored as the JSON text of one object:
// `text`, `image` (first reference or null), `images` and, on a
// multiple-choice back, `options` and `correct_option`. Keys this code does
// not name are carried along, in the order they came.
namespace quillory {

// The side's image references in display order: `images` when it yields at
// least one non-empty entry, else `image` when non-empty, else none. Any
// value is accepted; a non-object gives an empty list.
QStringList cardSideImages(const nlohmann::ordered_json &side);

// A side object from `text` and `images`, starting from `base` when it is an
// object: its keys keep their places and only `text`, `image` and `images`
// get new values; keys new to the base come last, in that order.
nlohmann::ordered_json cardSideJson(const QString &text, const QStringList &images,
                                    const nlohmann::ordered_json &base = nullptr);

// The side's `text`: "" when the side is not an object, lacks the key or
// holds null; a non-string value in its JSON text form (42 gives "42").
QString cardSideText(const nlohmann::ordered_json &side);

// The side string: compact JSON, invalid UTF-8 replaced rather than thrown.
QString encodeCardSide(const nlohmann::ordered_json &side);

// A value's text form: a string as it is, anything else as compact JSON.
QString jsonTextForm(const nlohmann::ordered_json &value);

}  // namespace quillory
