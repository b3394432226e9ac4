// The wide deck panel against the seeded stand-in service: fetch, order and
// categories, the deck and folder actions with their sheets, and the mends
// (spinner, overlapping fetches, a delete the server accepted).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollEvent>
#include <QTest>
#include <QWheelEvent>
#include <fstream>

#include "app/features/decks/ui/deck_list_fixture.h"
#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app_context.h"
#include "features/decks/box_order.service.h"
#include "features/decks/box_sync.service.h"
#include "features/decks/deck_requests.h"
#include "features/decks/tablet_box_list_data.h"
#include "features/decks/ui/folder_dialog.h"
#include "features/decks/ui/tablet_box_list_panel.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "services/sqlite/sqlite.h"
#include "services/stores/deck.store.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// One theme fills both box_image and box_theme, so it also decides the deck's category. The dates
// share one ISO form, which makes their order easy to read off. Tests that count card rows rely on
// the default of 2 cards.
nlohmann::json seedDeck(const std::string &id, const std::string &theme, const std::string &created, int cards = 2) {
    return {{"box_ugid", id},     {"box_title", "Deck " + id}, {"box_image", theme},
            {"box_theme", theme}, {"time_created", created},   {"card_count", cards}};
}

// Each test seeds the account first and then builds the panel, whose first fetch reads that seed.
// The panel reports back through callbacks that write into the fixture's fields, so the fixture
// has to outlive it.
class DeckPanelTest : public DeckUiTest {
protected:
    // The order matters: the fault hook goes first so that a failure left on by a test can't hit
    // the clean-up, then the panel, whose callbacks point at this fixture, and then the work it
    // had started is left to finish before the base takes the services down.
    void TearDown() override {
        _env.context().database().setFaultHook({});
        delete panel;
        settleStartedWork();
        DeckUiTest::TearDown();
    }
    void seed(const std::vector<nlohmann::json> &decks, const std::vector<nlohmann::json> &folders = {}) {
        nlohmann::json account = {{"email", "ada@example.com"}, {"decks", decks}};
        if (!folders.empty()) account["folders"] = folders;
        qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({account})}});
    }
    // A test that wants a deck preselected must set the field selected before this call, because
    // the config takes it here. Returns after the first load has ended, so a test can read the
    // lists right away.
    TabletBoxListPanel &makePanel() {
        TabletBoxListPanel::Config config;
        config.selectedBox = selected;
        // Keeps the latest choice in selected and the history in selections. A cleared selection
        // is logged as "none", which tells it apart from a deck without an id, logged as an empty
        // string.
        config.onBoxSelected = [this](std::optional<Json> d) {
            selected = d;
            selections << (d ? QString::fromStdString(d->value("box_ugid", "")) : QStringLiteral("none"));
        };
        config.onBoxesChanged = [this] { ++boxesChanged; };
        panel = new TabletBoxListPanel(_env.context(), config, page);
        panel->resize(350, 700);
        panel->show();
        EXPECT_TRUE(waitUntil([&] { return !panel->data().isLoading(); }));
        settleStartedWork();
        return *panel;
    }
    // Turns null by itself if the panel is destroyed earlier, for instance with its parent, so the
    // delete in TearDown can't free it twice.
    QPointer<TabletBoxListPanel> panel;
    std::optional<Json> selected;
    QStringList selections;
    int boxesChanged = 0;
};

// Walks one panel through three fetches: without a saved order, with one that misses a deck, and a
// failing one. The first two succeed and the last must fall back to the local table.
TEST_F(DeckPanelTest, FetchOrdersByTheSavedOrderBuildsCategoriesAndDropsGoneDecksOnlyAfterAGoodList) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z"), seedDeck("d2", "history", "2026-01-03T00:00:00Z"),
          seedDeck("d3", "math", "2026-01-02T00:00:00Z")});
    // A local row the server doesn't know, written before the panel exists, so the first good list
    // has something to drop.
    await(DeckStore(DatabaseService::instance())
              .saveBoxes(Json::array({{{"box_ugid", "gone"}, {"box_title", "G"}, {"box_image", "art"}}})));
    TabletBoxListData &data = makePanel().data();
    EXPECT_EQ(idsOf(data.boxes()), QStringList({"d2", "d3", "d1"}));  // newest first without an order
    // Categories follow the decks in their shown order and repeat no subject: d2 brings history,
    // d3 brings math, d1 adds nothing new. Archive and All stay in front.
    EXPECT_EQ(data.categories(), QStringList({"Archive", "All", "history", "math"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM box WHERE box_ugid = 'gone'"), qlonglong(0));

    // d3 is left out on purpose. It goes ahead of the saved d1 and d2, and as a math deck it also
    // moves math ahead of history.
    BoxOrderService(_env.preferences()).saveOrder({"d1", "d2"});
    await(data.fetchBoxes());
    EXPECT_EQ(idsOf(data.boxes()), QStringList({"d3", "d1", "d2"}));  // decks missing from the order first
    EXPECT_EQ(data.categories(), QStringList({"Archive", "All", "math", "history"}));

    // A failed fetch: the local rows newest first, categories kept, no row dropped.
    await(DeckStore(DatabaseService::instance())
              .saveBoxes(Json::array({{{"box_ugid", "gone2"},
                                       {"box_title", "G2"},
                                       {"box_image", "art"},
                                       {"box_theme", "art"},
                                       {"time_created", "2026-02-01T00:00:00Z"}}})));
    // A token the server refuses makes the fetch fail while the app still counts as online. The
    // list then goes by date alone: gone2 is from February, and d2, d3, d1 follow without regard
    // to the saved order. The art subject of gone2 does not join the categories.
    ApiService::setToken(QStringLiteral("not-a-token"));
    await(data.fetchBoxes());
    EXPECT_EQ(idsOf(data.boxes()), QStringList({"gone2", "d2", "d3", "d1"}));
    EXPECT_EQ(data.categories(), QStringList({"Archive", "All", "math", "history"}));
    EXPECT_FALSE(data.isLoading());
}

// The panel's list brings no cards: a deck whose stamp moved keeps the
// stored one, so the next card sync still finds it changed.
TEST_F(DeckPanelTest, AListWithoutCardsLeavesAMovedStampForTheCardSync) {
    seed({seedDeck("moved", "math", "2026-01-01T00:00:00Z"), seedDeck("fresh", "math", "2026-01-02T00:00:00Z")});
    DeckStore store(DatabaseService::instance());
    // Stores the deck as an earlier sync would have left it, with a stamp that differs from the
    // server's.
    await(store.saveBoxes(Json::array({{{"box_ugid", "moved"},
                                        {"box_title", "Deck moved"},
                                        {"box_image", "math"},
                                        {"last_update", "2026-01-01T00:00:00.000Z"}}})));
    makePanel();
    const auto stamp = [](const char *id) {
        return scalar("SELECT last_update FROM box WHERE box_ugid = ?", {QString::fromLatin1(id)}).toString();
    };
    EXPECT_EQ(stamp("moved"), QStringLiteral("2026-01-01T00:00:00.000Z"));
    // A null and an empty string compare equal here, so this accepts either form of a missing
    // stamp.
    EXPECT_EQ(stamp("fresh"), QString());  // new: no stamp until its cards come
    EXPECT_EQ(scalar("SELECT box_title FROM box WHERE box_ugid = 'fresh'").toString(), QStringLiteral("Deck fresh"));

    // The sync finds one deck with an old stamp and one with none, and has to load both. Each
    // brings the 2 cards seedDeck gives by default, and only then does the stamp of the moved deck
    // change.
    BoxSyncService sync{store, _env.context().api()};
    await(sync.syncAll({}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM card WHERE box_ugid = 'moved'"), qlonglong(2));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM card WHERE box_ugid = 'fresh'"), qlonglong(2));
    EXPECT_NE(stamp("moved"), QStringLiteral("2026-01-01T00:00:00.000Z"));
}

TEST_F(DeckPanelTest, ANewThemeOrLanguageRedrawsThePanel) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")});
    TabletBoxListPanel &shown = makePanel();
    // Grabs the panel anew on each call, so it shows the current drawing. The point lies 10 rows
    // above the bottom edge in the middle, where the panel's own ground is expected and no deck.
    auto bottom = [&] {
        const QImage picture = shown.grab().toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() - 10);
    };
    EXPECT_LT(bottom().red(), 100);  // the dark panel
    // Nothing is awaited after the theme or the language changes: the panel has to follow within
    // the call itself.
    _env.context().themeProvider().setTheme(QStringLiteral("papercraft"));
    EXPECT_GT(bottom().red(), 200);  // cream paper
    ASSERT_EQ(shown.layoutDirection(), Qt::LeftToRight);
    _env.context().localeProvider().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(shown.layoutDirection(), Qt::RightToLeft);
}

// Two ways to go without the server: first the local table answers, then it fails too. In both the
// loading state must end, or the spinner would stay for good.
TEST_F(DeckPanelTest, OfflineShowsLocalRowsAndAFailingLocalReadStillClearsTheSpinner) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")});
    TabletBoxListData &data = makePanel().data();
    ASSERT_EQ(idsOf(data.boxes()), QStringList({"d1"}));
    // Counts requests of every kind, so any call made while offline would show up, not just one
    // for the list.
    const size_t before = requests().size();
    _env.context().connectionProvider().setOnline(false);
    await(DeckStore(DatabaseService::instance())
              .saveBoxes(Json::array({{{"box_ugid", "local"},
                                       {"box_title", "L"},
                                       {"box_image", "art"},
                                       {"time_created", "2026-03-01T00:00:00Z"}}})));
    await(data.fetchBoxes());
    EXPECT_EQ(idsOf(data.boxes()), QStringList({"local", "d1"}));
    EXPECT_EQ(requests().size(), before);  // nothing asked of the server

    // Offline and the table unreadable: logged, an empty list, no spinner.
    _env.context().database().setFaultHook(
        [](std::string_view sql) { return sql.find("FROM box") != std::string_view::npos ? int(sqlite::kError) : 0; });
    await(data.fetchBoxes());
    // The rows shown before are not kept: a failed local read leaves an empty list.
    EXPECT_TRUE(data.boxes().empty());
    EXPECT_FALSE(data.isLoading());
}

// The cases run in order on one panel and build on each other, since wheel notches add up across
// them. Moving or removing a case changes what the later ones mean.
TEST_F(DeckPanelTest, F5AWheelOrATouchPullPastTheTopRefreshesOnce) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")});
    TabletBoxListPanel &shown = makePanel();
    QWidget *viewport = shown.findChild<QScrollArea *>("deckScroll")->viewport();
    QWidget *indicator = shown.findChild<QWidget *>("refreshIndicator");
    // Sends one event per notch, with 120 as the usual angle of a single notch. The sign gives the
    // direction: positive scrolls up, past the top.
    auto wheel = [&](int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                              QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(viewport, &event);
        }
    };
    // Plays a full touch gesture with the content at the top and an overshoot of the given pull
    // above it. The update is sent twice, so a long pull also proves that one gesture asks for one
    // refresh.
    auto touch = [&](qreal pull) {
        for (auto state : {QScrollEvent::ScrollStarted, QScrollEvent::ScrollUpdated, QScrollEvent::ScrollUpdated,
                           QScrollEvent::ScrollFinished}) {
            QScrollEvent event(QPointF(0, 0), QPointF(0, -pull), state);
            QCoreApplication::sendEvent(viewport, &event);
        }
    };
    struct Case {
        const char *name;
        std::function<void()> act;
        int fetches;
    };
    // Two notches up are not enough. The notch down sets the count back to zero, so two more still
    // do nothing, and the single notch of the next case is the third in a row. For touch, a pull
    // of 30 is too short and 90 is enough.
    const std::vector<Case> cases = {
        {"F5", [&] { QTest::keyClick(&shown, Qt::Key_F5); }, 1},
        {"two notches up", [&] { wheel(2); }, 0},
        {"a notch down forgets them", [&] { wheel(-1), wheel(2); }, 0},
        {"three notches up", [&] { wheel(1); }, 1},
        {"a short touch pull", [&] { touch(30); }, 0},
        {"a long touch pull", [&] { touch(90); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = count("GET", "/v1/box/list/all");
        c.act();
        // Checked before any wait, so the indicator has to appear as soon as the gesture is
        // handled.
        if (c.fetches) EXPECT_TRUE(indicator->isVisible());  // until the refresh ends
        ASSERT_TRUE(waitUntil([&] { return !shown.isRefreshing(); }));
        settleStartedWork();
        EXPECT_FALSE(indicator->isVisible());
        EXPECT_EQ(count("GET", "/v1/box/list/all") - before, c.fetches);
    }
}

// The first call sends its request at once. The second and third arrive while it runs and may want
// newer data than it brings, so they share one further request: 2 in all, not 1 or 3.
TEST_F(DeckPanelTest, FetchesRequestedDuringOneJoinASingleFollowUp) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")});
    TabletBoxListData &data = makePanel().data();
    const int before = count("GET", "/v1/box/list/all");
    auto a = launch(data.fetchBoxes());
    auto b = launch(data.fetchBoxes());
    auto c = launch(data.fetchBoxes());
    ASSERT_TRUE(waitUntil([&] { return *a && *b && *c; }));
    EXPECT_EQ(count("GET", "/v1/box/list/all") - before, 2);
}

TEST_F(DeckPanelTest, DeckListReadersAtOnceShareOneRequestAndItsFailure) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")});
    TabletBoxListData &data = makePanel().data();
    const int before = count("GET", "/v1/box/list/all");
    // The panel, the phone list's sync and a deck refresh ask together.
    auto lists = std::make_shared<std::vector<Json>>();
    // All on the client the panel is handed.
    ApiClient &api = _env.context().api();
    // The lambda captures nothing and takes what it needs as arguments, because a coroutine keeps
    // its parameters in its own frame but finds captures in the lambda object. The shared pointer,
    // passed by value, keeps the result list alive until the task ends.
    auto read = [](std::shared_ptr<std::vector<Json>> out, ApiClient &client) -> QCoro::Task<void> {
        out->push_back(co_await deck_requests::deckList(client));
    };
    // All three start before control goes back to the event loop, so the first request is still
    // open when the others ask.
    auto panelDone = launch(data.fetchBoxes());
    auto a = launch(read(lists, api));
    auto b = launch(read(lists, api));
    ASSERT_TRUE(waitUntil([&] { return *panelDone && *a && *b; }));
    // The panel's own fetch takes part in the sharing: three readers, one request.
    EXPECT_EQ(count("GET", "/v1/box/list/all") - before, 1);
    ASSERT_EQ(lists->size(), 2u);
    EXPECT_EQ((*lists)[0], (*lists)[1]);
    EXPECT_EQ((*lists)[0].size(), 1u);
    // Once that reply is in, the next reader asks anew.
    launch(read(lists, api));
    // This read was launched without keeping its handle, so the third entry in the list is the
    // sign that it has ended.
    ASSERT_TRUE(waitUntil([&] { return lists->size() == 3; }));
    EXPECT_EQ(count("GET", "/v1/box/list/all") - before, 2);

    // A failure reaches every waiting caller, told once.
    client.reset();
    // With the server gone the next request fails for lack of a connection, which is a different
    // path from a refusal by the server.
    server.reset();
    QStringList told;
    QObject::connect(&_env.context().notices(), &Notices::offline, panel,
                     [&told](const QString &m, auto, auto) { told << m; });
    auto failures = std::make_shared<QStringList>();
    // Turns the outcome into text, so the test can tell that each caller got the exception itself
    // and not only that the notice was shown. Arguments are passed as for the reader above, for
    // the same reason.
    auto fail = [](std::shared_ptr<QStringList> out, ApiClient &client) -> QCoro::Task<void> {
        try {
            co_await deck_requests::deckList(client);
            *out << "ok";
        } catch (const ApiException &e) {
            *out << e.message();
        }
    };
    launch(fail(failures, api));
    launch(fail(failures, api));
    ASSERT_TRUE(waitUntil([&] { return failures->size() == 2; }));
    EXPECT_EQ(*failures, QStringList({"No internet connection", "No internet connection"}));
    // Two callers failed but one request was made, so the notice comes once.
    EXPECT_EQ(told, QStringList{"No internet connection"});
}

TEST_F(DeckPanelTest, DragReorderSavesEveryIdAndIsOfferedOnlyUnderAllWithoutAFolder) {
    seed({seedDeck("a", "math", "2026-01-04T00:00:00Z"), seedDeck("b", "math", "2026-01-03T00:00:00Z"),
          seedDeck("c", "art", "2026-01-02T00:00:00Z"), seedDeck("d", "art", "2026-01-01T00:00:00Z")});
    TabletBoxListData &data = makePanel().data();
    ASSERT_EQ(idsOf(data.boxes()), QStringList({"a", "b", "c", "d"}));
    // The target is a gap in the list as it stood before the move. Taking a from 0 and dropping it
    // at 3 puts it in front of d, so it ends at index 2: b, c, a, d.
    data.reorder(0, 3);
    EXPECT_EQ(idsOf(data.boxes()), QStringList({"b", "c", "a", "d"}));
    // The whole order is saved with the move, not just the deck that was dragged.
    EXPECT_EQ(BoxOrderService(_env.preferences()).getOrder(), QStringList({"b", "c", "a", "d"}));
    // Moving towards the front needs no such shift: d goes from 3 to 0 and the others slide back
    // by one.
    data.reorder(3, 0);
    EXPECT_EQ(idsOf(data.boxes()), QStringList({"d", "b", "c", "a"}));

    // Dragging is offered only when the full list is shown, as a position within a filtered list
    // would not say where the deck belongs among the hidden ones.
    struct Case {
        const char *category;
        std::optional<QString> folder;
        bool reorderable;
        QStringList shown;
    };
    const Case cases[] = {
        {"All", std::nullopt, true, {"d", "b", "c", "a"}},
        {"art", std::nullopt, false, {"d", "c"}},
        {"All", QStringLiteral("f-none"), false, {}},
        {"gone-subject", std::nullopt, false, {}},  // stays picked, shows nothing
    };
    for (const Case &c : cases) {
        // Both filters are set for each case, so nothing carries over from the one before.
        data.pickFolder(c.folder);
        data.pickCategory(QString::fromLatin1(c.category));
        EXPECT_EQ(data.canReorder(), c.reorderable) << c.category;
        EXPECT_EQ(idsOf(data.visibleBoxes()), c.shown) << c.category;
    }
}

// Runs the same deck through the sheet twice, first cancelled and then confirmed, so the check
// that nothing was sent comes before the real delete.
TEST_F(DeckPanelTest, DeleteAsksThenRemovesTheDeckEverywhereAndClearsTheSelection) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z", 3), seedDeck("d2", "art", "2026-01-02T00:00:00Z")});
    // Set before the panel is made, so the deck to be deleted is the selected one and the
    // selection has to be cleared.
    selected = Json{{"box_ugid", "d1"}};
    TabletBoxListPanel &p = makePanel();
    // The list fetch stores no cards, so one is written by hand; without it the card count of zero
    // below would prove nothing.
    await(DeckStore(DatabaseService::instance())
              .saveCards("d1", Json::array({{{"card_ugid", "c1"}, {"box_ugid", "d1"}, {"card_top", "q"}}})));
    // d1 is the older deck and so stands second. The copy stays valid when the list is fetched
    // again.
    const Json deck = p.data().boxes()[1];
    ASSERT_EQ(deck["box_ugid"], "d1");

    // Cancel sends nothing.
    auto cancelled = launch(p.deleteBox(deck));
    ASSERT_NE(modalButton("deleteCancel"), nullptr);
    modalButton("deleteCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return *cancelled; }));
    EXPECT_EQ(count("DELETE", "/v1/box"), 0);

    auto done = launch(p.deleteBox(deck));
    modalButton("deleteConfirm")->click();
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(last("DELETE", "/v1/box")["body"], nlohmann::json({{"boxUgid", "d1"}}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM box WHERE box_ugid = 'd1'"), qlonglong(0));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM card WHERE box_ugid = 'd1'"), qlonglong(0));
    EXPECT_EQ(selections, QStringList({"none"}));
    // The list may be refreshed after the task has ended, hence a wait and not a plain check.
    ASSERT_TRUE(waitUntil([&] { return idsOf(p.data().boxes()) == QStringList({"d2"}); }));
}

// The server's answer decides: once it has deleted the deck, telling the user to try again would
// be wrong even if the local rows could not be removed.
TEST_F(DeckPanelTest, ADeleteTheServerAcceptedIsASuccessWhenTheLocalDeleteFails) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")});
    selected = Json{{"box_ugid", "d1"}};
    TabletBoxListPanel &p = makePanel();
    // rfind with position 0 matches at the start only, so this fails the deletion of cards and
    // lets every other statement through, including reads of the card table.
    _env.context().database().setFaultHook(
        [](std::string_view sql) { return sql.rfind("DELETE FROM card", 0) == 0 ? int(sqlite::kError) : 0; });
    auto done = launch(p.deleteBox(p.data().boxes()[0]));
    modalButton("deleteConfirm")->click();
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    // Taken off before the checks, so they don't run against a failing database.
    _env.context().database().setFaultHook({});
    EXPECT_EQ(count("DELETE", "/v1/box"), 1);
    EXPECT_NE(ToastService::currentMessage(), QStringLiteral("Failed to delete deck. Please try again."));
    EXPECT_EQ(selections, QStringList({"none"}));  // the follow-up ran
}

TEST_F(DeckPanelTest, AFailedDeleteShowsItsToastAndKeepsTheDeck) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")});
    TabletBoxListPanel &p = makePanel();
    Json deck = p.data().boxes()[0];
    // Changes a copy to an id the account doesn't have. The sheet opens as usual and the server
    // refuses the delete, while the panel's own d1 stays untouched.
    deck["box_ugid"] = "not-mine";
    auto done = launch(p.deleteBox(deck));
    modalButton("deleteConfirm")->click();
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Failed to delete deck. Please try again."));
    EXPECT_EQ(idsOf(p.data().boxes()), QStringList({"d1"}));
}

// Takes d1 out of the main list and back again, checking both the requests and the lists, since
// the archive is a list of its own behind the Archive category.
TEST_F(DeckPanelTest, ArchiveAndUnarchiveMoveTheDeckBetweenTheLists) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z"), seedDeck("d2", "art", "2026-01-02T00:00:00Z")});
    TabletBoxListPanel &p = makePanel();
    const Json deck = p.data().boxes()[1];

    // Dismissed: nothing sent.
    auto dismissed = launch(p.archiveBox(deck));
    ASSERT_NE(modalButton("confirmAction"), nullptr);
    // Closes the sheet without using a button, the way a dismissal from outside would end it. That
    // has to count as no.
    overlay->topModal()->close();
    ASSERT_TRUE(waitUntil([&] { return *dismissed; }));
    EXPECT_EQ(count("PUT", "/v1/box/archive"), 0);

    auto archived = launch(p.archiveBox(deck));
    modalButton("confirmAction")->click();
    ASSERT_TRUE(waitUntil([&] { return *archived; }));
    EXPECT_EQ(last("PUT", "/v1/box/archive")["body"], nlohmann::json({{"boxUgid", "d1"}}));
    ASSERT_TRUE(waitUntil([&] { return idsOf(p.data().boxes()) == QStringList({"d2"}); }));

    // The archived decks may still have to be fetched after the pick, so the test waits for d1 to
    // show before looking for its restore button.
    p.data().pickCategory(QStringLiteral("Archive"));
    ASSERT_TRUE(waitUntil([&] { return idsOf(p.data().visibleBoxes()) == QStringList({"d1"}); }));
    QPushButton *restore = p.findChild<QPushButton *>(QStringLiteral("unarchiveButton"));
    ASSERT_NE(restore, nullptr);
    restore->click();
    // Both sides must settle: the archive is empty and the main list is back to 2 decks.
    ASSERT_TRUE(waitUntil([&] { return p.data().visibleBoxes().empty() && p.data().boxes().size() == 2; }));
    EXPECT_EQ(last("PUT", "/v1/box/unarchive")["body"], nlohmann::json({{"boxUgid", "d1"}}));
    EXPECT_GE(boxesChanged, 1);
}

TEST_F(DeckPanelTest, MovingIntoAndOutOfAFolderFollowsTheServerAndTheLocalRow) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")},
         {{{"folder_ugid", "f1"}, {"folder_name", "Langs"}, {"folder_color", "#22c55e"}}});
    TabletBoxListPanel &p = makePanel();
    ASSERT_TRUE(waitUntil([&] { return p.data().folders().size() == 1; }));

    auto in = launch(p.showMoveToFolderDialog(p.data().boxes()[0]));
    QPushButton *option = modalButton("folderOption");
    ASSERT_NE(option, nullptr);
    option->click();
    // The table holds a single deck, so the query needs no WHERE. The wait asks for both the end
    // of the task and the new local row, as the request can run on after the sheet has closed.
    ASSERT_TRUE(waitUntil([&] { return *in && scalar("SELECT folder_ugid FROM box") == QVariant("f1"); }));
    // value(0) gives a default folder if the list is empty for a moment during a refresh, where an
    // index would be out of range.
    ASSERT_TRUE(waitUntil([&] { return p.data().folders().value(0).boxesCount == 1; }));
    p.data().pickFolder(QStringLiteral("f1"));
    EXPECT_EQ(idsOf(p.data().visibleBoxes()), QStringList({"d1"}));

    auto out = launch(p.showMoveToFolderDialog(p.data().boxes()[0]));
    modalButton("removeFromFolder")->click();
    // A deck in no folder reads as an invalid QVariant here.
    ASSERT_TRUE(waitUntil([&] { return *out && !scalar("SELECT folder_ugid FROM box").isValid(); }));
    EXPECT_TRUE(last("PUT", "/v1/folder/box/d1/move")["body"]["folderUgid"].is_null());
    ASSERT_TRUE(waitUntil([&] { return p.data().visibleBoxes().empty(); }));  // the picked folder stays picked
}

// With the service stopped, each deck and folder action of the panel says
// "No internet connection" once (the client's notice, shown as the app's
// toast), then its own failure text where it has one; a dialog stays open
// with what was typed, and the deck, its folder and the folder list stay as
// they were here (no deck or folder action is queued offline).
TEST_F(DeckPanelTest, OfflineEveryDeckAndFolderActionSaysSoAndKeepsWhatWasThere) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")},
         {{{"folder_ugid", "f1"}, {"folder_name", "Langs"}, {"folder_color", "#22c55e"}}});
    TabletBoxListPanel &p = makePanel();
    ASSERT_TRUE(waitUntil([&] { return p.data().folders().size() == 1; }));
    const Json deck = p.data().boxes()[0];
    const Folder folder = p.data().folders()[0];
    client.reset();
    server.reset();
    QStringList told;
    // Listens to both kinds of notice, so an error notice next to the offline one would make the
    // list too long and fail the check.
    for (auto signal : {&Notices::offline, &Notices::error})
        QObject::connect(&_env.context().notices(), signal, &p, [&told](const QString &m, auto, auto) { told << m; });
    // Returns null if no folder dialog comes up. It uses EXPECT because ASSERT can't be used in a
    // function that returns a value; the callers assert instead.
    const auto folderDialog = [&]() -> FolderDialog * {
        FolderDialog *dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            OverlayEntry *top = overlay->topModal();
            dialog = top ? qobject_cast<FolderDialog *>(top->content()) : nullptr;
            return dialog != nullptr;
        }));
        return dialog;
    };
    // An empty ownText or typed means there is nothing to check for that case. An ASSERT inside
    // run leaves only that lambda, and the shared checks still follow.
    struct Case {
        const char *action;
        std::function<void()> run;  // until the action has ended
        QString ownText;            // the panel's toast after the notice
        QString typed;              // what a dialog left open must still hold
    };
    const Case cases[] = {
        {"delete the deck",
         [&] {
             auto done = launch(p.deleteBox(deck));
             modalButton("deleteConfirm")->click();
             ASSERT_TRUE(waitUntil([&] { return *done; }));
         },
         QStringLiteral("Failed to delete deck. Please try again.")},
        {"archive the deck",
         [&] {
             auto done = launch(p.archiveBox(deck));
             modalButton("confirmAction")->click();
             ASSERT_TRUE(waitUntil([&] { return *done; }));
         },
         QStringLiteral("Failed to archive deck. Please try again.")},
        {"unarchive a deck", [&] { await(p.handleUnarchive(QStringLiteral("d1"))); }, QString()},
        {"move the deck into a folder",
         [&] {
             auto done = launch(p.showMoveToFolderDialog(deck));
             modalButton("folderOption")->click();
             ASSERT_TRUE(waitUntil([&] { return *done; }));
         },
         QString()},
        {"make a folder",
         [&] {
             // This task does not end within the case: a failed save leaves the dialog open. The
             // save button being enabled again shows that the attempt is over, and the loop below
             // closes the dialog.
             auto done = launch(p.openFolderDialog(std::nullopt));
             FolderDialog *dialog = folderDialog();
             ASSERT_NE(dialog, nullptr);
             dialog->nameField()->setText(QStringLiteral("Typed folder"));
             dialog->saveButton()->click();
             ASSERT_TRUE(waitUntil([&] { return !told.isEmpty() && dialog->saveButton()->isEnabled(); }));
         },
         QString(), QStringLiteral("Typed folder")},
        {"rename the folder",
         [&] {
             auto done = launch(p.openFolderDialog(folder));
             FolderDialog *dialog = folderDialog();
             ASSERT_NE(dialog, nullptr);
             dialog->nameField()->setText(QStringLiteral("Renamed folder"));
             dialog->saveButton()->click();
             ASSERT_TRUE(waitUntil([&] { return !told.isEmpty() && dialog->saveButton()->isEnabled(); }));
         },
         QString(), QStringLiteral("Renamed folder")},
        {"delete the folder",
         [&] {
             auto done = launch(p.openFolderDialog(folder));
             FolderDialog *dialog = folderDialog();
             ASSERT_NE(dialog, nullptr);
             // Deleting a folder takes a second sheet on top of the dialog, which has to be there
             // before its button can be pressed.
             dialog->deleteButton()->click();
             ASSERT_TRUE(waitUntil([&] { return modalButton("confirmDelete") != nullptr; }));
             modalButton("confirmDelete")->click();
             ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
         },
         QString(), QStringLiteral("Langs")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Clears the toast and the notices of the case before, since the offline text is the same
        // each time and an old one would pass for a new one.
        ToastService::hideCurrentToast();
        told.clear();
        c.run();
        // A move's request runs on after its sheet has closed.
        ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
        settleStartedWork();
        EXPECT_EQ(told, QStringList{"No internet connection"});
        if (!c.ownText.isEmpty()) EXPECT_EQ(ToastService::currentMessage(), c.ownText);
        if (!c.typed.isEmpty()) {
            OverlayEntry *top = overlay->topModal();
            auto *dialog = top ? qobject_cast<FolderDialog *>(top->content()) : nullptr;
            ASSERT_NE(dialog, nullptr) << "the dialog stays open";
            EXPECT_EQ(dialog->nameField()->text(), c.typed);
        }
        // Closes from the top down, as a confirm sheet may lie over the dialog. Work is settled
        // after each, so a task waiting on that entry can finish before the next is looked up.
        while (OverlayEntry *top = overlay->topModal()) {
            top->close();
            settleStartedWork();
        }
        // Checked after each case and not once at the end, so a change is pinned to the action
        // that made it.
        EXPECT_EQ(idsOf(p.data().boxes()), QStringList({"d1"}));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM box WHERE box_ugid = 'd1'"), qlonglong(1));
        EXPECT_FALSE(scalar("SELECT folder_ugid FROM box").isValid()) << "the deck in no folder, as before";
        ASSERT_EQ(p.data().folders().size(), 1);
        EXPECT_EQ(p.data().folders()[0].folderName, "Langs");
    }
}

TEST_F(DeckPanelTest, TheDeckMenuOpensAtThePointerWithItsFourEntries) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")});
    TabletBoxListPanel &p = makePanel();
    QMenu *menu = p.showBoxMenu(p.data().boxes()[0], QPoint(120, 140));
    ASSERT_NE(menu, nullptr);
    QStringList values;
    // The entries are told apart by their action data and not by their text, which depends on the
    // language.
    for (QAction *a : menu->actions()) values << a->data().toString();
    EXPECT_EQ(values, QStringList({"edit", "move", "archive", "delete"}));
    // Triggers the action directly, without a click. Index 3 is delete, the last of the values
    // checked above.
    menu->actions()[3]->trigger();
    EXPECT_NE(modalButton("deleteCancel"), nullptr);
    // Cancels so the delete task ends and isn't left waiting on its sheet when the test finishes.
    modalButton("deleteCancel")->click();
}

}  // namespace
}  // namespace quillory::test
