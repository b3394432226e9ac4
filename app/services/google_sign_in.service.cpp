/*
 * Signs the user in through the browser and ends with a session token held by both the credential
 * store and ApiService. signIn awaits three stages in order: obtainIdToken, verifyWithServer and
 * the owner check of the local data, and a throw in one skips the rest. Within obtainIdToken a
 * one-shot timer joins the callback-driven listener to the coroutine: the redirect handler fills a
 * shared Redirect and fires the timer early. The opener and both timeouts are process-wide values,
 * read as the flow reaches them, so they must be set beforehand.
 */
#include "services/google_sign_in.service.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDebug>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <memory>

#include "config/api_config.h"
#include "services/api.service.h"
#include "services/device.service.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "services/session_cleanup.service.h"

namespace quillory {

namespace {

// Empty means the desktop's own browser; obtainIdToken makes that choice at the moment of opening.
GoogleSignInService::Opener gOpener;
std::chrono::milliseconds gBrowserTimeout{std::chrono::minutes(5)};
// Applies separately to the token endpoint request and to the REST exchange, so the two together
// may take twice as long.
std::chrono::milliseconds gExchangeTimeout{std::chrono::seconds(30)};

// The manager belongs to the application object and dies with it. QPointer then turns null, so a
// later application instance gets a new manager instead of a dangling pointer.
QNetworkAccessManager &network() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// `bytes` must be a multiple of 4: the generator fills whole 32-bit words, and a remainder would
// stay uninitialized. Unpadded base64 turns 3 bytes into 4 characters, so 48 bytes give 64
// characters and 24 give 32.
QByteArray randomUrlSafe(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QUrl setting(const char *key, const char *path) {
    return QUrl(checkedAddressPreference(key, apiBaseUrl() + QString::fromLatin1(path)));
}

// What the loopback listener caught: the query of the first request whose
// path is the redirect path.
struct Redirect {
    QUrlQuery query;
    // Set once, together with `query`; until then `query` is empty and means nothing.
    bool received = false;
};

// Content-Length counts bytes, which holds because `html` is a byte array and not a QString.
// disconnectFromHost still sends what is waiting to be written, and the resulting disconnected
// signal lets the socket delete itself.
void answer(QTcpSocket *socket, int status, const QByteArray &html) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                     "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
                     "Content-Length: " +
                     QByteArray::number(html.size()) + "\r\n\r\n" + html;
    socket->write(out);
    socket->disconnectFromHost();
}

}  // namespace

QUrl GoogleSignInService::authorizeUrl() {
    return setting(kAuthorizeUrlKey, "/dev-idp/authorize");
}
QUrl GoogleSignInService::tokenUrl() {
    return setting(kTokenUrlKey, "/dev-idp/token");
}
// An empty stored value counts as absent. The authorize request and the token request both read
// the id here, so the two agree as long as the preference stays the same during a sign-in.
QString GoogleSignInService::clientId() {
    const QString stored = Preferences::instance().getString(QString::fromLatin1(kClientIdKey));
    return stored.isEmpty() ? QStringLiteral("quillory-desktop.dev") : stored;
}

void GoogleSignInService::setOpener(Opener opener) {
    gOpener = std::move(opener);
}
void GoogleSignInService::setBrowserTimeout(std::chrono::milliseconds timeout) {
    gBrowserTimeout = timeout;
}
void GoogleSignInService::setExchangeTimeout(std::chrono::milliseconds timeout) {
    gExchangeTimeout = timeout;
}

// The listener has to exist before the authorize address is built, since its port is part of the
// redirect address. It lives in the coroutine frame and owns the timer and the sockets, so a
// return or a throw closes them all.
QCoro::Task<QString> GoogleSignInService::obtainIdToken() {
    auto server = std::make_unique<QTcpServer>();
    // Loopback only: nothing outside this machine can hand us a code.
    if (!server->listen(QHostAddress::LocalHost, 0)) throw SignInError("network_error: no loopback port");
    // Port 0 above lets the system pick a free port, read back here. The same string goes into the
    // token request later, where the provider compares it with the one from the authorize request.
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(server->serverPort());
    // The verifier stays in this coroutine until the token request; the browser only sees its
    // SHA-256 hash. That ties the code to this run of the flow.
    const QByteArray verifier = randomUrlSafe(48);
    const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Comes back in the redirect and is compared there, which tells the answer to this attempt
    // from any other request that reaches the port.
    const QString state = QString::fromLatin1(randomUrlSafe(24));

    QUrl url = authorizeUrl();
    // Starts from the query the address already has, because setQuery below replaces the whole
    // query and would drop configured parameters.
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("client_id"), clientId());
    q.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    q.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email profile"));
    q.addQueryItem(QStringLiteral("state"), state);
    q.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    url.setQuery(q);

    // Shared between the coroutine and the socket handlers, so it stays valid for whichever of
    // them ends last.
    auto redirect = std::make_shared<Redirect>();
    QTcpServer *listener = server.get();
    // Fires at the deadline, or at once when the answer has come.
    auto *wake = new QTimer(listener);
    wake->setSingleShot(true);
    QObject::connect(listener, &QTcpServer::newConnection, listener, [listener, wake, redirect, state] {
        // One signal can stand for several waiting connections, so the loop drains them all.
        // Browsers may also open extra ones, for an icon for instance, and each socket is answered
        // by itself.
        while (QTcpSocket *socket = listener->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, wake, redirect, state] {
                // peek leaves the bytes in the buffer. When the request line arrives in pieces,
                // the next readyRead sees it again from its start, and nothing is answered before
                // the first line break.
                const QByteArray head = socket->peek(8192);
                if (!head.contains("\r\n")) return;
                // "GET /callback?code=a&state=b HTTP/1.1" splits into method, target and version.
                // value() gives an empty array for a missing part, so a malformed line ends in the
                // 404 below and not in an out-of-range access.
                const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
                const QUrl target(QString::fromLatin1(parts.value(1)));
                if (parts.value(0) != "GET" || target.path() != QLatin1String("/callback")) {
                    answer(socket, 404, "<p>Not found.</p>");
                    return;
                }
                const QUrlQuery query(target);
                // A request without our state is not the provider's answer.
                if (redirect->received || query.queryItemValue(QStringLiteral("state")) != state) {
                    answer(socket, 404, "<p>Not found.</p>");
                    return;
                }
                // Only the first matching redirect gets this far; a reload of the page finds
                // `received` set and gets a 404, so the stored code cannot change.
                redirect->query = query;
                redirect->received = true;
                answer(socket, 200,
                       "<!doctype html><meta charset=utf-8><title>Quillory</title>"
                       "<p>You can close this tab and return to Quillory.</p>");
                // Restarts the running timer with no delay, which ends the wait in the coroutine
                // on the next pass of the event loop.
                wake->start(0);
            });
        }
    });

    const Opener open = gOpener ? gOpener : [](const QUrl &u) { return QDesktopServices::openUrl(u); };
    if (!open(url)) throw SignInError("the browser could not be opened");  // not a connection problem

    wake->start(gBrowserTimeout);
    // Awaited as a timer, not through its private timeout signal.
    co_await qCoro(wake).waitForTimeout();
    // The timer fires for the deadline and for the redirect alike; `received` is what tells them
    // apart.
    if (!redirect->received) throw SignInError("sign_in_canceled: the browser sign-in was not finished");
    // A refusal at the provider arrives as a normal redirect: error=access_denied becomes
    // "sign_in_canceled: access_denied".
    if (redirect->query.hasQueryItem(QStringLiteral("error")))
        throw SignInError("sign_in_canceled: " + redirect->query.queryItemValue(QStringLiteral("error")).toStdString());
    const QString code = redirect->query.queryItemValue(QStringLiteral("code"));
    if (code.isEmpty()) throw SignInError("sign_in_canceled: no code");

    QNetworkRequest request(tokenUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(int(gExchangeTimeout.count()));
    // One-off calls: no idle connection is kept open afterwards.
    request.setRawHeader("Connection", "close");
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("code"), code);
    form.addQueryItem(QStringLiteral("client_id"), clientId());
    form.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    form.addQueryItem(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
    std::unique_ptr<QNetworkReply> reply(co_await network().post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    // Only a failure without an HTTP status is a network error. A 400 also sets error(), but its
    // body names the cause: {"error":"invalid_grant"} goes on to end as "The provider gave no id
    // token: invalid_grant".
    if (reply->error() != QNetworkReply::NoError &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0)
        throw SignInError("network_error: " + reply->errorString().toStdString());
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    // A body that is not a JSON object parses to an empty one, so it ends in the same throw as a
    // missing token.
    const QString idToken = body.value(QStringLiteral("id_token")).toString();
    if (idToken.isEmpty())
        throw SignInError("The provider gave no id token: " +
                          body.value(QStringLiteral("error")).toString().toStdString());
    co_return idToken;
}

// Reads the payload, the middle of three dot-separated parts. Whatever does not fit, from the
// number of parts to the type of the member, gives `fallback` and never an error.
QString GoogleSignInService::deviceIdFromToken(const QString &token, const QString &fallback) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) return fallback;
    QByteArray middle = parts[1].toLatin1();
    // Tokens drop the base64 padding, and this restores it to a multiple of 4: 6 characters get
    // "==", 7 get "=", 8 stay as they are.
    if (middle.size() % 4 == 2)
        middle += "==";
    else if (middle.size() % 4 == 3)
        middle += "=";
    const auto decoded =
        QByteArray::fromBase64Encoding(middle, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return fallback;
    // A payload that is not JSON yields an undefined value here, which fails the string test like
    // a numeric or empty id does.
    const QJsonValue id = QJsonDocument::fromJson(*decoded).object().value(QStringLiteral("device_id"));
    return id.isString() && !id.toString().isEmpty() ? id.toString() : fallback;
}

// Nothing is stored until the service has answered 200 with a token, so a failed exchange leaves
// the previous session's credentials in place.
QCoro::Task<void> GoogleSignInService::verifyWithServer(QString idToken) {
    // Sent with the request, and also the device id of the session when the token carries none.
    const QString stableId = co_await generateStableDeviceId();
    QNetworkRequest request(QUrl(apiBaseUrl() + QStringLiteral("/v1/authentication/oauth2/mobile/google")));
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Origin", "com.corvane.quillory");
    request.setRawHeader("User-Agent", "ZorviApp/1.0 (iOS; macOS-" + QSysInfo::productType().toUtf8() + ")");
    request.setRawHeader("Cache-Control", "deviceid=" + stableId.toUtf8());
    request.setTransferTimeout(int(gExchangeTimeout.count()));
    request.setRawHeader("Connection", "close");
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("token"), idToken}}).toJson(QJsonDocument::Compact);
    std::unique_ptr<QNetworkReply> reply(co_await network().post(request, body));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer came. Qt reports an expired transfer timeout as a
    // canceled operation, hence the two codes that count as a time-out.
    if (status == 0) {
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            throw SignInError("TimeoutException: the sign-in exchange took too long");
        throw SignInError("SocketException: " + reply->errorString().toStdString());
    }
    // Parsed before the status is checked, because an error reply may carry a message too: 401
    // with "Token expired" becomes "Server returned 401: Token expired".
    const QJsonObject reply200 = QJsonDocument::fromJson(reply->readAll()).object();
    if (status != 200) {
        // The service's own words follow, for the log and the caller.
        const QString said = reply200.value(QStringLiteral("message")).toString();
        throw SignInError("Server returned " + std::to_string(status) +
                          (said.isEmpty() ? std::string() : ": " + said.toStdString()));
    }
    // Here `data` is the session token itself, a plain string and not an object.
    const QJsonValue data = reply200.value(QStringLiteral("data"));
    if (!data.isString() || data.toString().isEmpty()) throw SignInError("Response missing token data");
    const QString token = data.toString();
    const QString deviceId = deviceIdFromToken(token, stableId);

    // Saving comes first: if it throws, ApiService keeps its old token and id. The user-info
    // request below in turn needs the new token to be set.
    co_await SecureStorageService::saveCredentials(deviceId, token);
    ApiService::setToken(token);
    ApiService::setDeviceId(deviceId);

    // The session already stands at this point, so a failure here is logged and the sign-in still
    // counts as done.
    try {
        const Json info = co_await ApiService::get(QStringLiteral("/v1/authentication/user-info"));
        const auto d = info.find("data");
        if (d != info.end() && d->is_object()) {
            Preferences &prefs = Preferences::instance();
            const std::pair<const char *, const char *> fields[] = {
                {"email", "user_email"}, {"username", "username"}, {"location", "user_location"}};
            // Stops at the first member that is missing or not a string: with an email but no
            // username, only user_email is written and the other two keep their old values.
            for (const auto &[member, key] : fields) {
                const auto v = d->find(member);
                if (v == d->end() || !v->is_string()) break;
                prefs.setString(QString::fromLatin1(key), QString::fromStdString(v->get<std::string>()));
            }
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Login][Google] user info not refreshed:" << e.what();
    }
}

// The owner check comes last, so it runs only once a new session is in place.
QCoro::Task<void> GoogleSignInService::signIn() {
    const QString idToken = co_await obtainIdToken();
    co_await verifyWithServer(idToken);
    co_await SessionCleanupService::ensureLocalDataOwner();
}

}  // namespace quillory
