// A selection made into cards in the whole app, in a real window on the
// virtual display, signed in at the stand-in, with a runner whose text panel
// is not there: the in-app sheet opens, and the cards land in the deck.
// Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QTest>
#include <cstdio>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/home/ui/home.screen.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/text_actions/ui/text_action_sheet.h"
#include "features/text_actions/ui/text_selection_actions.h"
#include "quillory_app.h"
#include "services/preferences.h"
#include "services/stores/deck.store.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "support/text_action_fakes.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

// The test body below runs in two processes. The child, started with this variable set, takes the
// window branch and returns; the parent finds it unset, makes the deck on the server, starts the
// child and then checks what the server received.
constexpr const char *kRunVariable = "QUILLORY_TEXT_ACTIONS_WINDOW";
// Hands the server's box_ugid to the child, which stores its local deck under the same id. With a
// different id the cards would not turn up in the box that the parent lists.
constexpr const char *kDeckVariable = "QUILLORY_TEXT_ACTIONS_WINDOW_DECK";
// An upper bound for one wait, not a delay. Four waits in the child use it, so together they take
// at most 2 minutes, under the 3 minutes the parent allows the whole child.
constexpr auto kPatience = std::chrono::seconds(30);

class TextActionsWindowTest : public AppServerTest {
protected:
    // Also runs in the parent, where app is null and the loop ends at once. In the child the
    // modals are closed from the top down while the app still exists, and topModal() is asked
    // again each round because close() may start work that changes the stack.
    void TearDown() override {
        settleStartedWork();
        while (OverlayHost *host = app ? OverlayHost::of(&app->navigator()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
        // Members are destroyed in reverse order of declaration, which would take runner before
        // app. The explicit resets turn that round, so the app does not outlive the fake runner.
        app.reset();
        runner.reset();
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }
    // Null until a sheet is on screen. A hidden sheet still in the widget tree does not count, so
    // callers poll this and test the pointer before using it.
    TextActionSheet *sheet() {
        for (QWidget *w : app->findChildren<QWidget *>(QStringLiteral("textActionSheet")))
            if (auto *s = dynamic_cast<TextActionSheet *>(w); s && s->isVisible()) return s;
        return nullptr;
    }
    // The widget must not be null, since its rect is read to find the click point.
    static void clickOn(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    std::unique_ptr<QuilloryApp> app;
    std::optional<FakeTextRunner> runner;
};

TEST_F(TextActionsWindowTest, CardsFromASelectionLandInTheDeck) {
    if (const auto role = TestChild::role(kRunVariable)) {
        // xcb is Qt's X11 platform; the parent asks for it with realWindow. On another platform
        // the exposure, slide and drawing checks would not be about a real window.
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const auto session = ChildSession::decode(*role);
        ASSERT_TRUE(session);
        // Kept in a named local so that it lives to the end of this branch; a discarded result
        // would be destroyed at the end of the statement.
        const auto preferences = session->use();
        // Set before the app is built, so that the app starts with this dialog already counted as
        // shown.
        _env.preferences().setBool(reengagement_prefs::kDialogShown, true);
        // The runner refuses "start": its text panel is not there.
        runner.emplace(false);
        app = std::make_unique<QuilloryApp>(QString(), QString(), _env.clock());
        app->resize(1100, 780);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        settleStartedWork();
        const std::string deck = qgetenv(kDeckVariable).toStdString();
        // The braces nest as list, object, pair: one box with three fields. Awaited, so the deck
        // is stored before the sheet opens.
        await(DeckStore(app->context().database())
                  .saveBoxes(nlohmann::ordered_json::array(
                      {{{"box_ugid", deck}, {"box_title", "Cells"}, {"box_theme", "biology"}}})));
        // Detached rather than awaited, because the test has to work the sheet while this run is
        // still under way. The blanks and the newline around the text are there to be trimmed, as
        // the check of text() shows.
        detach(TextSelectionActions::run(&app->navigator(), app->context(), QStringLiteral("makeCards"),
                                         QStringLiteral("  Cells divide. DNA copies first. Then it splits.\n ")),
               app.get(), "window run");
        ASSERT_TRUE(waitUntil([&] { return sheet() && sheet()->phase() == TextActionSheet::Phase::cards; }, kPatience));
        TextActionSheet *shown = sheet();
        // The runner was asked once, and its refusal led to the sheet instead of a second try.
        EXPECT_EQ(runner->started.size(), 1);
        EXPECT_EQ(shown->text(), QStringLiteral("Cells divide. DNA copies first. Then it splits."));
        // One draft for each sentence: "Cells divide.", "DNA copies first." and "Then it splits.",
        // numbered 0 to 2.
        EXPECT_EQ(shown->draftCount(), 3);
        auto *save = shown->findChild<QAbstractButton *>(QStringLiteral("textActionButton"));
        ASSERT_NE(save, nullptr);
        // A button added to the shown sheet is shown from the event loop.
        ASSERT_TRUE(waitUntil([&] { return save->isEnabled() && save->isVisible(); }, kPatience)) << "the deck arrives";
        EXPECT_EQ(save->text(), QStringLiteral("Save 3"));
        // The sheet has slid in.
        ASSERT_TRUE(waitUntil(
            [&] {
                // The sheet's rectangle in the window's coordinates. While any part still lies
                // outside the window contains() is false, so neither the picture nor the clicks
                // come too early.
                const QRect at(shown->mapTo(app.get(), QPoint(0, 0)), shown->size());
                return app->rect().contains(at);
            },
            kPatience));
        EXPECT_TRUE(looksDrawn(*app, QStringLiteral("text-actions-window-cards"),
                               {{"textActionDraft0-front", {200, 20}}, {"textActionButton", {300, 40}}}));
        // Numbering starts at 0, so this is the draft "DNA copies first."; clearing it leaves 3 -
        // 1 = 2 to save.
        auto *second = shown->findChild<QCheckBox *>(QStringLiteral("textActionInclude1"));
        ASSERT_NE(second, nullptr);
        clickOn(second);
        // The button is looked up by name on each poll, so the test does not rely on the sheet
        // keeping the same object when its label changes.
        ASSERT_TRUE(waitUntil([&] {
            auto *b = shown->findChild<QAbstractButton *>(QStringLiteral("textActionButton"));
            return b && b->text() == QLatin1String("Save 2");
        }));
        clickOn(shown->findChild<QAbstractButton *>(QStringLiteral("textActionButton")));
        ASSERT_TRUE(waitUntil([&] { return shown->phase() == TextActionSheet::Phase::saved; }, kPatience));
        // Work begun by the save may outlast the change of phase, and the parent looks at the
        // server once this process has gone.
        settleStartedWork();
        EXPECT_TRUE(
            looksDrawn(*app, QStringLiteral("text-actions-window-saved"), {{"textActionSavedMessage", {100, 16}}}));
        // The parent searches for "saved". A failed EXPECT prints the other line and a failed
        // ASSERT returns before this point, so in both cases the parent sees the failure.
        std::printf("%s\n", ::testing::Test::HasFailure() ? "the child failed" : "saved");
        std::fflush(stdout);
        return;
    }
    // Reached by the parent alone, and before anything is made on the server.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";

    const auto ada = signInWithGoogle("ada@example.org");
    // Token and device id are put in place before ChildSession::current() is called below, so that
    // the child works as the same signed-in device.
    ApiService::setToken(QString::fromStdString(ada.token));
    ApiService::setDeviceId(QString::fromStdString(ada.deviceId));
    const std::string deck =
        call(ada, "POST", "/v1/box",
             {{"boxTitle", "Cells"}, {"boxImage", "biology"}, {"boxTheme", "biology"}})["data"]["box_ugid"];
    const QString path = _env.tempRoot() + QStringLiteral("/window/preferences.json");
    TestChild child(kRunVariable, ChildSession::current(path).encoded(),
                    {.keepErrors = true,
                     .realWindow = true,
                     .environment = {QLatin1String(kDeckVariable) + QLatin1Char('=') + QString::fromStdString(deck)}});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForExit(std::chrono::minutes(3))) << child.outputText();
    EXPECT_NE(child.output().indexOf("saved\n"), -1) << child.outputText();
    // Asked of the server, not of the app's own store: this shows that the cards left the child.
    // Drafts 0 and 2 are there in their order and the cleared one is not.
    const auto cards = call(ada, "GET", "/v1/card/list/" + deck)["data"]["cardsList"];
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]["card_top"], "Cells divide.");
    EXPECT_EQ(cards[1]["card_top"], "Then it splits.");
}

}  // namespace
}  // namespace quillory::test
