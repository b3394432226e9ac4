// The narrow deck list over the home screen against a seeded stand-in: the
// list, its menu rows, a row's slide actions, its sheets, reorder mode, the
// archive and the first-sync banner, in English and Arabic, and the list in
// the papercraft theme. Pictures are written when QUILLORY_SCREENSHOT_DIR is
// set; run the binary with QT_QPA_PLATFORM=xcb under a virtual display for a
// real window.
#include <gtest/gtest.h>

#include <QPushButton>

#include "app/features/decks/ui/deck_list_fixture.h"
#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app/features/decks/ui/decks_access.h"
#include "app_context.h"
#include "features/decks/data_handlers.h"
#include "features/decks/ui/deck_sync_banner.h"
#include "features/decks/ui/home_main_widget.h"
#include "features/decks/ui/page_slider.h"
#include "features/decks/ui/ui_builders.h"
#include "features/home/ui/home.screen.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/preferences.h"
#include "support/look_check.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/slidable_row.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// Runs the whole app in a 420 by 860 window over a seeded server and checks its drawing in one
// state after another. showHome() only waits until the list widget exists, so a test goes on to
// wait for loaded(), or for the banner, before its first picture. Animations, sheets and page
// slides are waited out by their end state and followed by a settle, since a picture taken midway
// would vary from run to run. The test parameter is the language code, which sets the app's
// language and ends each picture's name.
class DeckPhoneLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    struct Shown {
        std::unique_ptr<QuilloryApp> app;
        HomeMainWidget *list = nullptr;
    };
    // The home screen on its decks tab in a narrow window.
    Shown showHome(const QString &language, const QString &theme, bool syncedBefore = true) {
        // The decks, the session and the sync flag are in place before the app is built, so its
        // first load already meets them.
        seedLookDecks(server->services());
        useSessionOf("ada@example.com");
        _env.preferences().setBool(DataHandlers::kHasSyncedBefore, syncedBefore);
        Shown s;
        s.app = std::make_unique<QuilloryApp>(language, theme);
        s.app->resize(420, 860);
        s.app->show();
        s.app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        // An EXPECT, because gtest's ASSERT macros need a void function. After a timeout `list` is
        // still null, so callers must check it.
        EXPECT_TRUE(waitUntil([&] { return (s.list = s.app->findChild<HomeMainWidget *>()) != nullptr; },
                              std::chrono::seconds(20)));
        return s;
    }
    static bool loaded(HomeMainWidget *list) {
        // The null check comes first, so a list that was never found reads as not loaded. The
        // counts match the seed: three decks and two folders, with the archived deck held apart in
        // archivedBoxes.
        return list && !list->state().isLoading && !list->handlers().isMerging() && list->state().boxes.size() == 3 &&
               list->state().folders.size() == 2;
    }
    // Returns null when no modal appears in time; the wait's own result is dropped, so the caller
    // has to assert on the entry.
    static OverlayEntry *waitForModal(QuilloryApp &app) {
        OverlayEntry *entry = nullptr;
        waitUntil([&] {
            OverlayHost *host = OverlayHost::of(&app);
            entry = host ? host->topModal() : nullptr;
            return entry != nullptr;
        });
        settleStartedWork();
        return entry;
    }
    static SlidableRow *firstRow(HomeMainWidget &list) {
        // findChildren() also returns rows that are hidden, and a picture can only show a visible
        // one.
        for (SlidableRow *r : list.findChildren<SlidableRow *>())
            if (r->isVisible()) return r;
        return nullptr;
    }
};

TEST_P(DeckPhoneLook, ListSheetsAndModes) {
    const QString lang = QString::fromLatin1(GetParam());
    Shown s = showHome(lang, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return loaded(s.list); }, std::chrono::seconds(20)));
    settleStartedWork();
    QuilloryApp &app = *s.app;
    HomeMainWidget &list = *s.list;
    EXPECT_EQ(list.layoutDirection(), lang == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    EXPECT_TRUE(looksDrawn(app, "deck-phone-list-" + lang,
                           {{"homeMainWidget", {400, 600}}, {"newDeckButton", {200, 40}}, {"deckCard", {360, 180}}}));

    HomeMainWidgetTestAccess::toggleCategoryMenu(list);
    // Half a turn is where the arrow rests when the menu is open, and 0.0 when it is closed, so
    // these values mark the animation's end.
    ASSERT_TRUE(waitUntil([&] { return list.arrowTurn() == 0.5; }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(app, "deck-phone-menu-open-" + lang,
                           {{"categoryRow", {380, 45}}, {"folderRow", {380, 36}}, {"folderChip", {40, 20}}}));
    HomeMainWidgetTestAccess::toggleCategoryMenu(list);
    ASSERT_TRUE(waitUntil([&] { return list.arrowTurn() == 0.0; }));

    SlidableRow *row = firstRow(list);
    ASSERT_NE(row, nullptr);
    row->open(false);
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(app, "deck-phone-slide-actions-" + lang, {{"slideDrawer", {60, 150}}}));
    row->close(false);

    struct Sheet {
        const char *name;
        std::function<QCoro::Task<void>()> open;
    };
    // A copy that outlives the loop: the lambdas hold it by reference, and the list may replace
    // its boxes meanwhile.
    const Json first = list.state().boxes[0];
    const std::vector<Sheet> sheets = {
        {"deck-phone-options-sheet", [&] { return UIBuilders::showBoxOptions(list, first); }},
        {"deck-phone-move-sheet", [&] { return UIBuildersTestAccess::showMoveToFolderDialog(list, first); }},
        {"deck-phone-add-sheet", [&] { return HomeMainWidgetTestAccess::showAddOptionsSheet(list); }},
    };
    for (const Sheet &sheet : sheets) {
        // The task ends once its sheet is closed, so waiting for `done` at the bottom of the loop
        // keeps two sheets from overlapping.
        auto done = launch(sheet.open());
        OverlayEntry *entry = waitForModal(app);
        ASSERT_NE(entry, nullptr) << sheet.name;
        // Slid in all the way.
        ASSERT_TRUE(waitUntil([&] {
            // The sheet's bottom edge is measured in window coordinates. In a window 860 high, a
            // sheet of 300 at y 700 ends at 1000 and is still sliding; at y 560 it ends at 860 and
            // passes. The height test rules out content not laid out yet.
            QWidget *c = entry->content();
            return c && c->isVisible() && c->height() > 100 &&
                   c->mapTo(&app, QPoint(0, c->height())).y() <= app.height();
        })) << sheet.name;
        settleStartedWork();
        EXPECT_TRUE(looksDrawn(app, QString::fromLatin1(sheet.name) + "-" + lang)) << sheet.name;
        entry->close();
        ASSERT_TRUE(waitUntil([&] { return *done; })) << sheet.name;
    }

    // The flag alone changes only the state; onReorderModeChanged() has to follow each change for
    // the widget to take it up.
    list.state().isReorderMode = true;
    list.onReorderModeChanged();
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(app, "deck-phone-reorder-" + lang,
                           {{"reorderDoneButton", {300, 40}}, {"dragHandle", {40, 100}}, {"deckCard", {300, 150}}}));
    list.state().isReorderMode = false;
    list.onReorderModeChanged();

    list.onCategorySelected(QStringLiteral("Archive"));
    // The slide and the archive's loading end independently, so both are awaited.
    ASSERT_TRUE(waitUntil([&] { return !list.pager()->isSliding() && list.state().archivedBoxes.size() == 1; }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(app, "deck-phone-archive-" + lang, {{"archivedRow", {360, 50}}}));
}

TEST_P(DeckPhoneLook, FirstSyncBanner) {
    const QString lang = QString::fromLatin1(GetParam());
    Shown s = showHome(lang, QStringLiteral("default"), false);
    // Only the widget is required here: waiting for loaded() would let the sync end before its
    // banner is seen.
    ASSERT_NE(s.list, nullptr);
    DeckSyncBanner *banner = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        banner = DeckSyncBanner::of(s.list);
        return banner && banner->isShown();
    }));
    // The new screen's first layout, but not the sync's end: the stand-in is
    // quick enough to end it inside a settle.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(looksDrawn(*s.app, "deck-phone-first-sync-" + lang));
    ASSERT_TRUE(waitUntil([&] { return loaded(s.list); }, std::chrono::seconds(20)));
    settleStartedWork();
}

INSTANTIATE_TEST_SUITE_P(Languages, DeckPhoneLook, ::testing::Values("en", "ar"));

// Tests here run once, outside the language suite. They have no parameter and must not call
// GetParam(), so they pass the language themselves.
class DeckPhonePaperLook : public DeckPhoneLook {};

TEST_F(DeckPhonePaperLook, PapercraftList) {
    Shown s = showHome(QStringLiteral("en"), QStringLiteral("papercraft"));
    ASSERT_TRUE(waitUntil([&] { return loaded(s.list); }, std::chrono::seconds(20)));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*s.app, "deck-phone-list-papercraft-en", {{"deckCard", {360, 180}}}));
}

}  // namespace
}  // namespace quillory::test
