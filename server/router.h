#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace qserver {

struct Services;

inline constexpr const char *kJsonType = "application/json; charset=utf-8";
inline constexpr const char *kHtmlType = "text/html; charset=utf-8";

// Refusal texts the app compares verbatim.
inline constexpr const char *kNoToken = "No token provided!";
inline constexpr const char *kBadToken = "Provided token is not correct!";
inline constexpr const char *kDeviceInactive = "Device is not active!";

// Thrown by handlers; the router turns it into {"message": …, "data": …}.
struct ApiError : std::runtime_error {
    ApiError(int status, std::string message, nlohmann::json data = nullptr)
        : std::runtime_error(message), status(status), message(std::move(message)), data(std::move(data)) {}
    int status;
    std::string message;
    nlohmann::json data;
};

struct Session {
    std::string ugid;
    std::string deviceId;
    bool deviceActive = false;  // only meaningful for Access::Token routes
    bool accountActive = false;
};

enum class Access {
    Public,   // no credentials read
    Token,    // a valid bearer token of an existing account; device not checked
    Account,  // token and an active device named by Cache-Control: deviceid=…
};

struct Call {
    const httplib::Request &request;
    httplib::Response &response;
    Services &services;
    nlohmann::json body;  // the decoded JSON body; null when there is none
    std::optional<Session> session;
    int status = 200;

    const Session &account() const { return *session; }
    // The body as an object, or a 400 reply.
    const nlohmann::json &object() const;
    // A non-empty string member of the body, or a 400 reply naming it.
    std::string requireString(const char *key) const;
    // The `deviceid=` entry of Cache-Control, or "".
    std::string deviceIdHeader() const;
};

using JsonHandler = std::function<nlohmann::json(Call &)>;
using PageHandler = std::function<void(const httplib::Request &, httplib::Response &)>;

// Shared by all route files: JSON in, JSON out, credentials checked before
// the handler runs, every failure in one reply form.
class Router {
public:
    Router(httplib::Server &http, Services &services);

    void get(const std::string &pattern, Access access, JsonHandler handler);
    void post(const std::string &pattern, Access access, JsonHandler handler);
    void put(const std::string &pattern, Access access, JsonHandler handler);
    void del(const std::string &pattern, Access access, JsonHandler handler);
    // HTML and other non-JSON pages; exceptions still become a plain 500.
    void page(const std::string &method, const std::string &pattern, PageHandler handler);

    Services &services() { return _services; }

private:
    void add(const std::string &method, const std::string &pattern, Access access, JsonHandler handler);

    httplib::Server &_http;
    Services &_services;
};

void sendJson(httplib::Response &res, int status, const nlohmann::json &body);
nlohmann::json errorBody(const std::string &message, const nlohmann::json &data = nullptr);

// Credentials of a request: the session it proves, or the ApiError to send.
Session authenticate(const httplib::Request &request, Services &services, Access access);

}  // namespace qserver
