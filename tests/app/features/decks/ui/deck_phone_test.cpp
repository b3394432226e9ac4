// The narrow deck list against the seeded stand-in service: its first start
// and merges, categories and pages, folders, the slide and sheet actions,
// restore and the drag order of a filtered list.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "app/features/decks/ui/deck_list_fixture.h"
#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app/features/decks/ui/decks_access.h"
#include "app_context.h"
#include "decks.h"
#include "features/decks/box_order.service.h"
#include "features/decks/data_handlers.h"
#include "features/decks/ui/addedit.box.h"
#include "features/decks/ui/deck_sync_banner.h"
#include "features/decks/ui/home_main_widget.h"
#include "features/decks/ui/page_slider.h"
#include "features/decks/ui/ui_builders.h"
#include "providers/connection.provider.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "store.h"
#include "support/manual_clock.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/value_notifier.h"
#include "widgets/common/slidable_row.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

namespace deck_phone {

// Tests the narrow deck list as a single widget, without the app around it, against a seeded
// server. A test seeds decks, may mark the account as synced before, and only then calls
// makeList(), because the list starts loading at once. It then acts through the list's methods,
// its buttons or mouse events, and compares three things: the list's state, the requests the
// server received and the rows in the local database. Work runs in the background, so request
// counts are read before an action and compared after its merge has ended. The last two tests call
// plain functions and need no fixture.
nlohmann::json seedDeck(const std::string &id, const std::string &theme, const std::string &created,
                        const std::string &folder = {}) {
    // The theme later becomes the deck's category in the list. Each deck gets two cards, which is
    // the number the tests look for in the local card table.
    nlohmann::json deck = {{"box_ugid", id},     {"box_title", "Deck " + id}, {"box_image", theme},
                           {"box_theme", theme}, {"time_created", created},   {"cards", cardsAt(id, {1, 2})}};
    // Left out rather than sent empty, so a deck outside any folder has no folder key at all.
    if (!folder.empty()) deck["folder_ugid"] = folder;
    return deck;
}

class DeckPhoneTest : public DeckUiTest {
protected:
    // The base creates the root, navigator and overlay, so it has to run before they are sized and
    // registered.
    void SetUp() override {
        DeckUiTest::SetUp();
        root.resize(420, 860);
        nav->resize(root.size());
        setRootOverlay(overlay);
    }
    void TearDown() override {
        // Does nothing when a test has already deleted the list, as the QPointer is null by then.
        // The list goes before the settle, so work it started can end while the overlay and the
        // server are still there.
        delete list;
        settleStartedWork();
        // Cleared before the base teardown, so the global pointer does not outlast the fixture's
        // use of the overlay.
        setRootOverlay(nullptr);
        DeckUiTest::TearDown();
    }
    void seed(const std::vector<nlohmann::json> &decks, const std::vector<nlohmann::json> &folders = {}) {
        nlohmann::json account = {{"email", "ada@example.com"}, {"decks", decks}};
        if (!folders.empty()) account["folders"] = folders;
        // json::array() is spelled out because a braced list with one object could otherwise be
        // read as the object itself instead of an array holding it.
        qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({account})}});
    }
    // Call it before makeList(); without it the list treats its start as the first sync and shows
    // the banner.
    void syncedBefore() { _env.preferences().setBool(DataHandlers::kHasSyncedBefore, true); }
    // With `settle` false the list is returned while its first load is still running, for tests
    // that watch the spinner or banner from the start. Otherwise both the load and the merge with
    // the server have ended on return.
    HomeMainWidget &makeList(bool settle = true) {
        list = new HomeMainWidget(
            _env.context(), [this] { ++libraryOpened; }, page);
        list->resize(420, 860);
        list->show();
        if (settle) {
            EXPECT_TRUE(waitUntil([&] { return !list->state().isLoading && !list->handlers().isMerging(); }));
            settleStartedWork();
        }
        return *list;
    }
    std::string accountUgid() {
        return qserver::asText(
            server->services().store->queryOne("SELECT ugid FROM accounts WHERE email = 'ada@example.com'")->at(0));
    }
    // The merge a tick or pull starts has ended.
    void waitForMerges(int before) {
        // `before` must be read ahead of the action that starts the merge. Waiting for a new list
        // request first matters: right after a tick isMerging() may still be false, and the second
        // wait would pass before anything had begun.
        ASSERT_TRUE(waitUntil([&] { return count("GET", "/v1/box/list/all") > before; }));
        ASSERT_TRUE(waitUntil([&] { return !list->handlers().isMerging(); }));
        settleStartedWork();
    }
    template <typename T>
    T *shown(const char *name) {
        // Widgets put in a shown layout show on the next turn of the loop.
        QCoreApplication::processEvents();
        // Several widgets can share a name, for example on different pages of the pager, so the
        // first visible one counts. Null means that none is visible, which tests use to check for
        // absence.
        for (T *w : list->findChildren<T *>(QLatin1String(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Finds a row by the deck it stands for. The same deck can have rows on more than one page, so
    // hidden ones are passed over; a deck filtered out of the current page gives null.
    SlidableRow *rowOf(const char *id) {
        QCoreApplication::processEvents();
        for (SlidableRow *r : list->findChildren<SlidableRow *>())
            if (r->isVisible() && r->property("boxUgid").toString() == QLatin1String(id)) return r;
        return nullptr;
    }

    bool topModalIs(const char *name) const {
        OverlayEntry *top = overlay->topModal();
        QWidget *content = top ? top->content() : nullptr;
        // The name may belong to the modal's content or to a widget inside it, as sheets can be
        // wrapped.
        return content && (content->objectName() == QLatin1String(name) ||
                           content->findChild<QWidget *>(QLatin1String(name)) != nullptr);
    }
    int visibleCount(const char *name) const {
        QCoreApplication::processEvents();
        int n = 0;
        // isVisible() adds 1 or 0, so hidden widgets of that name do not count.
        for (QWidget *w : list->findChildren<QWidget *>(QLatin1String(name))) n += w->isVisible();
        return n;
    }

    // Becomes null by itself when the list is destroyed, which lets a test delete the list early
    // and the teardown delete it again without harm.
    QPointer<HomeMainWidget> list;
    int libraryOpened = 0;
};

TEST_F(DeckPhoneTest, AFirstStartShowsTheSpinnerThenTheFirstSyncBannerAndMarksTheSync) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z"), seedDeck("d2", "art", "2026-01-02T00:00:00Z")});
    // Not settled, as the first sync would otherwise be over before its banner could be observed.
    HomeMainWidget &l = makeList(false);
    EXPECT_TRUE(l.state().isFirstSync);
    DeckSyncBanner *banner = DeckSyncBanner::of(nullptr);
    ASSERT_NE(banner, nullptr);
    QStringList texts;
    // Each poll notes the banner's text when it differs from the last one noted, so `texts` holds
    // the messages in the order shown. The wait ends when the sync has been marked as done in the
    // preferences.
    ASSERT_TRUE(waitUntil([&] {
        if (banner->isShown() && (texts.isEmpty() || texts.last() != banner->text())) texts << banner->text();
        return _env.preferences().getBool(DataHandlers::kHasSyncedBefore);
    }));
    // value(0) gives an empty string when no text was caught, so that case fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(texts.value(0), QStringLiteral("Syncing your data for the first time..."));
    ASSERT_TRUE(waitUntil([&] { return !l.handlers().isMerging(); }));
    EXPECT_EQ(banner->text(), QStringLiteral("Sync completed successfully!"));
    // Newest first: d2 was created a day after d1.
    EXPECT_EQ(idsOf(l.state().boxes), QStringList({"d2", "d1"}));
    EXPECT_EQ(await(DeckStore(DatabaseService::instance()).getCardsForBox("d1")).size(), 2u);
    EXPECT_FALSE(shown<QWidget>("deckSpinner"));
    EXPECT_NE(rowOf("d1"), nullptr);
    // The completed banner hides by the fixture's manual clock, so no real time passes here.
    _env.clock().advance(DataHandlers::kCompletedBannerMs);
    EXPECT_FALSE(banner->isShown());

    // A refresh shows the spinner until its merge ends, without a banner.
    l.onRefresh();
    EXPECT_TRUE(shown<QWidget>("deckSpinner"));
    ASSERT_TRUE(waitUntil([&] { return !l.state().isLoading && !l.handlers().isMerging(); }));
    EXPECT_FALSE(shown<QWidget>("deckSpinner"));
    EXPECT_FALSE(banner->isShown());
}

TEST_F(DeckPhoneTest, AListThatGoesTakesItsCompletedBannerAndLeavesALaterOneShown) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")});
    HomeMainWidget &l = makeList(false);
    DeckSyncBanner *banner = DeckSyncBanner::of(nullptr);
    ASSERT_NE(banner, nullptr);
    // The list must go while its completed banner is still up, with the timed hide pending; the
    // clock is not moved until the list is deleted.
    ASSERT_TRUE(waitUntil([&] { return _env.preferences().getBool(DataHandlers::kHasSyncedBefore); }));
    ASSERT_TRUE(waitUntil([&] { return !l.handlers().isMerging(); }));
    ASSERT_TRUE(banner->isShown());
    EXPECT_EQ(banner->text(), QStringLiteral("Sync completed successfully!"));
    delete list;
    EXPECT_FALSE(banner->isShown());
    // A banner shown after the list has gone is not taken by the list's hide.
    banner->show(QStringLiteral("Syncing…"));
    // One millisecond past the time the old hide was due. Had it survived the list, it would now
    // take away the new banner.
    _env.clock().advance(DataHandlers::kCompletedBannerMs + 1);
    EXPECT_TRUE(banner->isShown());
}

TEST_F(DeckPhoneTest, TicksAndPullsMergeBehindTheListsBackWithoutOverlapping) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z"), seedDeck("d2", "art", "2026-01-02T00:00:00Z")});
    syncedBefore();
    HomeMainWidget &l = makeList();
    DeckSyncBanner *banner = DeckSyncBanner::of(nullptr);
    // Any toast left from the start is removed, so the null check below speaks of the tick alone.
    ToastService::hideCurrentToast();

    // The tick merges without banner or toast, and a deck gone from the
    // server leaves the local tables with its cards.
    ASSERT_EQ(await(DeckStore(DatabaseService::instance()).getCardsForBox("d1")).size(), 2u);
    // Deleted straight in the server's store, so the list can only learn of it by merging.
    server->services().store->exec("DELETE FROM decks WHERE box_ugid = 'd1'");
    int before = count("GET", "/v1/box/list/all");
    // The tick is reached through the class, not through this list; the list takes part by
    // listening to it.
    HomeMainWidget::refreshTick().bump();
    waitForMerges(before);
    EXPECT_EQ(idsOf(l.state().boxes), QStringList({"d2"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM box WHERE box_ugid = 'd1'"), qlonglong(0));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM card WHERE box_ugid = 'd1'"), qlonglong(0));
    EXPECT_FALSE(banner->isShown());
    EXPECT_EQ(ToastService::currentToast(), nullptr);

    // A pull finding one changed deck tells so.
    qserver::decks::touch(server->services(), "d2");
    before = count("GET", "/v1/box/list/all");
    auto pulled = launch(HomeMainWidgetTestAccess::handleRefresh(l));
    // Checked while the pull is still under way, before its task has ended.
    EXPECT_TRUE(shown<QWidget>("refreshIndicator"));
    ASSERT_TRUE(waitUntil([&] { return *pulled; }));
    EXPECT_FALSE(shown<QWidget>("refreshIndicator"));
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Updated 1 deck"));

    // A tick, a pull and another tick at once: one merge and one follow-up.
    before = count("GET", "/v1/box/list/all");
    // The first tick starts a merge. The pull and the second tick arrive while it runs and share a
    // single follow-up, so three triggers give two list requests, not three, and none is lost.
    HomeMainWidget::refreshTick().bump();
    auto again = launch(HomeMainWidgetTestAccess::handleRefresh(l));
    HomeMainWidget::refreshTick().bump();
    ASSERT_TRUE(waitUntil([&] { return *again && !l.handlers().isMerging(); }));
    settleStartedWork();
    EXPECT_EQ(count("GET", "/v1/box/list/all") - before, 2);
}

TEST_F(DeckPhoneTest, CategoriesPageOnlyByChipWhileClosedAndArchiveLoadsFromTheServer) {
    // One deck for each of two subjects, and an archived one that must stay out of the normal list
    // until it is restored.
    seed({seedDeck("m1", "math", "2026-01-01T00:00:00Z"),
          seedDeck("a1", "art", "2026-01-02T00:00:00Z"),
          {{"box_ugid", "old"}, {"box_title", "Old"}, {"box_image", "x"}, {"archived", true}, {"card_count", 1}}});
    syncedBefore();
    HomeMainWidget &l = makeList();
    const QStringList categories = l.state().categories;
    // The four are "Archive", "All" and one category per theme in use. The order of the two
    // subjects is left open, so the code below works with either as the last.
    ASSERT_EQ(categories.size(), 4);
    ASSERT_EQ(categories.mid(0, 2), QStringList({"Archive", "All"}));
    ASSERT_TRUE(categories.contains("art") && categories.contains("math"));
    PageSlider *pager = l.pager();
    // Index 1 is "All", the page the list starts on.
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_FALSE(pager->swipeEnabled());
    // A sideways drag with the menu closed turns nothing.
    const QPointer<SlidableRow> row = rowOf("a1");
    ASSERT_TRUE(row);
    QWidget *card = row->content();
    // 260 pixels to the left and only 4 down: clearly a sideways drag, long enough to turn a page
    // if swiping were on.
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(300, 60));
    QTest::mouseMove(card, QPoint(40, 64));
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(40, 64));
    EXPECT_EQ(pager->currentIndex(), 1);
    ASSERT_TRUE(row) << "the drag rebuilt the list";
    // The same drag may have pulled out the row's own drawer, so it is closed before the menu is
    // tried.
    row->close(false);

    HomeMainWidgetTestAccess::toggleCategoryMenu(l);
    EXPECT_TRUE(pager->swipeEnabled());
    ASSERT_TRUE(waitUntil([&] { return l.arrowTurn() == 0.5; }));
    // With the menu open a sideways drag belongs to the pager, so the rows give up their slide
    // actions.
    EXPECT_FALSE(rowOf("a1")->slideEnabled());
    // A chip slides the pager over, through every page on the way.
    const QString lastCategory = categories[3];
    QPushButton *lastChip = nullptr;
    // The chips were just added to a shown layout and become visible on the next turn of the loop.
    QCoreApplication::processEvents();
    for (QPushButton *chip : l.findChildren<QPushButton *>("categoryChip"))
        if (chip->isVisible() && chip->property("category") == lastCategory) lastChip = chip;
    ASSERT_NE(lastChip, nullptr);
    QStringList passed;
    QObject::connect(pager, &PageSlider::pageChanged, &l, [&](int i) { passed << l.state().categories[i]; });
    lastChip->click();
    ASSERT_TRUE(waitUntil([&] { return pager->currentIndex() == 3 && !pager->isSliding(); }));
    // From index 1 to index 3 the pager reports 2 and then 3, so both subject categories are
    // passed in order.
    EXPECT_EQ(passed, categories.mid(2, 2));
    EXPECT_EQ(l.state().selectedCategory, lastCategory);
    // Whichever subject came last, its own deck must be shown and the other subject's deck must
    // not.
    const bool math = lastCategory == "math";
    EXPECT_NE(rowOf(math ? "m1" : "a1"), nullptr);
    EXPECT_EQ(rowOf(math ? "a1" : "m1"), nullptr);

    // "Archive" asks the server again and shows the archived rows only.
    const int before = count("GET", "/v1/box/list/archived");
    l.onCategorySelected(QStringLiteral("Archive"));
    ASSERT_TRUE(waitUntil([&] { return !pager->isSliding() && shown<QWidget>("archivedRow"); }));
    EXPECT_GT(count("GET", "/v1/box/list/archived"), before);
    EXPECT_EQ(idsOf(UIBuilders::shownBoxes(l.state())), QStringList({"old"}));
    EXPECT_EQ(rowOf("m1"), nullptr);

    // Restore asks nothing and brings the deck back to the list.
    shown<QPushButton>("unarchiveButton")->click();
    ASSERT_TRUE(waitUntil([&] {
        return l.state().archivedBoxes.empty() && idsOf(l.state().boxes).contains("old") && !l.state().isLoading;
    }));
    EXPECT_EQ(last("PUT", "/v1/box/unarchive")["body"], nlohmann::json({{"boxUgid", "old"}}));
    EXPECT_EQ(overlay->topModal(), nullptr);
}

TEST_F(DeckPhoneTest, FoldersFilterMoveOnlyWhenTheFolderDiffersAndDeletingTheSelectedOneShowsAll) {
    // d1 is in the folder and d2 is not. As the newer deck d2 comes first, boxes[0] is d2 and
    // boxes[1] is d1.
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z", "f1"), seedDeck("d2", "art", "2026-01-02T00:00:00Z")},
         {{{"folder_ugid", "f1"}, {"folder_name", "Langs"}, {"folder_color", "#22c55e"}}});
    syncedBefore();
    HomeMainWidget &l = makeList();
    ASSERT_TRUE(waitUntil([&] { return l.state().folders.size() == 1; }));
    l.selectFolder(QStringLiteral("f1"));
    EXPECT_EQ(idsOf(UIBuilders::shownBoxes(l.state())), QStringList({"d1"}));

    // The deck's own folder only closes the sheet.
    const auto writes = [&] {
        // Anything but a GET counts as a write, so a move sent for the wrong deck is noticed
        // whatever its path.
        int n = 0;
        for (const auto &r : requests()) n += r["method"] != "GET";
        return n;
    };
    const int before = writes();
    // boxes[1] is d1, already in f1, so the option offered is marked as current and choosing it
    // must send nothing.
    auto own = launch(UIBuildersTestAccess::showMoveToFolderDialog(l, l.state().boxes[1]));
    QPushButton *option = modalButton("folderOption");
    ASSERT_NE(option, nullptr);
    ASSERT_TRUE(option->property("current").toBool());
    option->click();
    ASSERT_TRUE(waitUntil([&] { return *own; }));

    // A move asked after it has landed: a write for the first deck would
    // have been sent before it.
    auto into = launch(UIBuildersTestAccess::showMoveToFolderDialog(l, l.state().boxes[0]));
    modalButton("folderOption")->click();
    // The folder is still selected, so the shown list grows from one deck to two once d2 has been
    // moved into it.
    ASSERT_TRUE(waitUntil([&] { return *into && idsOf(UIBuilders::shownBoxes(l.state())).size() == 2; }));
    EXPECT_EQ(last("PUT", "/v1/folder/box/d2/move")["body"]["folderUgid"], "f1");
    EXPECT_EQ(writes() - before, 1) << "only the second move was sent";

    const int lists = count("GET", "/v1/box/list/all");
    // The deleted folder was the selected one. The selection has to be cleared with it, or the
    // list would filter by a folder that no longer exists and show nothing.
    EXPECT_TRUE(await(l.deleteFolder(QStringLiteral("f1"))));
    EXPECT_FALSE(l.state().selectedFolderUgid.has_value());
    EXPECT_TRUE(l.state().folders.isEmpty());
    EXPECT_EQ(count("GET", "/v1/box/list/all") - lists, 1);
    EXPECT_EQ(UIBuilders::shownBoxes(l.state()).size(), 2u);
}

TEST_F(DeckPhoneTest, DeleteFromTheOptionsSheetClosesItFirstAndASlideDeleteRefreshesWithoutAFailure) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z"), seedDeck("d2", "art", "2026-01-02T00:00:00Z")});
    syncedBefore();
    HomeMainWidget &l = makeList();

    // From the options sheet: the sheet goes, the confirmation comes.
    auto options = launch(UIBuilders::showBoxOptions(l, l.state().boxes[0]));
    QPushButton *entry = modalButton("optionDelete");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(topModalIs("boxOptionsSheet"));
    entry->click();
    ASSERT_NE(modalButton("confirmCancel"), nullptr);
    // The options task ends although the confirmation is still unanswered, which shows that the
    // first sheet does not wait beneath the second.
    ASSERT_TRUE(waitUntil([&] { return *options; }));  // the options sheet closed first
    EXPECT_TRUE(topModalIs("deleteBoxSheet"));
    modalButton("confirmCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return overlay->topModal() == nullptr; }));
    // Cancelling must not reach the server.
    EXPECT_EQ(count("DELETE", "/v1/box"), 0);

    // From the slide action: the drawer opens by a drag from the trailing edge.
    SlidableRow *row = rowOf("d1");
    ASSERT_NE(row, nullptr);
    QTest::mousePress(row->content(), Qt::LeftButton, {}, QPoint(300, 60));
    // The first move of 20 pixels lets the row take up the drag, and the next one brings it to
    // 100, past the drawer's width: a row 384 wide has a drawer of int(384 * 0.22) = 84.
    QTest::mouseMove(row->content(), QPoint(280, 61));
    QTest::mouseMove(row->content(), QPoint(200, 62));
    QTest::mouseRelease(row->content(), Qt::LeftButton, {}, QPoint(200, 62));
    // The row comes to rest exactly at the drawer's width, not at the 100 pixels dragged.
    ASSERT_TRUE(waitUntil([&] { return row->offset() == row->drawerWidth(); }));
    EXPECT_EQ(row->drawerWidth(), int(row->width() * 0.22));
    EXPECT_TRUE(nav->currentRoute()->page() == page);  // the drag opened no deck
    row->drawer()->findChild<QPushButton *>("slideDelete")->click();
    modalButton("confirmAction")->click();
    // The list is reloaded after the delete, so the wait covers both the missing deck and the end
    // of loading.
    ASSERT_TRUE(waitUntil([&] { return idsOf(l.state().boxes) == QStringList({"d2"}) && !l.state().isLoading; }));
    EXPECT_EQ(last("DELETE", "/v1/box")["body"], nlohmann::json({{"boxUgid", "d1"}}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM box WHERE box_ugid = 'd1'"), qlonglong(0));
    EXPECT_NE(ToastService::currentMessage(), QStringLiteral("Failed to delete deck. Please try again."));
}

TEST_F(DeckPhoneTest, ReorderModeDragsByTheHandleSavesTheOrderAndDoneLeavesIt) {
    // The creation times fall from a to c, so the list starts as a, b, c.
    seed({seedDeck("a", "math", "2026-01-04T00:00:00Z"), seedDeck("b", "art", "2026-01-03T00:00:00Z"),
          seedDeck("c", "math", "2026-01-02T00:00:00Z")});
    syncedBefore();
    HomeMainWidget &l = makeList();
    auto options = launch(UIBuilders::showBoxOptions(l, l.state().boxes[0]));
    modalButton("optionReorder")->click();
    ASSERT_TRUE(waitUntil([&] { return *options; }));
    ASSERT_TRUE(l.state().isReorderMode);
    EXPECT_TRUE(shown<QWidget>("reorderDoneButton"));
    EXPECT_FALSE(shown<QWidget>("categoryMenuButton"));
    EXPECT_FALSE(shown<QWidget>("newDeckButton"));
    EXPECT_EQ(visibleCount("dragHandle"), 3);

    // The target is a slot counted before the move: a leaves index 0 for slot 3, the end, which
    // gives b, c, a.
    UIBuilders::onReorder(l, 0, 3);
    EXPECT_EQ(idsOf(l.state().boxes), QStringList({"b", "c", "a"}));
    // Read through a new service on the same preferences, so the order was really stored and is
    // not only held by the list.
    EXPECT_EQ(BoxOrderService(_env.preferences()).getOrder(), QStringList({"b", "c", "a"}));
    // The order stays on this device.
    for (const auto &r : requests())
        EXPECT_EQ(r["path"].get<std::string>().find("order"), std::string::npos) << r["path"];

    shown<QPushButton>("reorderDoneButton")->click();
    EXPECT_FALSE(l.state().isReorderMode);
    EXPECT_TRUE(shown<QWidget>("categoryMenuButton"));
}

TEST_F(DeckPhoneTest, TheAddSheetOpensTheEditorOrTheLibraryAndATapOpensTheDeck) {
    seed({seedDeck("d1", "math", "2026-01-01T00:00:00Z")});
    syncedBefore();
    HomeMainWidget &l = makeList();
    auto sheet = launch(HomeMainWidgetTestAccess::showAddOptionsSheet(l));
    modalButton("addReadyDecks")->click();
    ASSERT_TRUE(waitUntil([&] { return *sheet; }));
    // The library entry only calls the callback given to the constructor, which counts here.
    EXPECT_EQ(libraryOpened, 1);

    auto create = launch(HomeMainWidgetTestAccess::showAddOptionsSheet(l));
    modalButton("addNewDeck")->click();
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page() != page; }));
    EXPECT_NE(qobject_cast<AddEditBox *>(nav->currentRoute()->page()), nullptr);
    // The editor is closed before the sheet's task is awaited, so no task is left open over a page
    // that is gone.
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return *create; }));

    auto tap = launch(l.onBoxTap(l.state().boxes[0]));
    // The tap's task and the route are both awaited, as a route of another name would mean the
    // wrong page opened.
    ASSERT_TRUE(waitUntil([&] { return *tap && nav->currentRoute()->name() == "deck"; }));
    nav->pop();
}

TEST(DeckPhoneReorder, AFilteredDropLandsBesideTheShownNeighbourAndKeepsTheOthersInPlace) {
    // m = math, a = art; folder f on m2 and a2.
    const Json decks = Json::array({{{"box_ugid", "m1"}, {"box_theme", "math"}},
                                    {{"box_ugid", "a1"}, {"box_theme", "art"}},
                                    {{"box_ugid", "m2"}, {"box_theme", "math"}, {"folder_ugid", "f"}},
                                    {{"box_ugid", "a2"}, {"box_theme", "art"}, {"folder_ugid", "f"}},
                                    {{"box_ugid", "m3"}, {"box_theme", "math"}},
                                    {{"box_ugid", "s1"}, {"box_theme", "spanish"}}});
    // One drop: the filter that decides which decks are shown, the move within that shown list,
    // and the order expected for the full list.
    struct Case {
        const char *name;
        const char *category;
        std::optional<QString> folder;
        int from, to;  // in the shown list; `to` is the slot before the move
        QStringList order;
    };
    // Positions count shown decks only, while the result covers all six. With "math" shown as m1,
    // m2, m3, moving 0 to slot 3 puts m1 right after m3, its new neighbour above, and a1, a2 and
    // s1 keep their order. With no shown deck above, the moved one goes just before the first
    // shown one, as in "folder: to the top", where a2 lands before m2 and not at the very front.
    const Case cases[] = {
        {"all: exactly that deck moves", "All", std::nullopt, 0, 3, {"a1", "m2", "m1", "a2", "m3", "s1"}},
        {"all: up", "All", std::nullopt, 4, 1, {"m1", "m3", "a1", "m2", "a2", "s1"}},
        {"subject: after the shown deck above", "math", std::nullopt, 0, 3, {"a1", "m2", "a2", "m3", "m1", "s1"}},
        {"subject: down by one", "math", std::nullopt, 0, 2, {"a1", "m2", "m1", "a2", "m3", "s1"}},
        {"subject: to the top", "math", std::nullopt, 2, 0, {"m3", "m1", "a1", "m2", "a2", "s1"}},
        {"only shown deck goes to the front", "spanish", std::nullopt, 0, 0, {"s1", "m1", "a1", "m2", "a2", "m3"}},
        {"folder: after its neighbour", "All", QStringLiteral("f"), 0, 2, {"m1", "a1", "a2", "m2", "m3", "s1"}},
        {"folder: to the top", "All", QStringLiteral("f"), 1, 0, {"m1", "a1", "a2", "m2", "m3", "s1"}},
        {"a drag past the end is clamped", "math", std::nullopt, 0, 9, {"a1", "m2", "a2", "m3", "m1", "s1"}},
        {"an unknown start changes nothing", "art", std::nullopt, 5, 0, {"m1", "a1", "m2", "a2", "m3", "s1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // reorderedBoxes() returns a new order and leaves `decks` alone, so each case starts from
        // the same list.
        EXPECT_EQ(idsOf(UIBuilders::reorderedBoxes(decks, QString::fromLatin1(c.category), c.folder, c.from, c.to)),
                  c.order);
    }
}

TEST(DeckPhoneRows, ProgressAndRowSizes) {
    // A total of 0 gives 0 instead of a division by zero, even when a section claims cards, as on
    // the next line.
    EXPECT_EQ(UIBuilders::calculateProgress(Json::object(), 0), 0);
    EXPECT_EQ(UIBuilders::calculateProgress(Json{{"section_2", 3}}, 0), 0);
    EXPECT_DOUBLE_EQ(UIBuilders::calculateProgress(Json{{"section_2", 5}}, 5), 20);
    // The values fit (n - 1) * 20 for a card in section n, averaged over the total: section 5
    // gives 80 and section 3 gives 40, so two cards make 60.
    EXPECT_DOUBLE_EQ(UIBuilders::calculateProgress(Json{{"section_5", 1}, {"section_3", 1}}, 2), 60);
    // Heights are cut to whole pixels, not rounded: 384 * 0.52 is 199.68 and gives 199. With the
    // flag set the row is narrower, 340 by 176.
    EXPECT_EQ(UIBuilders::rowSize(420, false), QSize(384, int(384 * 0.52)));
    EXPECT_EQ(UIBuilders::rowSize(420, true), QSize(340, int(340 * 0.52)));
}

}  // namespace deck_phone
}  // namespace quillory::test
