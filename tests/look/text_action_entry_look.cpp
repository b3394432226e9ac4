// The App's text-action settings page once the runner has said it offers the
// text actions outside the app (its desktop entry's actions), in English and
// Arabic. Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "channels/binary_messenger.h"
#include "config/app_fonts.h"
#include "features/settings/ui/settings.screens.h"
#include "features/text_actions/text_actions.service.h"
#include "providers/locale.provider.h"
#include "services/database.service.h"
#include "services/stores/deck.store.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "text_actions/text_actions_controller.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

// Runs the runner's TextActionsController and the app's text-action service in one process, joined
// by the two sides of the binary messenger, and draws the page behind /extension-settings in each
// language. SetUp builds from the bottom up: session and deck, settings store, controller, service
// binding, then the nav. TearDown lets go of the nav, the controller and the store in the opposite
// order. The test first waits until the service reports its settings as visible, since that
// depends on the exchange with the controller.
class TextActionEntryLook : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        registerAppFonts();
        MotionPrefs::setOverride(true);
        useSessionOf("ada.lovelace@example.org");
        // One deck is stored before any page opens; the test later waits for the deck button to
        // become enabled.
        await(DeckStore(DatabaseService::instance())
                  .saveBoxes(nlohmann::ordered_json::array({{{"box_ugid", "d-1"}, {"box_title", "Cell biology"}}})));
        // The controller is built on this store, so the store is made before it and released after
        // it.
        store = std::make_unique<QSettings>(
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/runner.ini"),
            QSettings::IniFormat);
        controller = std::make_unique<runner::TextActionsController>(panelClock, *store, BinaryMessenger::instance(),
                                                                     BinaryMessenger::appSide());
        // The runner's side is attached before the app's service is bound, so it is already there
        // when the app begins to talk.
        controller->attach();
        _env.context().textActions().bind(_env.context().localeProvider());
        nav = std::make_unique<Navigator>();
        nav->resize(1100, 780);
        new OverlayHost(nav.get());
        registerSettingsRoutes(*nav, _env.context());
        nav->push(new QWidget);
        nav->show();
    }
    void TearDown() override {
        nav.reset();
        settleStartedWork();
        controller.reset();
        // The handler is registered on the channel and not held by this fixture, so it has to be
        // cleared by name or it would stay for the next test.
        MethodChannel(channels::kTextActions).clearMethodCallHandler();
        store.reset();
        MotionPrefs::setOverride(std::nullopt);
        _env.context().localeProvider().setLocale(QStringLiteral("en"));
        AppServerTest::TearDown();
    }
    QWidget *page() { return nav->currentRoute()->page(); }

    ManualClock panelClock;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<runner::TextActionsController> controller;
    std::unique_ptr<Navigator> nav;
};

TEST_F(TextActionEntryLook, TheSettingsPageNamesTheDesktopEntrysActions) {
    // The runner's report comes in after SetUp has returned, so it is waited for; without it the
    // page would not be in the state this test is about.
    ASSERT_TRUE(waitUntil([&] { return _env.context().textActions().settingsVisible(); }))
        << "the runner reports its entry points";
    EXPECT_TRUE(controller->appReady());
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        // The language changes while only the blank page is up, so the settings page is built in
        // it from the start.
        _env.context().localeProvider().setLocale(QString::fromLatin1(code));
        settleStartedWork();
        ASSERT_NE(nav->pushNamed("/extension-settings", QVariantMap{{QStringLiteral("reveal"), false}}), nullptr);
        // The button is looked up afresh on each poll because it may not exist yet; a missing
        // button counts as not ready.
        ASSERT_TRUE(waitUntil([&] {
            auto *deck = page()->findChild<QAbstractButton *>(QStringLiteral("textActionsDeck"));
            return deck && deck->isEnabled();
        }));
        settleStartedWork();
        auto *hint = page()->findChild<QLabel *>(QStringLiteral("textActionsHint"));
        ASSERT_NE(hint, nullptr);
        // The exact wording is compared in English only. In Arabic the hint has to exist and to be
        // drawn at its size.
        if (QLatin1String(code) == QLatin1String("en")) {
            EXPECT_EQ(hint->text(), QStringLiteral("Select text in any app, then run a Quillory action from its "
                                                   "launcher entry or a keyboard shortcut."));
            EXPECT_FALSE(hint->text().contains(QStringLiteral("right-click")));
        }
        EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("text-action-settings-entry-points-") + QLatin1String(code),
                               {{"textActionsHint", {280, 16}},
                                {"textActionsMenuPreview", {280, 100}},
                                {"textActionsDeck", {300, 48}},
                                {"textActionsHelp", {300, 40}}}));
        // Back to the blank page, so that page() in the next round means the newly pushed one.
        nav->pop();
        settleStartedWork();
    }
}

}  // namespace
}  // namespace quillory::test
