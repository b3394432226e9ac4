#include "config/api_config.h"

#include <gtest/gtest.h>

#include <QUrl>

#include "features/sign_in/google_sign_in.service.h"
#include "features/sign_in/ui/login.screen.h"
#include "services/preferences.h"
#include "support/app_test.h"

namespace quillory {
namespace {

class ApiConfigTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        _saved = qgetenv("QUILLORY_API_BASE_URL");
        qunsetenv("QUILLORY_API_BASE_URL");
    }
    void TearDown() override {
        if (_saved.isNull())
            qunsetenv("QUILLORY_API_BASE_URL");
        else
            qputenv("QUILLORY_API_BASE_URL", _saved);
        AppTest::TearDown();
    }
    QByteArray _saved;
};

TEST_F(ApiConfigTest, CredentialsGoOnlyOverHttpsOrToLoopback) {
    const struct {
        const char *url;
        bool address;  // may receive credentials or codes
        bool base;     // may be the REST origin
    } cases[] = {
        {"https://api.example.com", true, true},
        {"https://accounts.example.com/o/oauth2/auth", true, true},
        {"http://127.0.0.1:8787", true, true},
        {"http://127.4.5.6:8787/dev-idp/token", true, true},
        {"http://localhost:9000", true, true},
        {"http://[::1]:8787", true, true},
        {"https://idp.example.com/authorize?tenant=1", true, false},
        {"http://api.example.com", false, false},
        {"http://localhost.example.com", false, false},
        {"http://192.168.1.5:8787", false, false},
        {"ftp://127.0.0.1", false, false},
        {"file:///etc/passwd", false, false},
        {"https://user:pw@api.example.com", false, false},
        {"https://user@api.example.com", false, false},
        {"https://api.example.com/#x", false, false},
        {"not a url", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        const QUrl url(QString::fromLatin1(c.url), QUrl::StrictMode);
        const QString why = credentialAddressRefusal(url);
        EXPECT_EQ(why.isEmpty(), c.address) << c.url << ": " << why.toStdString();
        EXPECT_EQ(isAcceptableApiBaseUrl(url), c.base) << c.url;
    }
}

TEST_F(ApiConfigTest, RefusedAddressPreferencesFallBackToTheDefault) {
    const QString fallback = QStringLiteral("http://127.0.0.1:8787/dev-idp/token");
    const struct {
        const char *stored;
        const char *expected;  // nullptr: the fallback
    } cases[] = {
        {"", nullptr},
        {"https://oauth2.example.com/token", "https://oauth2.example.com/token"},
        {"http://localhost:7000/token", "http://localhost:7000/token"},
        {"http://oauth2.example.com/token", nullptr},
        {"https://me:secret@oauth2.example.com/token", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    for (const char *key : {"google_token_url", "google_authorize_url", "legal_base_url"}) {
        for (const auto &c : cases) {
            preferences().setString(QString::fromLatin1(key), QString::fromLatin1(c.stored));
            EXPECT_EQ(checkedAddressPreference(preferences(), key, fallback),
                      c.expected ? QString::fromLatin1(c.expected) : fallback)
                << key << " = " << c.stored;
        }
        preferences().setString(QString::fromLatin1(key), QStringLiteral("http://idp.example.com/x"));
    }
    // The readers of those preferences go by the rule.
    EXPECT_EQ(GoogleSignInService::tokenUrl(preferences()),
              QUrl(apiBaseUrl(preferences()) + QStringLiteral("/dev-idp/token")));
    EXPECT_EQ(GoogleSignInService::authorizeUrl(preferences()),
              QUrl(apiBaseUrl(preferences()) + QStringLiteral("/dev-idp/authorize")));
    EXPECT_EQ(LoginScreen::legalBaseUrl(preferences()), apiBaseUrl(preferences()));
}

TEST_F(ApiConfigTest, EnvironmentThenPreferenceThenDefault) {
    EXPECT_EQ(apiBaseUrl(preferences()), "http://127.0.0.1:8787");
    preferences().setString(QStringLiteral("api_base_url"), QStringLiteral("https://pref.example.com/"));
    EXPECT_EQ(apiBaseUrl(preferences()), "https://pref.example.com");
    qputenv("QUILLORY_API_BASE_URL", "http://127.0.0.1:9999");
    EXPECT_EQ(apiBaseUrl(preferences()), "http://127.0.0.1:9999");
    // A clear-text address off this machine is refused in favour of the next source.
    qputenv("QUILLORY_API_BASE_URL", "http://api.example.com");
    EXPECT_EQ(apiBaseUrl(preferences()), "https://pref.example.com");
}

}  // namespace
}  // namespace quillory
