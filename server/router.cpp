/*
 * Connects routes to the HTTP library and takes each routed call through one path: credentials,
 * body, handler, reply. serve() fills a Call with the help of authenticate() and BodyReader and
 * turns exceptions into JSON error replies, so a handler refuses by throwing ApiError. A handler
 * wrapped by idempotent() answers a repeated key from the stored reply. Pages go around serve()
 * and report failures as plain text. The library takes the first pattern that matches, so
 * addFallbacks() has to be called after the other routes are registered.
 */
#include "router.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "http_server.h"
#include "jwt.h"
#include "request_body.h"
#include "request_log.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

// Idempotency keys are client-made ids: short printable text.
constexpr std::size_t kMaxIdempotencyKeyLength = 200;

std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Used to compare header words without regard to case; the lambda takes unsigned char because
// tolower does not accept negative values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The device id travels as a directive of Cache-Control: `no-cache, deviceId="abc"` gives abc. The
// first directive of that name wins, in any letter case, and without one the result is empty.
std::string deviceIdOf(const httplib::Request &request) {
    const std::string header = request.get_header_value("Cache-Control");
    std::size_t start = 0;
    while (start <= header.size()) {
        // With no further comma, `end` is the header's size, and the step to end + 1 then ends the
        // loop.
        const auto end = std::min(header.find(',', start), header.size());
        const std::string item = trim(std::string_view(header).substr(start, end - start));
        const auto eq = item.find('=');
        if (eq != std::string::npos && lower(trim(item.substr(0, eq))) == "deviceid") {
            std::string value = trim(item.substr(eq + 1));
            // The length check keeps a single quote character from counting as both the opening
            // and the closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
        start = end + 1;
    }
    return {};
}

// A Transfer-Encoding header announces a body whose length is not known beforehand; otherwise the
// declared length decides, and a missing one means no body.
bool sendsBody(const httplib::Request &req) {
    if (req.has_header("Transfer-Encoding")) return true;
    const std::string length = req.get_header_value("Content-Length");
    return !length.empty() && length != "0";
}

// Reads the body of a route through the library's reader, refusing what the
// route does not take. A refusal before the body is read skips it; one in the
// middle of it closes the connection after the reply.
class BodyReader {
public:
    // Keeps references only, so the request, response, reader and limits must outlive it; serve()
    // makes one per call on its stack.
    BodyReader(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader *reader,
               const BodyLimits &limits)
        : _request(req), _response(res), _reader(reader), _limits(limits) {}

    nlohmann::json json() {
        // A request without a body gives null instead of an error; a handler that needs an object
        // refuses it through Call::object().
        if (!_reader || !sendsBody(_request)) {
            done();
            return nullptr;
        }
        // Checked before the first byte is read, so that finish() can still skip the body and keep
        // the connection.
        if (!request::isJsonMediaType(_request.get_header_value("Content-Type")))
            throw ApiError(415, "The request body must be JSON (Content-Type: application/json)");
        std::string text;
        bool tooLarge = false;
        // From here on bytes may have been taken from the connection, and a failure leaves it at
        // an unknown position.
        _started = true;
        const bool ok = (*_reader)([&](const char *data, std::size_t size) {
            // Checked before appending, so the text never grows past the limit. The return sets
            // the flag and yields false in one go, which stops the reader.
            if (text.size() + size > _limits.json) return !(tooLarge = true);
            text.append(data, size);
            return true;
        });
        // The library refuses a body longer than any route takes (413) itself.
        if (tooLarge || (!ok && _response.status == 413)) throw ApiError(413, "The request is too large");
        if (!ok) throw ApiError(400, "The request body could not be read");
        // Marked before parsing: the body has been read to its end, so malformed JSON is refused
        // without closing the connection.
        done();
        // The text as sent, which serve() passes on to the call and to the request log.
        _text = text;
        auto parsed = request::parseJson(text);
        if (parsed.error == request::JsonError::TooDeep)
            throw ApiError(400, "The request body is nested too deeply (at most " +
                                    std::to_string(request::kMaxJsonDepth) + " levels)");
        if (parsed.error != request::JsonError::None) throw ApiError(400, "The request body is not valid JSON");
        return std::move(parsed.value);
    }

    void form(FormParts &parts) {
        if (!_reader || !sendsBody(_request)) {
            done();
            return;
        }
        if (!_request.is_multipart_form_data()) throw ApiError(415, "The request body must be multipart/form-data");
        // The size limit below counts only content, so many empty parts would pass it; this bounds
        // their number.
        constexpr std::size_t kMaxParts = 1000;
        httplib::MultipartFormData *current = nullptr;
        std::size_t total = 0;
        bool tooLarge = false;
        _started = true;
        const bool ok = (*_reader)(
            [&](const httplib::MultipartFormData &header) {
                if (parts.size() >= kMaxParts) return !(tooLarge = true);
                // Parts of the same name are kept side by side, and the content that follows goes
                // to the latest one.
                current = &parts.emplace(header.name, header)->second;
                return true;
            },
            [&](const char *data, std::size_t size) {
                // Counts the content of all parts together, so the limit holds for the form and
                // not for each file.
                total += size;
                if (total > _limits.upload) return !(tooLarge = true);
                if (current) current->content.append(data, size);
                return true;
            });
        if (tooLarge || (!ok && _response.status == 413)) throw ApiError(413, "The request is too large");
        if (!ok) throw ApiError(400, "The form could not be read");
        done();
    }

    // Leaves the connection ready for the next request after a refusal.
    void finish() {
        // Without a reader the library has dealt with the body already.
        if (_finished || !_reader) return;
        _finished = true;
        if (Connection *connection = Connection::current()) {
            // A body broken off midway leaves no known start for the next request, so the
            // connection is closed. An untouched body can be skipped, up to the upload limit.
            if (_started)
                connection->closeAfterReply(_response);
            else
                connection->skipBody(_request, _response, _limits.upload);
        }
    }

    const std::string &text() const { return _text; }

private:
    void done() { _finished = true; }

    const httplib::Request &_request;
    httplib::Response &_response;
    const httplib::ContentReader *_reader;
    const BodyLimits &_limits;
    // Set just before the reader runs; it tells finish() whether to close the connection or skip
    // the body.
    bool _started = false;
    // True once nothing is left for finish() to do: the body was absent, fully read or already
    // dealt with.
    bool _finished = false;
    std::string _text;
};

std::string fieldMessage(request::FieldError error, const char *key, std::size_t maxLength) {
    // Only excess length gets a message of its own; missing, empty and wrongly typed fields share
    // the other one.
    if (error == request::FieldError::TooLong)
        return std::string("Field too long: ") + key + " (at most " + std::to_string(maxLength) + " characters)";
    return std::string("Missing or invalid field: ") + key;
}

bool isPrintableKey(const std::string &key) {
    if (key.empty() || key.size() > kMaxIdempotencyKeyLength) return false;
    // Leaves out spaces, control characters and DEL. Bytes from 0x80 up fail as well: as signed
    // chars they are below ' ', as unsigned ones above 127.
    return std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 127; });
}

}  // namespace

const nlohmann::json &Call::object() const {
    // Refuses the null of an empty body too, so the field readers below can rely on an object.
    if (!body.is_object()) throw ApiError(400, "The request body must be a JSON object");
    return body;
}

std::string Call::requireString(const char *key, std::size_t maxLength) const {
    std::string out;
    const auto error = request::stringField(object(), key, maxLength, true, out);
    if (error != request::FieldError::None) throw ApiError(400, fieldMessage(error, key, maxLength));
    return out;
}

std::string Call::optionalString(const char *key, const std::string &fallback, std::size_t maxLength) const {
    // stringField leaves `out` alone for an absent or null member, which is how the fallback
    // survives. An empty string that was sent replaces it.
    std::string out = fallback;
    const auto error = request::stringField(object(), key, maxLength, false, out);
    if (error != request::FieldError::None) throw ApiError(400, fieldMessage(error, key, maxLength));
    return out;
}

std::string Call::deviceIdHeader() const {
    return deviceIdOf(request);
}

std::vector<const httplib::MultipartFormData *> Call::parts(const std::string &name) const {
    // The pointers lead into the form that serve() holds on its stack, so they must not be kept
    // after the handler returns. A call without a form gives an empty list.
    std::vector<const httplib::MultipartFormData *> out;
    if (!form) return out;
    for (auto [it, end] = form->equal_range(name); it != end; ++it) out.push_back(&it->second);
    return out;
}

std::string Call::partText(const std::string &name) const {
    const auto found = parts(name);
    // A missing part and an empty one look the same here; parts() tells them apart.
    return found.empty() ? std::string() : found.front()->content;
}

void sendJson(httplib::Response &res, int status, const nlohmann::json &body) {
    res.status = status;
    // Text that is not valid UTF-8 is replaced rather than failing the reply.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJsonType);
}

nlohmann::json errorBody(const std::string &message, const nlohmann::json &data) {
    nlohmann::ordered_json body = {{"message", message}};
    // Error details are sent only when they are an object; null, for example, leaves the member
    // out.
    if (data.is_object()) body["data"] = data;
    return body;
}

Session authenticate(const httplib::Request &request, Services &services, Access access) {
    const std::string authorization = request.get_header_value("Authorization");
    std::string token;
    // The scheme and its space take 7 characters, so more than 7 are needed for any token to
    // follow.
    if (authorization.size() > 7 && lower(authorization.substr(0, 7)) == "bearer ")
        token = trim(authorization.substr(7));
    // The app sends the word null when it holds no token.
    if (token.empty() || token == "null" || token == "undefined") throw ApiError(400, kNoToken);

    const auto verified = jwt::verify(token, services.sessionKey, services.now());
    if (!verified) throw ApiError(400, kBadToken);
    const auto &claims = *verified.claims;
    // The types are checked before the claims are read, so an odd token gets the bad-token reply
    // and not a JSON type error.
    if (!claims.contains("ugid") || !claims["ugid"].is_string() || !claims.contains("device_id") ||
        !claims["device_id"].is_string())
        throw ApiError(400, kBadToken);

    Session session;
    session.ugid = claims["ugid"].get<std::string>();
    session.deviceId = claims["device_id"].get<std::string>();
    // Looked up on each call, so that deactivating an account takes effect while its tokens are
    // still unexpired.
    const auto account = services.store->queryOne("SELECT active FROM accounts WHERE ugid = ?", {session.ugid});
    if (!account) throw ApiError(400, kBadToken);
    session.accountActive = asInt((*account)[0]) != 0;

    // Matched with the account as well, so a device registered to another account does not count.
    const auto device = services.store->queryOne("SELECT active FROM devices WHERE device_id = ? AND account_ugid = ?",
                                                 {session.deviceId, session.ugid});
    // A missing or inactive device does not throw at this point. Access kinds other than Account
    // receive the session with its flags and leave the decision to the handler.
    session.deviceActive = device && asInt((*device)[0]) != 0 && session.accountActive;
    if (access == Access::Account) {
        // The device named in the header must be the one the token was issued to.
        if (!session.deviceActive || deviceIdOf(request) != session.deviceId) throw ApiError(400, kDeviceInactive);
    }
    return session;
}

JsonHandler idempotent(JsonHandler handler) {
    return [handler = std::move(handler)](Call &call) -> nlohmann::json {
        const std::string key = call.request.get_header_value("Idempotency-Key");
        // Without the header the handler runs as if it were not wrapped.
        if (key.empty()) return handler(call);
        if (!isPrintableKey(key))
            throw ApiError(400, "Idempotency-Key must be 1 to " + std::to_string(kMaxIdempotencyKeyLength) +
                                    " printable characters");
        // Calls without a session share the empty account name.
        const std::string account = call.session ? call.session->ugid : std::string();
        Store &store = *call.services.store;
        // A key counts within its account, method and path; the same key on another path is a
        // separate request.
        const std::vector<Value> id = {account, call.request.method, call.request.path, key};
        // Lookup, handler and insert run in one transaction. A handler that throws never reaches
        // the insert, so its key stays free and a retry runs the handler again.
        return store.transaction([&]() -> nlohmann::json {
            if (const auto row = store.queryOne(
                    "SELECT status, body FROM idempotency_keys WHERE account_ugid = ? AND method = ? AND path = ? "
                    "AND key = ?",
                    id)) {
                // Replays the stored status and JSON reply without running the handler.
                call.status = static_cast<int>(asInt((*row)[0]));
                return nlohmann::json::parse(asText((*row)[1]), nullptr, false);
            }
            nlohmann::json reply = handler(call);
            store.exec(
                "INSERT INTO idempotency_keys (account_ugid, method, path, key, status, body, created_at) VALUES (?, "
                "?, ?, ?, ?, ?, ?)",
                {account, call.request.method, call.request.path, key, static_cast<std::int64_t>(call.status),
                 reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), call.services.now()});
            return reply;
        });
    };
}

Router::Router(httplib::Server &http, Services &services) : _http(http), _services(services) {
    // Unknown paths and methods get the same JSON reply form as the rest.
    _http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        // The library also calls this for error replies the routes made themselves; those have a
        // body already and must stay as they are.
        if (!res.body.empty()) return;
        const int status = res.status;
        sendJson(res, status,
                 errorBody(status == 404   ? "Not found"
                           : status == 405 ? "Method not allowed"
                           : status == 413 ? "The request is too large"
                                           : "Bad request"));
    });
}

void Router::serve(const Route &route, const httplib::Request &req, httplib::Response &res,
                   const httplib::ContentReader *reader) {
    Call call{req, res, _services, nullptr, std::nullopt, 200, nullptr, std::nullopt};
    BodyReader body(req, res, reader, _services.options.bodies);
    // Declared outside the try block because call.form points at it while the handler runs.
    FormParts form;
    try {
        // Credentials first: a request that will be refused costs no body.
        if (route.access != Access::Public) call.session = authenticate(req, _services, route.access);
        if (route.kind == BodyKind::Json) {
            call.body = body.json();
            call.bodyText = body.text();
            noteRequestBody(call.bodyText);
        }
        if (route.kind == BodyKind::Form) {
            body.form(form);
            call.form = &form;
        }
        body.finish();
        const nlohmann::json reply = route.handler(call);
        // A handler that sets call.raw sends that content with its own media type, and its JSON
        // return value is ignored.
        if (call.raw) {
            res.status = call.status;
            res.set_content(std::move(call.raw->first), call.raw->second);
        } else {
            sendJson(res, call.status, reply);
        }
    } catch (const ApiError &e) {
        // Settling the unread body comes first in each catch. After an early refusal, such as a
        // bad token, leftover bytes would otherwise be taken for the next request on the
        // connection.
        body.finish();
        sendJson(res, e.status, errorBody(e.message, e.data));
    } catch (const nlohmann::json::exception &) {
        // A member of the body of another type than the handler reads.
        body.finish();
        // The library's exceptions derive from std::exception, so this handler has to stand before
        // the general one, or a mistyped field would be answered with 500.
        sendJson(res, 400, errorBody("The request body has a field of the wrong type"));
    } catch (const std::exception &e) {
        body.finish();
        // The details go to stderr only; the client gets a general message.
        std::fprintf(stderr, "quillory-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
        sendJson(res, 500, errorBody("Internal server failure"));
    }
}

void Router::add(const std::string &method, const std::string &pattern, Route route) {
    // Both lambdas use the same Route, and the library stores handlers as copyable functions, so
    // the route is shared instead of moved into one of them. They also capture `this`, so the
    // router must live as long as the server handles requests.
    auto shared = std::make_shared<Route>(std::move(route));
    auto plain = [this, shared](const httplib::Request &req, httplib::Response &res) {
        // No reader means no body: BodyReader then gives null for JSON and an empty form.
        serve(*shared, req, res, nullptr);
    };
    auto reading = [this, shared](const httplib::Request &req, httplib::Response &res,
                                  const httplib::ContentReader &reader) { serve(*shared, req, res, &reader); };
    // The library calls the reading form when a body may follow and the plain
    // one otherwise; both lead to the same route.
    if (method == "GET") {
        _http.Get(pattern, plain);
    } else if (method == "POST") {
        _http.Post(pattern, reading);
        _http.Post(pattern, plain);
    } else if (method == "PUT") {
        _http.Put(pattern, reading);
        _http.Put(pattern, plain);
    } else {
        // Any method name other than GET, POST and PUT ends up here.
        _http.Delete(pattern, reading);
        _http.Delete(pattern, plain);
    }
}

void Router::get(const std::string &p, Access a, JsonHandler h) {
    add("GET", p, {a, BodyKind::None, std::move(h)});
}
void Router::post(const std::string &p, Access a, JsonHandler h) {
    add("POST", p, {a, BodyKind::Json, std::move(h)});
}
void Router::put(const std::string &p, Access a, JsonHandler h) {
    add("PUT", p, {a, BodyKind::Json, std::move(h)});
}
void Router::del(const std::string &p, Access a, JsonHandler h) {
    // A DELETE may carry JSON; when it has no body, the handler sees null.
    add("DELETE", p, {a, BodyKind::Json, std::move(h)});
}
void Router::postForm(const std::string &p, Access a, JsonHandler h) {
    add("POST", p, {a, BodyKind::Form, std::move(h)});
}
void Router::putForm(const std::string &p, Access a, JsonHandler h) {
    add("PUT", p, {a, BodyKind::Form, std::move(h)});
}

void Router::page(const std::string &method, const std::string &pattern, PageHandler handler) {
    // Refers to the options held by the services, not to a local, so the POST handler below can
    // keep using it after this function returns.
    const BodyLimits &limits = _services.options.bodies;
    // Pages receive neither a session nor parsed JSON; the exception handling of serve() is
    // repeated here in plain-text form.
    auto run = [handler](const httplib::Request &req, httplib::Response &res) {
        try {
            handler(req, res);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "quillory-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            res.status = 500;
            res.set_content("Internal server failure", "text/plain; charset=utf-8");
        }
    };
    // Any method other than GET is registered as POST.
    if (method == "GET") {
        _http.Get(pattern, run);
        return;
    }
    // Forms are small: read at most the JSON size, then hand the page the
    // request with its body as usual.
    _http.Post(pattern, [run, &limits](const httplib::Request &req, httplib::Response &res,
                                       const httplib::ContentReader &reader) {
        // The request arrives const and without its body, so the body is collected in a copy.
        httplib::Request copy = req;
        bool tooLarge = false;
        // A multipart form is refused before anything is read, as the && skips the reader.
        const bool ok = !req.is_multipart_form_data() && reader([&](const char *data, std::size_t size) {
            if (copy.body.size() + size > limits.json) return !(tooLarge = true);
            copy.body.append(data, size);
            return true;
        });
        if (!ok) {
            // The body is unread or only partly read at this point, so the connection cannot serve
            // another request.
            if (Connection *connection = Connection::current()) connection->closeAfterReply(res);
            res.status = tooLarge ? 413 : 400;
            res.set_content(tooLarge ? "The request is too large" : "Bad request", "text/plain; charset=utf-8");
            return;
        }
        run(copy, res);
    });
    // Takes the POST requests for which the library offers no reader.
    _http.Post(pattern, run);
}

void Router::addFallbacks() {
    // Registered last, so they only see what no route took; the body of such a
    // request is skipped, never read into memory.
    const std::size_t limit = _services.options.bodies.upload;
    // `limit` is captured by value, since the local is gone by the time a request arrives.
    auto notFound = [limit](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &) {
        if (Connection *connection = Connection::current()) connection->skipBody(req, res, limit);
        sendJson(res, 404, errorBody("Not found"));
    };
    // GET needs no entry here: an unmatched one reaches the error handler set in the constructor,
    // which gives the same JSON reply.
    _http.Post(".*", notFound);
    _http.Put(".*", notFound);
    _http.Patch(".*", notFound);
    _http.Delete(".*", notFound);
}

}  // namespace qserver
