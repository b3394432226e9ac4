// The development identity provider: authorization page, token endpoint and
// discovery document.
#include <httplib.h>

#include <cctype>

#include "crypto.h"
#include "html.h"
#include "idp.h"
#include "jwt.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

constexpr std::int64_t kRequestLifetime = 600;  // the form must be sent within 10 minutes
// In seconds, like the others. It is also how long pruneStale keeps a code after it has expired.
constexpr std::int64_t kCodeLifetime = 300;
// Used for the token's exp claim and for the expires_in of the token reply, which must agree.
constexpr std::int64_t kIdTokenLifetime = 3600;

bool isKnownClient(const Services &s, const std::string &clientId) {
    return clientId == s.options.googleClientId || clientId == s.options.webClientId;
}

// The desktop app is a public client: it must use PKCE and a loopback
// redirect. The web sign-in is this service's own, redirecting only to its
// callback page.
bool isAllowedRedirect(const Services &s, const std::string &clientId, const std::string &uri) {
    // This applies to the web client too, so its callback is accepted only while baseUrl() is
    // itself a loopback http address.
    if (!isLoopbackRedirect(uri)) return false;
    if (clientId == s.options.webClientId) return uri == s.baseUrl() + kAppleCallbackPath;
    return true;
}

// Empty text passes; the caller tests the length itself.
bool isBase64UrlText(const std::string &text) {
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

// The length and characters PKCE allows for a verifier. An empty one, as when the field is
// missing, fails on length.
bool isValidVerifier(const std::string &v) {
    if (v.size() < 43 || v.size() > 128) return false;
    for (const char c : v)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~'))
            return false;
    return true;
}

std::string withQuery(const std::string &uri, const std::vector<std::pair<std::string, std::string>> &params) {
    std::string out = uri;
    char sep = uri.find('?') == std::string::npos ? '?' : '&';
    for (const auto &[key, value] : params) {
        out += sep + key + "=" + httplib::detail::encode_query_param(value);
        sep = '&';
    }
    return out;
}

// The sign-in form holds a one-time request id, so pages are kept out of caches, and other sites
// may not show them in a frame.
void sendPage(httplib::Response &res, int status, const std::string &title, const std::string &body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Options", "DENY");
    res.set_content(html::page(title, body), kHtmlType);
}

void refusePage(httplib::Response &res, const std::string &why) {
    sendPage(res, 400, "Sign-in refused", "<h1>Sign-in refused</h1><p>" + html::escape(why) + "</p>");
}

// The description goes out twice, as OAuth's error_description and as message.
void oauthFailure(httplib::Response &res, int status, const std::string &code, const std::string &description) {
    res.set_header("Cache-Control", "no-store");
    sendJson(res, status, {{"error", code}, {"error_description", description}, {"message", description}});
}

httplib::Params formOf(const httplib::Request &req) {
    httplib::Params params;
    httplib::detail::parse_query_text(req.body, params);
    return params;
}

// A missing field and an empty one look the same to the callers.
std::string field(const httplib::Params &params, const char *key) {
    const auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

// Sign-ins left half-way leave rows behind; each new one clears the stale ones.
void pruneStale(Services &s) {
    const std::int64_t now = s.now();
    s.store->exec("DELETE FROM idp_requests WHERE created_at < ?", {now - kRequestLifetime});
    s.store->exec("DELETE FROM idp_codes WHERE expires_at < ?", {now - kCodeLifetime});
    s.store->exec("DELETE FROM link_states WHERE created_at < ?", {now - 86400});
    s.store->exec("DELETE FROM link_codes WHERE expires_at < ?", {now - 86400});
}

// Checks the request, stores it under a fresh id and shows the form. Refusals are shown as a page
// here and are not sent to the redirect address. The order matters: the client must be known
// before its redirect address can be judged.
void authorizePage(Services &s, const httplib::Request &req, httplib::Response &res) {
    pruneStale(s);
    const std::string clientId = req.get_param_value("client_id");
    const std::string redirectUri = req.get_param_value("redirect_uri");
    if (!isKnownClient(s, clientId)) return refusePage(res, "Unknown client.");
    // Never redirect anywhere before the redirect address is known to be safe.
    if (!isAllowedRedirect(s, clientId, redirectUri))
        return refusePage(res, "The redirect address must be a loopback http address registered for this client.");
    if (req.get_param_value("response_type") != "code")
        return refusePage(res, "Only the authorization code flow is offered.");

    const std::string challenge = req.get_param_value("code_challenge");
    const std::string method = req.get_param_value("code_challenge_method");
    // Only the desktop client is forced to send a challenge. The web client may leave it out, but
    // one that it does send must pass the same test.
    const bool isPublicClient = clientId == s.options.googleClientId;
    if (isPublicClient && challenge.empty()) return refusePage(res, "This client must use PKCE (S256).");
    // A SHA-256 hash is 32 bytes, which makes 43 base64url characters without padding.
    if (!challenge.empty() && (method != "S256" || challenge.size() != 43 || !isBase64UrlText(challenge)))
        return refusePage(res, "Only PKCE with the S256 method is offered.");

    const std::string id = crypto::randomHex(16);
    // A missing challenge is stored as null, not as empty text, because redeemCode takes null to
    // mean that no verifier is needed. Empty text would be compared with a hash and could not
    // match.
    s.store->exec(
        "INSERT INTO idp_requests (id, client_id, redirect_uri, state, nonce, code_challenge, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {id, clientId, redirectUri, req.get_param_value("state"), req.get_param_value("nonce"),
         challenge.empty() ? Value(nullptr) : Value(challenge), s.now()});
    // The form carries nothing but the request id; client, redirect address and challenge stay in
    // the row, where the browser cannot change them. formnovalidate lets Cancel work with the
    // e-mail left empty.
    sendPage(res, 200, "Sign in",
             "<h1>Sign in</h1><p>Development sign-in: name the local account to use. It is made on first use.</p>"
             "<form method=\"post\" action=\"/dev-idp/authorize\">"
             "<input type=\"hidden\" name=\"request\" value=\"" +
                 id +
                 "\">"
                 "<label for=\"email\">E-mail</label><input id=\"email\" name=\"email\" type=\"email\" required>"
                 "<label for=\"name\">Name</label><input id=\"name\" name=\"name\" type=\"text\">"
                 "<button type=\"submit\" name=\"action\" value=\"allow\">Sign in</button> "
                 "<button type=\"submit\" name=\"action\" value=\"cancel\" formnovalidate>Cancel</button>"
                 "</form>");
}

// A rough test: something before the first '@', something after it, and no spaces or control
// characters. "a@b" passes.
bool plausibleEmail(const std::string &email) {
    const auto at = email.find('@');
    if (email.size() > 254 || at == 0 || at == std::string::npos || at + 1 >= email.size()) return false;
    for (const char c : email)
        if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) return false;
    return true;
}

// Makes "Me@Host" and "me@host" the same account, since idp_users is searched by the exact text.
// The cast is needed because tolower is undefined for negative values.
std::string lowerAscii(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Turns the sent form into a redirect that carries a code or, after Cancel, an error. The code is
// what the client then brings to redeemCode.
void authorizeSubmit(Services &s, const httplib::Request &req, httplib::Response &res) {
    const auto form = formOf(req);
    const std::string id = field(form, "request");
    // The row is read and deleted in one transaction, so a form works once; sending it again gets
    // the expired page.
    const auto request = s.store->transaction([&]() -> std::optional<Row> {
        auto row = s.store->queryOne(
            "SELECT client_id, redirect_uri, state, nonce, code_challenge, created_at FROM idp_requests WHERE id = ?",
            {id});
        if (row) s.store->exec("DELETE FROM idp_requests WHERE id = ?", {id});
        return row;
    });
    // The age is tested here as well, because pruneStale runs only when another sign-in page is
    // opened and an old row may still be there.
    if (!request || asInt((*request)[5]) + kRequestLifetime < s.now())
        return refusePage(res, "This sign-in form has expired. Start the sign-in again.");
    const std::string clientId = asText((*request)[0]);
    const std::string redirectUri = asText((*request)[1]);
    const std::string state = asText((*request)[2]);
    std::vector<std::pair<std::string, std::string>> reply;

    if (field(form, "action") == "cancel") {
        reply = {{"error", "access_denied"}};
    } else {
        const std::string email = lowerAscii(field(form, "email"));
        if (!plausibleEmail(email)) return refusePage(res, "Enter an e-mail address.");
        std::string name = field(form, "name").substr(0, 100);
        // Without a name, the part before the '@' is used: "me@host" becomes "me".
        if (name.empty()) name = email.substr(0, email.find('@'));
        // Finding and adding share a transaction, so two first sign-ins with one e-mail do not
        // make two subjects. The name counts only on first use; for a known e-mail the stored one
        // stays.
        const std::string subject = s.store->transaction([&] {
            if (const auto row = s.store->queryOne("SELECT subject FROM idp_users WHERE email = ?", {email}))
                return asText((*row)[0]);
            const std::string fresh = crypto::randomHex(16);
            s.store->exec("INSERT INTO idp_users (subject, email, name) VALUES (?, ?, ?)", {fresh, email, name});
            return fresh;
        });
        const std::string code = crypto::randomHex(32);
        // The code is bound to the client, the redirect address and the challenge, all of which
        // redeemCode compares. The challenge is passed on as the stored value, so a null stays
        // null.
        s.store->exec(
            "INSERT INTO idp_codes (code, client_id, redirect_uri, code_challenge, nonce, subject, expires_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {code, clientId, redirectUri, (*request)[4], (*request)[3], subject, s.now() + kCodeLifetime});
        reply = {{"code", code}};
    }
    // Returned unchanged, also after Cancel, so the client can match the reply to the sign-in it
    // began.
    if (!state.empty()) reply.emplace_back("state", state);
    // With 303 the browser follows with a GET, so the form's fields are not posted on to the
    // client.
    res.status = 303;
    res.set_header("Location", withQuery(redirectUri, reply));
    res.set_header("Cache-Control", "no-store");
}

// Only the desktop client is served here; the web client's id gets the 401 as well. The access
// token is made up for the reply and stored nowhere, so the ID token is the part that carries the
// sign-in.
void tokenEndpoint(Services &s, const httplib::Request &req, httplib::Response &res) {
    const auto form = formOf(req);
    if (field(form, "grant_type") != "authorization_code")
        return oauthFailure(res, 400, "unsupported_grant_type", "Only the authorization_code grant is offered");
    const std::string clientId = field(form, "client_id");
    if (clientId != s.options.googleClientId) return oauthFailure(res, 401, "invalid_client", "Unknown client");
    const auto grant =
        redeemCode(s, field(form, "code"), clientId, field(form, "redirect_uri"), field(form, "code_verifier"));
    // An empty token is how redeemCode reports failure; failure and description then hold the
    // reason.
    if (grant.idToken.empty()) return oauthFailure(res, 400, grant.failure, grant.description);
    res.set_header("Cache-Control", "no-store");
    sendJson(res, 200,
             {{"access_token", crypto::randomHex(32)},
              {"token_type", "Bearer"},
              {"expires_in", kIdTokenLifetime},
              {"scope", "openid email profile"},
              {"id_token", grant.idToken}});
}

}  // namespace

bool isLoopbackRedirect(const std::string &uri) {
    const std::string scheme = "http://";
    if (uri.rfind(scheme, 0) != 0 || uri.find('#') != std::string::npos) return false;
    const auto end = uri.find_first_of("/?", scheme.size());
    const std::string authority =
        uri.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size());
    if (authority.find('@') != std::string::npos) return false;
    std::string host = authority;
    std::string port;
    // The IPv6 address has colons of its own, so it is taken whole before the general split at the
    // first colon. After it may come nothing or a colon with a port.
    if (authority.rfind("[::1]", 0) == 0) {
        host = "[::1]";
        const std::string rest = authority.substr(5);
        if (!rest.empty()) {
            if (rest[0] != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else if (const auto colon = authority.find(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty()) return false;
    }
    if (host != "127.0.0.1" && host != "localhost" && host != "[::1]") return false;
    // At most five digits keeps stoi within range, so it cannot throw; 70000 gets past this test
    // and fails the last one. An address without a port is accepted, port 0 is not.
    if (port.size() > 5) return false;
    for (const char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return port.empty() || (std::stoi(port) > 0 && std::stoi(port) <= 65535);
}

// The audience is the client the token is meant for. E-mail and nonce are left out when empty, so
// a reader can tell that none was given. The signing key is the one verifyIdToken checks with.
std::string issueIdToken(Services &s, const std::string &subject, const std::string &email, const std::string &name,
                         const std::string &audience, const std::string &nonce) {
    const std::int64_t now = s.now();
    nlohmann::json claims = {
        {"iss", kIdpIssuer}, {"sub", subject},        {"aud", audience}, {"iat", now}, {"exp", now + kIdTokenLifetime},
        {"name", name},      {"email_verified", true}};
    if (!email.empty()) claims["email"] = email;
    if (!nonce.empty()) claims["nonce"] = nonce;
    return jwt::sign(claims, s.idpKey);
}

// Returns the claims once the signature, issuer, audience and subject have passed, else nothing.
// The nonce is not compared here; it comes back among the claims.
std::optional<nlohmann::json> verifyIdToken(Services &s, const std::string &idToken, const std::string &audience) {
    const auto verified = jwt::verify(idToken, s.idpKey, s.now());
    if (!verified) return std::nullopt;
    const auto &claims = *verified.claims;
    if (claims.value("iss", "") != kIdpIssuer) return std::nullopt;
    // The audience must be this very string; a token whose aud is a list does not match.
    if (!claims.contains("aud") || claims["aud"] != audience) return std::nullopt;
    if (!claims.contains("sub") || !claims["sub"].is_string() || claims["sub"].get<std::string>().empty())
        return std::nullopt;
    return claims;
}

// Trades a code for an ID token. The result holds the token first, then the failure code and its
// description; a refusal leaves the token empty. Client and redirect address must equal those the
// sign-in began with, character for character.
TokenGrant redeemCode(Services &s, const std::string &code, const std::string &clientId, const std::string &redirectUri,
                      const std::string &verifier) {
    // The code is spent by the first attempt, right or wrong, so a verifier
    // cannot be guessed over several tries.
    const auto row = s.store->transaction([&]() -> std::optional<Row> {
        // Only an unused code is found, and it is marked within the same transaction, so two
        // requests with one code cannot both succeed.
        auto found = s.store->queryOne(
            "SELECT client_id, redirect_uri, code_challenge, nonce, subject, expires_at FROM idp_codes "
            "WHERE code = ? AND used = 0",
            {code});
        if (found) s.store->exec("UPDATE idp_codes SET used = 1 WHERE code = ?", {code});
        return found;
    });
    if (!row) return {{}, "invalid_grant", "The authorization code is unknown or was used already"};
    if (asInt((*row)[5]) < s.now()) return {{}, "invalid_grant", "The authorization code has expired"};
    if (asText((*row)[0]) != clientId) return {{}, "invalid_grant", "The authorization code belongs to another client"};
    if (asText((*row)[1]) != redirectUri) return {{}, "invalid_grant", "The redirect address does not match"};
    // A null challenge means that the sign-in began without PKCE, and the verifier is then not
    // looked at. Otherwise the verifier's SHA-256, in base64url, must equal the stored challenge.
    if (!isNull((*row)[2])) {
        if (!isValidVerifier(verifier) ||
            !crypto::constantTimeEquals(crypto::base64UrlEncode(crypto::sha256(verifier)), asText((*row)[2])))
            return {{}, "invalid_grant", "The code verifier does not match"};
    }
    const std::string subject = asText((*row)[4]);
    const auto user = s.store->queryOne("SELECT email, name FROM idp_users WHERE subject = ?", {subject});
    if (!user) return {{}, "invalid_grant", "The account is gone"};
    return {issueIdToken(s, subject, asText((*user)[0]), asText((*user)[1]), clientId, asText((*row)[3])), {}, {}};
}

void addDevIdpRoutes(Router &router) {
    // The handlers keep this reference, so the services must live as long as the router serves
    // requests.
    Services &s = router.services();
    router.page("GET", "/dev-idp/authorize",
                [&s](const httplib::Request &q, httplib::Response &r) { authorizePage(s, q, r); });
    router.page("POST", "/dev-idp/authorize",
                [&s](const httplib::Request &q, httplib::Response &r) { authorizeSubmit(s, q, r); });
    router.page("POST", "/dev-idp/token",
                [&s](const httplib::Request &q, httplib::Response &r) { tokenEndpoint(s, q, r); });
    router.get("/dev-idp/.well-known/openid-configuration", Access::Public, [&s](Call &) -> nlohmann::json {
        // Worked out for each request, so the addresses follow the current baseUrl(). The paths
        // below must match the routes registered above.
        const std::string base = s.baseUrl();
        return {{"issuer", kIdpIssuer},
                {"authorization_endpoint", base + "/dev-idp/authorize"},
                {"token_endpoint", base + "/dev-idp/token"},
                {"response_types_supported", {"code"}},
                {"grant_types_supported", {"authorization_code"}},
                {"code_challenge_methods_supported", {"S256"}},
                {"id_token_signing_alg_values_supported", {"HS256"}}};
    });
}

}  // namespace qserver
