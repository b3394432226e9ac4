#include "services/api.service.h"

#include <QCoro/QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "config/api_config.h"
#include "services/network_errors.h"
#include "services/toast.service.h"
#include "utils/fixed_text.h"

namespace quillory {

using namespace std::chrono_literals;

ApiException::ApiException(QString message, std::optional<int> status, std::optional<Json> data)
    : _message(std::move(message)), _utf8(_message.toUtf8()), _status(status), _data(std::move(data)) {}

namespace {

std::optional<QString> g_token;
std::optional<QString> g_deviceId;
double g_timeoutScale = 1.0;

QNetworkAccessManager &network() {
    // Owned by the application object, so it goes before the event loop does.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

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

enum class Failure { Offline, Timeout, InvalidFormat, Unexpected };

Failure classifyTransport(QNetworkReply *reply, bool timedOut) {
    if (timedOut) return Failure::Timeout;
    switch (classifyNetworkError(reply->error())) {
        case TransportFailure::Connection:
            // Lost before any reply arrived: the connection broke. Closed in the
            // middle of a reply: a protocol failure.
            if (reply->error() == QNetworkReply::RemoteHostClosedError &&
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                return Failure::Unexpected;
            return Failure::Offline;
        case TransportFailure::Timeout:
            return Failure::Timeout;
        case TransportFailure::Tls:
        case TransportFailure::Other:
            break;  // TLS, protocol, cancelled, redirects …
    }
    return Failure::Unexpected;
}

const char *failureMessage(Failure f) {
    switch (f) {
        case Failure::Offline:
            return api_messages::kNoInternet;
        case Failure::Timeout:
            return api_messages::kTimedOut;
        case Failure::InvalidFormat:
            return api_messages::kInvalidResponse;
        case Failure::Unexpected:
            break;
    }
    return api_messages::kUnexpected;
}

void toastFailure(Failure f) {
    switch (f) {
        case Failure::Offline:
            ApiService::showOfflineSnackbar();
            return;
        case Failure::Timeout:
            ApiService::showErrorSnackbar(fixedText("apiTimeout"));
            return;
        case Failure::InvalidFormat:
            ApiService::showErrorSnackbar(fixedText("apiInvalidResponse"));
            return;
        case Failure::Unexpected:
            ApiService::showErrorSnackbar(fixedText("errorUnexpected"));
            return;
    }
}

struct ReplyDeleter {
    void operator()(QNetworkReply *r) const {
        if (r) r->deleteLater();
    }
};

}  // namespace

namespace api_detail {

std::optional<QString> textOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

bool isSuccessReply(const Json &reply) {
    const auto error = reply.find("error");
    if (error != reply.end() && !error->is_null()) return false;
    const auto message = reply.find("message");
    if (message == reply.end() || message->is_null()) return true;
    const std::string text = message->is_string() ? message->get<std::string>() : message->dump();
    return text.find("error") == std::string::npos;
}

}  // namespace api_detail

std::optional<QString> ApiService::token() {
    return g_token;
}
void ApiService::setToken(std::optional<QString> token) {
    g_token = std::move(token);
}
std::optional<QString> ApiService::deviceId() {
    return g_deviceId;
}
void ApiService::setDeviceId(std::optional<QString> deviceId) {
    g_deviceId = std::move(deviceId);
}

QByteArray ApiService::authorizationHeader() {
    // An absent credential is sent as the word null, as the service expects.
    return "Bearer " + (g_token ? g_token->toUtf8() : QByteArray("null"));
}

QByteArray ApiService::cacheControlHeader() {
    return "deviceid=" + (g_deviceId ? g_deviceId->toUtf8() : QByteArray("null"));
}

std::chrono::milliseconds ApiService::timeoutFor(const QString &path) {
    std::chrono::milliseconds chosen = 5s;
    for (const TimeoutRule &rule : kTimeouts) {
        if (path.contains(QLatin1String(rule.fragment))) {
            chosen = rule.timeout;
            break;
        }
    }
    return std::chrono::milliseconds(qint64(double(chosen.count()) * g_timeoutScale));
}

void ApiService::setTimeoutScale(double scale) {
    g_timeoutScale = scale > 0 ? scale : 1.0;
}

bool ApiService::isLimitSignal(std::optional<int> status, const QString &message) {
    return status == 429 && message == QLatin1String(api_messages::kRateLimitExceeded);
}

std::optional<Json> ApiService::errorData(const Json &reply) {
    if (!reply.is_object()) return std::nullopt;
    const auto it = reply.find("data");
    if (it == reply.end() || !it->is_object()) return std::nullopt;
    return *it;
}

void ApiService::showErrorSnackbar(const QString &text) {
    if (QWidget *context = ToastService::rootContext()) ToastService::show(context, text, ToastIcon::Error, 3s);
}

void ApiService::showOfflineSnackbar() {
    if (QWidget *context = ToastService::rootContext())
        ToastService::show(context, fixedText("loginNoInternet"), ToastIcon::WifiOff, 3s);
}

QCoro::Task<Json> ApiService::deleteCard(QString ugid) {
    Json body = Json::object();
    body["cardUgid"] = ugid.toStdString();
    co_return co_await get(QStringLiteral("/v1/card"), QStringLiteral("DELETE"), std::move(body));
}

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
    const QString method = options.method.toUpper();
    if (method != QLatin1String("GET") && method != QLatin1String("POST") && method != QLatin1String("PUT") &&
        method != QLatin1String("DELETE"))
        throw ApiException(QLatin1String(api_messages::kUnsupportedMethod) + options.method);

    const bool silent = options.silent;
    const auto timeout = options.timeoutOverride.value_or(timeoutFor(path));

    QNetworkRequest request(QUrl(apiBaseUrl() + path));
    request.setRawHeader("Authorization", authorizationHeader());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Cache-Control", cacheControlHeader());
    request.setRawHeader("Content-Type", "application/json");
    if (!options.idempotencyKey.isEmpty()) request.setRawHeader("Idempotency-Key", options.idempotencyKey.toUtf8());

    auto encode = [&](const std::optional<Json> &body) {
        const std::string text = body ? body->dump() : std::string("null");
        return QByteArray(text.data(), qsizetype(text.size()));
    };

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    try {
        if (method == QLatin1String("GET"))
            reply.reset(network().get(request));
        else if (method == QLatin1String("POST"))
            reply.reset(network().post(request, encode(options.body)));
        else if (method == QLatin1String("PUT"))
            reply.reset(network().put(request, encode(options.body)));
        else if (options.body)
            reply.reset(network().sendCustomRequest(request, "DELETE", encode(options.body)));
        else
            reply.reset(network().deleteResource(request));
    } catch (const std::exception &e) {
        // A body the encoder refuses (invalid UTF-8 in a string, say).
        qWarning().noquote() << "[Api] could not send request:" << e.what();
        if (!silent) toastFailure(Failure::Unexpected);
        throw ApiException(QLatin1String(api_messages::kUnexpected));
    }

    // Qt's own transfer timeout only measures inactivity; this one bounds the
    // whole exchange.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply *raw = reply.get();
    QObject::connect(&deadline, &QTimer::timeout, raw, [&timedOut, raw] {
        timedOut = true;
        raw->abort();
    });
    // The abort comes on the next turn of the loop, once the owner is gone
    // for good (never inside its destructor), and ends the wait below.
    bool ownerGone = false;
    QMetaObject::Connection ownerWatch;
    if (options.owner)
        ownerWatch = QObject::connect(options.owner, &QObject::destroyed, raw, [&ownerGone, raw] {
            ownerGone = true;
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        });
    deadline.start(timeout);
    if (!raw->isFinished()) co_await raw;
    deadline.stop();
    QObject::disconnect(ownerWatch);
    if (ownerGone) throw ApiException(QLatin1String(api_messages::kCancelled));

    std::optional<Failure> failure;
    if (timedOut || isTransportError(raw)) {
        failure = classifyTransport(raw, timedOut);
    } else {
        const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttr.toInt();
        Json decoded;
        switch (api_detail::decodeReplyBody(raw->readAll(),
                                            raw->header(QNetworkRequest::ContentTypeHeader).toByteArray(), decoded)) {
            case api_detail::DecodeError::NotJson:
                failure = Failure::InvalidFormat;
                break;
            case api_detail::DecodeError::NotObject:
                failure = Failure::Unexpected;
                break;
            case api_detail::DecodeError::None:
                break;
        }
        if (!failure && (!statusAttr.isValid() || status < 100)) failure = Failure::Unexpected;
        if (!failure && status >= 400) {
            const auto message = decoded.find("message");
            if (message != decoded.end() && !message->is_null() && !message->is_string()) {
                failure = Failure::Unexpected;
            } else {
                const std::optional<QString> serverMessage = api_detail::textOf(decoded, "message");
                const QString text = serverMessage.value_or(QLatin1String(api_messages::kErrorOccurred));
                if (!silent && !isLimitSignal(status, text))
                    showErrorSnackbar(serverMessage ? *serverMessage : fixedText("errorOccurred"));
                throw ApiException(text, status, errorData(decoded));
            }
        }
        if (!failure) {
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
            if (!silent) showErrorSnackbar(text);
            throw ApiException(text);
        }
    }
    if (!silent) toastFailure(*failure);
    throw ApiException(QLatin1String(failureMessage(*failure)));
}

}  // namespace quillory
