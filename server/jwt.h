#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qserver::jwt {

// HS256 token of the given claims.
std::string sign(const nlohmann::json &claims, const std::string &key);

enum class Failure { Malformed, BadSignature, Expired, NotYetValid };

struct Verified {
    std::optional<nlohmann::json> claims;  // set on success
    Failure failure = Failure::Malformed;
    explicit operator bool() const { return claims.has_value(); }
};

// Checks form, algorithm (only HS256), signature and the time claims: `exp`
// is required and must lie after `now`; `nbf`, when present, not after it.
Verified verify(const std::string &token, const std::string &key, std::int64_t now);

}  // namespace qserver::jwt
