/*
 * Checks how the language and the theme are chosen at start, switched, stored and announced. Both
 * providers read and write the same preferences, but in a different order: a language change is
 * announced before it is stored, a theme change after. The theme is also sent to a profile
 * request, played here by a fake that records calls and answers with listed statuses. Switching
 * the language also sets the layout direction of the whole application, which the fixture puts
 * back.
 */
#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QSignalSpy>

#include "app_context.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/preferences.h"
#include "support/app_test.h"

namespace quillory {
namespace {

class ThemeLocaleTest : public test::AppTest {
protected:
    void TearDown() override {
        // The direction belongs to the application and not to a provider, so a test that ended in
        // Arabic would leave later tests mirrored.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        test::AppTest::TearDown();
    }
    AppContext context;
};

TEST_F(ThemeLocaleTest, NothingStoredStartsInEnglishWithTheDefaultLook) {
    EXPECT_EQ(LocaleProvider::getInitialLocale(preferences()), QStringLiteral("en"));
    EXPECT_EQ(ThemeProvider::getInitialTheme(preferences()), QStringLiteral("default"));
    EXPECT_EQ(context.localeProvider().languageCode(), QStringLiteral("en"));
    EXPECT_EQ(context.themeProvider().themeName(), QStringLiteral("default"));
}

TEST_F(ThemeLocaleTest, StoredLanguageOutsideTheSixteenFallsBackToEnglish) {
    // The stored code must match exactly. "iw" falls back to English here although canonicalCode
    // would turn it into "he".
    for (const char *stored : {"pt", "nb", "iw", "", "zz-ZZ"}) {
        SCOPED_TRACE(stored);
        preferences().setString(QStringLiteral("app_language"), QString::fromLatin1(stored));
        EXPECT_EQ(LocaleProvider::getInitialLocale(preferences()), QStringLiteral("en"));
    }
    preferences().setString(QStringLiteral("app_language"), QStringLiteral("fa"));
    EXPECT_EQ(LocaleProvider::getInitialLocale(preferences()), QStringLiteral("fa"));
    // The constructor applies the same fallback, so a caller that skips getInitialLocale cannot
    // bring in an unsupported code either.
    LocaleProvider fromBadCode(preferences(), QStringLiteral("pt"));
    EXPECT_EQ(fromBadCode.languageCode(), QStringLiteral("en"));
}

TEST_F(ThemeLocaleTest, SwitchingToArabicNotifiesFirstThenStoresAndMirrors) {
    LocaleProvider &locale = context.localeProvider();
    QString storedWhenNotified = QStringLiteral("unset");
    int notified = 0;
    QObject::connect(&locale, &LocaleProvider::changed, [&] {
        ++notified;
        // Reads the store from inside the signal. "none" means nothing was stored yet, which is
        // how the order is proved.
        storedWhenNotified = preferences().getString(QStringLiteral("app_language"), QStringLiteral("none"));
    });
    locale.setLocale(QStringLiteral("ar"));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(storedWhenNotified, QStringLiteral("none"));
    EXPECT_EQ(preferences().getString(QStringLiteral("app_language")), QStringLiteral("ar"));
    EXPECT_TRUE(locale.isRTL());
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);

    locale.setLocale(QStringLiteral("ar"));  // unchanged: nothing
    EXPECT_EQ(notified, 1);

    // Since the current language is "ar", the fallback is a real change: the direction flips back,
    // and the stored value becomes "en", not "xx".
    locale.setLocale(QStringLiteral("xx"));  // unsupported: English
    EXPECT_EQ(locale.languageCode(), QStringLiteral("en"));
    EXPECT_FALSE(locale.isRTL());
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(preferences().getString(QStringLiteral("app_language")), QStringLiteral("en"));
}

TEST(LocaleProviderNames, NativeNamesAndCanonicalCodes) {
    EXPECT_EQ(LocaleProvider::getLanguageName(QStringLiteral("fa")), QStringLiteral("فارسی"));
    EXPECT_EQ(LocaleProvider::getLanguageName(QStringLiteral("el")), QStringLiteral("Ελληνικά"));
    // An unsupported code gets the name of the fallback language rather than an empty text.
    EXPECT_EQ(LocaleProvider::getLanguageName(QStringLiteral("pt")), QStringLiteral("English"));
    // The region is cut off, so "de_AT" gives "de", while the old code "iw" is mapped to "he".
    EXPECT_EQ(LocaleProvider::canonicalCode(QStringLiteral("de_AT")), QStringLiteral("de"));
    EXPECT_EQ(LocaleProvider::canonicalCode(QStringLiteral("iw")), QStringLiteral("he"));
    EXPECT_EQ(LocaleProvider::appLocales().size(), 16);
    for (const QString &code : LocaleProvider::appLocales())
        EXPECT_TRUE(LocaleProvider::isSupported(code)) << code.toStdString();
}

// A scripted server side of the profile-theme request. The provider takes
// each answer as it comes, so once `answered` counts it, what the provider
// does with it has been done.
struct FakeProfileTheme {
    QStringList calls;
    QList<int> statuses;  // answered in order; 200 after the list
    int delayMs = 0;
    int answered = 0;
    ThemeProvider::ProfileThemeRequest request() {
        // The returned callable keeps a pointer to this fake, so the fake must stay in place while
        // a request is running.
        return [this](QString method, QString name) -> QCoro::Task<int> {
            calls << method + QLatin1Char(' ') + name;
            // The status is taken before the delay, so overlapping requests get theirs in the
            // order they were made and not in the order they end.
            const int status = statuses.isEmpty() ? 200 : statuses.takeFirst();
            if (delayMs > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(delayMs);
                co_await timer;
            }
            ++answered;
            co_return status;
        };
    }
};

TEST_F(ThemeLocaleTest, ChoosingTheCurrentThemeChangesNothing) {
    ThemeProvider &theme = context.themeProvider();
    FakeProfileTheme server;
    theme.setProfileThemeRequest(server.request());
    QSignalSpy changed(&theme, &ThemeProvider::changed);
    theme.setTheme(QStringLiteral("default"));
    EXPECT_EQ(changed.count(), 0);
    // The default theme is in use without being stored, and choosing it again must not write it.
    EXPECT_FALSE(preferences().contains(QStringLiteral("selected_theme")));
    EXPECT_TRUE(server.calls.isEmpty());
}

TEST_F(ThemeLocaleTest, NewThemeIsStoredThenPublishedThenSentWithPostAfter400) {
    ThemeProvider &theme = context.themeProvider();
    FakeProfileTheme server;
    // The 400 answers the PUT and empties the list, so the POST that follows gets 200 and the
    // exchange ends there.
    server.statuses = {400};
    theme.setProfileThemeRequest(server.request());
    QString storedWhenNotified;
    QObject::connect(&theme, &ThemeProvider::changed,
                     [&] { storedWhenNotified = preferences().getString(QStringLiteral("selected_theme")); });
    theme.setTheme(QStringLiteral("fantasy"));
    EXPECT_EQ(storedWhenNotified, QStringLiteral("fantasy"));
    ASSERT_TRUE(test::waitUntil([&] { return server.calls.size() == 2; }));
    EXPECT_EQ(server.calls, (QStringList{"PUT fantasy", "POST fantasy"}));

    // Other failures are left alone.
    server.calls.clear();
    server.statuses = {500};
    // The first half left this at 2, and the wait below needs it to reach exactly 1.
    server.answered = 0;
    theme.setTheme(QStringLiteral("anime"));
    // Waits for the answer and not for the call: a wrong POST could only follow once the 500 had
    // been handled.
    ASSERT_TRUE(test::waitUntil([&] { return server.answered == 1; }));
    EXPECT_EQ(server.calls, (QStringList{"PUT anime"}));
}

TEST_F(ThemeLocaleTest, NoPostWhenTheThemeChangedWhileTheUpdateFailed) {
    ThemeProvider &theme = context.themeProvider();
    FakeProfileTheme server;
    server.statuses = {400, 200};
    // The delay holds the PUT for "fantasy" open while "anime" is chosen. Its 400 then arrives for
    // a theme that is no longer current, and a POST would put the old choice on the server.
    server.delayMs = 30;
    theme.setProfileThemeRequest(server.request());
    theme.setTheme(QStringLiteral("fantasy"));
    theme.setTheme(QStringLiteral("anime"));
    ASSERT_TRUE(test::waitUntil([&] { return server.answered == 2; }));
    EXPECT_EQ(server.calls, (QStringList{"PUT fantasy", "PUT anime"}));
    EXPECT_EQ(theme.themeName(), QStringLiteral("anime"));
}

}  // namespace
}  // namespace quillory
