#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// One card of a deck's list as the store writes it: each column's value as
// it is bound. The deck and the write time come from the write.
struct CardFields {
    std::string ugid;
    std::string top;
    std::string bottom;
    qint64 position = 0;
    qint64 failedCounter = 0;
    std::optional<std::string> lastSeen;  // absent: the write time
    qint64 carryTemp = 0;
    qint64 isRemoved = 0;
    std::optional<std::string> colors;  // the JSON of a non-empty list; absent: NULL

    bool operator==(const CardFields &) const = default;
};

using CardRows = std::vector<CardFields>;

// How the store reads a card's JSON: the rules the tree reader and the one
// pass decoder of a card list share.
namespace card_fields {

std::optional<qint64> integerFromText(const QString &text);
std::optional<qint64> integralDouble(double number);
// An integer as it is, a decimal text parsed. Beyond that, a real number with
// no fraction and a boolean keep their meaning; anything else gives nullopt.
std::optional<qint64> integerReading(const nlohmann::ordered_json *value);

enum class Field { Ugid, Top, Bottom, Position, FailedCounter, LastSeen, CarryTemp, IsRemoved, Colors, Other };

Field fieldNamed(std::string_view key);
// The field given this value: a text field takes a text as it is, anything
// else as its JSON ("" for null); a number field takes integerReading or 0;
// the colours take the JSON of a non-empty list. Other fields are ignored.
void set(CardFields &card, Field field, const nlohmann::ordered_json &value);
// The same for a text value, moved in.
void setText(CardFields &card, Field field, std::string &&text);

// The fields of a card object (others ignored, missing ones at their
// defaults).
CardFields fromJson(const nlohmann::ordered_json &card);
// Each card of a list (null reads as no cards); std::invalid_argument for
// anything else than a list of objects.
CardRows fromList(const nlohmann::ordered_json &cards);

}  // namespace card_fields

}  // namespace quillory
