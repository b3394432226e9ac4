#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <stdexcept>

class QObject;

namespace quillory {

// A failed sign-in. The text carries the words the login screen classifies
// ("canceled", "network_error", "TimeoutException", "Server returned 401").
class SignInError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Google sign-in on the desktop: the authorization code flow with PKCE in
// the user's browser, the answer caught on a loopback address, the id token
// exchanged with the REST service for a session token.
class GoogleSignInService {
public:
    // Preference keys of the identity provider; absent keys use the
    // development provider of the configured REST service.
    static constexpr const char *kAuthorizeUrlKey = "google_authorize_url";
    static constexpr const char *kTokenUrlKey = "google_token_url";
    static constexpr const char *kClientIdKey = "google_client_id";
    static QUrl authorizeUrl();
    static QUrl tokenUrl();
    static QString clientId();

    // Shows the provider's page; the default opens the user's browser.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);  // empty restores the default
    // How long the browser step may take before it counts as cancelled.
    static void setBrowserTimeout(std::chrono::milliseconds timeout);
    // The exchange with the REST service may take this long, on the current
    // app context's clock.
    static constexpr std::chrono::milliseconds kExchangeTimeout{30000};

    // The waits of the flow end with `owner` (the screen that started it),
    // as a cancellation, when it goes first.

    // The browser step and the provider's token endpoint: gives the id token.
    // Throws SignInError ("sign_in_canceled" when the user declined or gave up).
    static QCoro::Task<QString> obtainIdToken(const QObject *owner = nullptr);

    // Exchanges an id token for a session, stores it (credential store and
    // REST client) and refreshes the user's details. Throws SignInError. The
    // exchange is sent once: a dropped connection is not answered by sending
    // the token again.
    static QCoro::Task<void> verifyWithServer(QString idToken, const QObject *owner = nullptr);

    // The whole flow including the owner check of the local data.
    static QCoro::Task<void> signIn(const QObject *owner = nullptr);

    // The device id carried by a session token, or `fallback`.
    static QString deviceIdFromToken(const QString &token, const QString &fallback);
};

}  // namespace quillory
