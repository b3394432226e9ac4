#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

// The usable part of an AI answer for a card: a back that has a visible
// character, and a proposed front only when it has one too.
struct CardAiAnswer {
    QString back;
    std::optional<QString> front;

    // Reads the reply's "data": a text (the whole text as the back) or an
    // object with "back" and maybe "front"; nothing when no usable back.
    static std::optional<CardAiAnswer> from(const nlohmann::ordered_json &data);
};

}  // namespace quillory
