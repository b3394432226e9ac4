// The add-note wizard: its rules for sources, steps and subjects, then
// Generate against the stand-in, and a failed attach rolled back.
#include "features/notebooks/ui/add_note_wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/note.service.h"
#include "features/notebooks/note_folder.service.h"
#include "features/notebooks/note_subjects.h"
#include "features/notebooks/notebooks_module.h"
#include "features/notebooks/ui/note_widgets.h"
#include "l10n/texts/todo_texts.h"
#include "providers/locale.provider.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

class AddNoteWizardTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override {
        // The tests read this log to see which requests went out.
        options.requestLogFile = requestLogPath();
        // With a limit of 1 MB, a file of 2 MB is enough to be refused.
        options.notes.maxFileMb = 1;
    }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // This setting is not part of the fixture, so TearDown has to clear it again or it would
        // reach the next test.
        MotionPrefs::setOverride(true);
        nav = std::make_unique<Navigator>();
        nav->resize(720, 820);
        new OverlayHost(nav.get(), _env.clock());
        nav->show();
        // A plain page lies below the wizard, so a depth of 1 means that the wizard has closed.
        nav->push(new QWidget);
    }
    void TearDown() override {
        // The pages go first, while the provider and the locale they use are still as the test
        // left them.
        nav.reset();
        settleStartedWork();
        ToastService::hideCurrentToast();
        MotionPrefs::setOverride(std::nullopt);
        provider().resetForLogout();
        _env.context().localeProvider().setLocale(QStringLiteral("en"));
        AppServerTest::TearDown();
    }
    NoteProvider &provider() { return _env.context().notebooks().noteProvider(); }
    // The pointer is good only while the page is on the navigator. The type passed in ends up as
    // the draft's guideLength.
    AddNoteWizard *open(const QString &type = QStringLiteral("treemap")) {
        auto *w = new AddNoteWizard(_env.context().notebooks(), type);
        nav->push(w);
        return w;
    }
    // A one-page PDF with a line of text.
    QString pdf(const QString &name) {
        const QString path = QString::fromStdString((dir.path() / name.toStdString()).string());
        QPdfWriter writer(path);
        // Declared after the writer, so it is destroyed first; the page is finished and the file
        // written by the time the caller gets the path.
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Light bends through a lens."));
        return path;
    }
    // The content is plain x bytes whatever the name says, so it serves tests about name, size or
    // a failing upload, not about a readable document.
    QString file(const QString &name, qint64 bytes = 64) {
        const QString path = QString::fromStdString((dir.path() / name.toStdString()).string());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        return path;
    }
    // These files are never created; the paths serve only the rules for counting and keeping
    // sources.
    static QStringList paths(const char *prefix, int n) {
        QStringList out;
        for (int i = 0; i < n; ++i) out.append(QStringLiteral("/tmp/%1%2.pdf").arg(QLatin1String(prefix)).arg(i));
        return out;
    }
    // The prefix tells two choices apart: "c" gives c0, c1 and so on, "d" gives d0.
    static QList<CloudFile> cloud(int n, const char *prefix = "c") {
        QList<CloudFile> out;
        for (int i = 0; i < n; ++i) {
            CloudFile f;
            f.fileUgid = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
            f.originalFilename = f.fileUgid + QStringLiteral(".pdf");
            out.append(f);
        }
        return out;
    }
    QLineEdit *field(AddNoteWizard *w, const char *name) {
        return w->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // Title, a PDF, two steps on and a subject: Generate is next.
    void fillIn(AddNoteWizard *w, const QString &title, const QStringList &files) {
        // The title and the files come first, because Continue stays off without them. The two
        // presses then lead to the subject step.
        field(w, "noteWizardTitle")->setText(title);
        w->addFiles(files);
        w->pressFooter();
        w->pressFooter();
        w->chooseSubject(QStringLiteral("physics"));
    }
    QString snackText() {
        // Uses isHidden, which tells whether the bar itself was hidden, so the result does not
        // depend on the window being on screen. With no bar showing, the text is empty.
        for (QWidget *bar : nav->findChildren<QWidget *>(QStringLiteral("noteSnackBar")))
            if (!bar->isHidden())
                if (auto *text = bar->findChild<QLabel *>(QStringLiteral("noteSnackText"))) return text->text();
        return {};
    }
    // Looks in the app's own list; whether the server still has the note is asked separately.
    bool listed(const QString &id) {
        for (const Note &n : provider().notes())
            if (n.noteUgid == id) return true;
        return false;
    }

    std::unique_ptr<Navigator> nav;
};

TEST_F(AddNoteWizardTest, SourcesStepsAndSubjectsFollowTheirRules) {
    // The app is set to Arabic to show that the wizard's language does not follow it.
    _env.context().localeProvider().setLocale(QStringLiteral("ar"));
    AddNoteWizard *w = open();
    EXPECT_EQ(w->language(), "en") << "whatever the app's language";
    EXPECT_EQ(w->focusWidget(), field(w, "noteWizardTitle"));

    // A title of spaces keeps Continue off in every mode, each with a source.
    field(w, "noteWizardTitle")->setText("   ");
    // All three modes get a source here, so the title of spaces is the one thing that keeps the
    // footer off.
    w->addFiles(paths("a", 7));
    w->setCloudFiles(cloud(1));
    field(w, "noteWizardLink")->setText("https://youtu.be/x");
    for (auto mode : {NoteDraft::Source::Files, NoteDraft::Source::Link, NoteDraft::Source::Cloud}) {
        w->setSource(mode);
        EXPECT_FALSE(w->footerEnabled());
    }
    field(w, "noteWizardTitle")->setText(" Waves ");

    // 7 and then 5 keep the first 7 and the first 3 of the new ones.
    w->setSource(NoteDraft::Source::Files);
    w->addFiles(paths("b", 5));
    EXPECT_EQ(w->files(), paths("a", 7) + paths("b", 3));
    auto *target = w->findChild<NoteTile *>(QStringLiteral("noteFileTarget"));
    EXPECT_FALSE(target->isEnabled()) << "ten files: the target takes no taps";
    // Ten less one leaves nine, so there is room again and the target comes back.
    w->removeFile(0);
    EXPECT_TRUE(target->isEnabled());
    w->addFiles({QString()});
    EXPECT_EQ(w->files().size(), 9) << "an entry without a path changes nothing";

    // Twelve from the cloud keep ten; a second choice replaces the first.
    w->setCloudFiles(cloud(12));
    EXPECT_EQ(w->cloudFiles().size(), 10);
    w->setCloudFiles(cloud(2, "d"));
    ASSERT_EQ(w->cloudFiles().size(), 2);
    EXPECT_EQ(w->cloudFiles().first().fileUgid, "d0");

    // The link alone decides in its mode; only the link is sent.
    w->setSource(NoteDraft::Source::Link);
    // The bool tells whether the link is accepted. A leading space and a scheme in capitals are
    // refused, while an address without a video and one without a scheme pass. The last row stays
    // in the field and is what the draft is checked for below.
    const std::vector<std::pair<const char *, bool>> links = {{" https://youtu.be/x", false},
                                                              {"HTTPS://youtu.be/x", false},
                                                              {"https://youtu.be/", true},
                                                              {"youtube.com/watch?v=q  ", true}};
    for (const auto &[link, ok] : links) {
        field(w, "noteWizardLink")->setText(link);
        EXPECT_EQ(w->linkInvalid(), !ok) << link;
        EXPECT_EQ(w->footerEnabled(), ok) << link;
    }
    EXPECT_EQ(w->draft().link, "youtube.com/watch?v=q");
    // Files and a cloud file are still picked, but only the source of the chosen mode counts.
    EXPECT_EQ(w->draft().sourcesSent(), 1);
    field(w, "noteWizardLink")->setText("");
    EXPECT_FALSE(w->linkInvalid()) << "an empty link is no error";
    EXPECT_FALSE(w->footerEnabled());
    w->setSource(NoteDraft::Source::Files);
    EXPECT_TRUE(w->footerEnabled());
    // The file rows are looked up only after the work started by the change of mode is done.
    settleStartedWork();
    auto *row = w->findChild<QWidget *>(QStringLiteral("noteFileRow0"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible()) << "the picked files show again";

    w->pressFooter();
    EXPECT_EQ(w->step(), 1);
    w->pressFooter();
    EXPECT_EQ(w->step(), 2);
    EXPECT_FALSE(w->footerEnabled()) << "no subject yet";
    w->chooseSubject(QStringLiteral("math"));
    // The change of category hides the chosen subject's tile, but the choice stays and the footer
    // with it.
    w->setCategory(QStringLiteral("arts"));
    EXPECT_EQ(w->subject(), QStringLiteral("math"));
    EXPECT_TRUE(w->footerEnabled());
    // isVisibleTo asks about the tile in relation to the wizard, so it holds whether or not the
    // window itself is showing.
    EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("noteSubject_math"))->isVisibleTo(w));
    EXPECT_TRUE(w->findChild<QWidget *>(QStringLiteral("noteSubject_film"))->isVisibleTo(w));
    EXPECT_EQ(w->draft().title, "Waves");
    EXPECT_EQ(w->draft().guideLength, "treemap");
}

TEST_F(AddNoteWizardTest, TheKeyboardMovesInReadingOrderAndEscapeCloses) {
    AddNoteWizard *w = open();
    nav->activateWindow();
    QWidget *title = field(w, "noteWizardTitle");
    title->setFocus();
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        // The key goes to the widget that has the application's focus, or to the title if none has
        // it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : title, Qt::Key_Tab);
        order.append(w->focusWidget() ? w->focusWidget()->objectName() : QString());
    }
    EXPECT_EQ(order, QStringList({"noteModeFiles", "noteModeLink", "noteModeCloud", "noteFileTarget"}));
    w->findChild<QWidget *>(QStringLiteral("noteModeLink"))->setFocus();
    QTest::keyClick(w->findChild<QWidget *>(QStringLiteral("noteModeLink")), Qt::Key_Space);
    EXPECT_EQ(w->source(), NoteDraft::Source::Link);
    // Sent to the text field, so Escape has to work from inside an input and not just on the page
    // itself.
    QTest::keyClick(field(w, "noteWizardLink"), Qt::Key_Escape);
    settleStartedWork();
    EXPECT_EQ(nav->depth(), 1) << "Escape closes the page";
}

TEST_F(AddNoteWizardTest, GenerateCreatesOneNoteAndOpensIt) {
    AddNoteWizard *w = open();
    QString opened;
    w->onCreated = [&](const QString &id) { opened = id; };
    // The spaces around the title and the ending in capitals are deliberate: the title must arrive
    // trimmed, the file name unchanged and still known as a PDF.
    fillIn(w, QStringLiteral("  Optics  "), {pdf(QStringLiteral("LENSES.PDF"))});
    // Marks the place in the log, so that requests from the sign-in and setup are not counted.
    const size_t from = logSize();
    // Two quick taps: one note.
    w->pressFooter();
    EXPECT_TRUE(w->isCreating());
    EXPECT_FALSE(w->footerEnabled());
    // Calls the handler directly although the footer is off, so the wizard itself must refuse a
    // second run.
    w->pressFooter();
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    const auto log = requestLogEntries(requestLogPath(), from);
    int creates = 0;
    // The path is compared in full, so the upload to /v1/note/<id>/files does not count as a
    // second create.
    for (const auto &e : log)
        if (e["method"] == "POST" && e["path"] == "/v1/note") {
            ++creates;
            EXPECT_EQ(e["body"]["title"], "Optics");
            EXPECT_EQ(e["body"]["guideLength"], "treemap");
            EXPECT_EQ(e["body"]["noteTheme"], "physics");
            EXPECT_EQ(e["body"]["outputLanguage"], "en");
        }
    EXPECT_EQ(creates, 1);
    EXPECT_TRUE(requestsSince(from).contains("POST /v1/note/" + opened + "/files"));
    EXPECT_TRUE(provider().isPolling(opened));
    EXPECT_TRUE(waitUntil([&] { return nav->depth() == 1; })) << "the wizard closed";
    // Asks the server itself, so the file is checked as stored and not as the app believes it to
    // be.
    const auto note = call(signInWithGoogle("ada@example.org"), "GET", "/v1/note/" + opened.toStdString())["data"];
    ASSERT_EQ(note["files"].size(), 1u);
    EXPECT_EQ(note["files"][0]["mime_type"], "application/pdf");
    EXPECT_EQ(note["files"][0]["original_filename"], "LENSES.PDF");
}

TEST_F(AddNoteWizardTest, AnUploadRefusedWithoutAMessageIsRolledBack) {
    // The pattern matches the upload below /v1/note/ but not the create at /v1/note. The note is
    // therefore made first and only its upload fails.
    server->services().faults.set({*qserver::parseFaultRule("POST /v1/note/* 413-bare")});
    AddNoteWizard *w = open();
    fillIn(w, QStringLiteral("Optics"), {file(QStringLiteral("a.pdf"))});
    const size_t from = logSize();
    w->pressFooter();
    ASSERT_TRUE(waitUntil([&] { return !w->isCreating(); }));
    // The refusal brings no text of its own, so the wizard falls back to a message with the
    // status.
    EXPECT_EQ(snackText(), "Upload failed (413)");
    QString id;
    // The wizard does not report the id of a failed note, so it is taken from the delete request,
    // which also proves that the rollback was sent.
    for (const QString &line : requestsSince(from))
        if (line.startsWith("DELETE /v1/note/")) id = line.mid(QStringLiteral("DELETE /v1/note/").size());
    ASSERT_FALSE(id.isEmpty()) << requestsSince(from).join("\n").toStdString();
    EXPECT_FALSE(listed(id));
    call(signInWithGoogle("ada@example.org"), "GET", "/v1/note/" + id.toStdString(), nullptr, 404);
    EXPECT_EQ(w->step(), 2) << "what was entered stays for another try";
    EXPECT_TRUE(w->footerEnabled());
    // The bar goes after 5 s.
    _env.clock().advance(AddNoteWizard::kSnackMs - 1);
    EXPECT_FALSE(snackText().isEmpty());
    _env.clock().advance(1);
    settleStartedWork();
    EXPECT_TRUE(snackText().isEmpty());
}

TEST_F(AddNoteWizardTest, ARollbackThatFailsTooIsFinishedAtTheNextStart) {
    // The upload fails with a 500 and the connection is dropped on the delete, so the rollback
    // cannot finish either.
    server->services().faults.set(
        {*qserver::parseFaultRule("POST /v1/note/* 500"), *qserver::parseFaultRule("DELETE /v1/note/* drop")});
    AddNoteWizard *w = open();
    fillIn(w, QStringLiteral("Optics"), {file(QStringLiteral("a.pdf"))});
    w->pressFooter();
    ASSERT_TRUE(waitUntil([&] { return !w->isCreating(); }));
    ASSERT_EQ(provider().notes().size(), 1);
    const Note left = provider().notes().first();
    EXPECT_EQ(left.status, "pending") << "the delete failed: the note stays as made";
    // The server still has the note as well, so both sides have something to clean up.
    EXPECT_TRUE(call(signInWithGoogle("ada@example.org"), "GET", "/v1/note")["data"]["notes"].size() == 1);

    // The next start, online again: the journal removes it on both sides.
    server->services().faults.set({});
    NotebooksModule &m = _env.context().notebooks();
    // A second provider on the same services and the same "notebooks" store plays the next start;
    // what the first one wrote down reaches it through that store.
    NoteProvider next(m.noteService(), m.noteFolderService(), _env.clock(),
                      _env.context().featureStore(QStringLiteral("notebooks"), {}));
    await(next.initialize());
    EXPECT_TRUE(next.notes().isEmpty());
    call(signInWithGoogle("ada@example.org"), "GET", "/v1/note/" + left.noteUgid.toStdString(), nullptr, 404);
}

TEST_F(AddNoteWizardTest, RefusalsAreShownInTheUsersLanguage) {
    for (const char *lang : {"en", "ar"}) {
        _env.context().localeProvider().setLocale(QString::fromLatin1(lang));
        // Fetched after the locale is set, so the expected texts are in the language of this
        // round.
        const TodoTexts &l = TodoTexts::texts();
        const std::vector<std::pair<QString, QString>> cases = {
            {file(QStringLiteral("notes.xyz")), l.noteErrUnsupportedType(QStringLiteral("notes.xyz"))},
            {file(QStringLiteral("big.pdf"), 2 * 1024 * 1024),
             l.noteErrFileTooLarge(QStringLiteral("big.pdf"), QStringLiteral("1"))},
        };
        for (const auto &[path, text] : cases) {
            AddNoteWizard *w = open();
            fillIn(w, QStringLiteral("Refused"), {path});
            w->pressFooter();
            ASSERT_TRUE(waitUntil([&] { return !w->isCreating(); })) << lang;
            EXPECT_EQ(snackText(), text) << lang;
            EXPECT_TRUE(provider().notes().isEmpty()) << lang << " the half-made note is gone";
            // Clears the wizard, the toast and the snack bar before the next case. snackText
            // returns the first bar showing, so one left over would be taken for the new message.
            nav->pop();
            ToastService::hideCurrentToast();
            _env.clock().advance(AddNoteWizard::kSnackMs);
            settleStartedWork();
        }
    }
}

}  // namespace
}  // namespace quillory::test
