/*
 * Builds and checks compact signed tokens made of three base64url parts joined by dots. sign joins
 * header and payload and appends an HMAC-SHA256 of that text; verify splits at the same dots,
 * recomputes the HMAC with the caller's key and only then looks at the time claims. The caller
 * passes the clock in as `now`.
 */
#include "jwt.h"

#include "crypto.h"
#include "request_body.h"

namespace qserver::jwt {

std::string sign(const nlohmann::json &claims, const std::string &key) {
    const std::string header = crypto::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string payload = crypto::base64UrlEncode(claims.dump());
    const std::string input = header + "." + payload;
    return input + "." + crypto::base64UrlEncode(crypto::hmacSha256(key, input));
}

Verified verify(const std::string &token, const std::string &key, std::int64_t now) {
    Verified result;
    // Exactly two dots are accepted: "a.b" leaves `second` at npos and "a.b.c.d" has a third. Both
    // return as Malformed, the default failure.
    const auto first = token.find('.');
    const auto second = first == std::string::npos ? first : token.find('.', first + 1);
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return result;

    const auto header = crypto::base64UrlDecode(std::string_view(token).substr(0, first));
    const auto payload = crypto::base64UrlDecode(std::string_view(token).substr(first + 1, second - first - 1));
    const auto signature = crypto::base64UrlDecode(std::string_view(token).substr(second + 1));
    if (!header || !payload || !signature) return result;

    const auto headerJson = request::parseJson(*header).value;
    // The algorithm is fixed here, never taken from the token ("none" and
    // friends are refused).
    if (!headerJson.is_object() || headerJson.value("alg", "") != "HS256") return result;
    const auto claims = request::parseJson(*payload).value;
    if (!claims.is_object()) return result;

    // The text before the second dot is what sign hashed. The time claims come afterwards, so
    // Expired is reported only for a token signed with this key.
    if (!crypto::constantTimeEquals(*signature, crypto::hmacSha256(key, token.substr(0, second)))) {
        result.failure = Failure::BadSignature;
        return result;
    }

    const auto exp = claims.find("exp");
    if (exp == claims.end() || !exp->is_number_integer()) return result;
    // With exp 1000, now 999 passes and now 1000 is expired.
    if (exp->get<std::int64_t>() <= now) {
        result.failure = Failure::Expired;
        return result;
    }
    const auto nbf = claims.find("nbf");
    if (nbf != claims.end() && (!nbf->is_number_integer() || nbf->get<std::int64_t>() > now)) {
        result.failure = Failure::NotYetValid;
        return result;
    }
    result.claims = claims;
    return result;
}

}  // namespace qserver::jwt
