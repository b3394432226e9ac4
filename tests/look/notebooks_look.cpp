// The notebooks tab: the list with its badges, the filters, the empty list,
// a note's actions and the folder sheet, in English and Arabic, and the
// list on paper. Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <QVBoxLayout>

#include "app_context.h"
#include "config/look.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/notebooks_module.h"
#include "features/notebooks/ui/note_folder_dialog.h"
#include "features/notebooks/ui/notebooks_main.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Serves a list of notes and one of folders, shows NotebooksMain on a page with its own backdrop,
// and checks the rows, filters, empty state and modal sheets. serve must come before open, because
// open waits for the requests that the screen causes. The filters belong to the shared
// NoteProvider: a test sets them there and reads the result from the screen's shownNotes. Since
// that provider outlives the navigator, it is reset between the two halves of the second test and
// again in TearDown.
class NotebooksLook : public AppTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppTest::SetUp();
        lang = QString::fromLatin1(GetParam());
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(http.baseUrl()));
        ApiService::setToken(QStringLiteral("tok"));
        ApiService::setDeviceId(QStringLiteral("dev"));
        DatabaseService::instance().closeAndReset();
        context().localeProvider().setLocale(lang);
        MotionPrefs::setOverride(true);
    }
    void TearDown() override {
        closeModals();
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        ToastService::hideCurrentToast();
        // Comes after the navigator is gone and work has settled, so no screen is left to react
        // when the provider is emptied.
        context().notebooks().noteProvider().resetForLogout();
        context().themeProvider().setTheme(QStringLiteral("default"));
        context().localeProvider().setLocale(QStringLiteral("en"));
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        DatabaseService::instance().closeAndReset();
        AppTest::TearDown();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    std::string tr(const char *en, const char *arabic) const { return ar() ? arabic : en; }

    void serve(bool withNotes) {
        // Made an array explicitly: a default json value would be written as null, while the case
        // without notes has to send an empty list.
        nlohmann::json notes = nlohmann::json::array();
        if (withNotes) {
            const auto note = [&](const char *id, const std::string &title, const char *status, const char *type,
                                  const std::string &theme, const char *folder) {
                nlohmann::json n = {{"note_ugid", id},
                                    {"title", title},
                                    {"status", status},
                                    {"guide_length", type},
                                    {"time_created", "2026-12-01T10:00:00Z"}};
                // Theme and folder are left out of the note when not given, rather than sent as
                // empty or null. An empty string stands for no theme and nullptr for no folder.
                if (!theme.empty()) n["note_theme"] = theme;
                if (folder) n["folder_ugid"] = folder;
                // The conversion to std::string makes this compare the text; two const char
                // pointers would be compared by address.
                if (std::string(status) == "error") n["error_message"] = "could not read the file";
                return n;
            };
            notes.push_back(note("n1", tr("Photosynthesis and the light reactions", "التمثيل الضوئي"), "complete",
                                 "full_review", tr("Biology", "الأحياء"), "f1"));
            notes.push_back(note("n2", tr("Newton's laws of motion", "قوانين نيوتن للحركة"), "processing", "treemap",
                                 tr("Physics", "الفيزياء"), nullptr));
            notes.push_back(note("n3",
                                 tr("The French Revolution, causes and a very long title that is cut",
                                    "الثورة الفرنسية وأسبابها ونتائجها في أوروبا والعالم"),
                                 "error", "example_learning", tr("History", "التاريخ"), "f2"));
            // The one note without a theme. Its status is done where n1 has complete, so both
            // words occur in the list.
            notes.push_back(note("n4", tr("Derivatives", "المشتقات"), "done", "treemap", "", "f1"));
            notes.push_back(note("n5", tr("Cell division", "انقسام الخلية"), "pending", "full_review",
                                 tr("Biology", "الأحياء"), nullptr));
        }
        http.reply("GET", "/v1/note", 200, nlohmann::json{{"data", {{"notes", notes}}}}.dump());
        nlohmann::json folders = nlohmann::json::array();
        if (withNotes) {
            // The counts are written by hand and have to agree with the notes above: f1 holds n1
            // and n4, f2 holds n3, while n2 and n5 lie in no folder.
            folders.push_back({{"folder_ugid", "f1"},
                               {"folder_name", tr("Science", "العلوم")},
                               {"folder_color", "#22c55e"},
                               {"notes_count", 2}});
            folders.push_back({{"folder_ugid", "f2"},
                               {"folder_name", tr("Humanities", "الإنسانيات")},
                               {"folder_color", "#ec4899"},
                               {"notes_count", 1}});
        }
        http.reply("GET", "/v1/note-folder", 200, nlohmann::json{{"data", {{"folders", folders}}}}.dump());
    }
    NotebooksMain &open(QSize size = {720, 820}) {
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        new OverlayHost(nav.get());
        nav->show();
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("notebooksLookPage"));
        // A child widget does not paint its palette's Window colour by itself; without this the
        // backdrop chosen below would not show.
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        // The theme is read once, here, so a test must set it before open(). The colours carry no
        // alpha part, which QColor ignores in this form and takes as opaque.
        pal.setColor(QPalette::Window, context().themeProvider().themeName() == QLatin1String("papercraft")
                                           ? QColor(0xF5EEDC)
                                           : QColor(0x0B1A30));
        page->setPalette(pal);
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        screen = new NotebooksMain(context().notebooks(), page);
        column->addWidget(screen);
        nav->push(page);
        NoteProvider &p = context().notebooks().noteProvider();
        // Both conditions are needed. isLoading() may also be false before loading has begun, so
        // the wait also asks for proof that the folder request was sent.
        EXPECT_TRUE(waitUntil([&] { return !p.isLoading() && http.requestCount("GET", "/v1/note-folder") > 0; }));
        // A counted request only shows that the server has seen it; the settling gives the reply
        // time to reach the provider and the rows.
        settleStartedWork();
        return *screen;
    }
    void shot(const QString &name, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(400));
        EXPECT_TRUE(looksDrawn(*nav, name, parts)) << name.toStdString();
    }
    void closeModals() {
        settleStartedWork();
        while (OverlayHost *host = nav ? OverlayHost::of(nav.get()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
    }

    QString lang;
    HttpFixture http;
    QByteArray _savedBase;
    std::unique_ptr<Navigator> nav;
    NotebooksMain *screen = nullptr;
};

TEST_P(NotebooksLook, ListFiltersActionsAndFolders) {
    serve(true);
    NotebooksMain &s = open();
    EXPECT_EQ(s.shownNotes().size(), 5);
    EXPECT_NE(nav->findChild<QWidget *>(QStringLiteral("noteProcessing")), nullptr);
    EXPECT_NE(nav->findChild<QWidget *>(QStringLiteral("noteErrorBadge")), nullptr);
    shot(QStringLiteral("notebooks-list-") + lang, {{"notebooksHeader", {300, 56}},
                                                    {"noteItem", {300, 60}},
                                                    {"noteTypeBadge", {30, 12}},
                                                    {"noteProcessing", {12, 12}},
                                                    {"noteErrorBadge", {20, 8}}});

    s.toggleFilterMenu();
    // Set on the provider while the menu is open, so the picture shows the selected chip as well
    // as the shorter list.
    context().notebooks().noteProvider().setTypeFilter(QStringLiteral("full_review"));
    shot(QStringLiteral("notebooks-filters-") + lang, {{"notebooksThemeFilters", {200, 40}},
                                                       {"notebooksTypeFilters", {200, 40}},
                                                       {"notebooksFolderFilters", {200, 40}},
                                                       {"notebooksChipSelected", {30, 20}}});
    // Of the five notes, n1 and n5 are full_review; n2 and n4 are treemap and n3 is
    // example_learning. Comparing the lists checks the order too.
    EXPECT_EQ(s.shownNotes(), QStringList({"n1", "n5"}));

    // Filtered down to nothing: the empty state, though notes exist.
    context().notebooks().noteProvider().setFolderFilter(QStringLiteral("f2"));
    // The type filter is still set, and the two combine: f2 holds only n3, which is
    // example_learning, so no note passes both.
    shot(QStringLiteral("notebooks-empty-") + lang, {{"notebooksEmpty", {150, 60}}});
    // The two filters are cleared in different ways, the folder with nullopt and the type with
    // kAll. After this n1 is listed again for the steps below.
    context().notebooks().noteProvider().setFolderFilter(std::nullopt);
    context().notebooks().noteProvider().setTypeFilter(NoteProvider::kAll);
    // The call toggles, so this second one closes the menu opened above.
    s.toggleFilterMenu();

    s.showNoteActions(QStringLiteral("n1"));
    shot(QStringLiteral("note-actions-") + lang,
         {{"noteActions", {300, 150}}, {"noteActionRename", {100, 40}}, {"noteActionDelete", {100, 40}}});
    // Closed before the folder sheet opens, so that each picture has a single modal on top.
    closeModals();

    // Opened with the id of an existing folder, so the sheet is expected to offer deletion as well
    // as saving.
    s.showFolderDialog(QStringLiteral("f1"));
    shot(QStringLiteral("note-folder-sheet-") + lang, {{"noteFolderSheet", {300, 180}},
                                                       {"noteFolderName", {200, 40}},
                                                       {"noteFolderSave", {100, 40}},
                                                       {"noteFolderDelete", {40, 40}}});
    closeModals();
}

TEST_P(NotebooksLook, OnPaperAndWithoutNotes) {
    serve(true);
    context().themeProvider().setTheme(QStringLiteral("papercraft"));
    open();
    shot(QStringLiteral("notebooks-paper-") + lang, {{"noteItem", {300, 60}}, {"notebooksTitleBox", {200, 56}}});
    // The first screen is taken down before the theme, provider and replies change beneath it.
    // Without the provider reset, the five notes from the first half could still be there when the
    // empty lists are served.
    nav.reset();
    settleStartedWork();
    context().themeProvider().setTheme(QStringLiteral("default"));
    context().notebooks().noteProvider().resetForLogout();
    http.clear();
    serve(false);
    NotebooksMain &s = open();
    EXPECT_TRUE(s.shownNotes().isEmpty());
    EXPECT_NE(nav->findChild<QWidget *>(QStringLiteral("notebooksEmpty")), nullptr);
    s.toggleFilterMenu();
    // The check that follows expects a widget to be absent. Without settling first, it could pass
    // merely because the menu had not been built yet.
    settleStartedWork();
    // No folders: the new-folder button carries its label, and no subject row.
    EXPECT_EQ(nav->findChild<QWidget *>(QStringLiteral("notebooksThemeFilters")), nullptr);
}

// Two tests and two languages make four runs. The value is also the suffix of the picture names,
// so the runs do not overwrite each other's pictures.
INSTANTIATE_TEST_SUITE_P(Languages, NotebooksLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
