#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

// A card's sides decoded once when the session loads its cards.
struct ParsedCard {
    QString frontText;
    QStringList frontImages;
    QString backText;
    QStringList backImages;
    // The whole decoded back when its `options` is a non-empty array.
    std::optional<nlohmann::ordered_json> mcq;

    bool isMcq() const { return mcq.has_value(); }
    // The option texts in display order; entries that are not strings in
    // their text form.
    QStringList options() const;
    // The right option counted from 1; anything but an integer naming one of
    // the options counts as the first.
    int correctOption() const;

    // A side object from one record value: none when it is not a string, is
    // empty, is not JSON or is JSON whose top level is not an object.
    static std::optional<nlohmann::ordered_json> decode(const nlohmann::ordered_json &value);
    static std::optional<nlohmann::ordered_json> decodeText(const QString &sideString);
    // Reads only `card_top` and `card_bottom`; never fails.
    static ParsedCard fromCard(const nlohmann::ordered_json &card);
};

// The record with its sides swapped; the server's own sides are kept as
// `server_card_top` and `server_card_bottom`, every other field as it was.
nlohmann::ordered_json flipCardRecord(const nlohmann::ordered_json &card);
// The sides in the server's orientation, for anything that sends them back.
QString serverCardTop(const nlohmann::ordered_json &card);
QString serverCardBottom(const nlohmann::ordered_json &card);

}  // namespace quillory
