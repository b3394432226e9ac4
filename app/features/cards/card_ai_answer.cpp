/*
 * Both shapes of reply pass the same test: text that is blank after trimming counts as absent,
 * while text that passes keeps its outer white space.
 */
#include "features/cards/card_ai_answer.h"

namespace quillory {

namespace {

std::optional<QString> visibleText(const nlohmann::ordered_json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>());
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<CardAiAnswer> CardAiAnswer::from(const nlohmann::ordered_json &data) {
    if (data.is_null()) return std::nullopt;
    if (!data.is_object()) {
        // A number, boolean or array is taken as its compact JSON text, so 42 gives the back "42".
        const QString text = QString::fromStdString(data.is_string() ? data.get<std::string>() : data.dump());
        if (text.trimmed().isEmpty()) return std::nullopt;
        return CardAiAnswer{text, std::nullopt};
    }
    std::optional<QString> back = visibleText(data, "back");
    if (!back) return std::nullopt;
    return CardAiAnswer{*back, visibleText(data, "front")};
}

}  // namespace quillory
