/*
 * Reads the two sides of a card, which the record holds as JSON text, and swaps them for flipped
 * sessions. fromCard decodes both sides into texts and pictures and keeps the whole back for
 * multiple-choice cards; options and correctOption later read from that copy. A flipped record
 * carries the server's sides under extra keys, which serverCardTop and serverCardBottom prefer.
 */
#include "features/study/parsed_card.h"

#include "features/cards/card_images.h"

namespace quillory {

using nlohmann::ordered_json;

namespace {

// Returns a reference into object or to fallback, so both must outlive the result; callers pass a
// static null for that.
const ordered_json &fieldOr(const ordered_json &object, const char *key, const ordered_json &fallback) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    return it == object.end() ? fallback : *it;
}

QString textField(const ordered_json &card, const char *key) {
    static const ordered_json none;
    const ordered_json &value = fieldOr(card, key, none);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

}  // namespace

std::optional<ordered_json> ParsedCard::decode(const ordered_json &value) {
    if (!value.is_string()) return std::nullopt;
    const std::string &text = value.get_ref<const std::string &>();
    if (text.empty()) return std::nullopt;
    ordered_json side = ordered_json::parse(text, nullptr, false);
    if (side.is_discarded() || !side.is_object()) return std::nullopt;
    return side;
}

std::optional<ordered_json> ParsedCard::decodeText(const QString &sideString) {
    return decode(ordered_json(sideString.toStdString()));
}

ParsedCard ParsedCard::fromCard(const ordered_json &card) {
    static const ordered_json none;
    const ordered_json front = decode(fieldOr(card, "card_top", none)).value_or(none);
    const ordered_json back = decode(fieldOr(card, "card_bottom", none)).value_or(none);
    ParsedCard parsed;
    parsed.frontText = cardSideText(front);
    parsed.frontImages = cardSideImages(front);
    parsed.backText = cardSideText(back);
    parsed.backImages = cardSideImages(back);
    const ordered_json &options = fieldOr(back, "options", none);
    // options() and correctOption() index "options" without a check of their own; this test is
    // what makes that valid.
    if (options.is_array() && !options.empty()) parsed.mcq = back;
    return parsed;
}

QStringList ParsedCard::options() const {
    QStringList texts;
    if (!mcq) return texts;
    for (const auto &option : (*mcq)["options"]) texts.append(jsonTextForm(option));
    return texts;
}

int ParsedCard::correctOption() const {
    if (!mcq) return 1;
    const auto it = mcq->find("correct_option");
    if (it == mcq->end() || !it->is_number_integer()) return 1;
    const auto number = it->get<long long>();
    const auto count = static_cast<long long>((*mcq)["options"].size());
    // With 3 options, 3 stays 3, while 0 and 4 become 1.
    return number >= 1 && number <= count ? static_cast<int>(number) : 1;
}

ordered_json flipCardRecord(const ordered_json &card) {
    ordered_json flipped = card;
    // The card must be an object, as value() throws on other types; a missing side becomes null.
    const ordered_json top = card.value("card_top", ordered_json());
    const ordered_json bottom = card.value("card_bottom", ordered_json());
    flipped["card_top"] = bottom;
    flipped["card_bottom"] = top;
    // The record passed in must be in the server's orientation, since its sides are saved here as
    // the server's.
    flipped["server_card_top"] = top;
    flipped["server_card_bottom"] = bottom;
    return flipped;
}

QString serverCardTop(const ordered_json &card) {
    // The key's presence decides: a saved side that is not a string gives empty text, not the
    // swapped side.
    if (card.is_object() && card.contains("server_card_top")) return textField(card, "server_card_top");
    return textField(card, "card_top");
}

QString serverCardBottom(const ordered_json &card) {
    if (card.is_object() && card.contains("server_card_bottom")) return textField(card, "server_card_bottom");
    return textField(card, "card_bottom");
}

}  // namespace quillory
