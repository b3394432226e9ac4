/*
 * Turns card objects from JSON into CardFields rows under one set of conversion rules. fromList
 * checks the shape of the list, fromJson walks an object's keys, fieldNamed maps a key to a Field,
 * and set stores the converted value. setText is the way in for a value already known to be text.
 * It and set call each other: set hands over the text fields and setText hands over the rest, so
 * the exchange ends after one step.
 */
#include "services/stores/card_fields.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "utils/lenient_json.h"

namespace quillory::card_fields {

using nlohmann::ordered_json;

std::optional<qint64> integerFromText(const QString &text) {
    return lenient_json::integerFromText(text);
}

std::optional<qint64> integralDouble(double number) {
    // The bound lies just under 2^53 (about 9.007e15), so a double that passes is an exact integer
    // and fits a qint64. 3.0 gives 3; 2.5, NaN and the infinities give nullopt.
    if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15) return qint64(number);
    return std::nullopt;
}

std::optional<qint64> integerReading(const ordered_json *value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer()) return value->get<qint64>();
    if (value->is_number_float()) return integralDouble(value->get<double>());
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return integerFromText(QString::fromStdString(value->get<std::string>()));
    return std::nullopt;
}

Field fieldNamed(std::string_view key) {
    static constexpr std::pair<std::string_view, Field> kNames[] = {
        {"card_ugid", Field::Ugid},
        {"card_top", Field::Top},
        {"card_bottom", Field::Bottom},
        {"card_position", Field::Position},
        {"test_failed_counter", Field::FailedCounter},
        {"last_seen", Field::LastSeen},
        {"carry_temp", Field::CarryTemp},
        {"is_removed", Field::IsRemoved},
        {"cardColor", Field::Colors},
    };
    // The match is exact, case included. Keys such as box_ugid or last_update are not in the
    // table, so they become Other and set ignores them.
    for (const auto &[name, field] : kNames)
        if (name == key) return field;
    return Field::Other;
}

namespace {

// Null for a field that holds no number. set dereferences the result untested, so a field added to
// its number cases needs a slot here too.
qint64 *numberSlot(CardFields &card, Field field) {
    switch (field) {
        case Field::Position:
            return &card.position;
        case Field::FailedCounter:
            return &card.failedCounter;
        case Field::CarryTemp:
            return &card.carryTemp;
        case Field::IsRemoved:
            return &card.isRemoved;
        default:
            return nullptr;
    }
}

}  // namespace

void setText(CardFields &card, Field field, std::string &&text) {
    switch (field) {
        case Field::Ugid:
            card.ugid = std::move(text);
            return;
        case Field::Top:
            card.top = std::move(text);
            return;
        case Field::Bottom:
            card.bottom = std::move(text);
            return;
        case Field::LastSeen:
            card.lastSeen = std::move(text);
            return;
        case Field::Other:
            return;
        // A number or colour field that arrives as text goes through set as a JSON string: "7" for
        // card_position becomes 7, while a text for cardColor is no array and clears the colours.
        default:
            set(card, field, ordered_json(std::move(text)));
    }
}

void set(CardFields &card, Field field, const ordered_json &value) {
    switch (field) {
        case Field::Ugid:
        case Field::Top:
        case Field::Bottom:
        case Field::LastSeen:
            if (value.is_null()) {
                // A null last_seen becomes absent, which the store later writes as the write time;
                // the other text fields become empty.
                if (field == Field::LastSeen)
                    card.lastSeen.reset();
                else
                    setText(card, field, std::string());
            } else {
                setText(card, field, value.is_string() ? value.get<std::string>() : value.dump());
            }
            return;
        case Field::Position:
        case Field::FailedCounter:
        case Field::CarryTemp:
        case Field::IsRemoved:
            *numberSlot(card, field) = integerReading(&value).value_or(0);
            return;
        case Field::Colors:
            if (value.is_array() && !value.empty())
                card.colors = value.dump();
            else
                card.colors.reset();
            return;
        case Field::Other:
            return;
    }
}

CardFields fromJson(const ordered_json &card) {
    CardFields fields;
    for (const auto &[key, value] : card.items()) set(fields, fieldNamed(key), value);
    return fields;
}

CardRows fromList(const ordered_json &cards) {
    if (!cards.is_array() && !cards.is_null()) throw std::invalid_argument("cards must be a JSON list");
    CardRows rows;
    rows.reserve(cards.size());
    for (const ordered_json &card : cards) {
        // The first item that is no object ends the whole call, so a caller never gets part of a
        // list.
        if (!card.is_object()) throw std::invalid_argument("a card must be a JSON object");
        rows.push_back(fromJson(card));
    }
    return rows;
}

}  // namespace quillory::card_fields
