#include "config/api_config.h"

#include <gtest/gtest.h>

#include <QUrl>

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

TEST_F(ApiConfigTest, PlainHttpOnlyToLoopback) {
    const std::pair<const char *, bool> cases[] = {
        {"https://api.example.com", true},
        {"http://127.0.0.1:8787", true},
        {"http://localhost:9000", true},
        {"http://[::1]:8787", true},
        {"http://api.example.com", false},
        {"http://192.168.1.5:8787", false},
        {"ftp://127.0.0.1", false},
        {"https://user:pw@api.example.com", false},
        {"not a url", false},
    };
    for (const auto &[url, ok] : cases) EXPECT_EQ(isAcceptableApiBaseUrl(QUrl(QString::fromLatin1(url))), ok) << url;
}

TEST_F(ApiConfigTest, EnvironmentThenPreferenceThenDefault) {
    EXPECT_EQ(apiBaseUrl(), "http://127.0.0.1:8787");
    Preferences::instance().setString(QStringLiteral("api_base_url"), QStringLiteral("https://pref.example.com/"));
    EXPECT_EQ(apiBaseUrl(), "https://pref.example.com");
    qputenv("QUILLORY_API_BASE_URL", "http://127.0.0.1:9999");
    EXPECT_EQ(apiBaseUrl(), "http://127.0.0.1:9999");
    // A clear-text address off this machine is refused in favour of the next source.
    qputenv("QUILLORY_API_BASE_URL", "http://api.example.com");
    EXPECT_EQ(apiBaseUrl(), "https://pref.example.com");
}

}  // namespace
}  // namespace quillory
