// A note's page against the stand-in: it follows a note to its guide,
// saves a section's edit as the whole guide, keeps two overlapping saves,
// survives a refused save, and lists and deletes the note's files.
#include "features/notebooks/ui/note_detail.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/note.service.h"
#include "features/notebooks/note_content_blocks.h"
#include "features/notebooks/notebooks_module.h"
#include "features/notebooks/ui/section_card.h"
#include "services/notices.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// The sections differ in what the tests read: only the first has a question, and the second gives
// its difficulty as the text "7" while the others give numbers. The whole JSON travels as one
// string in the note's study_guide field, not as nested JSON.
const char *kGuide = R"({"title":"Motion","sections":[
  {"title":"First law","question":"What keeps a body moving?","content":"Inertia.","difficulty":3},
  {"title":"Momentum","content":"p = mv","difficulty":"7"},
  {"title":"Collisions","content":"Elastic or not.","difficulty":9}]})";

// Gives each test a server seeded with one finished note, n1, and a Navigator to push its page
// onto. The page is built on the context's notebooks module, so the window has to go before that
// context does.
class NoteDetailTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override {
        options.requestLogFile = requestLogPath();
        options.notes.delayMs = 300;
        nlohmann::json seed = {
            {"accounts",
             {{{"email", "ada@example.org"},
               {"notes",
                {{{"note_ugid", "n1"}, {"title", "Motion"}, {"status", "complete"}, {"study_guide", kGuide}}}}}}}};
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the seed before its path is handed to the server's options.
        std::ofstream(dir.path() / "seed.json") << seed.dump();
        options.seedFile = (dir.path() / "seed.json").string();
    }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // The override is static state that would outlast the test, so TearDown() sets it back to
        // nullopt.
        MotionPrefs::setOverride(true);
        nav = std::make_unique<Navigator>();
        nav->resize(720, 900);
        new OverlayHost(nav.get(), _env.clock());
        nav->show();
        // A plain widget goes in first, so a page opened by a test is pushed over another one
        // rather than being the first in the navigator.
        nav->push(new QWidget);
    }
    // The order matters: the window is destroyed while the context behind its page still stands,
    // then work already started is settled, and the provider is reset before the base tears down
    // the environment it is reached through.
    void TearDown() override {
        nav.reset();
        settleStartedWork();
        ToastService::hideCurrentToast();
        MotionPrefs::setOverride(std::nullopt);
        provider().resetForLogout();
        AppServerTest::TearDown();
    }
    NoteProvider &provider() { return _env.context().notebooks().noteProvider(); }
    NoteDetail *open(const QString &id) {
        auto *d = new NoteDetail(_env.context().notebooks(), id);
        nav->push(d);
        return d;
    }
    // Waits for the state and the three cards of kGuide together, because the tests index cards()
    // from 0 to 2 as soon as this returns.
    NoteDetail *openGuide() {
        NoteDetail *d = open(QStringLiteral("n1"));
        EXPECT_TRUE(waitUntil([&] { return d->state() == NoteDetail::State::Guide && d->cards().size() == 3; }));
        return d;
    }
    // Puts `text` in the card's editor and saves it.
    static void edit(SectionCard *card, const QString &text) {
        // This toggles, so the card must not be editing on entry or the call would close the
        // editor instead. save() returns before the reply, and callers wait on saving() or
        // editing().
        card->toggleEditing();
        card->editor()->setPlainText(text);
        card->save();
    }
    // Reads the note through the API under a sign-in of its own, so it shows what the server
    // stored and not the app's local row. The guide is a string inside the reply, hence the second
    // parse.
    nlohmann::json serverGuide() {
        const auto note = call(signInWithGoogle("ada@example.org"), "GET", "/v1/note/n1")["data"];
        return nlohmann::json::parse(note["study_guide"].get<std::string>());
    }
    // Collects the bodies of the guide saves logged from position `from` on. Take that position
    // with logSize() before the edit, so that earlier requests stay out of the count.
    std::vector<nlohmann::json> guidePuts(size_t from) {
        std::vector<nlohmann::json> out;
        for (const auto &e : requestLogEntries(requestLogPath(), from))
            if (e["method"] == "PUT" && e["path"] == "/v1/note/n1/guide") out.push_back(e["body"]);
        return out;
    }

    std::unique_ptr<Navigator> nav;
};

TEST_F(NoteDetailTest, SavingASectionSendsTheWholeGuideWithTheOthersUnchanged) {
    NoteDetail *d = openGuide();
    // Taken after the page has opened, so the later check for parses + 1 counts just the parse
    // caused by the save.
    const int parses = d->parses();
    SectionCard *card = d->cards()[1];
    EXPECT_FALSE(card->isQuestion());
    const size_t from = logSize();
    // The "·" and the two trailing spaces are there to be compared exactly: trimming the text or
    // changing its encoding on the way to the server or the local row would fail the checks below.
    edit(card, QStringLiteral("p = m·v, kept as typed  "));
    EXPECT_TRUE(card->saving());
    ASSERT_TRUE(waitUntil([&] { return !card->saving(); }));
    EXPECT_FALSE(card->editing());
    const auto puts = guidePuts(from);
    ASSERT_EQ(puts.size(), 1u);
    const std::string sent = puts[0]["study_guide"].get<std::string>();
    const auto guide = nlohmann::json::parse(sent);
    const auto before = nlohmann::json::parse(kGuide);
    // The untouched sections are compared as whole JSON values, so a key added, dropped or changed
    // in them fails, not just altered content.
    EXPECT_EQ(guide["sections"][0], before["sections"][0]);
    EXPECT_EQ(guide["sections"][2], before["sections"][2]);
    EXPECT_EQ(guide["sections"][1]["content"], "p = m·v, kept as typed  ");
    EXPECT_EQ(guide["sections"][1]["difficulty"], 7) << "a number, though it came as text";
    // This section came without a question, and it has to go back without the key rather than with
    // an empty or null one.
    EXPECT_FALSE(guide["sections"][1].contains("question"));
    // The local row holds the text sent, and the page parsed it once.
    const auto local = await(_env.context().notebooks().noteService().store().getNote("n1"));
    ASSERT_TRUE(local && local->studyGuide);
    EXPECT_EQ(local->studyGuide->toStdString(), sent);
    EXPECT_EQ(d->parses(), parses + 1);
    EXPECT_EQ(card->section().content, "p = m·v, kept as typed  ");

    // Editing again starts from the stored text, not an abandoned one.
    card->toggleEditing();
    card->editor()->setPlainText("abandoned");
    card->cancelEditing();
    card->toggleEditing();
    EXPECT_EQ(card->editor()->toPlainText(), "p = m·v, kept as typed  ");
}

// Both saves start before either reply is awaited. Each sends the whole guide, so a second one
// built from the guide as first loaded would carry "Inertia." in section 0 and wipe out "first
// edit".
TEST_F(NoteDetailTest, OverlappingSavesKeepBothEdits) {
    NoteDetail *d = openGuide();
    const size_t from = logSize();
    edit(d->cards()[0], QStringLiteral("first edit"));
    edit(d->cards()[2], QStringLiteral("third edit"));
    ASSERT_TRUE(waitUntil([&] { return !d->cards()[0]->saving() && !d->cards()[2]->saving(); }));
    const auto guide = serverGuide();
    EXPECT_EQ(guide["sections"][0]["content"], "first edit");
    EXPECT_EQ(guide["sections"][2]["content"], "third edit");
    EXPECT_EQ(guide["sections"][1]["content"], "p = mv");
    EXPECT_EQ(guidePuts(from).size(), 2u) << "one after the other";
}

TEST_F(NoteDetailTest, ARefusedSaveKeepsTheTypedTextInTheEditor) {
    NoteDetail *d = openGuide();
    // The rule matches the PUT alone, so the GET behind serverGuide() still works while saves are
    // being refused with a 500.
    server->services().faults.set({*qserver::parseFaultRule("PUT /v1/note/n1/guide 500")});
    QStringList told;
    QObject::connect(&_env.context().notices(), &Notices::error, nav.get(),
                     [&](const QString &message) { told.append(message); });
    SectionCard *card = d->cards()[1];
    edit(card, QStringLiteral("not yet"));
    ASSERT_TRUE(waitUntil([&] { return !card->saving(); }));
    EXPECT_TRUE(card->editing());
    EXPECT_EQ(card->editor()->toPlainText(), "not yet");
    EXPECT_EQ(told.size(), 1) << "the service's toast said why";
    EXPECT_EQ(serverGuide()["sections"][1]["content"], "p = mv");
    // It can be sent again once the service takes it.
    server->services().faults.set({});
    // Calls save() directly and not edit(): the refused save left the editor open, and edit()
    // would toggle it shut first.
    card->save();
    // Waits on editing() rather than saving(), since saving() also turns false after a refusal
    // while the editor closes only once the text is taken.
    ASSERT_TRUE(waitUntil([&] { return !card->editing(); }));
    EXPECT_EQ(serverGuide()["sections"][1]["content"], "not yet");
}

TEST_F(NoteDetailTest, ANewNoteShowsItsGuideWhenReadyAndItsFiles) {
    const QString path = QString::fromStdString((dir.path() / "forces.txt").string());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Forces change motion. A push or a pull.");
    // Closing flushes the text to disk, so the upload below reads the full file and not an empty
    // one.
    f.close();
    const std::optional<Note> made = await(provider().createNote("Forces", "en", "full_review", "physics"));
    ASSERT_TRUE(made);
    await(provider().uploadFiles(made->noteUgid, {path}));
    NoteDetail *d = open(made->noteUgid);
    ASSERT_TRUE(waitUntil([&] { return d->state() != NoteDetail::State::Loading; }))
        << int(d->state()) << " "
        << (provider().selectedNote() ? provider().selectedNote()->status.toStdString() : "none");
    EXPECT_EQ(d->state(), NoteDetail::State::Processing);
    // Each 5 s poll asks again; the guide shows without a tap.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Two clocks have to move together: `now` is the server's, which decides when the
            // guide is ready, and the manual clock fires the provider's poll. Each check of the
            // condition moves both on by one poll interval.
            now += 5;
            _env.clock().advance(NoteProvider::kPollMs);
            return d->state() == NoteDetail::State::Guide;
        },
        std::chrono::seconds(10)))
        << int(d->state()) << " "
        << (provider().selectedNote() ? provider().selectedNote()->status.toStdString() : "none") << " polling "
        << provider().isPolling(made->noteUgid);
    EXPECT_FALSE(d->cards().isEmpty());

    // The drawer lists the file with its size; deleting it leaves none.
    d->openFiles();
    // Opening the drawer starts work that fills the file list; the labels and the delete button
    // are looked up only after it has settled.
    settleStartedWork();
    QWidget *drawer = nav->findChild<QWidget *>(QStringLiteral("noteFilesDrawer"));
    ASSERT_NE(drawer, nullptr);
    ASSERT_EQ(provider().selectedNoteFiles().size(), 1);
    const NoteFile file = provider().selectedNoteFiles().first();
    QStringList texts;
    for (QLabel *l : drawer->findChildren<QLabel *>()) texts.append(l->text());
    EXPECT_TRUE(texts.contains("forces.txt")) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains(file.fileSizeFormatted())) << texts.join(", ").toStdString();
    drawer->findChild<QAbstractButton *>(QStringLiteral("noteFileDelete"))->click();
    ASSERT_TRUE(waitUntil([&] { return provider().selectedNoteFiles().isEmpty(); }));
    settleStartedWork();
    EXPECT_NE(drawer->findChild<QLabel *>(QStringLiteral("noteFilesEmpty")), nullptr);
}

TEST_F(NoteDetailTest, TheTutorChipHandsTheSection) {
    NoteDetail *d = openGuide();
    std::optional<NoteTutorInputs> asked;
    // Without the tutor's chat, the chip says it is not there yet.
    d->cards()[0]->findChild<QAbstractButton *>(QStringLiteral("sectionTutor"))->click();
    EXPECT_EQ(ToastService::currentMessage(), "The AI tutor is not available yet");
    // The lambda writes to a local of this test while the module outlives it, so the handler is
    // cleared straight after the click.
    _env.context().notebooks().openTutor = [&](QWidget *, const NoteTutorInputs &in) { asked = in; };
    d->cards()[0]->findChild<QAbstractButton *>(QStringLiteral("sectionTutor"))->click();
    _env.context().notebooks().openTutor = nullptr;
    ASSERT_TRUE(asked);
    // The front is the title and the question joined by a line break, and the back is the
    // section's content. The seeded note names no theme and no language, so "general" and "en"
    // below are defaults.
    EXPECT_EQ(asked->frontText, "First law\nWhat keeps a body moving?");
    EXPECT_EQ(asked->backText, "Inertia.");
    EXPECT_EQ(asked->noteTheme, "general");
    EXPECT_EQ(asked->languageCode, "en");
}

}  // namespace
}  // namespace quillory::test
