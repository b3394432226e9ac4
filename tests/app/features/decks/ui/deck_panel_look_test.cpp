// The wide deck list over the home screen against a seeded stand-in: the
// panel, its menu rows, the deck menu and every sheet and page it opens, in
// English and Arabic, and the panel in the papercraft theme. Pictures are
// written when QUILLORY_SCREENSHOT_DIR is set; run the binary with
// QT_QPA_PLATFORM=xcb under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>

#include "app/features/decks/ui/deck_list_fixture.h"
#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app_context.h"
#include "features/decks/tablet_box_list_data.h"
#include "features/decks/ui/addedit.box.h"
#include "features/decks/ui/tablet_box_list_panel.h"
#include "features/home/ui/home.screen.h"
#include "features/home/ui/home_decks_tab.h"
#include "quillory_app.h"
#include "seed.h"
#include "support/animation_frames.h"
#include "support/look_check.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// The test parameter is the language code given to the app, "en" or "ar". The fixture builds the
// whole app rather than the bare panel, so the panel is reached through the home route as a user
// would reach it.
class DeckPanelLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    // The panel is a plain pointer into the app's widget tree, so it is valid only while app
    // lives. Keep the whole struct in the test rather than just the panel.
    struct Shown {
        std::unique_ptr<QuilloryApp> app;
        TabletBoxListPanel *panel = nullptr;
    };
    // Decks and session must be in place before the app is built, because the home screen fetches
    // as it opens. On a timeout this still returns, possibly with a null panel, so callers assert
    // the pointer first.
    Shown showHome(const QString &language, const QString &theme) {
        seedLookDecks(server->services());
        useSessionOf("ada@example.com");
        Shown s;
        s.app = std::make_unique<QuilloryApp>(language, theme);
        s.app->resize(1100, 780);
        s.app->show();
        s.app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        // The panel is looked up afresh on each poll because the route may not have built it yet.
        // The counts, 3 decks and 2 folders, are those of the seed; changing the seed means
        // changing them here.
        EXPECT_TRUE(waitUntil(
            [&] {
                s.panel = s.app->findChild<TabletBoxListPanel *>();
                return s.panel && !s.panel->data().isLoading() && s.panel->data().boxes().size() == 3 &&
                       s.panel->data().folders().size() == 2;
            },
            std::chrono::seconds(20)));
        settleStartedWork();
        return s;
    }
    // Returns null when no modal shows up in time, since the result of the wait is dropped; the
    // caller has to check. The host is looked up on each poll as it may not exist at first.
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
};

// Runs of rows inside a picture's border where something is drawn on its
// plain ground, at least 4 rows apart.
int inkBands(const QImage &picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    const QRgb ground = image.pixel(w / 2, 10);
    const auto inked = [&](int y) {
        for (int x = 24; x < w - 24; ++x) {
            const QRgb c = image.pixel(x, y);
            // The three channel differences are summed: 20 in each gives 60 and is still ground,
            // 21, 20 and 20 gives 61 and is ink. This lets faint shading pass.
            if (std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground)) +
                    std::abs(qBlue(c) - qBlue(ground)) >
                60)
                return true;
        }
        return false;
    };
    // The gap starts at 4 so the first inked row opens a band. Ink on rows 20 to 40 and again from
    // row 44 leaves 3 blank rows and stays one band; from row 45 it would be two.
    int bands = 0, gap = 4;
    for (int y = 8; y < h - 8; ++y) {
        if (inked(y)) {
            if (gap >= 4) ++bands;
            gap = 0;
        } else {
            ++gap;
        }
    }
    return bands;
}

TEST_P(DeckPanelLook, PanelSheetsAndPages) {
    const QString lang = QString::fromLatin1(GetParam());
    Shown s = showHome(lang, QStringLiteral("default"));
    ASSERT_NE(s.panel, nullptr);
    QuilloryApp &app = *s.app;
    TabletBoxListPanel &panel = *s.panel;
    // The saved order, the categories and the folders.
    QStringList ids;
    for (const Json &d : panel.data().boxes()) ids << QString::fromStdString(d["box_ugid"].get<std::string>());
    EXPECT_EQ(ids, QStringList({"d-es", "d-ma", "d-hi"}));
    EXPECT_EQ(panel.data().categories(), QStringList({"Archive", "All", "spanish", "math", "history"}));
    EXPECT_EQ(panel.layoutDirection(), lang == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    EXPECT_TRUE(
        looksDrawn(app, "deck-panel-" + lang,
                   {{"tabletBoxListPanel", {350, 500}}, {"deckCard", {300, 150}}, {"emptyDetailView", {300, 300}}}));

    panel.toggleCategoryMenu();
    // The height can pass 80 while the rows are still opening, so the button's turn must also have
    // arrived at exactly 0.5 before the picture is taken.
    ASSERT_TRUE(waitUntil([&] {
        return panel.findChild<QWidget *>("menuRows")->height() >= 80 &&
               panel.findChild<QWidget *>("categoryMenuButton")->property("turn").toDouble() == 0.5;
    }));
    EXPECT_TRUE(looksDrawn(app, "deck-panel-rows-open-" + lang,
                           {{"categoryRow", {300, 40}}, {"folderRow", {300, 36}}, {"folderChip", {40, 20}}}));

    // A menu is a popup window of its own, so it is grabbed by itself and not as part of the app.
    QMenu *menu = panel.showBoxMenu(panel.data().boxes()[0], app.mapToGlobal(QPoint(200, 260)));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    EXPECT_TRUE(isDrawn(menu->grab().toImage(), "deck-menu-" + lang));
    menu->close();

    // Holds a function and not a started task, so that each sheet opens only when the loop gets to
    // it.
    struct Sheet {
        const char *name;
        std::function<QCoro::Task<void>()> open;
    };
    const Json first = panel.data().boxes()[0];
    const std::vector<Sheet> sheets = {
        {"deck-move-sheet", [&] { return panel.showMoveToFolderDialog(first); }},
        {"deck-folder-dialog", [&] { return panel.openFolderDialog(panel.data().folders()[0]); }},
        {"deck-delete-confirm", [&] { return panel.deleteBox(first); }},
        {"deck-archive-sheet", [&] { return panel.archiveBox(first); }},
    };
    for (const Sheet &sheet : sheets) {
        // The task stays suspended while its sheet is up. Closing the entry without a choice lets
        // it end, and waiting for that keeps one sheet from being taken for the next.
        auto done = launch(sheet.open());
        OverlayEntry *entry = waitForModal(app);
        ASSERT_NE(entry, nullptr) << sheet.name;
        EXPECT_TRUE(looksDrawn(app, QString::fromLatin1(sheet.name) + "-" + lang)) << sheet.name;
        entry->close();
        ASSERT_TRUE(waitUntil([&] { return *done; })) << sheet.name;
    }

    for (const bool edit : {false, true}) {
        auto done = launch(edit ? panel.editBox(first) : panel.addBox());
        AddEditBox *editor = nullptr;
        // The cast gives null until the current route's page is the editor, so the poll covers the
        // time the navigation takes.
        ASSERT_TRUE(waitUntil([&] {
            editor = qobject_cast<AddEditBox *>(app.navigator().currentRoute()->page());
            return editor != nullptr;
        }));
        ASSERT_TRUE(stepAnimationsUntil([&] { return editor->graphicsEffect() == nullptr; }));  // faded in
        if (!edit) {
            // With no subject yet, the preview's hand stands above its hint.
            QWidget *preview = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                preview = editor->findChild<QWidget *>(QStringLiteral("livePreview"));
                return preview && preview->isVisible() && preview->width() > 100;
            }));
            EXPECT_EQ(inkBands(preview->grab().toImage()), 2);
            // The handler takes a position in the filtered subjects, not a name, hence the lookup.
            editor->onIconSelected(int(editor->filteredSubjects().indexOf("biology")));
        }
        settleStartedWork();
        EXPECT_TRUE(
            looksDrawn(app, QStringLiteral("deck-editor-%1-").arg(edit ? "edit" : "create") + lang,
                       {{"editorLeftPanel", {370, 500}}, {"subjectTile", {100, 60}}, {"livePreview", {300, 180}}}));
        // Leaving the page is what ends the launched add or edit task; the next round starts from
        // the panel again.
        app.navigator().pop();
        ASSERT_TRUE(waitUntil([&] { return *done; }));
    }
}

// The whole test runs once per language, and the language ends each picture's name so the runs
// don't overwrite each other.
INSTANTIATE_TEST_SUITE_P(Languages, DeckPanelLook, ::testing::Values("en", "ar"));

// A suite of its own, so the papercraft test runs once as a plain TEST_F. GetParam() has no value
// here and must not be called.
class DeckPanelPaperLook : public DeckPanelLook {};

TEST_F(DeckPanelPaperLook, PapercraftPalette) {
    Shown s = showHome(QStringLiteral("en"), QStringLiteral("papercraft"));
    ASSERT_NE(s.panel, nullptr);
    s.panel->toggleCategoryMenu();
    ASSERT_TRUE(waitUntil([&] { return s.panel->findChild<QWidget *>("menuRows")->height() >= 80; }));
    EXPECT_TRUE(
        looksDrawn(*s.app, "deck-panel-papercraft-en", {{"tabletBoxListPanel", {350, 500}}, {"deckCard", {300, 150}}}));
    const QImage picture = s.panel->grab().toImage();
    const QColor paper = picture.pixelColor(picture.width() / 2, picture.height() - 10);
    EXPECT_GT(paper.red(), 200) << paper.name().toStdString();  // cream, not the dark panel
}

}  // namespace
}  // namespace quillory::test
