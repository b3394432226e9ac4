// The card list against the stand-in service: the local rows first, the
// background refresh (both reply forms, an empty deck, a refresh that ends
// after the list closed), paging, filters and search on screen, the sides'
// pictures, edit and removal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <thread>

#include "app/features/cards/ui/card_list_fixture.h"
#include "features/cards/ui/add_edit_cards.module.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "services/api.service.h"
#include "store.h"
#include "support/http_fixture.h"
#include "support/step_proxy.h"
#include "ui/toast.service.h"
#include "widgets/common/card_image_gallery.h"

namespace quillory::test {
namespace {

class CardListTest : public CardListFixture {};

// Follows the list through both of its loads and checks the order: positions 1, 5 and 2 for s1, s2
// and s3 must come out as s1, s3, s2, on screen and in the local table alike.
TEST_F(CardListTest, LocalRowsFirstThenTheServersCards) {
    seedServer(cards({{"Apple", "red"}, {"Pear", "green"}, {"Plum", "blue"}}, {1, 5, 2}, "s"));
    seedLocal(cards({{"Old local", "row"}}, {3}, "local"));
    ManageModule &m = open();
    // The list is still loading when open() returns, so the connection made next misses no reload.
    EXPECT_TRUE(m.isLoading());
    std::vector<std::vector<std::string>> seen;
    // The ids are copied at each signal, because the second reload replaces the cards that the
    // first one showed.
    QObject::connect(&m, &ManageModule::reloaded, [&] { seen.push_back(ids(m.allCards())); });
    ASSERT_TRUE(loadedAndRefreshed());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::vector<std::string>({"local1"}));
    // Replaced locally, ordered by position.
    EXPECT_EQ(seen[1], std::vector<std::string>({"s1", "s3", "s2"}));
    EXPECT_EQ(localIds(), std::vector<std::string>({"s1", "s3", "s2"}));
    EXPECT_FALSE(m.isLoading());
    EXPECT_EQ(m.findChild<QLabel *>("cardListTitle")->text(), "All Cards");
    EXPECT_EQ(m.findChild<QLabel *>("cardListCount")->text(), "3 cards");
    EXPECT_EQ(m.findChildren<QWidget *>("cardListItem").size(), 3);
}

// An empty list from the server is a valid answer and clears the local rows, unlike the malformed
// replies in the next test, which leave them alone.
TEST_F(CardListTest, AnEmptyServerListEmptiesTheDeckLocally) {
    seedServer(nlohmann::json::array());
    seedLocal(cards({{"a", "b"}, {"c", "d"}}, {1, 1}));
    ManageModule &m = open();
    ASSERT_TRUE(loadedAndRefreshed());
    EXPECT_TRUE(localRows().empty());
    EXPECT_TRUE(m.displayedCards().isEmpty());
    EXPECT_TRUE(m.findChild<QWidget *>("cardListEmpty")->isVisible());
    EXPECT_EQ(m.findChild<QLabel *>("cardListEmptyTitle")->text(), "No cards in this deck");
    // The clear button belongs to a search without matches; a deck that is simply empty has
    // nothing to clear.
    EXPECT_FALSE(m.findChild<QWidget *>("cardListEmptyClear")->isVisible());
}

TEST_F(CardListTest, ReplyFormsAndARefreshThatFails) {
    HttpFixture http;
    const std::string path = "/v1/card/list/d1";
    // Here "data" is the list itself, and its row has no back side; the card is stored all the
    // same.
    http.reply("GET", path, 200,
               R"({"data":[{"card_ugid":"x1","card_top":"{\"text\":\"Listed\"}","card_position":4}]})");
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(http.baseUrl()));
    seedLocal(cards({{"a", "b"}}, {1}));
    ManageModule &m = open();
    ASSERT_TRUE(loadedAndRefreshed());
    EXPECT_EQ(localIds(), std::vector<std::string>({"x1"}));
    EXPECT_EQ(m.allCards()[0].cardPosition, 4);
    // The list is deleted before each new open(), so that the reload counts below start from zero
    // and belong to one list.
    delete list.data();

    // A data object without cardsList, and a cardsList that is not a list,
    // change nothing; neither does a failing request.
    for (const char *body : {R"({"data":{"other":[]}})", R"({"data":{"cardsList":{}}})", R"({"message":"x"})"}) {
        http.clear();
        http.reply("GET", path, 200, body);
        ManageModule &again = open();
        // These replies bring no second reload, so the end of the refresh is what can be waited
        // for. A reload count of 1 then shows that the local load was the last to touch the list.
        bool ended = false;
        QObject::connect(&again, &ManageModule::refreshEnded, [&] { ended = true; });
        ASSERT_TRUE(waitUntil([&] { return ended; })) << body;
        EXPECT_EQ(again.reloadCount(), 1) << body;
        EXPECT_EQ(localIds(), std::vector<std::string>({"x1"})) << body;
        delete list.data();
    }
    // The row stored by the first, good reply is still there, so the list can show x1 without a
    // server.
    goOffline();
    ManageModule &offline = open();
    bool ended = false;
    QObject::connect(&offline, &ManageModule::refreshEnded, [&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(offline.reloadCount(), 1);
    EXPECT_EQ(ids(offline.allCards()), std::vector<std::string>({"x1"}));
}

TEST_F(CardListTest, ARefreshEndingAfterTheCloseStillWrites) {
    seedServer(cards({{"Server", "card"}}, {2}, "s"));
    seedLocal(cards({{"a", "b"}}, {1}));
    // The gate blocks its caller until the test releases it, so it runs on another thread than the
    // test; both flags are atomic for that reason.
    std::atomic<bool> held{false}, release{false};
    StepProxy proxy(server->port());
    proxy.setGate([&](StepProxy::Stage stage, const std::string &, const std::string &path) {
        // At this stage the server has answered but the reply is held back, which keeps the
        // refresh open for as long as the test needs.
        if (stage == StepProxy::Stage::Answered && path == "/v1/card/list/d1") {
            held = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    });
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(proxy.baseUrl()));
    open();
    ASSERT_TRUE(waitUntil([&] { return held.load(); }));
    EXPECT_EQ(list->reloadCount(), 1);
    // The list must be gone before the reply is let through; in the other order the refresh could
    // end while the page still exists, and the test would show nothing.
    delete list.data();
    release = true;
    // No widget is left to ask, so the local table is polled until the server's card has replaced
    // the old row.
    ASSERT_TRUE(waitUntil([&] { return localIds() == std::vector<std::string>({"s1"}); }));
    settleStartedWork();
}

// Twelve cards in pages of five are shown as 5, then 10, then 12; the count label gives the whole
// deck from the start.
TEST_F(CardListTest, PagesOfFiveAsTheListScrolls) {
    std::vector<std::pair<std::string, std::string>> sides;
    for (int i = 1; i <= 12; ++i) sides.push_back({"Question " + std::to_string(i), "Answer " + std::to_string(i)});
    seedServer(cards(sides, std::vector<int>(12, 1)));
    ManageModule &m = open();
    ASSERT_TRUE(loadedAndRefreshed());
    QScrollBar *bar = m.listArea()->verticalScrollBar();
    EXPECT_EQ(m.displayedCards().size(), 5);
    EXPECT_EQ(m.findChild<QLabel *>("cardListCount")->text(), "12 cards");
    // Each scroll to the end, once the new page is laid out, brings the next.
    int lastMax = 0;
    for (const int expected : {10, 12}) {
        // The range grows once the new page is laid out. Without this wait the bar would already
        // stand at its old maximum, and setting the same value again would report no scroll.
        ASSERT_TRUE(waitUntil([&] { return bar->maximum() > lastMax; }));
        lastMax = bar->maximum();
        bar->setValue(lastMax);
        ASSERT_TRUE(waitUntil([&] { return m.displayedCards().size() == expected; })) << expected;
    }
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > lastMax; }));
    // One more scroll to the end, with the whole deck shown, must neither add cards nor repeat
    // them.
    bar->setValue(bar->maximum());
    settleStartedWork();
    EXPECT_EQ(m.displayedCards().size(), 12);
    EXPECT_EQ(m.findChildren<QWidget *>("cardListItem").size(), 12);
}

TEST_F(CardListTest, FiltersAndSearchOnScreen) {
    // By position the deck reads c2, c4, c1, c3. Positions 1, 2, 5 and 5 also give the filter
    // counts and the shares checked further down.
    seedServer(cards({{"Apple pie", "dessert"}, {"banana", "yellow"}, {"grape", "vine"}, {"red apple", "fruit"}},
                     {5, 1, 5, 2}));
    ManageModule &m = open();
    ASSERT_TRUE(loadedAndRefreshed());

    // A search, then a filter: the filter ends the search.
    QLineEdit *field = m.searchField();
    // Typing doesn't search at once; the search follows by itself a little later, while Return,
    // used below, runs it immediately.
    QTest::keyClicks(field, "a");
    EXPECT_FALSE(m.isSearching());
    QTest::keyClicks(field, "ple");
    ASSERT_TRUE(waitUntil([&] { return m.isSearching(); }));
    EXPECT_EQ(m.searchQuery(), "aple");
    // Equal scores keep the deck's order (by position).
    EXPECT_EQ(ids(m.displayedCards()), std::vector<std::string>({"c4", "c1"}));
    EXPECT_EQ(m.findChild<QLabel *>("cardListTitle")->text(), "Search Results");
    QStringList marks;
    for (auto *label : m.findChildren<QLabel *>("cardListMarkedText")) marks << label->text();
    // The mark covers four letters, "Appl", and leaves the last "e" outside it: the match is
    // inexact and as long as the query "aple".
    EXPECT_EQ(marks.filter("background-color:#FFEB3B;\">Appl</span>e pie").size(), 1) << marks.join("\n").toStdString();

    m.toggleFilters();
    // The chips carry counts, so opening the filters must have loaded the statistics.
    ASSERT_TRUE(m.statisticsLoaded());
    QList<QPushButton *> chips = m.findChildren<QPushButton *>("cardListSectionChip");
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[2]->text(), "Mastered (2)");
    // Choosing a filter ends the search, empties the field and closes the chip row. c1 and c3,
    // both at position 5, are the two cards it leaves.
    chips[2]->click();
    EXPECT_FALSE(m.isSearching());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(m.showFilters());
    EXPECT_EQ(m.findChild<QLabel *>("cardListTitle")->text(), "Filtered Cards");
    EXPECT_EQ(m.findChild<QLabel *>("cardListFilterBadge")->text(), "1");
    EXPECT_EQ(ids(m.displayedCards()), std::vector<std::string>({"c1", "c3"}));

    // Searching inside the filter; submitting runs at once.
    field->setText("grape");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(m.isSearching());
    EXPECT_EQ(ids(m.displayedCards()), std::vector<std::string>({"c3"}));
    EXPECT_EQ(m.findChild<QLabel *>("cardListTitle")->text(), "Search in Categories");
    EXPECT_EQ(m.findChild<QLabel *>("cardListCount")->text(), "1 card");

    // No match: the empty state offers to clear the search.
    field->setText("zzzz");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(m.findChild<QLabel *>("cardListEmptyTitle")->text(), "No cards found");
    auto *clear = m.findChild<QPushButton *>("cardListEmptyClear");
    ASSERT_TRUE(clear->isVisible());
    // This clears the search but keeps the filter, so c1 and c3 come back and not the whole deck.
    clear->click();
    EXPECT_FALSE(m.isSearching());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(ids(m.displayedCards()), std::vector<std::string>({"c1", "c3"}));

    m.toggleFilters();
    m.findChild<QPushButton *>("cardListClearChip")->click();
    EXPECT_TRUE(m.selectedFilters().isEmpty());
    EXPECT_EQ(m.findChild<QLabel *>("cardListTitle")->text(), "All Cards");
    EXPECT_EQ(m.displayedCards().size(), 4);

    // Statistics: counted once per reload, the shares of the whole deck.
    m.toggleStatistics();
    EXPECT_TRUE(m.showStatistics());
    QStringList shares;
    for (auto *label : m.findChildren<QLabel *>("cardListShare")) shares << label->text();
    // One card at position 1, one at 2 and two at 5, out of four: 25, 25 and 50 percent.
    EXPECT_EQ(shares, QStringList({"25.0%", "25.0%", "50.0%"}));
    m.toggleStatistics();
    m.toggleStatistics();
    EXPECT_TRUE(m.showStatistics());

    // A reload during a search runs it again over the new cards.
    field->setText("banana");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(m.displayedCards().size(), 1);
    // The reload replaces the cards under a running search. The query has to be run again, or the
    // results would still come from the old cards.
    await(m.loadCardsAsync());
    EXPECT_TRUE(m.isSearching());
    EXPECT_EQ(ids(m.displayedCards()), std::vector<std::string>({"c2"}));
}

TEST_F(CardListTest, SidePicturesLoadForTheDeckAboveTheText) {
    // The first two pictures are on disk for "d1" and the third for "d2", while "gone" is planted
    // nowhere. The tiles below must tell these cases apart.
    plantPicture("p1", QColor(0xD3, 0x2F, 0x2F));
    plantPicture("p2", QColor(0x7C, 0xB3, 0x42));
    plantPicture("elsewhere", QColor(0xFF, 0xA0, 0x00), "d2");  // another deck's picture
    nlohmann::json rows =
        nlohmann::json::array({{{"card_ugid", "c1"},
                                {"card_top", R"({"text":"","image":"p1","images":["p1"]})"},
                                {"card_bottom", "Paris"},
                                {"card_position", 1}},
                               {{"card_ugid", "c2"},
                                {"card_top", R"({"text":"Three orchards","images":["p1","p2","elsewhere"]})"},
                                {"card_bottom", R"({"text":"","image":"gone"})"},
                                {"card_position", 1}}});
    seedServer(rows);
    ManageModule &m = open();
    ASSERT_TRUE(loadedAndRefreshed());
    const QList<QWidget *> items = m.findChildren<QWidget *>("cardListItem");
    ASSERT_EQ(items.size(), 2);
    const auto side = [&](int item, const char *name) { return items[item]->findChild<QWidget *>(name); };
    // A view that wasn't found gives an empty list, so the size checks fail with a message instead
    // of the test crashing on a null pointer.
    const auto tiles = [](QWidget *view) {
        return view ? view->findChildren<CardImageTile *>() : QList<CardImageTile *>();
    };
    const auto loaded = [&] {
        for (auto *tile : m.findChildren<CardImageTile *>())
            if (tile->isLoading()) return false;
        return true;
    };
    // A tile whose picture can't be found stops loading too and shows itself as broken, so this
    // wait also ends for the missing ones.
    ASSERT_TRUE(waitUntil(loaded));
    settleStartedWork();

    // One picture: a box across the side, without "No content".
    QWidget *front = side(0, "cardListFront");
    auto *single = front->findChild<QWidget *>("cardListPicture");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->height(), 120);
    // The width is compared with a tolerance of 2 pixels; 24 is what the left and right margins
    // take together.
    EXPECT_NEAR(single->width(), front->width() - 24, 2);  // across the side, inside its margins
    ASSERT_EQ(tiles(single).size(), 1);
    EXPECT_FALSE(tiles(single)[0]->isBroken());
    EXPECT_EQ(tiles(single)[0]->geometry(), single->rect());
    EXPECT_EQ(front->findChild<QLabel *>("cardListNoContent"), nullptr);
    EXPECT_EQ(side(0, "cardListBack")->findChild<QWidget *>("cardListPicture"), nullptr);

    // Several: the grid, then the text; only this deck's pictures load.
    QWidget *grid = side(1, "cardListFront")->findChild<QWidget *>("cardListPictureGrid");
    ASSERT_NE(grid, nullptr);
    const auto gridTiles = qobject_cast<CardImageGrid *>(grid)->tiles();
    ASSERT_EQ(gridTiles.size(), 3);
    EXPECT_EQ(gridTiles[0]->width(), 120);
    EXPECT_FALSE(gridTiles[0]->isBroken());
    EXPECT_FALSE(gridTiles[1]->isBroken());
    // The file exists, but under the other deck, so the tile must not pick it up.
    EXPECT_TRUE(gridTiles[2]->isBroken());
    auto *column = side(1, "cardListFront")->layout();
    EXPECT_LT(column->indexOf(grid),
              column->indexOf(side(1, "cardListFront")->findChild<QWidget *>("cardListSideText")));
    // A reference the deck does not hold: the broken picture.
    ASSERT_EQ(tiles(side(1, "cardListBack")).size(), 1);
    EXPECT_TRUE(tiles(side(1, "cardListBack"))[0]->isBroken());

    // A tap opens the picture full screen.
    QTest::mouseClick(tiles(single)[0], Qt::LeftButton);
    CardImageViewer *viewer = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The viewer is looked for among the application's widgets and not below the list, so the
        // test doesn't depend on which parent it has.
        for (QWidget *w : QApplication::allWidgets())
            if (auto *v = qobject_cast<CardImageViewer *>(w); v && v->isVisible()) viewer = v;
        return viewer != nullptr;
    }));
    EXPECT_EQ(viewer->count(), 1);
    viewer->close();
    settleStartedWork();
}

TEST_F(CardListTest, EditingReloadsOnCloseEvenWithoutASave) {
    seedServer(cards({{"Apple", "red"}}, {1}));
    ManageModule &m = open();
    ASSERT_TRUE(loadedAndRefreshed());
    // Taken after both first reloads, so the one that follows the editor's closing can be told
    // from them.
    const int before = m.reloadCount();
    m.findChild<QPushButton *>("cardListEdit")->click();
    // The editor opens as a new page above the list, so the current route changes while the list
    // stays alive beneath it.
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page() != &m; }));
    auto *host = qobject_cast<DialogHandlerBox *>(nav->currentRoute()->page());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->config().type, "addedit");
    EXPECT_EQ(host->config().cardUgid, QStringLiteral("c1"));
    auto *editor = qobject_cast<AddEditCardsModule *>(host->module());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(true), "Apple");
    host->goBack();
    // Nothing was saved, yet closing brings one more reload: the list doesn't ask whether the card
    // changed.
    ASSERT_TRUE(waitUntil([&] { return m.reloadCount() == before + 1; }));
    EXPECT_EQ(nav->currentRoute()->page(), &m);
}

TEST_F(CardListTest, RemovalAlreadyGoneOfflineAndWithoutAnId) {
    // The long front is there for the dialog's preview, which cuts 60 letters to 50 and adds three
    // dots.
    seedServer(cards({{std::string(60, 'q'), "Paris"}, {"Keep", "me"}}, {1, 1}));
    ManageModule &m = open();
    ASSERT_TRUE(loadedAndRefreshed());
    // Waits for the dialog and presses one of its buttons. If none appears, the failure is
    // recorded and the method returns without touching a null dialog.
    const auto confirm = [&](bool yes) {
        EXPECT_TRUE(waitUntil([&] { return m.removeDialog() && m.removeDialog()->isOpen(); }));
        if (!m.removeDialog()) return;
        m.removeDialog()->content()->findChild<QPushButton *>(yes ? "removeButton" : "cancelButton")->click();
    };

    const auto card = [&](const char *id) {
        for (const auto &c : m.allCards())
            if (c.cardUgid == id) return c;
        return card_list::CardRecord{};
    };
    // Cancel: nothing is sent.
    auto cancelled = launch(m.removeCard(card("c1")));
    auto *front = m.removeDialog() ? m.removeDialog()->content()->findChild<QLabel *>("cardListRemoveFront") : nullptr;
    confirm(false);
    ASSERT_TRUE(waitUntil([&] { return *cancelled; }));
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->text(), QString(50, 'q') + "...");
    EXPECT_EQ(count("DELETE", "/v1/card"), 0);

    // Gone on the server already: removed locally all the same.
    server->services().store->exec("DELETE FROM deck_cards WHERE card_ugid = ?", {std::string("c1")});
    const int before = m.reloadCount();
    auto gone = launch(m.removeCard(card("c1")));
    confirm(true);
    ASSERT_TRUE(waitUntil([&] { return *gone; }));
    // The request is sent all the same, and the server's not having the card counts as success:
    // the local row goes and the list reloads once.
    EXPECT_EQ(last("DELETE", "/v1/card")["body"], nlohmann::json({{"cardUgid", "c1"}}));
    EXPECT_EQ(localIds(), std::vector<std::string>({"c2"}));
    EXPECT_EQ(ToastService::currentMessage(), "Card removed successfully");
    EXPECT_EQ(m.reloadCount(), before + 1);
    EXPECT_EQ(ids(m.allCards()), std::vector<std::string>({"c2"}));
    EXPECT_TRUE(!m.progressDialog() || !m.progressDialog()->isOpen());

    // Offline: the card stays.
    goOffline();
    auto offline = launch(m.removeCard(card("c2")));
    confirm(true);
    ASSERT_TRUE(waitUntil([&] { return *offline; }));
    EXPECT_EQ(ToastService::currentMessage(), "Failed to remove card");
    EXPECT_EQ(localIds(), std::vector<std::string>({"c2"}));
    EXPECT_EQ(m.allCards().size(), 1);

    // No server id: nothing is sent.
    qputenv("QUILLORY_API_BASE_URL", _base);
    // The removal of c1 has already been counted, so the check compares with this number and not
    // with zero.
    const int deletes = count("DELETE", "/v1/card");
    // A record made by hand with no id; it isn't in the list, yet the dialog still opens for it
    // and the failure comes after the confirmation.
    card_list::CardRecord unnamed;
    unnamed.cardTop = R"({"text":"Nameless"})";
    auto nameless = launch(m.removeCard(unnamed));
    confirm(true);
    ASSERT_TRUE(waitUntil([&] { return *nameless; }));
    EXPECT_EQ(ToastService::currentMessage(), "Failed to remove card");
    EXPECT_EQ(count("DELETE", "/v1/card"), deletes);
}

}  // namespace
}  // namespace quillory::test
