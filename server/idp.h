#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qserver {

struct Services;

// The development identity provider: an OAuth 2.0 authorization-code
// provider (PKCE S256 for the desktop client, loopback redirects only) whose
// users are local accounts named on a small form. It stands in for the real
// providers of the two sign-ins.
inline constexpr const char *kIdpIssuer = "quillory-dev-idp";
inline constexpr const char *kAppleCallbackPath = "/api/auth/apple/callback";

// Claims of an id token this provider issued for `audience`, still valid now.
std::optional<nlohmann::json> verifyIdToken(Services &services, const std::string &idToken,
                                            const std::string &audience);
std::string issueIdToken(Services &services, const std::string &subject, const std::string &email,
                         const std::string &name, const std::string &audience, const std::string &nonce);

// Whether `uri` is an http URL on a loopback host with an explicit port
// or none, without user info or fragment.
bool isLoopbackRedirect(const std::string &uri);

struct TokenGrant {
    std::string idToken;  // set on success
    std::string failure;  // OAuth error code on failure ("invalid_grant", …)
    std::string description;
};

// Redeems an authorization code once. `verifier` is checked against the
// code's S256 challenge when it was issued with one.
TokenGrant redeemCode(Services &services, const std::string &code, const std::string &clientId,
                      const std::string &redirectUri, const std::string &verifier);

}  // namespace qserver
