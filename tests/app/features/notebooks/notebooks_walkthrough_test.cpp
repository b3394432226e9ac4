// The notebooks in a window, signed in against the stand-in, driven as a
// user drives them: the header opens the type sheet, "Topic Tree" the
// wizard; a title is typed, a PDF picked in the file dialog under an
// upper-case name, a subject chosen; Generate makes the note, whose page
// shows its sections once ready; an answer is revealed, an edit saved and
// kept, and the drawer lists the PDF with its size.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/note.service.h"
#include "features/notebooks/notebooks_module.h"
#include "features/notebooks/ui/add_note_wizard.h"
#include "features/notebooks/ui/note_detail.h"
#include "features/notebooks/ui/notebooks_main.h"
#include "features/notebooks/ui/section_card.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

// A real PDF from a system package. Where it is not installed the test is skipped, not failed.
constexpr const char *kShippedPdf = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";

class NotebooksWalkthroughTest : public AppServerTest {
protected:
    // The server writes its requests to a log, from which the test later reads the body that the
    // wizard sent.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        // The skip leaves SetUp at once, but TearDown still runs. The base SetUp must therefore
        // come before it, and TearDown has to cope with a nav that was never made.
        if (!QFile::exists(QString::fromLatin1(kShippedPdf))) GTEST_SKIP() << "libtasn1-doc is not installed";
        useSessionOf("ada@example.org");
        MotionPrefs::setOverride(true);
        nav = std::make_unique<Navigator>();
        nav->resize(760, 860);
        // The overlays run on the environment's clock, the same one that the test moves forward by
        // hand.
        new OverlayHost(nav.get(), _env.clock());
        nav->show();
        screen = new NotebooksMain(_env.context().notebooks());
        nav->push(screen);
        ASSERT_TRUE(waitUntil([&] { return !provider().isLoading(); }));
    }
    void TearDown() override {
        // The window is destroyed before the provider is reset, with started work settled in
        // between, so no page is left showing data that is being cleared.
        nav.reset();
        settleStartedWork();
        ToastService::hideCurrentToast();
        MotionPrefs::setOverride(std::nullopt);
        provider().resetForLogout();
        AppServerTest::TearDown();
    }
    NoteProvider &provider() { return _env.context().notebooks().noteProvider(); }
    // The shown widget of that name on the window or in a dialog of it.
    template <typename W = QWidget>
    W *shown(const char *name) {
        settleStartedWork();
        // Searches below each top-level window, since the file dialog is a window of its own.
        // findChildren does not test the window it starts from, so a dialog is found through its
        // parent.
        for (QWidget *top : QApplication::topLevelWidgets())
            for (W *w : top->findChildren<W *>(QString::fromLatin1(name)))
                if (w->isVisible()) return w;
        return nullptr;
    }
    // Sends a real mouse press and release to the middle of the widget, so it also works on
    // widgets that are not buttons. On null the assertion fails the test but returns only from
    // this helper, and the test body goes on.
    void click(QWidget *w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settleStartedWork();
    }

    std::unique_ptr<Navigator> nav;
    NotebooksMain *screen = nullptr;
};

TEST_F(NotebooksWalkthroughTest, FromTheHeaderToAnEditedGuide) {
    const QString picked = QString::fromStdString((dir.path() / "LIBTASN1.PDF").string());
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kShippedPdf), picked));

    click(shown("notebooksTitleBox"));
    ASSERT_NE(shown("noteTypeSheet"), nullptr);
    click(shown("noteType_treemap"));
    // The wizard is waited for and not looked up once, because the type sheet has to close before
    // it opens.
    ASSERT_TRUE(waitUntil([&] { return shown("addNoteWizard") != nullptr; }));
    EXPECT_EQ(shown("noteTypeSheet"), nullptr) << "the sheet closed first";
    auto *wizard = shown<AddNoteWizard>("addNoteWizard");

    auto *title = shown<QLineEdit>("noteWizardTitle");
    ASSERT_NE(title, nullptr);
    // focusWidget() gives the child that last took the focus inside the wizard, so this does not
    // depend on the window being active.
    EXPECT_EQ(wizard->focusWidget(), title) << "the title has the keyboard at open";
    // The spaces around the title must be gone in the request, where "ASN.1 in C" is expected.
    QTest::keyClicks(title, "  ASN.1 in C  ");
    click(shown("noteFileTarget"));
    QFileDialog *dialog = nullptr;
    // The condition also stores the dialog it finds, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (dialog = shown<QFileDialog>("noteFileDialog")) != nullptr; }));
    EXPECT_TRUE(dialog->nameFilters().join(' ').contains("*.PDF"));
    // Qt's own dialog has a line edit of this name, and typing the path there is what a user would
    // do. The other branch covers a dialog without it.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        QTest::keyClicks(name, picked);
        QTest::keyClick(name, Qt::Key_Return);
    } else {
        dialog->selectFile(picked);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    }
    ASSERT_TRUE(waitUntil([&] { return wizard->files() == QStringList{picked}; }));

    // Marks the end of the log before the wizard is finished, so that only later requests are read
    // below.
    const size_t from = logSize();
    click(shown("noteWizardFooter"));  // English stays
    click(shown("noteWizardFooter"));
    EXPECT_EQ(wizard->language(), "en");
    // The same footer button leads through the wizard. After two presses the subject is picked,
    // and the third press ends on the new note's page.
    click(shown("noteSubject_computer"));
    click(shown("noteWizardFooter"));
    NoteDetail *detail = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (detail = shown<NoteDetail>("noteDetail")) != nullptr; }));
    EXPECT_EQ(shown("addNoteWizard"), nullptr);
    // Other requests may stand in the log as well, so only the one that creates the note is
    // checked. The chosen type travels in the guideLength field: noteType_treemap becomes
    // "treemap".
    for (const auto &e : requestLogEntries(requestLogPath(), from))
        if (e["method"] == "POST" && e["path"] == "/v1/note") {
            EXPECT_EQ(e["body"]["title"], "ASN.1 in C");
            EXPECT_EQ(e["body"]["guideLength"], "treemap");
        }
    const QString id = detail->noteUgid();
    // Asks the server's database directly. The file must keep its upper-case name and still be
    // stored as a PDF by type.
    const auto files = server->services().store->query(
        "SELECT original_filename, mime_type FROM note_files WHERE note_ugid = ?", {id.toStdString()});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(qserver::asText(files[0][0]), "LIBTASN1.PDF");
    EXPECT_EQ(qserver::asText(files[0][1]), "application/pdf");
    ASSERT_TRUE(waitUntil([&] { return detail->state() == NoteDetail::State::Processing; }));

    // Its sections come without a tap once the stand-in is done.
    now += 60;
    ASSERT_TRUE(waitUntil([&] {
        // Each try moves the client's clock on by one poll interval, so the next poll falls due
        // without any real waiting.
        _env.clock().advance(NoteProvider::kPollMs);
        return detail->state() == NoteDetail::State::Guide && !detail->cards().isEmpty();
    }));

    SectionCard *asked = nullptr;
    // The loop does not stop at the first match, so the last question card is the one used.
    for (SectionCard *c : detail->cards())
        if (c->isQuestion()) asked = c;
    ASSERT_NE(asked, nullptr) << "the stand-in's guides hold questions";
    click(asked->findChild<QWidget *>(QStringLiteral("sectionAnswerToggle")));
    EXPECT_TRUE(asked->answerShown());

    SectionCard *first = detail->cards().first();
    click(first->findChild<QWidget *>(QStringLiteral("sectionEditToggle")));
    ASSERT_TRUE(first->editing());
    // With everything selected, typing replaces the old text, so the section holds exactly the
    // typed sentence and can be compared whole after the restart.
    first->editor()->selectAll();
    QTest::keyClicks(first->editor(), "Kept after a restart.");
    click(first->findChild<QWidget *>(QStringLiteral("sectionEditSave")));
    // Editing ends some time after the click, once the save is through. The window must not be
    // torn down before that.
    ASSERT_TRUE(waitUntil([&] { return !first->editing(); }));

    click(shown("noteViewFiles"));
    QWidget *drawer = shown("noteFilesDrawer");
    ASSERT_NE(drawer, nullptr);
    QStringList texts;
    for (QLabel *l : drawer->findChildren<QLabel *>()) texts.append(l->text());
    // The expected size comes from the provider and not from a fixed number, because the PDF's
    // length depends on the installed package.
    const QString size = provider().selectedNoteFiles().value(0).fileSizeFormatted();
    EXPECT_FALSE(size.isEmpty());
    EXPECT_TRUE(texts.contains("LIBTASN1.PDF") && texts.contains(size)) << texts.join(", ").toStdString();

    // Started again offline: the page shows the saved edit from the local copy.
    nav.reset();
    settleStartedWork();
    provider().resetForLogout();
    // From here GET requests under /v1 get no answer, so the text found at the end can only come
    // from the local copy.
    server->services().faults.set({*qserver::parseFaultRule("GET /v1/* drop")});
    // The provider was emptied above, so the local notes must be read back before a page is opened
    // for the id.
    await(provider().loadLocalNotes());
    nav = std::make_unique<Navigator>();
    new OverlayHost(nav.get(), _env.clock());
    nav->resize(760, 860);
    nav->show();
    auto *again = new NoteDetail(_env.context().notebooks(), id);
    nav->push(again);
    ASSERT_TRUE(waitUntil([&] { return again->state() == NoteDetail::State::Guide; }));
    EXPECT_EQ(again->cards().first()->section().content, "Kept after a restart.");
}

}  // namespace
}  // namespace quillory::test
