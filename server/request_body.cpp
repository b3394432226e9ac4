/*
 * Turns client bytes into checked values and reports what is wrong as enum values, leaving the
 * choice of an HTTP reply to the caller. parseJson makes the value from which stringField then
 * reads single members, with lengths measured by characterCount. No state is kept between calls.
 */
#include "request_body.h"

#include <cctype>

namespace qserver::request {

namespace {

// Thrown by the parser callback to abandon a parse midway; parseJson catches it, so it does not
// reach callers.
struct TooDeep {};

bool isBlank(std::string_view text) {
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

}  // namespace

ParsedJson parseJson(std::string_view text, int maxDepth) {
    ParsedJson out;
    if (isBlank(text)) return out;
    using Event = nlohmann::json::parse_event_t;
    // The callback sees each container as it opens, before anything inside
    // it is built; parsing stops there.
    const nlohmann::json::parser_callback_t guard = [maxDepth](int depth, Event event, nlohmann::json &) {
        // The outermost container opens at depth 0, so maxDepth is the number of levels allowed:
        // with 2, "[[1]]" passes and the third bracket of "[[[1]]]" throws.
        if ((event == Event::object_start || event == Event::array_start) && depth >= maxDepth) throw TooDeep{};
        return true;
    };
    try {
        // Without exceptions a syntax error comes back as a discarded value, but the callback's
        // own TooDeep still passes through.
        out.value = nlohmann::json::parse(text.begin(), text.end(), guard, /*allow_exceptions=*/false);
    } catch (const TooDeep &) {
        out.value = nullptr;
        out.error = JsonError::TooDeep;
        return out;
    }
    if (out.value.is_discarded()) {
        // A discarded value is no ordinary JSON value; null keeps the result usable whatever the
        // error.
        out.value = nullptr;
        out.error = JsonError::Invalid;
    }
    return out;
}

bool isJsonMediaType(std::string_view contentType) {
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front()))) type.remove_prefix(1);
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.remove_suffix(1);
    std::string lower;
    lower.reserve(type.size());
    for (const char c : type) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "application/json") return true;
    const auto slash = lower.find('/');
    // At least one character must stand between the slash and "+json": "application/a+json"
    // passes, "application/+json" does not.
    return slash != std::string::npos && slash > 0 && lower.size() > slash + 6 &&
           lower.compare(lower.size() - 5, 5, "+json") == 0;
}

std::size_t characterCount(std::string_view utf8) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "é", two bytes long,
    // counts as one.
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

FieldError stringField(const nlohmann::json &object, const char *key, std::size_t maxLength, bool required,
                       std::string &out) {
    if (!object.is_object()) return FieldError::WrongType;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return required ? FieldError::Missing : FieldError::None;
    if (!it->is_string()) return FieldError::WrongType;
    const auto &text = it->get_ref<const std::string &>();
    // Only required fields refuse an empty string; an optional one takes it as a value.
    if (required && text.empty()) return FieldError::Empty;
    if (characterCount(text) > maxLength) return FieldError::TooLong;
    // Written only after all checks, so `out` is unchanged on each error.
    out = text;
    return FieldError::None;
}

}  // namespace qserver::request
