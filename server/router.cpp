#include "router.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "jwt.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string deviceIdOf(const httplib::Request &request) {
    const std::string header = request.get_header_value("Cache-Control");
    std::size_t start = 0;
    while (start <= header.size()) {
        const auto end = std::min(header.find(',', start), header.size());
        const std::string item = trim(std::string_view(header).substr(start, end - start));
        const auto eq = item.find('=');
        if (eq != std::string::npos && lower(trim(item.substr(0, eq))) == "deviceid") {
            std::string value = trim(item.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
        start = end + 1;
    }
    return {};
}

nlohmann::json parseBody(const httplib::Request &request) {
    if (trim(request.body).empty()) return nullptr;
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded()) throw ApiError(400, "The request body is not valid JSON");
    return body;
}

}  // namespace

const nlohmann::json &Call::object() const {
    if (!body.is_object()) throw ApiError(400, "The request body must be a JSON object");
    return body;
}

std::string Call::requireString(const char *key) const {
    const auto &o = object();
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string() || it->get<std::string>().empty())
        throw ApiError(400, std::string("Missing or invalid field: ") + key);
    return it->get<std::string>();
}

std::string Call::deviceIdHeader() const {
    return deviceIdOf(request);
}

void sendJson(httplib::Response &res, int status, const nlohmann::json &body) {
    res.status = status;
    // Text that is not valid UTF-8 is replaced rather than failing the reply.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJsonType);
}

nlohmann::json errorBody(const std::string &message, const nlohmann::json &data) {
    nlohmann::ordered_json body = {{"message", message}};
    if (data.is_object()) body["data"] = data;
    return body;
}

Session authenticate(const httplib::Request &request, Services &services, Access access) {
    const std::string authorization = request.get_header_value("Authorization");
    std::string token;
    if (authorization.size() > 7 && lower(authorization.substr(0, 7)) == "bearer ")
        token = trim(authorization.substr(7));
    // The app sends the word null when it holds no token.
    if (token.empty() || token == "null" || token == "undefined") throw ApiError(400, kNoToken);

    const auto verified = jwt::verify(token, services.sessionKey, services.now());
    if (!verified) throw ApiError(400, kBadToken);
    const auto &claims = *verified.claims;
    if (!claims.contains("ugid") || !claims["ugid"].is_string() || !claims.contains("device_id") ||
        !claims["device_id"].is_string())
        throw ApiError(400, kBadToken);

    Session session;
    session.ugid = claims["ugid"].get<std::string>();
    session.deviceId = claims["device_id"].get<std::string>();
    const auto account = services.store->queryOne("SELECT active FROM accounts WHERE ugid = ?", {session.ugid});
    if (!account) throw ApiError(400, kBadToken);
    session.accountActive = asInt((*account)[0]) != 0;

    const auto device = services.store->queryOne("SELECT active FROM devices WHERE device_id = ? AND account_ugid = ?",
                                                 {session.deviceId, session.ugid});
    session.deviceActive = device && asInt((*device)[0]) != 0 && session.accountActive;
    if (access == Access::Account) {
        // The device named in the header must be the one the token was issued to.
        if (!session.deviceActive || deviceIdOf(request) != session.deviceId) throw ApiError(400, kDeviceInactive);
    }
    return session;
}

Router::Router(httplib::Server &http, Services &services) : _http(http), _services(services) {
    // Unknown paths and methods get the same JSON reply form as the rest.
    _http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty()) return;
        const int status = res.status;
        sendJson(res, status,
                 errorBody(status == 404   ? "Not found"
                           : status == 405 ? "Method not allowed"
                           : status == 413 ? "The request is too large"
                                           : "Bad request"));
    });
}

void Router::add(const std::string &method, const std::string &pattern, Access access, JsonHandler handler) {
    const bool readsBody = method != "GET";
    auto wrapped = [this, access, readsBody, handler = std::move(handler)](const httplib::Request &req,
                                                                           httplib::Response &res) {
        Call call{req, res, _services, nullptr, std::nullopt};
        try {
            if (access != Access::Public) call.session = authenticate(req, _services, access);
            if (readsBody) call.body = parseBody(req);
            const nlohmann::json body = handler(call);
            sendJson(res, call.status, body);
        } catch (const ApiError &e) {
            sendJson(res, e.status, errorBody(e.message, e.data));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "quillory-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            sendJson(res, 500, errorBody("Internal server failure"));
        }
    };
    if (method == "GET")
        _http.Get(pattern, wrapped);
    else if (method == "POST")
        _http.Post(pattern, wrapped);
    else if (method == "PUT")
        _http.Put(pattern, wrapped);
    else
        _http.Delete(pattern, wrapped);
}

void Router::get(const std::string &p, Access a, JsonHandler h) {
    add("GET", p, a, std::move(h));
}
void Router::post(const std::string &p, Access a, JsonHandler h) {
    add("POST", p, a, std::move(h));
}
void Router::put(const std::string &p, Access a, JsonHandler h) {
    add("PUT", p, a, std::move(h));
}
void Router::del(const std::string &p, Access a, JsonHandler h) {
    add("DELETE", p, a, std::move(h));
}

void Router::page(const std::string &method, const std::string &pattern, PageHandler handler) {
    auto wrapped = [handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        try {
            handler(req, res);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "quillory-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            res.status = 500;
            res.set_content("Internal server failure", "text/plain; charset=utf-8");
        }
    };
    if (method == "GET")
        _http.Get(pattern, wrapped);
    else
        _http.Post(pattern, wrapped);
}

}  // namespace qserver
