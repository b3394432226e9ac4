#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QObject;

namespace quillory {

class Clock;
class PreferenceReader;
class Preferences;

// A failed sign-in. The text carries the words the login screen classifies
// ("canceled", "network_error", "TimeoutException", "Server returned 401").
class SignInError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the user signs in with the provider.
struct GoogleSignInBrowser {
    // Shows the provider's page; false when it could not be shown.
    using Opener = std::function<bool(const QUrl &)>;
    Opener open;  // empty: the user's browser
    // How long the browser step may take before it counts as cancelled.
    std::chrono::milliseconds timeout = std::chrono::minutes(5);
};

// Google sign-in on the desktop: the authorization code flow with PKCE in
// the user's browser, the answer caught on a loopback address, the id token
// exchanged with the REST service for a session token. One per app context,
// on its clock and network manager.
class GoogleSignInService {
public:
    // Preference keys of the identity provider; absent keys use the
    // development provider of the configured REST service.
    static constexpr const char *kAuthorizeUrlKey = "google_authorize_url";
    static constexpr const char *kTokenUrlKey = "google_token_url";
    static constexpr const char *kClientIdKey = "google_client_id";
    static QUrl authorizeUrl(const PreferenceReader &prefs);
    static QUrl tokenUrl(const PreferenceReader &prefs);
    static QString clientId(const PreferenceReader &prefs);

    using Opener = GoogleSignInBrowser::Opener;
    using Browser = GoogleSignInBrowser;
    // The exchange with the REST service may take this long, on the clock.
    static constexpr std::chrono::milliseconds kExchangeTimeout{30000};

    // `clock` and `prefs` outlive the service; a flow in flight keeps `network`.
    GoogleSignInService(Clock &clock, Preferences &prefs, std::shared_ptr<QNetworkAccessManager> network,
                        Browser browser = {});

    // The waits of the flow end with `owner` (the screen that started it),
    // as a cancellation, when it goes first.

    // The browser step and the provider's token endpoint: gives the id token.
    // Throws SignInError ("sign_in_canceled" when the user declined or gave up).
    QCoro::Task<QString> obtainIdToken(const QObject *owner = nullptr);

    // Exchanges an id token for a session, stores it (credential store and
    // REST client) and refreshes the user's details. Throws SignInError. The
    // exchange is sent once: a dropped connection is not answered by sending
    // the token again.
    QCoro::Task<void> verifyWithServer(QString idToken, const QObject *owner = nullptr);

    // The whole flow including the owner check of the local data.
    QCoro::Task<void> signIn(const QObject *owner = nullptr);

    // The device id carried by a session token, or `fallback`.
    static QString deviceIdFromToken(const QString &token, const QString &fallback);

private:
    // The steps take their seams as arguments: the service may go (with its
    // context) while a step waits.
    static QCoro::Task<QString> obtainIdToken(Clock &clock, Preferences &prefs,
                                              std::shared_ptr<QNetworkAccessManager> network, Browser browser,
                                              const QObject *owner);
    static QCoro::Task<void> verifyWithServer(Clock &clock, Preferences &prefs,
                                              std::shared_ptr<QNetworkAccessManager> network, QString idToken,
                                              const QObject *owner);

    Clock &_clock;
    Preferences &_prefs;
    std::shared_ptr<QNetworkAccessManager> _network;
    Browser _browser;
};

}  // namespace quillory
