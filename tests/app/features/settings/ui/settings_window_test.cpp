// The settings in the whole app, in a real window on the virtual display,
// signed in at the stand-in: each start is a process of its own that the
// test ends with SIGKILL, so what it shows after a restart is what it
// stored. Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "l10n/app_localizations.h"
#include "l10n/catalogue_runtime.h"
#include "providers/locale.provider.h"
#include "quillory_app.h"
#include "screens/home.screen.h"
#include "services/preferences.h"
#include "services/reengagement_notification.service.h"
#include "support/look_check.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "widgets/settings/settings_kit.h"

namespace quillory::test {
namespace {

constexpr const char *kLanguageVariable = "QUILLORY_SETTINGS_WINDOW_LANGUAGE";
constexpr const char *kAllowVariable = "QUILLORY_SETTINGS_WINDOW_ALLOW";
constexpr const char *kAgainVariable = "QUILLORY_SETTINGS_WINDOW_AGAIN";
constexpr auto kPatience = std::chrono::seconds(30);

class SettingsWindowTest : public AppServerTest {
protected:
    void TearDown() override {
        settleStartedWork();
        while (OverlayHost *host = app ? OverlayHost::of(&app->navigator()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
        app.reset();
        AppServerTest::TearDown();
    }

    // The child's side: the app as the runner starts it (the stored
    // language, no language given), 1100 × 780, on the home screen.
    void startApp(const QByteArray &role) {
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        session->use();
        Preferences::instance().setBool(reengagement_prefs::kDialogShown, true);
        app = std::make_unique<QuilloryApp>(QString(), QString(), _env.clock());
        app->resize(1100, 780);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        settleStartedWork();
    }
    QWidget *shown(const QString &name) {
        QWidget *found = nullptr;
        waitUntil(
            [&] {
                for (QWidget *w : app->findChildren<QWidget *>(name))
                    if (w->isVisible()) return (found = w) != nullptr;
                return false;
            },
            kPatience);
        return found;
    }
    static void clickOn(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // The rail's settings item, then the sheet's entry `entry`; gives the
    // screen it opened.
    QWidget *openFromTheRail(const char *entry, const char *screen) {
        QWidget *item = shown(QStringLiteral("railSettings"));
        EXPECT_NE(item, nullptr) << "the rail's settings item";
        if (!item) return nullptr;
        clickOn(item);
        QWidget *sheet = shown(QStringLiteral("settingsSheet"));
        EXPECT_NE(sheet, nullptr) << "the settings sheet";
        if (!sheet) return nullptr;
        QWidget *row = nullptr;
        for (QWidget *w : sheet->findChildren<QWidget *>(QStringLiteral("settings-sheet-") + QLatin1String(entry)))
            row = w;
        EXPECT_NE(row, nullptr) << entry;
        if (!row) return nullptr;
        clickOn(row);
        QWidget *page = shown(QLatin1String(screen));
        EXPECT_NE(page, nullptr) << screen;
        return page;
    }
    SettingsSwitchRow *allowRow(QWidget *page) {
        auto *w = page ? page->findChild<QWidget *>(QStringLiteral("settings-allow-add-cards")) : nullptr;
        return dynamic_cast<SettingsSwitchRow *>(w);
    }
    static void say(const char *line) {
        std::printf("%s\n", ::testing::Test::HasFailure() ? "the child failed" : line);
        std::fflush(stdout);
    }
    static void waitToBeKilled() {
        if (::testing::Test::HasFailure()) return;
        const QDeadlineTimer orphaned(std::chrono::minutes(5));
        while (!orphaned.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        std::_Exit(1);
    }
    static bool inGerman() {
        const AppLocalizations *l = AppLocalizations::current();
        return l && l->localeName().startsWith(QLatin1String("de"));
    }

    std::unique_ptr<QuilloryApp> app;
};

TEST_F(SettingsWindowTest, LanguageAndTheAddCardsSwitchSurviveKillsInARealWindow) {
    const auto german = lookupAppLocalizations(QStringLiteral("de"));
    if (const auto role = TestChild::role(kLanguageVariable)) {
        startApp(*role);
        QWidget *page = openFromTheRail("language", "languageSettingsScreen");
        ASSERT_NE(page, nullptr);
        auto *deutsch = page->findChild<QWidget *>(QStringLiteral("language-de"));
        ASSERT_NE(deutsch, nullptr);
        EXPECT_EQ(deutsch->accessibleName(), QStringLiteral("Deutsch"));
        clickOn(deutsch);
        ASSERT_TRUE(waitUntil([&] { return inGerman(); }, kPatience));
        auto *title = page->findChild<QLabel *>(QStringLiteral("settingsTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(waitUntil([&] { return title->text() == german->settingsBottomSheetLanguage(); }, kPatience))
            << title->text().toStdString();
        // The home screen under the page follows too.
        QWidget *rail = nullptr;
        for (QWidget *w : app->findChildren<QWidget *>(QStringLiteral("railSettings"))) rail = w;
        ASSERT_NE(rail, nullptr);
        EXPECT_EQ(rail->accessibleName(), german->commonSettings());
        EXPECT_EQ(Preferences::instance().getString("app_language"), QStringLiteral("de"));
        QTest::qWait(400);  // the mark's easing, only for the picture
        EXPECT_TRUE(looksDrawn(*app, QStringLiteral("settings-window-language-de")));
        say("german");
        waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kAllowVariable)) {
        startApp(*role);
        EXPECT_TRUE(inGerman()) << "the stored language at start";
        QWidget *page = openFromTheRail("flashcards", "flashcardSettingsScreen");
        SettingsSwitchRow *row = allowRow(page);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->look().title, german->allowAddCardsDuringTest());
        settleStartedWork();
        ASSERT_FALSE(row->look().value);
        clickOn(row->toggle());
        ASSERT_TRUE(waitUntil([&] { return row->look().value; }, kPatience));
        EXPECT_TRUE(Preferences::instance().getBool("allow_add_cards_during_test", false));
        say("allowed");
        waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kAgainVariable)) {
        startApp(*role);
        EXPECT_TRUE(inGerman()) << "still German after the restarts";
        QWidget *page = openFromTheRail("flashcards", "flashcardSettingsScreen");
        SettingsSwitchRow *row = allowRow(page);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(waitUntil([&] { return row->look().value; }, kPatience)) << "the switch shows on";
        EXPECT_EQ(row->look().title, german->allowAddCardsDuringTest());
        EXPECT_TRUE(looksDrawn(*app, QStringLiteral("settings-window-flashcards-de")));
        say("shown on");
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";

    useSessionOf("ada@example.org");
    const QString path = _env.tempRoot() + QStringLiteral("/window/preferences.json");
    const QByteArray session = ChildSession::current(path).encoded();
    const auto stored = [&] {
        Preferences::setStoragePath(path);
        return &Preferences::instance();
    };

    TestChild first(kLanguageVariable, session, {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForOutput("german\n")) << first.outputText();
    first.kill();
    EXPECT_EQ(stored()->getString("app_language"), QStringLiteral("de"));

    TestChild second(kAllowVariable, session, {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.waitForOutput("allowed\n")) << second.outputText();
    second.kill();
    EXPECT_TRUE(stored()->getBool("allow_add_cards_during_test", false));
    EXPECT_EQ(stored()->getString("app_language"), QStringLiteral("de"));

    TestChild third(kAgainVariable, session, {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(third.started());
    ASSERT_TRUE(third.waitForExit(std::chrono::minutes(3))) << third.outputText();
    EXPECT_NE(third.output().indexOf("shown on\n"), -1) << third.outputText();
}

}  // namespace
}  // namespace quillory::test
