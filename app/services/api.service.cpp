/*
 * Sends the app's REST calls and turns each outcome into either a decoded JSON object or an
 * ApiException. The static ApiService calls look up the served ApiClient, and its get() builds the
 * request, waits for the reply, decodes it and sorts the result by transport, format, status and
 * content. Failures are thrown, and unless the call is silent most are also shown as a toast. A
 * context has to be registered through serve() before the forwards are used, as the lookup ends
 * the process without one. Credentials are read while a request is being built, and nothing of the
 * client is read after the wait begins.
 */
#include "services/api.service.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <utility>

#include "config/api_config.h"
#include "services/network_errors.h"
#include "services/notices.h"
#include "services/resilient_upload.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/fixed_text.h"

namespace quillory {

using namespace std::chrono_literals;

// The member order in the class matters here: _utf8 is built from the already moved-in _message.
// Keeping those bytes as a member lets what() return a pointer that stays valid as long as the
// exception does.
ApiException::ApiException(QString message, std::optional<int> status, std::optional<Json> data)
    : _message(std::move(message)), _utf8(_message.toUtf8()), _status(status), _data(std::move(data)) {}

namespace {

// Replies from this size on are decoded on a worker thread.
constexpr qsizetype kDecodeOnWorkerBytes = 256 * 1024;

// The client the static calls forward to: the newest app context alive sets it.
std::function<ApiClient &()> &servedClient() {
    // Built on first use, so serve() may run during start-up in any order. It stays empty until
    // then.
    static std::function<ApiClient &()> client;
    return client;
}

// Gives the served client or ends the process. Code that may run while no context is alive must
// ask isServed() first, or test the getter as the two snackbar forwards do.
ApiClient &client() {
    if (!servedClient()) qFatal("ApiService: no app context is alive; the root view (or the test) must make one first");
    return servedClient()();
}

// An absent value and an empty one differ: no token gives "Bearer null", an empty token gives
// "Bearer " with nothing after it.
QByteArray credentialHeader(const char *prefix, const std::optional<QString> &value) {
    return prefix + (value ? value->toUtf8() : QByteArray("null"));
}

// One row of the time-out table. The fragment may sit anywhere in the path and is matched with its
// letter case.
struct TimeoutRule {
    const char *fragment;
    std::chrono::seconds timeout;
};

// First match wins; the order matters ("/files/copy" before "/ai").
constexpr TimeoutRule kTimeouts[] = {
    {"/files/copy", 300s},          {"/ai", 30s},
    {"/review/week/feedback", 60s}, {"/review/plan/suggest", 60s},
    {"/test/finish", 15s},          {"/test/card/", 20s},
    {"/test/start/", 15s},          {"/test/study/", 15s},
    {"/file-folder", 20s},          {"/user-account", 30s},
    {"/text-actions/save", 20s},    {"/text-actions/", 135s},
    {"/v1/calendar/", 30s},         {"/v1/talkme/generate", 60s},
};

// The failures that have no server text to show. Each kind selects both the exception's fixed
// message and the toast, so a new kind needs a case in failureMessage and in toastFailure.
enum class ReplyFailure { Offline, Timeout, InvalidFormat, Unexpected };

// The time-out flag is tested before the reply's own error, because a reply stopped for being late
// can carry a different error code, which would then be reported as the wrong kind.
ReplyFailure classifyTransport(QNetworkReply *reply, bool timedOut) {
    if (timedOut) return ReplyFailure::Timeout;
    switch (classifyNetworkError(reply->error())) {
        case TransportFailure::Connection:
            // Lost before any reply arrived: the connection broke. Closed in the
            // middle of a reply: a protocol failure.
            if (reply->error() == QNetworkReply::RemoteHostClosedError &&
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                return ReplyFailure::Unexpected;
            return ReplyFailure::Offline;
        case TransportFailure::Timeout:
            return ReplyFailure::Timeout;
        case TransportFailure::Tls:
        case TransportFailure::Other:
            break;  // TLS, protocol, cancelled, redirects …
    }
    return ReplyFailure::Unexpected;
}

// These texts go into the exception, where callers compare them exactly. The toast for the same
// failure takes its wording from fixedText instead, so the two can change separately.
const char *failureMessage(ReplyFailure f) {
    switch (f) {
        case ReplyFailure::Offline:
            return api_messages::kNoInternet;
        case ReplyFailure::Timeout:
            return api_messages::kTimedOut;
        case ReplyFailure::InvalidFormat:
            return api_messages::kInvalidResponse;
        case ReplyFailure::Unexpected:
            break;
    }
    return api_messages::kUnexpected;
}

constexpr std::chrono::milliseconds kToastDuration = 3s;

// The pointer is null when the notices were destroyed during a request; the toast is then dropped
// and the caller still gets its exception.
void showError(Notices *notices, const QString &text) {
    if (notices) notices->showError(text, kToastDuration);
}

void toastFailure(Notices *notices, ReplyFailure f) {
    if (!notices) return;
    switch (f) {
        case ReplyFailure::Offline:
            notices->showOffline(fixedText("loginNoInternet"), kToastDuration);
            return;
        case ReplyFailure::Timeout:
            showError(notices, fixedText("apiTimeout"));
            return;
        case ReplyFailure::InvalidFormat:
            showError(notices, fixedText("apiInvalidResponse"));
            return;
        case ReplyFailure::Unexpected:
            showError(notices, fixedText("errorUnexpected"));
            return;
    }
}

}  // namespace

namespace api_detail {

// A missing key, a null, a number or an object all give nothing, while an empty string counts as
// text. A value that is not an object has no keys to find, so it gives nothing too.
std::optional<QString> textOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Any non-null "error" fails the reply, even false or an empty string. A "message" that is not a
// string is searched in its serialized form, so {"message":{"error":1}} fails as well. The search
// minds letter case.
bool isSuccessReply(const Json &reply) {
    const auto error = reply.find("error");
    if (error != reply.end() && !error->is_null()) return false;
    const auto message = reply.find("message");
    if (message == reply.end() || message->is_null()) return true;
    const std::string text = message->is_string() ? message->get<std::string>() : message->dump();
    return text.find("error") == std::string::npos;
}

}  // namespace api_detail

// Replaces the previous getter. Passing an empty function leaves the calls unserved.
void ApiService::serve(std::function<ApiClient &()> client) {
    servedClient() = std::move(client);
}

QString ApiService::baseUrl() {
    return apiBaseUrl(client().preferences());
}

QCoro::Task<Json> ApiService::uploadFile(QString path, QString filePath) {
    return ResilientUpload::uploadFile(client(), std::move(path), std::move(filePath), UploadTiming());
}

QCoro::Task<Json> ApiService::uploadFileWithFields(std::optional<QString> filePath, QMap<QString, QString> fields,
                                                   QStringList files) {
    return ResilientUpload::uploadFileWithFields(client(), std::move(filePath), std::move(fields), std::move(files),
                                                 UploadTiming());
}

bool ApiService::isServed() {
    return bool(servedClient());
}
std::optional<QString> ApiService::token() {
    return client().credentials().token;
}
// Takes effect from the next request built; one already sent keeps the header it was given.
void ApiService::setToken(std::optional<QString> token) {
    client().credentials().token = std::move(token);
}
std::optional<QString> ApiService::deviceId() {
    return client().credentials().deviceId;
}
void ApiService::setDeviceId(std::optional<QString> deviceId) {
    client().credentials().deviceId = std::move(deviceId);
}

QByteArray ApiService::authorizationHeader() {
    return client().authorizationHeader();
}

QByteArray ApiService::cacheControlHeader() {
    return client().cacheControlHeader();
}

QByteArray ApiClient::authorizationHeader() const {
    return credentialHeader("Bearer ", _credentials->token);
}

QByteArray ApiClient::cacheControlHeader() const {
    return credentialHeader("deviceid=", _credentials->deviceId);
}

// Scans the table in order and stops at the first fragment found. "/v1/text-actions/save" gets 20
// s because its row stands before the wider "/text-actions/" with 135 s; a path matching no row
// gets 5 s.
std::chrono::milliseconds ApiService::timeoutFor(const QString &path) {
    std::chrono::milliseconds chosen = 5s;
    for (const TimeoutRule &rule : kTimeouts) {
        if (path.contains(QLatin1String(rule.fragment))) {
            chosen = rule.timeout;
            break;
        }
    }
    return chosen;
}

// Compares whole texts, so a changed letter or full stop in the server's wording makes the answer
// false.
bool isCredentialRefusal(const QString &message) {
    return message == QLatin1String("No token provided!") ||
           message == QLatin1String("Provided token is not correct!") ||
           message == QLatin1String("Device is not active!");
}

// Both parts are required. An absent status never equals 429, so errors without an HTTP status do
// not count. get() leaves out the toast for this signal but still throws.
bool ApiService::isLimitSignal(std::optional<int> status, const QString &message) {
    return status == 429 && message == QLatin1String(api_messages::kRateLimitExceeded);
}

std::optional<Json> ApiService::errorData(const Json &reply) {
    if (!reply.is_object()) return std::nullopt;
    const auto it = reply.find("data");
    if (it == reply.end() || !it->is_object()) return std::nullopt;
    return *it;
}

// The clock, notices and preferences are held by reference and must outlive the client.
// _hasLifetime records whether a lifetime was given, since the QPointer alone cannot tell "none
// given" from "already destroyed".
ApiClient::ApiClient(Clock &clock, Notices &notices, const PreferenceReader &preferences,
                     std::shared_ptr<QNetworkAccessManager> network, std::shared_ptr<ApiCredentials> credentials,
                     const QObject *lifetime)
    : _clock(clock),
      _notices(notices),
      _preferences(preferences),
      _network(std::move(network)),
      _credentials(std::move(credentials)),
      _lifetime(lifetime),
      _hasLifetime(lifetime != nullptr) {}

ApiClient::~ApiClient() = default;

// The outcome of one GET, held jointly by the caller that sent it and those waiting for it. Value
// and error are meaningful only once done is set.
struct ApiClient::SharedGet {
    Json value;
    std::exception_ptr error;
    bool done = false;
    // Fired once the reply is in; it lives as long as any caller holds this.
    std::unique_ptr<AsyncEvent> waiting = std::make_unique<AsyncEvent>();
};

// The first caller for a path sends the request and publishes the outcome; later callers find its
// entry and wait. The map is held through a local pointer because the client may be destroyed
// during the wait.
QCoro::Task<Json> ApiClient::getShared(QString path) {
    const std::shared_ptr<SharedGets> gets = _sharedGets;
    if (const auto it = gets->constFind(path); it != gets->constEnd()) {
        // This copy keeps the outcome alive after the sender has removed the entry from the map.
        const std::shared_ptr<SharedGet> shared = *it;
        if (!shared->done)
            co_await waitForSignal(shared->waiting.get(), &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
        // A wait that ended with no outcome is reported as cancelled. Otherwise the stored
        // exception is thrown again, so a waiter sees the same message and status as the sender.
        if (!shared->done || shared->error)
            std::rethrow_exception(
                shared->error ? shared->error
                              : std::make_exception_ptr(ApiException(QLatin1String(api_messages::kCancelled))));
        const Json value = shared->value;  // a copy: co_return would move it out
        co_return value;
    }
    auto shared = std::make_shared<SharedGet>();
    // Inserted before the request starts, so that a second call made during the await finds the
    // entry instead of sending its own.
    gets->insert(path, shared);
    try {
        shared->value = co_await get(path);
    } catch (...) {
        // Held back rather than let through, because the entry must be removed and the waiters
        // woken before this caller fails.
        shared->error = std::current_exception();
    }
    // The order of these steps matters. Waiters test done when they resume, so it is set before
    // the event fires. The entry is removed before that too, so a waiter that asks again at once
    // starts a new request instead of joining a finished one.
    shared->done = true;
    if (gets->value(path) == shared) gets->remove(path);
    shared->waiting->fire();
    if (shared->error) std::rethrow_exception(shared->error);
    // Waiters may still have to read the shared value, so it must be left whole.
    const Json value = shared->value;
    co_return value;
}

void ApiClient::showErrorSnackbar(const QString &text) {
    showError(&_notices, text);
}

void ApiClient::showOfflineSnackbar() {
    toastFailure(&_notices, ReplyFailure::Offline);
}

// Does nothing without a context, where client() would end the process.
void ApiService::showErrorSnackbar(const QString &text) {
    if (servedClient()) servedClient()().showErrorSnackbar(text);
}

void ApiService::showOfflineSnackbar() {
    if (servedClient()) servedClient()().showOfflineSnackbar();
}

QCoro::Task<Json> ApiService::deleteCard(QString ugid) {
    Json body = Json::object();
    body["cardUgid"] = ugid.toStdString();
    co_return co_await get(QStringLiteral("/v1/card"), QStringLiteral("DELETE"), std::move(body));
}

// Packs the loose arguments into options. Owner, idempotency key and decoder keep their defaults,
// so such a request ends with the app context.
QCoro::Task<Json> ApiService::get(QString path, QString method, std::optional<Json> body, bool silent,
                                  std::optional<std::chrono::milliseconds> timeoutOverride) {
    ApiRequestOptions options;
    options.method = std::move(method);
    options.body = std::move(body);
    options.silent = silent;
    options.timeoutOverride = timeoutOverride;
    co_return co_await get(std::move(path), std::move(options));
}

QCoro::Task<Json> ApiService::get(QString path, ApiRequestOptions options) {
    return client().get(std::move(path), std::move(options));
}

// Transport and format problems are collected in `failure` and reported at the end; errors the
// server worded itself are thrown where they are read.
QCoro::Task<Json> ApiClient::get(QString path, ApiRequestOptions options) {
    // Only these are used once the request is on its way: the client may be
    // gone by the time the reply comes.
    QPointer<Notices> notices(&_notices);
    Clock &clock = _clock;
    // The manager is the parent of its replies and deletes them when it goes, so this copy keeps
    // the reply valid during the wait.
    const std::shared_ptr<QNetworkAccessManager> network = _network;
    // "delete" works as well as "DELETE". Other methods, such as PATCH, throw before anything is
    // sent, without a toast and with the caller's own spelling in the message.
    const QString method = options.method.toUpper();
    if (method != QLatin1String("GET") && method != QLatin1String("POST") && method != QLatin1String("PUT") &&
        method != QLatin1String("DELETE"))
        throw ApiException(QLatin1String(api_messages::kUnsupportedMethod) + options.method);
    // Asked by what a cancelled request resumed, while its context ends.
    if (_hasLifetime && !_lifetime) throw ApiException(QLatin1String(api_messages::kCancelled));

    const bool silent = options.silent;
    const auto timeout = options.timeoutOverride.value_or(ApiService::timeoutFor(path));

    QNetworkRequest request(QUrl(apiBaseUrl(_preferences) + path));
    request.setRawHeader("Authorization", authorizationHeader());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Cache-Control", cacheControlHeader());
    request.setRawHeader("Content-Type", "application/json");
    if (!options.idempotencyKey.isEmpty()) request.setRawHeader("Idempotency-Key", options.idempotencyKey.toUtf8());

    // A POST or PUT without a body sends the JSON word null. dump() throws on a string that is not
    // valid UTF-8, which is why encoding happens inside the try below.
    auto encode = [&](const std::optional<Json> &body) {
        const std::string text = body ? body->dump() : std::string("null");
        return QByteArray(text.data(), qsizetype(text.size()));
    };

    ReplyPtr reply;
    try {
        if (method == QLatin1String("GET"))
            reply.reset(network->get(request));
        else if (method == QLatin1String("POST"))
            reply.reset(network->post(request, encode(options.body)));
        else if (method == QLatin1String("PUT"))
            reply.reset(network->put(request, encode(options.body)));
        else if (options.body)
            reply.reset(network->sendCustomRequest(request, "DELETE", encode(options.body)));
        else
            reply.reset(network->deleteResource(request));
    } catch (const std::exception &e) {
        // A body the encoder refuses (invalid UTF-8 in a string, say).
        qWarning().noquote() << "[Api] could not send request:" << e.what();
        if (!silent) toastFailure(notices, ReplyFailure::Unexpected);
        throw ApiException(QLatin1String(api_messages::kUnexpected));
    }

    // Qt's own transfer timeout only measures inactivity; this one bounds the
    // whole exchange. The owner's end cancels the request.
    QNetworkReply *raw = reply.get();
    // An owner given in the options replaces the client's lifetime and is not added to it. It must
    // still be alive when the call is made.
    const QObject *owner = options.owner ? options.owner : _lifetime.data();
    const ReplyWait wait = co_await waitForReply(raw, owner, timeout, clock);
    // Leaves without a toast, whatever `silent` says: whoever wanted the answer is gone.
    if (wait == ReplyWait::OwnerGone) throw ApiException(QLatin1String(api_messages::kCancelled));
    const bool timedOut = wait == ReplyWait::TimedOut;

    std::optional<ReplyFailure> failure;
    // Replies with an error status such as 404 have to pass this test, since their body carries
    // the server's message handled further down.
    if (timedOut || isTransportError(raw)) {
        failure = classifyTransport(raw, timedOut);
    } else {
        const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttr.toInt();
        const QByteArray body = raw->readAll();
        const QByteArray contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        const api_detail::ReplyDecoder decode =
            options.decode ? std::move(options.decode) : api_detail::ReplyDecoder(api_detail::decodeReplyBody);
        Json decoded;
        api_detail::DecodeError decodeError = api_detail::DecodeError::None;
        // The limit is 262144 bytes: a body of 262143 is decoded here, one of 262144 goes to the
        // worker unless decodeInStep is set.
        if (body.size() < kDecodeOnWorkerBytes || options.decodeInStep) {
            decodeError = decode(body, contentType, decoded);
        } else {
            // A large reply (a deck's cards) is decoded off the UI thread;
            // the reply itself is not touched again.
            // The tree comes back behind a pointer: a future hands out a copy
            // of its result, and copying (then freeing) ten thousand cards
            // here would hold the UI thread for tens of milliseconds.
            using Decoded = std::pair<api_detail::DecodeError, Json>;
            // Captures by value, so the worker holds its own handles to the body and decoder and
            // does not depend on this coroutine's frame. A custom decoder must therefore be able
            // to run off this thread.
            const auto work = [body, contentType, decode]() -> std::shared_ptr<Decoded> {
                auto out = std::make_shared<Decoded>();
                out->first = decode(body, contentType, out->second);
                return out;
            };
            QFuture<std::shared_ptr<Decoded>> future = QtConcurrent::run(work);
            const std::shared_ptr<Decoded> result = co_await future;
            decodeError = result->first;
            decoded = std::move(result->second);
        }
        // Decoding is judged before the status. A 502 whose body is an HTML page thus ends as
        // "Invalid response format", with no status in the exception.
        switch (decodeError) {
            case api_detail::DecodeError::NotJson:
                failure = ReplyFailure::InvalidFormat;
                break;
            case api_detail::DecodeError::NotObject:
                failure = ReplyFailure::Unexpected;
                break;
            case api_detail::DecodeError::None:
                break;
        }
        if (!failure && (!statusAttr.isValid() || status < 100)) failure = ReplyFailure::Unexpected;
        // A missing or null message falls back to a general text, but one of another type, such as
        // a number, makes the whole reply unexpected.
        if (!failure && status >= 400) {
            const auto message = decoded.find("message");
            if (message != decoded.end() && !message->is_null() && !message->is_string()) {
                failure = ReplyFailure::Unexpected;
            } else {
                const std::optional<QString> serverMessage = api_detail::textOf(decoded, "message");
                const QString text = serverMessage.value_or(QLatin1String(api_messages::kErrorOccurred));
                if (!silent && !ApiService::isLimitSignal(status, text))
                    showError(notices, serverMessage ? *serverMessage : fixedText("errorOccurred"));
                // The one throw in this method that carries the HTTP status and the reply's data;
                // callers that branch on either depend on it.
                throw ApiException(text, status, ApiService::errorData(decoded));
            }
        }
        if (!failure) {
            // Reached with a status from 100 to 399. For a failed reply the text is the message
            // string, then the error string, then the error serialized: {"error":{"code":7}} gives
            // {"code":7}. The general text remains for cases like {"message":{"error":1}}.
            if (api_detail::isSuccessReply(decoded)) co_return decoded;
            QString text;
            if (auto m = api_detail::textOf(decoded, "message"))
                text = *m;
            else if (auto e = api_detail::textOf(decoded, "error"))
                text = *e;
            else if (decoded.contains("error") && !decoded["error"].is_null())
                text = QString::fromStdString(decoded["error"].dump());
            else
                text = QLatin1String(api_messages::kErrorOccurred);
            if (!silent) showError(notices, text);
            throw ApiException(text);
        }
    }
    // `failure` is set here, as the paths that left it empty have returned or thrown.
    if (!silent) toastFailure(notices, *failure);
    throw ApiException(QLatin1String(failureMessage(*failure)));
}

}  // namespace quillory
