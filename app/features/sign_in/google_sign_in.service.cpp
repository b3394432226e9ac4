/*
 * Runs a browser sign-in in two steps and leaves a stored session behind. The first step listens
 * on a loopback port, opens the provider's page with that port as the return address, and trades
 * the code that comes back for an id token. The second posts the id token to the REST service and
 * hands the session token from the answer to the credential store and the REST client. Both steps
 * run as static coroutines on arguments taken from the service and report failures of their own by
 * throwing SignInError, whose text decides what the login screen shows. signIn() chains them
 * between two session cleanup calls.
 */
#include "features/sign_in/google_sign_in.service.h"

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
#include <QUrlQuery>
#include <memory>

#include "config/api_config.h"
#include "features/sign_in/post_once.h"
#include "features/sign_in/user_info.service.h"
#include "services/api.service.h"
#include "services/device.service.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "services/session_cleanup.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

// Gives `bytes` random bytes as text that fits a URL unescaped. The buffer is filled in whole
// 32-bit words, so `bytes` has to be a multiple of four: 48 is 12 words and becomes 64 characters,
// 24 is 6 words and becomes 32.
QByteArray randomUrlSafe(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QUrl setting(const PreferenceReader &prefs, const char *key, const char *path) {
    return QUrl(checkedAddressPreference(prefs, key, apiBaseUrl(prefs) + QString::fromLatin1(path)));
}

// What the loopback listener caught: the query of the first request whose
// path is the redirect path.
struct Redirect {
    QUrlQuery query;
    bool received = false;
};

void answer(QTcpSocket *socket, int status, const QByteArray &html) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                     "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
                     "Content-Length: " +
                     QByteArray::number(html.size()) + "\r\n\r\n" + html;
    socket->write(out);
    // Closes only after the written bytes have gone out, so the page still reaches the browser.
    socket->disconnectFromHost();
}

}  // namespace

QUrl GoogleSignInService::authorizeUrl(const PreferenceReader &prefs) {
    return setting(prefs, kAuthorizeUrlKey, "/dev-idp/authorize");
}
QUrl GoogleSignInService::tokenUrl(const PreferenceReader &prefs) {
    return setting(prefs, kTokenUrlKey, "/dev-idp/token");
}
QString GoogleSignInService::clientId(const PreferenceReader &prefs) {
    // An empty stored id counts as none, so clearing the preference brings the default back.
    const QString stored = prefs.getString(QString::fromLatin1(kClientIdKey));
    return stored.isEmpty() ? QStringLiteral("quillory-desktop.dev") : stored;
}

GoogleSignInService::GoogleSignInService(Clock &clock, Preferences &prefs,
                                         std::shared_ptr<QNetworkAccessManager> network, Browser browser)
    : _clock(clock), _prefs(prefs), _network(std::move(network)), _browser(std::move(browser)) {}

QCoro::Task<QString> GoogleSignInService::obtainIdToken(const QObject *owner) {
    return obtainIdToken(_clock, _prefs, _network, _browser, owner);
}

QCoro::Task<void> GoogleSignInService::verifyWithServer(QString idToken, const QObject *owner) {
    return verifyWithServer(_clock, _prefs, _network, std::move(idToken), owner);
}

QCoro::Task<void> GoogleSignInService::signIn(const QObject *owner) {
    // Not a coroutine of the service: the steps hold their own seams.
    auto flow = [](Clock &clock, Preferences &prefs, std::shared_ptr<QNetworkAccessManager> network, Browser browser,
                   const QObject *owner) -> QCoro::Task<void> {
        SessionCleanupService::signInStarted();
        const QString idToken = co_await obtainIdToken(clock, prefs, network, browser, owner);
        co_await verifyWithServer(clock, prefs, network, idToken, owner);
        co_await SessionCleanupService::ensureLocalDataOwner();
    };
    // The call copies network and browser into the coroutine's own frame; the lambda captures
    // nothing, so it may end here while the flow still waits.
    return flow(_clock, _prefs, _network, _browser, owner);
}

QCoro::Task<QString> GoogleSignInService::obtainIdToken(Clock &clock, Preferences &prefs,
                                                        std::shared_ptr<QNetworkAccessManager> network, Browser browser,
                                                        const QObject *owner) {
    QPointer<const QObject> ownerAlive(owner);
    // Lives in the coroutine's frame, so the port closes when the step returns or throws; sockets
    // taken from the server are its children and go with it.
    auto server = std::make_unique<QTcpServer>();
    // Loopback only: nothing outside this machine can hand us a code.
    if (!server->listen(QHostAddress::LocalHost, 0)) throw SignInError("network_error: no loopback port");
    // Port 0 above lets the system choose a free one, so the address is known only after listen().
    // The same string is sent again with the code, where the provider compares the two.
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(server->serverPort());
    // The verifier stays here until the code is exchanged, and only its SHA-256 hash goes through
    // the browser: 32 bytes, 43 characters without padding. The provider gives no token for the
    // code without the verifier.
    const QByteArray verifier = randomUrlSafe(48);
    const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QString state = QString::fromLatin1(randomUrlSafe(24));

    QUrl url = authorizeUrl(prefs);
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("client_id"), clientId(prefs));
    q.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    q.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email profile"));
    q.addQueryItem(QStringLiteral("state"), state);
    q.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    url.setQuery(q);

    auto redirect = std::make_shared<Redirect>();
    QTcpServer *listener = server.get();
    auto *answered = new AsyncEvent(listener);
    // Connected before the page is opened, so a redirect that comes at once finds its handler. The
    // handlers hold `redirect` by shared pointer and `state` by value.
    QObject::connect(listener, &QTcpServer::newConnection, listener, [listener, answered, redirect, state] {
        while (QTcpSocket *socket = listener->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answered, redirect, state] {
                // peek() leaves the bytes in place, so when the request line arrives in pieces the
                // next readyRead sees it from its start again.
                const QByteArray head = socket->peek(8192);
                if (!head.contains("\r\n")) return;
                // From "GET /callback?code=abc&state=xyz HTTP/1.1" part 0 is the method and part 1
                // the target. value() gives an empty array for a missing part, which then fails
                // the check below.
                const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
                const QUrl target(QString::fromLatin1(parts.value(1)));
                if (parts.value(0) != "GET" || target.path() != QLatin1String("/callback")) {
                    answer(socket, 404, "<p>Not found.</p>");
                    return;
                }
                const QUrlQuery query(target);
                // A request without our state is not the provider's answer.
                if (redirect->received || query.queryItemValue(QStringLiteral("state")) != state) {
                    // A second redirect ends here too, so the first accepted answer is the one
                    // that counts.
                    answer(socket, 404, "<p>Not found.</p>");
                    return;
                }
                redirect->query = query;
                redirect->received = true;
                answer(socket, 200,
                       "<!doctype html><meta charset=utf-8><title>Quillory</title>"
                       "<p>You can close this tab and return to Quillory.</p>");
                answered->fire();
            });
        }
    });

    const Opener open = browser.open ? browser.open : [](const QUrl &u) { return QDesktopServices::openUrl(u); };
    if (!open(url)) throw SignInError("the browser could not be opened");  // not a connection problem

    // The outcome is read from what is left behind, not from the wait: owner gone, nothing
    // received (the time ran out), or a redirect to look at.
    co_await waitForSignal(answered, &AsyncEvent::fired, owner, browser.timeout, clock);
    if (owner && !ownerAlive) throw SignInError("sign_in_canceled: the sign-in screen went away");
    if (!redirect->received) throw SignInError("sign_in_canceled: the browser sign-in was not finished");
    // A user who declines comes back with for example error=access_denied; the text
    // "sign_in_canceled: access_denied" then makes the login screen stay silent.
    if (redirect->query.hasQueryItem(QStringLiteral("error")))
        throw SignInError("sign_in_canceled: " + redirect->query.queryItemValue(QStringLiteral("error")).toStdString());
    const QString code = redirect->query.queryItemValue(QStringLiteral("code"));
    if (code.isEmpty()) throw SignInError("sign_in_canceled: no code");

    QNetworkRequest request(tokenUrl(prefs));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // One-off calls: no idle connection is kept open afterwards.
    request.setRawHeader("Connection", "close");
    // client_id and redirect_uri have to match those of the authorize request, and the provider
    // hashes code_verifier to compare it with the challenge.
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("code"), code);
    form.addQueryItem(QStringLiteral("client_id"), clientId(prefs));
    form.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    form.addQueryItem(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
    // The code is good for one exchange.
    ReplyPtr reply = postOnce(*network, request, form.toString(QUrl::FullyEncoded).toUtf8());
    const ReplyWait waited = co_await waitForReply(reply.get(), owner, kExchangeTimeout, clock);
    if (waited == ReplyWait::OwnerGone) throw SignInError("sign_in_canceled: the sign-in screen went away");
    if (waited == ReplyWait::TimedOut) throw SignInError("TimeoutException: the provider took too long");
    // Status 0 means no HTTP answer arrived. An answer such as 400 also sets error(), but its body
    // is still read below: {"error":"invalid_grant"} ends as "The provider gave no id token:
    // invalid_grant".
    if (reply->error() != QNetworkReply::NoError &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0)
        throw SignInError("network_error: " + reply->errorString().toStdString());
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    const QString idToken = body.value(QStringLiteral("id_token")).toString();
    if (idToken.isEmpty())
        throw SignInError("The provider gave no id token: " +
                          body.value(QStringLiteral("error")).toString().toStdString());
    co_return idToken;
}

// Reads the middle part of a three-part token as JSON. Any other number of parts, undecodable
// text, or an id that is missing, empty or not a string gives the fallback.
QString GoogleSignInService::deviceIdFromToken(const QString &token, const QString &fallback) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) return fallback;
    QByteArray middle = parts[1].toLatin1();
    // Base64url text comes without its padding here; 22 characters get "==" and 23 get "=" to
    // reach 24.
    if (middle.size() % 4 == 2)
        middle += "==";
    else if (middle.size() % 4 == 3)
        middle += "=";
    const auto decoded =
        QByteArray::fromBase64Encoding(middle, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return fallback;
    const QJsonValue id = QJsonDocument::fromJson(*decoded).object().value(QStringLiteral("device_id"));
    return id.isString() && !id.toString().isEmpty() ? id.toString() : fallback;
}

QCoro::Task<void> GoogleSignInService::verifyWithServer(Clock &clock, Preferences &prefs,
                                                        std::shared_ptr<QNetworkAccessManager> network, QString idToken,
                                                        const QObject *owner) {
    const QString stableId = co_await generateStableDeviceId();
    QNetworkRequest request(QUrl(apiBaseUrl(prefs) + QStringLiteral("/v1/authentication/oauth2/mobile/google")));
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Origin", "com.corvane.quillory");
    request.setRawHeader("User-Agent", "ZorviApp/1.0 (iOS; macOS-" + QSysInfo::productType().toUtf8() + ")");
    request.setRawHeader("Cache-Control", "deviceid=" + stableId.toUtf8());
    request.setRawHeader("Connection", "close");
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("token"), idToken}}).toJson(QJsonDocument::Compact);
    ReplyPtr reply = postOnce(*network, request, body);
    const ReplyWait waited = co_await waitForReply(reply.get(), owner, kExchangeTimeout, clock);
    if (waited == ReplyWait::OwnerGone) throw SignInError("sign_in_canceled: the sign-in screen went away");
    if (waited == ReplyWait::TimedOut) throw SignInError("TimeoutException: the sign-in exchange took too long");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        if (reply->error() == QNetworkReply::TimeoutError)
            throw SignInError("TimeoutException: the sign-in exchange took too long");
        throw SignInError("SocketException: " + reply->errorString().toStdString());
    }
    // Parsed ahead of the status check because a refusal can carry its message in the body too:
    // 401 with "expired" gives "Server returned 401: expired". A body that is not JSON gives an
    // empty object.
    const QJsonObject reply200 = QJsonDocument::fromJson(reply->readAll()).object();
    if (status != 200) {
        // The service's own words follow, for the log and the caller.
        const QString said = reply200.value(QStringLiteral("message")).toString();
        throw SignInError("Server returned " + std::to_string(status) +
                          (said.isEmpty() ? std::string() : ": " + said.toStdString()));
    }
    const QJsonValue data = reply200.value(QStringLiteral("data"));
    if (!data.isString() || data.toString().isEmpty()) throw SignInError("Response missing token data");
    const QString token = data.toString();
    // The id inside the token wins over the locally generated one.
    const QString deviceId = deviceIdFromToken(token, stableId);

    // Stored first: if saving throws, the REST client keeps the token and device id it had.
    co_await SecureStorageService::saveCredentials(deviceId, token);
    ApiService::setToken(token);
    ApiService::setDeviceId(deviceId);

    // Signed in already: a failure here changes nothing of that.
    co_await UserInfoService::fetchAndSave(prefs);
}

}  // namespace quillory
