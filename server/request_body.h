#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Reading what a client sent: JSON bodies and their fields. Plain functions
// without the HTTP layer, so they can be exercised on any bytes.
namespace qserver::request {

// Nesting deeper than this is refused before a value is built: every later
// copy or dump of a value recurses once per level.
inline constexpr int kMaxJsonDepth = 64;

enum class JsonError { None, Invalid, TooDeep };

struct ParsedJson {
    nlohmann::json value;  // null for an empty body or on an error
    JsonError error = JsonError::None;
};

// An empty or all-blank body gives null without an error.
ParsedJson parseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

// Whether a Content-Type value names JSON (application/json or a "+json"
// type), whatever its parameters.
bool isJsonMediaType(std::string_view contentType);

// Characters (code points) of UTF-8 text.
std::size_t characterCount(std::string_view utf8);

enum class FieldError { None, Missing, WrongType, Empty, TooLong };

// The string member `key` of `object` into `out`. An absent or null member
// is Missing when `required`, else None with `out` left as it is; a required
// one must not be empty; none may exceed `maxLength` characters.
FieldError stringField(const nlohmann::json &object, const char *key, std::size_t maxLength, bool required,
                       std::string &out);

}  // namespace qserver::request
