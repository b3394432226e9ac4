#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>

class QNetworkAccessManager;

namespace quillory {

class PreferenceReader;
class Preferences;

// The web sign-in: the service gives the address of the provider's page, the
// flow ends on the service's callback page, whose data is exchanged for a
// session. The page shown in between is the web view's business.
class WebSignInService {
public:
    static constexpr const char *kCallbackPath = "/api/auth/apple/callback";

    struct CallbackData {
        QString code;
        QString idToken;
        std::optional<QString> state;
    };
    struct Session {
        QString token;
        nlohmann::ordered_json user;  // null when the service sent none
    };

    // The callback data is trusted only from the callback path on the REST
    // service's own origin or the identity provider's (scheme, host and port
    // compared exactly, never by searching the address for a substring).
    static bool isTrustedCallback(const PreferenceReader &prefs, const QUrl &page);
    // Navigations into the web app's own pages are kept out of the view.
    static bool isRefusedNavigation(const QUrl &target);

    // Throws SignInError with "Failed to generate Apple Sign In URL (status)".
    static QCoro::Task<QUrl> generateLink(const PreferenceReader &prefs, QNetworkAccessManager &network);
    // The text of the callback page's data element; throws SignInError.
    static CallbackData parseCallbackData(const QString &text);
    // Exchanges the callback data, stores the session; throws SignInError.
    static QCoro::Task<Session> authenticate(Preferences &prefs, QNetworkAccessManager &network, CallbackData data);
    // The callback page's finished-session element; stores it; throws.
    static QCoro::Task<Session> acceptSuccessData(Preferences &prefs, QString text);
};

}  // namespace quillory
