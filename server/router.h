#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace httplib {
class Server;
class ContentReader;
struct Request;
struct Response;
struct MultipartFormData;
}  // namespace httplib

namespace qserver {

struct Services;

inline constexpr const char *kJsonType = "application/json; charset=utf-8";
inline constexpr const char *kHtmlType = "text/html; charset=utf-8";

// Refusal texts the app compares verbatim.
inline constexpr const char *kNoToken = "No token provided!";
inline constexpr const char *kBadToken = "Provided token is not correct!";
inline constexpr const char *kDeviceInactive = "Device is not active!";

// The longest text a name-like field may hold, in characters.
inline constexpr std::size_t kMaxNameLength = 255;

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

// The parts of a multipart/form-data body, by field name.
using FormParts = std::multimap<std::string, httplib::MultipartFormData>;

struct Call {
    const httplib::Request &request;
    httplib::Response &response;
    Services &services;
    nlohmann::json body;  // the decoded JSON body; null when there is none
    std::optional<Session> session;
    int status = 200;
    const FormParts *form = nullptr;  // set for form routes
    // A reply that is not JSON (a picture): sent as it is, with `status`,
    // instead of the handler's result.
    std::optional<std::pair<std::string, std::string>> raw;  // bytes, content type
    std::string bodyText;                                    // the JSON body as sent (its members in their order)

    void replyRaw(std::string bytes, std::string contentType) { raw.emplace(std::move(bytes), std::move(contentType)); }

    const Session &account() const { return *session; }
    // The body as an object, or a 400 reply.
    const nlohmann::json &object() const;
    // A non-empty string member of the body of at most `maxLength`
    // characters, or a 400 reply naming it.
    std::string requireString(const char *key, std::size_t maxLength = kMaxNameLength) const;
    // An optional string member: `fallback` when absent, else a string of at
    // most `maxLength` characters, or a 400 reply naming it.
    std::string optionalString(const char *key, const std::string &fallback,
                               std::size_t maxLength = kMaxNameLength) const;
    // The `deviceid=` entry of Cache-Control, or "".
    std::string deviceIdHeader() const;

    // Form routes: the parts named `name`, in the order sent, and the text
    // of the first one ("" when there is none).
    std::vector<const httplib::MultipartFormData *> parts(const std::string &name) const;
    std::string partText(const std::string &name) const;
};

using JsonHandler = std::function<nlohmann::json(Call &)>;
using PageHandler = std::function<void(const httplib::Request &, httplib::Response &)>;

// A create route that takes an Idempotency-Key header: a repeat of a key the
// account already used on the same method and path gets the first reply
// again, without the write being applied twice. The write and the kept reply
// are stored in one transaction; a refused request keeps nothing.
JsonHandler idempotent(JsonHandler handler);

// Shared by all route files: JSON in, JSON out, credentials checked before
// the body is read, every failure in one reply form.
class Router {
public:
    Router(httplib::Server &http, Services &services);

    // Routes with a JSON body (when one is sent).
    void get(const std::string &pattern, Access access, JsonHandler handler);
    void post(const std::string &pattern, Access access, JsonHandler handler);
    void put(const std::string &pattern, Access access, JsonHandler handler);
    void del(const std::string &pattern, Access access, JsonHandler handler);
    // Routes with a multipart/form-data body (Call::parts), up to the upload
    // size instead of the JSON one.
    void postForm(const std::string &pattern, Access access, JsonHandler handler);
    void putForm(const std::string &pattern, Access access, JsonHandler handler);
    // HTML and other non-JSON pages; exceptions still become a plain 500.
    void page(const std::string &method, const std::string &pattern, PageHandler handler);
    // Answers every other path; call after all routes are added.
    void addFallbacks();

    Services &services() { return _services; }

private:
    enum class BodyKind { None, Json, Form };
    struct Route {
        Access access;
        BodyKind kind;
        JsonHandler handler;
    };
    void add(const std::string &method, const std::string &pattern, Route route);
    void serve(const Route &route, const httplib::Request &req, httplib::Response &res,
               const httplib::ContentReader *reader);

    httplib::Server &_http;
    Services &_services;
};

void sendJson(httplib::Response &res, int status, const nlohmann::json &body);
nlohmann::json errorBody(const std::string &message, const nlohmann::json &data = nullptr);

// Credentials of a request: the session it proves, or the ApiError to send.
Session authenticate(const httplib::Request &request, Services &services, Access access);

}  // namespace qserver
