#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QNetworkAccessManager;
class QObject;

namespace quillory {

class Clock;
class Notices;
class PreferenceReader;

// Wire JSON keeps the key order the server sent (card sides and other stored
// JSON round-trip in that order) and tells "not JSON" from "not an object".
using Json = nlohmann::ordered_json;

// The one error of every failed server call. Its text form (what()) is the
// message alone: screens and the error localizer match server messages in it
// from the first character.
class ApiException : public std::exception {
public:
    explicit ApiException(QString message, std::optional<int> status = std::nullopt,
                          std::optional<Json> data = std::nullopt);

    const QString &message() const { return _message; }
    // The HTTP status of an error reply; absent for transport failures, errors
    // signalled inside a success reply and the client's own errors.
    std::optional<int> status() const { return _status; }
    // A copy of the error reply's "data" object, when it was an object.
    const std::optional<Json> &data() const { return _data; }

    const char *what() const noexcept override { return _utf8.constData(); }

private:
    QString _message;
    QByteArray _utf8;
    std::optional<int> _status;
    std::optional<Json> _data;
};

// The client's fixed messages; callers compare them as exact texts.
namespace api_messages {
inline constexpr const char *kNoInternet = "No internet connection";
inline constexpr const char *kTimedOut = "Request timed out";
inline constexpr const char *kInvalidResponse = "Invalid response format";
inline constexpr const char *kUnexpected = "An unexpected error occurred";
inline constexpr const char *kErrorOccurred = "An error occurred";
inline constexpr const char *kUnsupportedMethod = "Unsupported HTTP method: ";
inline constexpr const char *kRateLimitExceeded = "RATE_LIMIT_EXCEEDED";
inline constexpr const char *kCancelled = "Request cancelled";
}  // namespace api_messages

// True for the 400 replies that mean the sign-in itself is missing or refused.
bool isCredentialRefusal(const QString &message);

namespace api_detail {
enum class DecodeError { None, NotJson, NotObject };
using ReplyDecoder = std::function<DecodeError(const QByteArray &body, const QByteArray &contentType, Json &out)>;
}  // namespace api_detail

struct ApiRequestOptions {
    QString method = QStringLiteral("GET");
    std::optional<Json> body;
    // Suppresses every toast of the call, nothing else.
    bool silent = false;
    std::optional<std::chrono::milliseconds> timeoutOverride;
    // The object the answer is for (a screen, say). When it is destroyed
    // first, the request is aborted on the next turn of the loop and the call
    // fails silently with an ApiException whose message is
    // api_messages::kCancelled.
    const QObject *owner = nullptr;
    // Sent as the Idempotency-Key header when set: the service answers a
    // repeat of the request with the same key with its first result.
    QString idempotencyKey;
    // Decodes the body in place of api_detail::decodeReplyBody, with the same
    // meaning of its result. A large reply's runs on a worker thread.
    api_detail::ReplyDecoder decode;
    // Decodes a large reply on this thread too, so that the caller resumes
    // in the step that took the reply (a sync that writes its merge at once).
    bool decodeInStep = false;
};

// The credentials in use (ApiService.token, ApiService.deviceId). One pair
// for the process: the app contexts alive share it.
struct ApiCredentials {
    std::optional<QString> token;
    std::optional<QString> deviceId;
};

// The client of the REST service, one per app context: it times requests on
// the context's clock, sends them through the context's network manager and
// tells failures through its notices. Every request reads the credentials
// when it is built.
class ApiClient {
public:
    // `lifetime` (the app context) ends every request made without an owner
    // of its own: nothing may resume into services that are gone. A request
    // in flight keeps `network` alive.
    ApiClient(Clock &clock, Notices &notices, const PreferenceReader &preferences,
              std::shared_ptr<QNetworkAccessManager> network, std::shared_ptr<ApiCredentials> credentials,
              const QObject *lifetime = nullptr);
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // One request to apiBaseUrl() + path. Completes with the reply object or
    // throws ApiException; never retries. A request in flight needs nothing
    // of the client once sent, but ends as cancelled with its lifetime.
    QCoro::Task<Json> get(QString path, ApiRequestOptions options = {});
    // A plain GET (not silent, default time-out) that shares the request
    // already on its way to the same path: a second caller waits for that
    // reply, or its failure, instead of sending its own.
    QCoro::Task<Json> getShared(QString path);

    // Error toast (3 s) and the no-connection toast, as notices.
    void showErrorSnackbar(const QString &text);
    void showOfflineSnackbar();

    ApiCredentials &credentials() { return *_credentials; }
    // Where the service's address may be set.
    const PreferenceReader &preferences() const { return _preferences; }
    // The credential headers every request and upload carries; an absent
    // credential is sent as the word null, as the service expects.
    QByteArray authorizationHeader() const;
    QByteArray cacheControlHeader() const;

private:
    struct SharedGet;
    using SharedGets = QMap<QString, std::shared_ptr<SharedGet>>;

    Clock &_clock;
    Notices &_notices;
    const PreferenceReader &_preferences;
    std::shared_ptr<QNetworkAccessManager> _network;
    std::shared_ptr<ApiCredentials> _credentials;
    // Kept apart from the client, as a request may end after it.
    std::shared_ptr<SharedGets> _sharedGets = std::make_shared<SharedGets>();
    QPointer<const QObject> _lifetime;
    bool _hasLifetime;
};

// The operations the rest of the app calls by name: thin forwards to the
// client of the app context that serves them (the newest alive).
class ApiService {
public:
    // The newest app context alive sets the client (an empty getter: none).
    static void serve(std::function<ApiClient &()> client);

    static QCoro::Task<Json> get(QString path, ApiRequestOptions options = {});
    static QCoro::Task<Json> get(QString path, QString method, std::optional<Json> body = std::nullopt,
                                 bool silent = false,
                                 std::optional<std::chrono::milliseconds> timeoutOverride = std::nullopt);
    static QCoro::Task<Json> deleteCard(QString ugid);

    // Multipart uploads (no toasts). uploadFile watches for stalls and retries
    // once after a network failure; uploadFileWithFields posts once to the AI
    // card generation endpoint.
    static QCoro::Task<Json> uploadFile(QString path, QString filePath);
    static QCoro::Task<Json> uploadFileWithFields(std::optional<QString> filePath, QMap<QString, QString> fields,
                                                  QStringList files = {});

    static std::optional<QString> token();
    // Whether an app context serves the calls (none while the app closes).
    static bool isServed();
    // Served, and still the session of `token`.
    static bool isSession(const std::optional<QString> &token) { return isServed() && ApiService::token() == token; }
    static void setToken(std::optional<QString> token);
    static std::optional<QString> deviceId();
    static void setDeviceId(std::optional<QString> deviceId);

    // Error toast on the root view (3 s); nothing when no context is alive.
    static void showErrorSnackbar(const QString &text);
    static void showOfflineSnackbar();

    // The time-out chosen from the path (before any override).
    static std::chrono::milliseconds timeoutFor(const QString &path);

    static bool isLimitSignal(std::optional<int> status, const QString &message);
    // The reply's "data" when it is an object, else absent.
    static std::optional<Json> errorData(const Json &reply);

    // The credential headers every request and upload carries.
    // The service's address as the client's preferences set it.
    static QString baseUrl();
    static QByteArray authorizationHeader();
    static QByteArray cacheControlHeader();
};

namespace api_detail {

// The body as UTF-8, read with the character set its content type declares
// (UTF-8 when none is declared or the name is unknown); nothing when it does
// not read in that one.
std::optional<QByteArray> replyBodyAsUtf8(const QByteArray &body, const QByteArray &contentType);

// Decodes a reply body read with the character set its content type declares
// (UTF-8 when none is declared or the name is unknown).
DecodeError decodeReplyBody(const QByteArray &body, const QByteArray &contentType, Json &out);

// The success test of replies below 400: no "error" (or a null one) and a
// "message" that does not contain "error".
bool isSuccessReply(const Json &reply);
// The text of a JSON value when it is a string.
std::optional<QString> textOf(const Json &object, const char *key);

}  // namespace api_detail

}  // namespace quillory
