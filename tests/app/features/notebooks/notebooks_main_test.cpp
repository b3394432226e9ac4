// The notebooks tab against the stand-in: renaming, moving and deleting a
// note, and a folder made, recoloured and deleted, through the screen.
#include "features/notebooks/ui/notebooks_main.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/notebooks_module.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

// Each test gets a fresh window with NotebooksMain on top of a Navigator. Tests call the screen's
// show methods directly and then work the dialogs by object name, checking the provider for the
// client's view and serverNote() for what was really stored.
class NotebooksMainTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override {
        // n1 starts in the folder bio and n2 in none, so the tests can move a note in and out and
        // see what a deleted folder does to its note. The temporary stream closes at the end of
        // this statement, so the seed is complete on disk before its path is handed on.
        std::ofstream(dir.path() / "seed.json") << R"json({"accounts": [{"email": "ada@example.org",
            "note_folders": [{"folder_ugid": "bio", "folder_name": "Bio"}],
            "notes": [{"note_ugid": "n1", "title": "Cells", "folder_ugid": "bio"},
                      {"note_ugid": "n2", "title": "Forces"}]}]})json";
        options.seedFile = (dir.path() / "seed.json").string();
    }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        MotionPrefs::setOverride(true);
        nav = std::make_unique<Navigator>();
        nav->resize(720, 800);
        new OverlayHost(nav.get());
        nav->show();
        screen = new NotebooksMain(_env.context().notebooks());
        nav->push(screen);
        // The tests name notes and folders by id at once, so both lists must have arrived first. A
        // fatal failure here keeps the test body from running.
        ASSERT_TRUE(waitUntil([&] { return provider().folders().size() == 1 && provider().notes().size() == 2; }));
    }
    void TearDown() override {
        // The widgets go first, while the provider they show still holds its data. Started work is
        // settled next, and only then are the toast, the motion override and the provider put back
        // for the next test.
        nav.reset();
        settleStartedWork();
        ToastService::hideCurrentToast();
        MotionPrefs::setOverride(std::nullopt);
        provider().resetForLogout();
        AppServerTest::TearDown();
    }
    NoteProvider &provider() { return _env.context().notebooks().noteProvider(); }
    // An id that is not in the list gives a default Note, so a wait on a title just stays false
    // until the note is there.
    Note shown(const QString &id) {
        for (const Note &n : provider().notes())
            if (n.noteUgid == id) return n;
        return {};
    }
    // Null means that nothing visible has that name, so one helper serves checks for presence and
    // for absence. Work is settled first, so that a dialog just opened or closed has reached its
    // new state.
    template <typename W = QPushButton>
    W *find(const char *name) {
        settleStartedWork();
        // A closed sheet may linger until it is deleted: only what shows.
        for (W *w : nav->findChildren<W *>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Reads the note through a session of its own, so the answer is the server's copy and not what
    // the provider has cached.
    nlohmann::json serverNote(const std::string &id) {
        return call(signInWithGoogle("ada@example.org"), "GET", "/v1/note/" + id)["data"];
    }
    std::unique_ptr<Navigator> nav;
    NotebooksMain *screen = nullptr;
};

TEST_F(NotebooksMainTest, ANoteIsRenamedMovedAndDeleted) {
    screen->showNoteActions("n2");
    ASSERT_NE(find("noteActionRename"), nullptr);
    find("noteActionRename")->click();
    auto *field = find<QLineEdit>("noteRenameField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Forces");
    // Spaces only close the dialog without a call.
    field->setText("   ");
    find("noteRenameSave")->click();
    EXPECT_EQ(find<QLineEdit>("noteRenameField"), nullptr);
    screen->showRenameDialog("n2");
    // The outer spaces are dropped before saving: the provider and the server must both end with
    // "Motion".
    find<QLineEdit>("noteRenameField")->setText("  Motion ");
    find("noteRenameSave")->click();
    ASSERT_TRUE(waitUntil([&] { return shown("n2").title == "Motion"; }));
    EXPECT_EQ(serverNote("n2")["title"], "Motion");
    EXPECT_EQ(find<QLineEdit>("noteRenameField"), nullptr);

    screen->showMoveFolderSheet("n2");
    ASSERT_EQ(find("noteMoveOut"), nullptr) << "a note in no folder has nothing to leave";
    ASSERT_NE(find("noteMoveTo"), nullptr);
    // bio is the only folder, so the first visible button of this name can only mean bio.
    find("noteMoveTo")->click();
    ASSERT_TRUE(waitUntil([&] { return shown("n2").folderUgid == QStringLiteral("bio"); }));
    EXPECT_EQ(serverNote("n2")["folder_ugid"], "bio");
    screen->showMoveFolderSheet("n2");
    ASSERT_NE(find("noteMoveOut"), nullptr);
    find("noteMoveOut")->click();
    // Locally an absent folder and an empty id both count as no folder; the server has to answer
    // with a real null.
    ASSERT_TRUE(waitUntil([&] { return shown("n2").folderUgid.value_or(QString()).isEmpty(); }));
    EXPECT_TRUE(serverNote("n2")["folder_ugid"].is_null());

    screen->showDeleteConfirmation("n2");
    ASSERT_NE(find("notebookQuestionConfirm"), nullptr);
    find("notebookQuestionConfirm")->click();
    // Looks at the rows on the screen, not the provider's list, so it also proves that the screen
    // followed the deletion.
    ASSERT_TRUE(waitUntil([&] { return screen->shownNotes() == QStringList{"n1"}; }));
    call(signInWithGoogle("ada@example.org"), "GET", "/v1/note/n2", nullptr, 404);
}

TEST_F(NotebooksMainTest, AFolderIsMadeRecolouredAndDeletedWhileItsNotesStay) {
    screen->showFolderDialog();
    // The same button is checked here and pressed after the name and colour are set, so the dialog
    // must keep it and not build a new one.
    auto *save = find("noteFolderSave");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled()) << "no name yet";
    find<QLineEdit>("noteFolderName")->setText("  Chem ");
    // The object name ends in the colour without its hash sign: ec4899 here is stored as
    // "#ec4899".
    find("noteFolderColorec4899")->click();
    save->click();
    ASSERT_TRUE(waitUntil([&] { return provider().folders().size() == 2; }));
    // A new folder goes to the front of the list, which leaves bio last; the recolouring below
    // relies on that when it reads last().
    const NoteFolder made = provider().folders().first();
    EXPECT_EQ(made.folderName, "Chem");
    EXPECT_EQ(made.folderColor, "#ec4899");

    screen->showFolderDialog("bio");
    find("noteFolderColor3b82f6")->click();
    find("noteFolderSave")->click();
    ASSERT_TRUE(waitUntil([&] { return provider().folders().last().folderColor == "#3b82f6"; }));

    screen->showFolderDialog("bio");
    ASSERT_NE(find<QWidget>("noteFolderSheet"), nullptr);
    find("noteFolderDelete")->click();
    ASSERT_NE(find<QWidget>("notebookQuestion"), nullptr);
    // Cancelling the question keeps the sheet and the folder.
    find("notebookQuestionCancel")->click();
    ASSERT_NE(find<QWidget>("noteFolderSheet"), nullptr);
    ASSERT_NE(find("noteFolderDelete"), nullptr);
    find("noteFolderDelete")->click();
    find("notebookQuestionConfirm")->click();
    ASSERT_TRUE(waitUntil([&] { return provider().folders().size() == 1; }));
    EXPECT_EQ(find<QWidget>("noteFolderSheet"), nullptr);
    // Deleting the folder takes neither note with it. n1, which was in bio, only loses its folder
    // on the server.
    EXPECT_EQ(provider().notes().size(), 2);
    EXPECT_TRUE(serverNote("n1")["folder_ugid"].is_null());
}

}  // namespace
}  // namespace quillory::test
