#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qserver::crypto {

std::string base64UrlEncode(std::string_view bytes);
// Unpadded base64url only (as in tokens): nothing on '=' or any other
// character outside the alphabet, so each byte string has one text.
std::optional<std::string> base64UrlDecode(std::string_view text);

std::string hmacSha256(std::string_view key, std::string_view message);
std::string sha256(std::string_view bytes);
std::string randomBytes(std::size_t count);
// Random identifier of `bytes` random bytes as lowercase hex.
std::string randomHex(std::size_t bytes = 16);
std::string toHex(std::string_view bytes);
// Comparison whose time does not depend on where the inputs differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace qserver::crypto
