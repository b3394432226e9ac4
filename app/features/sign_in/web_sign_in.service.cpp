/*
 * Does the server's side of the web sign-in: gets the address of the page to open, judges the URLs
 * the view meets, and turns either form of callback data into a stored session.
 * parseCallbackData() prepares the input of authenticate(), which exchanges it for a token;
 * acceptSuccessData() takes a token the page already holds and skips the exchange. Both then store
 * the user's details and pass the token to storeSession(). Bad statuses and unusable data leave as
 * SignInError, which the view reports as a failure.
 */
#include "features/sign_in/web_sign_in.service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSysInfo>
#include <memory>

#include "config/api_config.h"
#include "features/sign_in/google_sign_in.service.h"
#include "features/sign_in/post_once.h"
#include "services/api.service.h"
#include "services/device.service.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "utils/async.h"

namespace quillory {

namespace {

using OJson = nlohmann::ordered_json;

// Ports are compared with the scheme's default filled in, so an https address without a port
// matches the same host with port 443. An invalid URL matches nothing, not even another invalid
// one.
bool sameOrigin(const QUrl &a, const QUrl &b) {
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// A value that is not text becomes its JSON form, the number 42 giving "42"; get<std::string>()
// would throw on it.
QString asText(const OJson &v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}

void storeUser(Preferences &prefs, const OJson &user) {
    if (!user.is_object()) return;
    if (auto e = user.find("email"); e != user.end() && e->is_string())
        prefs.setString(QStringLiteral("user_email"), QString::fromStdString(e->get<std::string>()));
    if (auto u = user.find("username"); u != user.end() && u->is_string())
        prefs.setString(QStringLiteral("username"), QString::fromStdString(u->get<std::string>()));
}

QCoro::Task<void> storeSession(QString token, QString stableId) {
    const QString deviceId = GoogleSignInService::deviceIdFromToken(token, stableId);
    // Saved first: if this throws, ApiService keeps the token and device id it had.
    co_await SecureStorageService::saveCredentials(deviceId, token);
    ApiService::setToken(token);
    ApiService::setDeviceId(deviceId);
}

QNetworkRequest jsonRequest(const PreferenceReader &prefs, const QString &path) {
    QNetworkRequest request(QUrl(apiBaseUrl(prefs) + path));
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Connection", "close");
    // In milliseconds. The waits for these replies set no limit of their own, so this is what ends
    // a stalled transfer.
    request.setTransferTimeout(30000);
    return request;
}

int statusOf(QNetworkReply &reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP response the attribute is unset and reads as 0. Error statuses such as 404
    // are returned for the caller to judge.
    if (status == 0) throw SignInError("SocketException: " + reply.errorString().toStdString());
    return status;
}

}  // namespace

bool WebSignInService::isTrustedCallback(const PreferenceReader &prefs, const QUrl &page) {
    if (page.path() != QLatin1String(kCallbackPath)) return false;
    const QUrl service(apiBaseUrl(prefs));
    const QUrl provider = GoogleSignInService::authorizeUrl(prefs);
    return sameOrigin(page, service) || sameOrigin(page, provider);
}

bool WebSignInService::isRefusedNavigation(const QUrl &target) {
    // The whole address is searched, query included, so a page needed for the sign-in must have
    // neither text anywhere in it.
    const QString text = target.toString();
    return text.contains(QLatin1String("/home")) || text.contains(QLatin1String("/panel"));
}

QCoro::Task<QUrl> WebSignInService::generateLink(const PreferenceReader &prefs, QNetworkAccessManager &network) {
    ReplyPtr reply(network.post(
        jsonRequest(prefs, QStringLiteral("/v1/authentication/oauth2/mobile/apple/generate-link")), QByteArray()));
    co_await waitForReply(reply.get(), nullptr, std::chrono::milliseconds(-1));
    const int status = statusOf(*reply);
    if (status != 200) {
        qDebug().noquote() << "[AppleWebView] generate-link failed:" << status;
        throw SignInError("Failed to generate Apple Sign In URL (" + std::to_string(status) + ")");
    }
    // With exceptions off, text that is not JSON gives a discarded value, which fails is_object().
    // The order of the tests below matters: each one makes the next lookup valid.
    const OJson body = OJson::parse(reply->readAll().toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object() || !body["data"].contains("url") ||
        !body["data"]["url"].is_string())
        throw SignInError("Failed to generate Apple Sign In URL (no address)");
    co_return QUrl(QString::fromStdString(body["data"]["url"].get<std::string>()));
}

WebSignInService::CallbackData WebSignInService::parseCallbackData(const QString &text) {
    QString cleaned = text.trimmed();
    // Raw line breaks and tabs inside a JSON string are invalid and would fail the parse. Escaped
    // ones, a backslash and a letter, are left alone.
    cleaned.remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QLatin1Char('\t'));
    const auto parse = [](const QString &t, std::string &error) -> std::optional<OJson> {
        try {
            OJson v = OJson::parse(t.toStdString());
            // The page may hand the object back JSON-quoted.
            if (v.is_string()) v = OJson::parse(v.get<std::string>());
            return v;
        } catch (const std::exception &e) {
            error = e.what();
            return std::nullopt;
        }
    };
    std::string firstError, secondError;
    std::optional<OJson> value = parse(cleaned, firstError);
    if (!value) value = parse(text, secondError);
    if (!value) throw SignInError("Failed to parse JSON: " + firstError);
    if (!value->is_object()) throw SignInError(std::string("Parsed data is not a Map, it is: ") + value->type_name());
    const OJson &o = *value;
    const auto code = o.find("code");
    auto idToken = o.find("id_token");
    // A null id_token counts as missing, so the other spelling still gets its turn.
    if (idToken == o.end() || idToken->is_null()) idToken = o.find("idToken");
    if (code == o.end() || code->is_null() || idToken == o.end() || idToken->is_null())
        throw SignInError("Missing authentication data");
    CallbackData out{asText(*code), asText(*idToken), std::nullopt};
    if (const auto state = o.find("state"); state != o.end() && !state->is_null()) out.state = asText(*state);
    return out;
}

QCoro::Task<WebSignInService::Session> WebSignInService::authenticate(Preferences &prefs,
                                                                      QNetworkAccessManager &network,
                                                                      CallbackData data) {
    const QString stableId = co_await generateStableDeviceId();
    QNetworkRequest request = jsonRequest(prefs, QStringLiteral("/v1/authentication/oauth2/apple/authenticate-link"));
    request.setRawHeader("Origin", "com.corvanecore.quillory");
    request.setRawHeader("User-Agent", "QuilloryWebView/1.0 (iOS; macOS-" + QSysInfo::productType().toUtf8() + ")");
    request.setRawHeader("Cache-Control", "deviceid=" + stableId.toUtf8());
    // The state is sent as null when the page gave none; the member itself is always there.
    OJson body = {{"code", data.code.toStdString()}, {"id_token", data.idToken.toStdString()}, {"state", nullptr}};
    if (data.state) body["state"] = data.state->toStdString();
    // The code is good for one exchange: never sent twice.
    ReplyPtr reply = postOnce(network, request, QByteArray::fromStdString(body.dump()));
    co_await waitForReply(reply.get(), nullptr, std::chrono::milliseconds(-1));
    const int status = statusOf(*reply);
    // Parsed before the status is judged, because an error reply may carry a message for the user.
    // An unreadable body falls through to the general text.
    const OJson answer = OJson::parse(reply->readAll().toStdString(), nullptr, false);
    if (status != 200) {
        qDebug().noquote() << "[AppleWebView] authenticate-link failed:" << status;
        if (answer.is_object() && answer.contains("message") && answer["message"].is_string())
            throw SignInError(answer["message"].get<std::string>());
        throw SignInError("Authentication failed (" + std::to_string(status) + ")");
    }
    // value() throws on anything but an object, so each level is tested first. A missing level
    // turns into null and ends at the one token check; past it, payload is known to be an object.
    const OJson payload = answer.is_object() ? answer.value("data", OJson()) : OJson();
    const OJson token = payload.is_object() ? payload.value("token", OJson()) : OJson();
    if (!token.is_string() || token.get<std::string>().empty()) throw SignInError("No token received from server");
    Session session{QString::fromStdString(token.get<std::string>()), payload.value("user", OJson())};
    storeUser(prefs, session.user);
    co_await storeSession(session.token, stableId);
    co_return session;
}

QCoro::Task<WebSignInService::Session> WebSignInService::acceptSuccessData(Preferences &prefs, QString text) {
    const OJson o = OJson::parse(text.toStdString(), nullptr, false);
    // Only the JSON boolean true passes: the text "true" or the number 1 is refused like a missing
    // member.
    if (!o.is_object() || !o.contains("success") || o["success"] != true || !o.contains("token") ||
        !o["token"].is_string() || o["token"].get<std::string>().empty())
        throw SignInError("No token in response");
    Session session{QString::fromStdString(o["token"].get<std::string>()), o.value("user", OJson())};
    const QString stableId = co_await generateStableDeviceId();
    // Comes before storeUser(), so if saving the credentials throws, the stored user details stay
    // as they were.
    co_await storeSession(session.token, stableId);
    storeUser(prefs, session.user);
    co_return session;
}

}  // namespace quillory
