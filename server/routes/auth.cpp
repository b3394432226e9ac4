// Accounts and sign-in: session status, user info, the Google id-token
// exchange and the web sign-in (link, callback page, exchange).
#include <httplib.h>

#include "accounts.h"
#include "crypto.h"
#include "html.h"
#include "idp.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

// Signs people in and issues session tokens by two routes. The Google route verifies an id token
// sent by the app and goes straight to account, device and session. The web route takes three
// requests tied together by rows in the store: one creates a state and the sign-in URL, the
// callback page uses up that state and creates a link code, and the last trades link code plus id
// token for a session. State and code are both marked used in a transaction, so a replay finds no
// unused row.
constexpr std::int64_t kLinkStateLifetime = 900;
// Id tokens and codes are far longer than names.
constexpr std::size_t kMaxTokenLength = 8192;
// In seconds, added to the current time when the code is stored: a code made at 1000 gets
// expires_at 1600, is still accepted at 1600 and is refused at 1601.
constexpr std::int64_t kLinkCodeLifetime = 600;

// Both exchanges pass this text to registerDevice. A User-Agent of "App/1" with deviceid=abc gives
// "App/1 [abc]"; without a deviceid it stays "App/1".
std::string deviceLabel(const Call &call) {
    std::string label = call.request.get_header_value("User-Agent");
    const std::string sent = call.deviceIdHeader();
    if (!sent.empty()) label += " [" + sent + "]";
    return label;
}

nlohmann::json googleExchange(Call &call) {
    Services &s = call.services;
    const std::string idToken = call.requireString("token", kMaxTokenLength);
    const auto claims = verifyIdToken(s, idToken, s.options.googleClientId);
    if (!claims) throw ApiError(401, "The Google sign-in could not be verified");
    // The subject must be present as a string, while email and name fall back to empty text when
    // the token lacks them.
    const Identity identity{"google", (*claims)["sub"].get<std::string>(), claims->value("email", ""),
                            claims->value("name", "")};
    const std::string ugid = findOrCreateAccount(*s.store, identity, s.now());
    const std::string deviceId = registerDevice(*s.store, ugid, deviceLabel(call), s.now());
    return {{"data", issueSessionToken(s, ugid, deviceId)}};
}

nlohmann::json generateLink(Call &call) {
    Services &s = call.services;
    const std::string state = crypto::randomHex(16);
    // The state is stored before the URL is handed out, because the callback accepts a state
    // solely by finding its unused row.
    s.store->exec("INSERT INTO link_states (state, created_at) VALUES (?, ?)", {state, s.now()});
    const std::string base = s.baseUrl();
    // The redirect address is built from the same base and path that callbackPage passes to
    // redeemCode. OAuth expects the two to match, so change them together.
    const std::string url = base + "/dev-idp/authorize?response_type=code&client_id=" +
                            httplib::detail::encode_query_param(s.options.webClientId) +
                            "&redirect_uri=" + httplib::detail::encode_query_param(base + kAppleCallbackPath) +
                            "&scope=openid%20email%20name&state=" + state;
    return {{"data", {{"url", url}}}};
}

// Where the web sign-in ends. The page hands the app its sign-in data as the
// text of the element `apple-auth-data`: {code, id_token, state}. The code is
// this service's own one-time link code, tied to the signed-in subject.
void callbackPage(Services &s, const httplib::Request &req, httplib::Response &res) {
    httplib::Params form;
    httplib::detail::parse_query_text(req.body, form);
    // The request's own parameters win over fields parsed from the body. A missing parameter reads
    // as empty text, so the checks below need no separate case for absence.
    auto param = [&](const char *key) {
        if (req.has_param(key)) return req.get_param_value(key);
        const auto it = form.find(key);
        return it == form.end() ? std::string() : it->second;
    };
    // The successful page carries a one-time code and an id token, hence no-store on what is shown
    // here.
    auto show = [&](int status, const std::string &title, const std::string &body) {
        res.status = status;
        res.set_header("Cache-Control", "no-store");
        res.set_content(html::page(title, body), kHtmlType);
    };

    const std::string state = param("state");
    const bool stateOk = s.store->transaction([&] {
        const auto row = s.store->queryOne("SELECT created_at FROM link_states WHERE state = ? AND used = 0", {state});
        if (!row) return false;
        // Marked before the age is checked, so an expired state is used up too. A state created at
        // 1000 passes up to and including 1900.
        s.store->exec("UPDATE link_states SET used = 1 WHERE state = ?", {state});
        return asInt((*row)[0]) + kLinkStateLifetime >= s.now();
    });
    if (!stateOk)
        return show(400, "Sign-in expired",
                    "<h1>Sign-in expired</h1><p>Close this page and start the sign-in again.</p>");
    // Checked after the state is used up, so a cancelled sign-in needs a new link to try again.
    if (!param("error").empty())
        return show(200, "Sign-in cancelled", "<h1>Sign-in cancelled</h1><p>You can close this page.</p>");

    // An empty id token is how a failed redemption shows; its description is then escaped into the
    // page.
    const auto grant = redeemCode(s, param("code"), s.options.webClientId, s.baseUrl() + kAppleCallbackPath, "");
    if (grant.idToken.empty())
        return show(400, "Sign-in refused", "<h1>Sign-in refused</h1><p>" + html::escape(grant.description) + "</p>");
    const auto claims = verifyIdToken(s, grant.idToken, s.options.webClientId);
    const std::string linkCode = crypto::randomHex(32);
    s.store->exec("INSERT INTO link_codes (code, subject, expires_at) VALUES (?, ?, ?)",
                  {linkCode, (*claims)["sub"].get<std::string>(), s.now() + kLinkCodeLifetime});
    // The subject is kept with the link code in the store and is not part of this data;
    // authenticateLink takes it from the id token and compares. Escaping keeps quotes and angle
    // brackets in the JSON from being read as markup, and the element's text is still the exact
    // JSON.
    const nlohmann::json data = {{"code", linkCode}, {"id_token", grant.idToken}, {"state", state}};
    show(200, "Signed in",
         "<h1>Signed in</h1><p>Returning to the app…</p>"
         "<pre id=\"apple-auth-data\" style=\"display:none\">" +
             html::escape(data.dump()) + "</pre>");
}

nlohmann::json authenticateLink(Call &call) {
    Services &s = call.services;
    const std::string code = call.requireString("code", kMaxTokenLength);
    const std::string idToken = call.requireString("id_token", kMaxTokenLength);
    const auto claims = verifyIdToken(s, idToken, s.options.webClientId);
    if (!claims) throw ApiError(401, "The sign-in could not be verified");
    const std::string subject = (*claims)["sub"].get<std::string>();

    // Reading and marking share one transaction so that two requests with the same code cannot
    // both find it unused. The code is spent even when the subject differs or the time has passed,
    // and the subject comparison stops a code from being combined with another person's id token.
    const bool codeOk = s.store->transaction([&] {
        const auto row =
            s.store->queryOne("SELECT subject, expires_at FROM link_codes WHERE code = ? AND used = 0", {code});
        if (!row) return false;
        s.store->exec("UPDATE link_codes SET used = 1 WHERE code = ?", {code});
        return asText((*row)[0]) == subject && asInt((*row)[1]) >= s.now();
    });
    if (!codeOk) throw ApiError(401, "The sign-in code is unknown, used or expired");

    // A known subject may sign in without an email, since the account is found by subject. A new
    // subject without one is refused, and by then its link code is already spent, so the web
    // sign-in has to start over.
    const std::string email = claims->value("email", "");
    if (email.empty() && !hasAccount(*s.store, "apple", subject))
        throw ApiError(400, "We could not identify the account: remove app from Apple ID settings and sign in again");
    const Identity identity{"apple", subject, email, claims->value("name", "")};
    const std::string ugid = findOrCreateAccount(*s.store, identity, s.now());
    const std::string deviceId = registerDevice(*s.store, ugid, deviceLabel(call), s.now());
    // Read back from the store instead of the claims, which may have had no email or name this
    // time.
    const auto info = userInfo(*s.store, ugid);
    return {{"data",
             {{"token", issueSessionToken(s, ugid, deviceId)},
              {"user", {{"email", info["email"]}, {"username", info["username"]}}}}}};
}

}  // namespace

void addAuthRoutes(Router &router) {
    Services &s = router.services();
    // Token access lets a signed-out device through, so the app gets active as false instead of a
    // refusal. The constant true holds because a bad token is turned away before the handler runs.
    router.get("/v1/authentication/find-status", Access::Token, [](Call &call) -> nlohmann::json {
        const Session &session = call.account();
        return {{"data",
                 {{"tokenIsValid", true},
                  {"active", session.deviceActive},
                  {"ugid", session.ugid},
                  {"deviceId", session.deviceId}}}};
    });
    router.get("/v1/authentication/user-info", Access::Account, [](Call &call) -> nlohmann::json {
        return {{"data", userInfo(*call.services.store, call.account().ugid)}};
    });
    router.post("/v1/authentication/oauth2/mobile/google", Access::Public, googleExchange);
    router.post("/v1/authentication/oauth2/mobile/apple/generate-link", Access::Public, generateLink);
    router.post("/v1/authentication/oauth2/apple/authenticate-link", Access::Public, authenticateLink);
    // The callback may arrive as a query or as a posted form, and callbackPage reads both. The
    // lambda refers to the Services object itself, which must outlive the registered routes.
    for (const char *method : {"GET", "POST"})
        router.page(method, kAppleCallbackPath,
                    [&s](const httplib::Request &q, httplib::Response &r) { callbackPage(s, q, r); });
}

}  // namespace qserver
