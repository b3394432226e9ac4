// The deck screen over the home screen against a seeded stand-in: a deck
// chosen in the panel at each level, empty, offline, in the papercraft and
// fantasy themes and as the narrow page, with its sheets and module hosts,
// in English and Arabic. Pictures are written when QUILLORY_SCREENSHOT_DIR
// is set; run the binary with QT_QPA_PLATFORM=xcb under a virtual display
// for a real window.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app/features/decks/ui/decks_access.h"
#include "app_context.h"
#include "features/decks/data_handlers.h"
#include "features/decks/tablet_box_list_data.h"
#include "features/decks/ui/action_buttons_layout.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "features/decks/ui/field.box.h"
#include "features/decks/ui/home_main_widget.h"
#include "features/decks/ui/main_button.h"
#include "features/decks/ui/main_content_widget.h"
#include "features/decks/ui/tablet_box_list_panel.h"
#include "features/home/ui/home.screen.h"
#include "features/home/ui/home_decks_tab.h"
#include "providers/connection.provider.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/api.service.h"
#include "support/animation_frames.h"
#include "support/look_check.h"
#include "ui/animation_controller.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// Pictures the deck screen in the running app, reached in two ways. In a wide window choose() taps
// a deck's card in the panel; in a narrow one there is no panel, so pushScreen() puts a screen on
// the navigator from deck data. Both end in shownScreen(), which waits until the entry is loaded,
// its main button is idle and the charts have turned. showHome() must come first, as it seeds the
// server and builds `app`. A test that needs another theme or size resets the app, settles and
// calls showHome() again.
nlohmann::json deck(const std::string &id, const std::string &title, const std::string &theme, const std::string &level,
                    std::vector<int> positions, const std::string &created) {
    nlohmann::json d = {{"box_ugid", id},
                        {"box_title", title},
                        {"box_image", theme},
                        {"box_theme", theme},
                        {"time_created", created},
                        {"cards", cardsAt(id, positions)},
                        {"time_last_finish", "2026-05-28T10:00:00Z"},
                        {"test_time_interval", 24}};
    // Left out when empty: d-cont and d-empty come without a level of their own.
    if (!level.empty()) d["level"] = level;
    // A test under way: one card answered of two.
    if (id == "d-cont") d["open_test"] = {{{"card_ugid", id + "-c0"}, {"answer", "know"}}, id + "-c1"};
    return d;
}

void seedDecks(qserver::Services &services) {
    // Five decks, a number that showHome() waits for in both window sizes, so adding or removing
    // one means changing it there too. The first four have cards and stand for the four main
    // button states; d-empty has none.
    const nlohmann::json decks = nlohmann::json::array(
        {deck("d-start", "History of Rome", "history", "Start", {1, 1, 2, 3, 4}, "2026-01-09T00:00:00Z"),
         deck("d-cont", "Spanish verbs", "spanish", "", {1, 2, 2, 5, 6}, "2026-01-08T00:00:00Z"),
         deck("d-study", "Geometry formulas", "math", "Study", {2, 3, 3, 4}, "2026-01-07T00:00:00Z"),
         deck("d-update", "Cell biology", "biology", "Update", {1, 2, 3}, "2026-01-06T00:00:00Z"),
         deck("d-empty", "New deck", "chemistry", "", {}, "2026-01-05T00:00:00Z")});
    qserver::applySeed(services,
                       {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", decks}}})}});
}

class DeckScreenLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        // Read after the base setup and put back before the base teardown, so a value changed
        // during a test does not stay in the environment.
        _base = qgetenv("QUILLORY_API_BASE_URL");
    }
    void TearDown() override {
        // The app goes first and its started work is settled next, while the server is still there
        // to answer.
        app.reset();
        settleStartedWork();
        qputenv("QUILLORY_API_BASE_URL", _base);
        AppServerTest::TearDown();
    }
    void showHome(const QString &language, const QString &theme, QSize size = {1100, 780}) {
        seedDecks(server->services());
        useSessionOf("ada@example.com");
        app = std::make_unique<QuilloryApp>(language, theme);
        app->resize(size);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        // Either side below 600 takes the narrow path, which returns without setting `panel`. So
        // 420 by 800 is narrow and the default 1100 by 780 is wide, and choose() is only for the
        // wide one.
        if (size.height() < 600 || size.width() < 600) {
            // The phone list loads and merges with the server in the
            // background; it ends before the test goes on, so that no merge
            // is under way when the app goes or a screen reads the decks.
            ASSERT_TRUE(waitUntil(
                [&] {
                    auto *list = app->findChild<HomeMainWidget *>();
                    return list && !list->state().isLoading && !list->handlers().isMerging() &&
                           list->state().boxes.size() == 5;
                },
                std::chrono::seconds(20)));
            settleStartedWork();
            return;
        }
        // A failed ASSERT leaves only this method, not the test, so callers check `panel` for null
        // afterwards.
        ASSERT_TRUE(waitUntil(
            [&] {
                panel = app->findChild<TabletBoxListPanel *>();
                return panel && !panel->data().isLoading() && panel->data().boxes().size() == 5;
            },
            std::chrono::seconds(20)));
        settleStartedWork();
    }
    // Chooses the deck in the panel; the pane shows its screen once loaded.
    FieldBox *choose(const std::string &id) {
        DeckCard *card = nullptr;
        for (DeckCard *c : panel->findChildren<DeckCard *>())
            if (c->deck().value("box_ugid", "") == id) card = c;
        EXPECT_NE(card, nullptr) << id;
        // EXPECT does not stop the method, so a missing card has to be caught here before it is
        // used.
        if (!card) return nullptr;
        card->onTap();
        return shownScreen(id);
    }
    FieldBox *shownScreen(const std::string &id) {
        FieldBox *screen = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            // Screens of decks chosen earlier may still exist, so a screen counts only when it is
            // visible, belongs to this deck and has loaded its entry.
            for (FieldBox *s : app->findChildren<FieldBox *>())
                if (s->isVisible() && s->boxData().value("box_ugid", "") == id && s->isEntryLoaded()) screen = s;
            if (!screen) return false;
            OnlineMainButton *b = screen->mainButton()->button();
            // A screen without a main button passes at once, since there is nothing left to load.
            // Otherwise the button must have ended its own loading, or the picture could catch it
            // half ready.
            return !b || !b->isLoading();
        })) << id;
        stepAnimations(std::chrono::milliseconds(900));  // the charts' first turn
        return screen;
    }
    // Takes the data by value: the caller's copy may come from a screen or an app that is already
    // gone, and the id is needed again after the config has been moved.
    FieldBox *pushScreen(Json data) {
        FieldBox::Config config;
        config.boxData = data;
        // The screen is given a callback that does nothing, as no list here needs to hear of
        // changes.
        config.onBoxUpdated = [] {};
        app->navigator().push(new FieldBox(app->context(), std::move(config)), QStringLiteral("deck"));
        FieldBox *screen = shownScreen(data.value("box_ugid", ""));
        ToastService::hideCurrentToast();  // a deck unknown to the server has its refresh refused
        return screen;
    }
    OverlayEntry *topModal() {
        OverlayEntry *entry = nullptr;
        // Null after a timeout; the caller asserts on it.
        waitUntil([&] {
            OverlayHost *host = OverlayHost::of(app.get());
            entry = host ? host->topModal() : nullptr;
            return entry != nullptr;
        });
        settleStartedWork();
        return entry;
    }
    DialogHandlerBox *topHost() {
        DialogHandlerBox *host = nullptr;
        waitUntil([&] {
            // The cast gives null while another kind of page is on top, so the wait goes on until
            // a host is the current route and has finished loading.
            host = qobject_cast<DialogHandlerBox *>(app->navigator().currentRoute()->page());
            return host && !host->isLoading();
        });
        settleStartedWork();
        return host;
    }

    std::unique_ptr<QuilloryApp> app;
    // Not owned: the panel is part of the app's widgets and is gone once `app` is reset.
    TabletBoxListPanel *panel = nullptr;
    QByteArray _base;
};

// The parts expected on every screen that shows a deck's cards with its buttons; the empty,
// offline and narrow states pass lists of their own.
const std::vector<ShownPart> kScreenParts = {{"deckHeader", {300, 50}},
                                             {"mainContentWidget", {300, 200}},
                                             {"starsBox", {200, 40}},
                                             {"actionButtonsLayout", {250, 60}},
                                             {"onlineMainButton", {300, 50}}};

TEST_P(DeckScreenLook, LevelsSheetsEmptyOfflinePapercraftAndNarrow) {
    const QString lang = QString::fromLatin1(GetParam());
    showHome(lang, QStringLiteral("default"));
    ASSERT_NE(panel, nullptr);
    struct Level {
        const char *id;
        const char *name;
        const char *label;
    };
    for (const Level &level : std::vector<Level>{{"d-start", "start", "boxStart"},
                                                 {"d-cont", "continue", "boxContinue"},
                                                 {"d-study", "study", "boxStudy"},
                                                 {"d-update", "update", "boxUpdate"}}) {
        FieldBox *screen = choose(level.id);
        ASSERT_NE(screen, nullptr) << level.id;
        EXPECT_TRUE(screen->isWide());
        EXPECT_EQ(screen->layoutDirection(), lang == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ASSERT_NE(screen->mainButton()->button(), nullptr) << level.id;
        EXPECT_TRUE(looksDrawn(*app, QStringLiteral("deck-screen-%1-").arg(level.name) + lang, kScreenParts))
            << level.id;
    }
    // Chosen again because the loop left d-update in the pane.
    FieldBox *start = choose("d-start");
    ASSERT_NE(start, nullptr);
    start->addCards();
    OverlayEntry *sheet = topModal();
    ASSERT_NE(sheet, nullptr);
    // Sheets slide in from the bottom edge: the check waits for this one.
    EXPECT_TRUE(
        looksDrawn(*app, "deck-add-cards-sheet-" + lang, {{"addManually", {300, 50}}}, std::chrono::seconds(2)));
    sheet->close();
    FieldBoxTestAccess::showBoxOptions(*start);
    sheet = topModal();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(looksDrawn(*app, "deck-options-sheet-" + lang, {{"editDeck", {300, 50}}, {"deleteDeck", {300, 50}}},
                           std::chrono::seconds(2)));
    sheet->close();

    FieldBox *empty = choose("d-empty");
    ASSERT_NE(empty, nullptr);
    // Checked before the picture, so a wrong centre is reported by its name and not only as
    // missing parts.
    EXPECT_EQ(empty->content()->centreKind(), "empty");
    EXPECT_TRUE(
        looksDrawn(*app, "deck-screen-empty-" + lang, {{"emptyBoxState", {250, 200}}, {"addFirstCard", {200, 50}}}));

    FieldBox *study = choose("d-study");
    ASSERT_NE(study, nullptr);
    // Only the provider is told that the connection is gone; the server keeps running. The settle
    // lets the screen change its layout before it is checked.
    app->context().connectionProvider().setOnline(false);
    settleStartedWork();
    EXPECT_EQ(study->actions()->shownLayout(), "offline");
    EXPECT_TRUE(looksDrawn(*app, "deck-screen-offline-" + lang,
                           {{"offlineInfoCard", {250, 60}}, {"offlineActionButton", {100, 40}}}));
    // Back online before the next screen is pushed, or that one would be drawn in its offline
    // layout.
    app->context().connectionProvider().setOnline(true);

    // A deck the server does not know keeps the data it came with: no level.
    Json local = study->boxData();
    local["box_ugid"] = "d-local";
    local["box_title"] = "Local only";
    local.erase("boxStatus");
    FieldBox *nolevel = pushScreen(local);
    ASSERT_NE(nolevel, nullptr);
    ASSERT_NE(nolevel->mainButton()->button(), nullptr);
    EXPECT_FALSE(nolevel->mainButton()->button()->inputs().mainButtonLevel);  // the "No cards to review" bar
    EXPECT_TRUE(looksDrawn(*app, "deck-screen-nolevel-" + lang, kScreenParts));
}

TEST_P(DeckScreenLook, PapercraftAndNarrow) {
    const QString lang = QString::fromLatin1(GetParam());
    showHome(lang, QStringLiteral("papercraft"));
    ASSERT_NE(panel, nullptr);
    FieldBox *screen = choose("d-cont");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->content()->centreKind(), "papercraft");
    EXPECT_TRUE(looksDrawn(*app, "deck-screen-papercraft-" + lang, kScreenParts));
    // Copied now, because the screen is destroyed with the app on the next line.
    const Json data = screen->boxData();
    // showHome() assigns a newly built app to the pointer, and the old one would be destroyed only
    // after that. Resetting first keeps two apps from running side by side.
    app.reset();
    settleStartedWork();

    showHome(lang, QStringLiteral("default"), {420, 800});
    // Pushed from the saved data, as a narrow window has no panel to choose from.
    FieldBox *narrow = pushScreen(data);
    ASSERT_NE(narrow, nullptr);
    EXPECT_FALSE(narrow->isWide());
    EXPECT_EQ(narrow->actions()->shownLayout(), "narrow");
    EXPECT_TRUE(looksDrawn(*app, "deck-screen-narrow-" + lang,
                           {{"deckHeader", {380, 60}},
                            {"starsBox", {200, 40}},
                            {"reviewButton", {100, 60}},
                            {"onlineMainButton", {380, 50}}}));
}

INSTANTIATE_TEST_SUITE_P(Languages, DeckScreenLook, ::testing::Values("en", "ar"));

// Keeps the single-language test out of the parameterized suite; GetParam() must not be called in
// it.
class DeckScreenThemeLook : public DeckScreenLook {};

TEST_F(DeckScreenThemeLook, FantasyAndModuleHosts) {
    showHome(QStringLiteral("en"), QStringLiteral("fantasy"), {430, 860});
    Json data;
    // With no panel to read the deck from, it is fetched with the session that showHome() set up,
    // so this has to come after it.
    const Json reply = await(_env.context().api().get(QStringLiteral("/v1/box/list/all")));
    for (const Json &d : reply["data"])
        if (d.value("box_ugid", "") == "d-cont") data = d;
    FieldBox *screen = pushScreen(data);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->content()->centreKind(), "framed");
    EXPECT_TRUE(
        looksDrawn(*app, "deck-screen-fantasy-en",
                   {{"starsBox", {200, 40}}, {"themeMediaFrame", {150, 150}}, {"onlineMainButton", {380, 50}}}));
    app.reset();
    settleStartedWork();

    showHome(QStringLiteral("en"), QStringLiteral("default"));
    ASSERT_NE(panel, nullptr);
    FieldBox *start = choose("d-start");
    ASSERT_NE(start, nullptr);
    // Starts the test through the main button itself, which opens the module host as a new route.
    start->mainButton()->button()->activate();
    DialogHandlerBox *host = topHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->titleText(), "Test for History of Rome");
    EXPECT_TRUE(looksDrawn(*app, "deck-host-main-en", {{"hostTitleBar", {600, 50}}, {"mainModule", {600, 300}}}));
    host->goBack();
    // The host may already be destroyed here; its pointer is only compared, never followed.
    ASSERT_TRUE(waitUntil([&] { return app->navigator().currentRoute()->page() != host; }));

    for (const char *row : {"addManually", "generateFromFile"}) {
        // `start` lies below the hosts on the navigator and is still there after each goBack(), so
        // one screen serves both rounds.
        start->addCards();
        OverlayEntry *sheet = topModal();
        ASSERT_NE(sheet, nullptr);
        // The sheet's rows are found by object name, so the loop's strings must match the names
        // given to the buttons.
        sheet->content()->findChild<QAbstractButton *>(QLatin1String(row))->click();
        DialogHandlerBox *h = topHost();
        ASSERT_NE(h, nullptr) << row;
        // The picture's name and the expected module follow the type the host really opened with:
        // "addedit" looks for addEditCardsModule, any other for tabletAiProcessor.
        const bool editor = h->config().type == "addedit";
        const QString name = editor ? "deck-host-addedit-en" : "deck-host-ai_pdf-en";
        EXPECT_TRUE(looksDrawn(
            *app, name,
            {{"hostTitleBar", {600, 50}}, {editor ? "addEditCardsModule" : "tabletAiProcessor", {600, 300}}}))
            << row;
        h->goBack();
        // The next round must not begin while this host is still the current page, as topHost()
        // would return it again.
        ASSERT_TRUE(waitUntil([&] { return app->navigator().currentRoute()->page() != h; }));
    }
}

}  // namespace
}  // namespace quillory::test
