// The account page with its deletion question, the AI usage, the text-action
// settings and the links, in English and Arabic (the usage also in Persian),
// beside the in-process stand-in. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollArea>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "features/settings/ui/ai.settings.h"
#include "features/settings/ui/settings.screens.h"
#include "features/text_actions/text_actions.service.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/stores/deck.store.h"
#include "support/look_check.h"
#include "support/text_action_fakes.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

// Walks through the settings pages of a signed-in account and hands each one to looksDrawn.
// SetUp() builds the chain in order: account and usage on the server, a session for that account,
// two decks in the local store, the text actions, then a Navigator with the settings routes. The
// test opens a route, waits until its data has arrived, draws it and pops back, once per language.
// Without the waits a picture could show a page that is still loading.
class SettingsAccountLook : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        registerAppFonts();
        MotionPrefs::setOverride(true);
        // The at values are offsets in seconds into the past: ten minutes, five hours, two days
        // and nine days. Counted back from now, one day holds 7 + 4 = 11 units, seven days hold
        // 23, and all four entries make 53.
        qserver::applySeed(server->services(), {{"accounts",
                                                 {{{"email", "ada.lovelace@example.org"},
                                                   {"username", "Ada Lovelace"},
                                                   {"ai_usage",
                                                    {{{"at", -600}, {"units", 7}},
                                                     {{"at", -5 * 3600}, {"units", 4}},
                                                     {{"at", -2 * 86400}, {"units", 12}},
                                                     {{"at", -9 * 86400}, {"units", 30}}}}}}}});
        useSessionOf("ada.lovelace@example.org");
        await(DeckStore(DatabaseService::instance())
                  .saveBoxes(nlohmann::ordered_json::array({{{"box_ugid", "d-1"}, {"box_title", "Cell biology"}},
                                                            {{"box_ugid", "d-2"}, {"box_title", "Astronomy"}}})));
        // A runner with the text actions' entry points outside the app.
        runner.emplace(false, true);
        _env.context().textActions().bind(_env.context().localeProvider());
        // A failed ASSERT here ends SetUp() and skips the test body, but TearDown() still runs.
        // nav is null then, and resetting it does nothing.
        ASSERT_TRUE(waitUntil([&] { return _env.context().textActions().settingsVisible(); }));
        nav = std::make_unique<Navigator>();
        nav->resize(1100, 780);
        new OverlayHost(nav.get());
        registerSettingsRoutes(*nav, _env.context());
        // A blank page at the bottom, so that each pop() in the test has a page to return to.
        nav->push(new QWidget);
        nav->show();
    }
    void TearDown() override {
        // The pages go first and their work settles, because they were built on the context that
        // the base class takes down last.
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        _env.context().localeProvider().setLocale(QStringLiteral("en"));
        AppServerTest::TearDown();
    }
    void language(const char *code) {
        _env.context().localeProvider().setLocale(QString::fromLatin1(code));
        settleStartedWork();
    }
    QWidget *page() { return nav->currentRoute()->page(); }
    // Searches all of nav and not just the current page, so it also finds a dialog that lies above
    // the page. Gives null when nothing has that name.
    QWidget *find(const char *name) { return nav->findChild<QWidget *>(QString::fromLatin1(name)); }
    // The named widget must already exist. It is brought into view with 40 pixels to spare above
    // and below; on a page without a scroll area nothing moves.
    void scrollTo(const char *name) {
        QWidget *w = find(name);
        if (auto *scroll = page()->findChild<QScrollArea *>()) scroll->ensureWidgetVisible(w, 0, 40);
        settleStartedWork();
    }
    std::unique_ptr<Navigator> nav;
    std::optional<FakeTextRunner> runner;
};

TEST_F(SettingsAccountLook, TheAccountUsageTextActionAndLinkPages) {
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        language(code);
        const QString suffix = QLatin1Char('-') + QLatin1String(code);

        ASSERT_NE(nav->pushNamed("/settings/account"), nullptr);
        // The seeded name in the field shows that the profile has arrived. It is read through the
        // text property, so the check does not depend on the widget's class.
        ASSERT_TRUE(waitUntil(
            [&] {
                auto *name = page()->findChild<QWidget *>(QStringLiteral("personalInfoName"));
                return name && name->property("text").toString() == QLatin1String("Ada Lovelace");
            },
            std::chrono::seconds(20)));
        settleStartedWork();
        EXPECT_TRUE(looksDrawn(*nav, "settings-account" + suffix,
                               {{"personalInfoName", {200, 20}},
                                {"personalInfoEmail", {200, 20}},
                                {"accountLogout", {300, 50}},
                                {"accountDelete", {300, 50}}}));
        page()->findChild<QAbstractButton *>(QStringLiteral("accountDelete"))->click();
        ASSERT_TRUE(waitUntil([&] { return find("deleteAccountDialog") != nullptr; }));
        settleStartedWork(std::chrono::milliseconds(500));
        EXPECT_TRUE(looksDrawn(*nav, "settings-delete-confirm" + suffix,
                               {{"deleteAccountCancel", {50, 36}}, {"deleteAccountConfirm", {50, 36}}}));
        // Cancelled and never confirmed: the next language and the usage pages below need the same
        // account.
        nav->findChild<QAbstractButton *>(QStringLiteral("deleteAccountCancel"))->click();
        settleStartedWork();
        scrollTo("legalLinks");
        EXPECT_TRUE(looksDrawn(*nav, "settings-legal-links" + suffix,
                               {{"legalWebsite", {300, 44}}, {"legalFeedback", {300, 44}}, {"legalEula", {300, 44}}}));
        nav->pop();
        settleStartedWork();

        ASSERT_NE(nav->pushNamed("/extension-settings", QVariantMap{{QStringLiteral("reveal"), false}}), nullptr);
        // The deck button counts as ready only once it is enabled, so its mere presence does not
        // end the wait.
        ASSERT_TRUE(waitUntil([&] {
            auto *deck = page()->findChild<QAbstractButton *>(QStringLiteral("textActionsDeck"));
            return deck && deck->isEnabled();
        }));
        settleStartedWork();
        EXPECT_TRUE(looksDrawn(*nav, "settings-text-actions" + suffix,
                               {{"textActionsMenuPreview", {280, 100}},
                                {"textActionsTargetLang", {300, 48}},
                                {"textActionsDeck", {300, 48}},
                                {"textActionsLength", {300, 40}}}));
        nav->pop();
        settleStartedWork();
    }
    // A loop of its own, since Persian is drawn for the usage page only.
    for (const char *code : {"en", "ar", "fa"}) {
        SCOPED_TRACE(code);
        language(code);
        ASSERT_NE(nav->pushNamed("/settings/ai"), nullptr);
        // The cast does not check the type, so the name aiSettings has to belong to an
        // AISettingsWidget. A null result stays null through the cast and is caught by the next
        // line.
        auto *panel = static_cast<AISettingsWidget *>(page()->findChild<QWidget *>(QStringLiteral("aiSettings")));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !panel->isLoading(); }, std::chrono::seconds(20)));
        settleStartedWork();
        scrollTo("aiUsageGeneration");
        EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("settings-ai-usage-") + QLatin1String(code),
                               {{"aiUsageGeneration", {300, 100}}, {"aiUsageWindow", {100, 70}}}));
        nav->pop();
        settleStartedWork();
    }
}

}  // namespace
}  // namespace quillory::test
