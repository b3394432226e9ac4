// The note provider on the manual clock against the stand-in: polls, the
// list's changes, the sign-out and a creation cut off half-way.
#include <gtest/gtest.h>

#include <QFile>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/note.service.h"
#include "features/notebooks/note_folder.service.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// Builds its own services and provider instead of using the context's, so that a test can destroy
// them and start again over the same database, journal and server.
class NoteProviderTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override {
        options.requestLogFile = requestLogPath();
        // Each filter has notes that match and notes that don't: n1 alone is in a folder, n1 and
        // n3 are treemaps, n2 and n3 share a theme, and n4 has an empty one.
        std::ofstream(dir.path() / "seed.json") << R"json({"accounts": [{"email": "ada@example.org",
            "note_folders": [{"folder_ugid": "bio", "folder_name": "Bio", "folder_color": "#22c55e"}],
            "notes": [
              {"note_ugid": "n1", "title": "Cells", "note_theme": "Biology", "guide_length": "treemap", "folder_ugid": "bio"},
              {"note_ugid": "n2", "title": "Forces", "note_theme": "Physics"},
              {"note_ugid": "n3", "title": "Waves", "note_theme": "Physics", "guide_length": "treemap"},
              {"note_ugid": "n4", "title": "Loose", "note_theme": ""}]}]})json";
        options.seedFile = (dir.path() / "seed.json").string();
    }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // Held by the fixture and shared with the provider, so the record of unfinished creations
        // outlives the provider that wrote it.
        journal = std::make_shared<Preferences>(_env.tempRoot() + QStringLiteral("/notebooks.json"));
    }
    void TearDown() override {
        // The provider is built on the two services, so it is destroyed before them.
        _provider.reset();
        _notes.reset();
        _folders.reset();
        AppServerTest::TearDown();
    }
    NoteProvider &provider() {
        // Built on first use, and again on the first call after restartApp(). A reference taken
        // before a restart is dead after it, so tests must ask anew.
        if (!_provider) {
            _notes = std::make_unique<NoteService>(_env.context().api(), _env.context().database(), _env.clock());
            _folders =
                std::make_unique<NoteFolderService>(_env.context().api(), _env.context().database(), _env.clock());
            _provider = std::make_unique<NoteProvider>(*_notes, *_folders, _env.clock(), journal);
        }
        return *_provider;
    }
    // A process that ends and starts again on the same store and journal.
    void restartApp() {
        // Only the objects in memory go; no logout is run, so the database, the journal and the
        // server's notes stay as the last call left them.
        _provider.reset();
        _notes.reset();
        _folders.reset();
    }
    QStringList ids(const QList<Note> &notes) {
        QStringList out;
        for (const Note &n : notes) out << n.noteUgid;
        return out;
    }
    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = _env.tempRoot() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    int serverNotes() { return int(call(who(), "GET", "/v1/note")["data"]["notes"].size()); }
    qserver::test::SignedIn who() {
        // An empty token means not signed in yet, so repeated counts share one session.
        if (_who.token.empty()) _who = signInWithGoogle("ada@example.org");
        return _who;
    }

    std::shared_ptr<Preferences> journal;
    std::unique_ptr<NoteService> _notes;
    std::unique_ptr<NoteFolderService> _folders;
    std::unique_ptr<NoteProvider> _provider;
    qserver::test::SignedIn _who;
};

TEST_F(NoteProviderTest, ANoteBeingBuiltIsPolledEveryFiveSecondsUntilItIsDone) {
    NoteProvider &p = provider();
    await(p.initialize());
    EXPECT_FALSE(p.isLoading());
    EXPECT_EQ(p.notes().size(), 4);
    EXPECT_EQ(p.pollCount(), 0);

    const auto made = await(p.createNote("Heat", "en", "full_review", ""));
    ASSERT_TRUE(made);
    const QString id = made->noteUgid;
    EXPECT_EQ(p.notes().first().noteUgid, id);
    await(p.uploadFiles(id, {writeFile("heat.txt", "Heat flows from hot bodies to cold ones")}));
    EXPECT_TRUE(p.isPolling(id));
    // The upload has already started the polling of this note; a second start must not add another
    // timer, so the count stays at 1.
    p.startPolling(id);
    EXPECT_EQ(p.pollCount(), 1);

    const size_t before = logSize();
    const QString get = QStringLiteral("GET /v1/note/") + id;
    const auto polls = [&] { return int(requestsSince(before).count(get)); };
    // Each reply lands before the clock moves on: the client's time-out
    // runs on the same clock.
    for (int i = 1; i <= 2; ++i) {
        _env.clock().advance(NoteProvider::kPollMs);
        // Both conditions are needed: the server can log a request before the client has dealt
        // with its reply, and a tick during a fetch would be skipped.
        ASSERT_TRUE(waitUntil([&] { return polls() == i && !p.isFetching(id); })) << i;
    }
    EXPECT_EQ(p.notes().first().status, "processing");
    now += 8;  // the stand-in finishes the guide
    _env.clock().advance(NoteProvider::kPollMs);
    ASSERT_TRUE(waitUntil([&] { return p.notes().first().isDone() && !p.isFetching(id); }));
    EXPECT_FALSE(p.isPolling(id));
    EXPECT_TRUE(p.notes().first().studyGuide.has_value());
    // Four more intervals pass after the note is done. The count must stay at 3: two polls that
    // found it processing and one that found it complete.
    _env.clock().advance(4 * NoteProvider::kPollMs);
    settleStartedWork();
    EXPECT_EQ(polls(), 3);
}

TEST_F(NoteProviderTest, FiltersCombineAndFollowTheFolders) {
    NoteProvider &p = provider();
    await(p.initialize());
    // The theme shared by n2 and n3 is listed once, and the empty theme of n4 is left out.
    EXPECT_EQ(p.availableThemes(), QStringList({"Biology", "Physics"}));
    // In `folder`, nullopt means no folder filter, while kUngrouped asks for notes that are in no
    // folder; "all" switches off the other two filters. Ungrouped treemaps, for example, leave
    // only n3, because n1 is in bio.
    struct Case {
        std::optional<QString> folder;
        QString theme, type;
        QStringList listed;
    };
    const Case cases[] = {
        {std::nullopt, "all", "all", {"n1", "n2", "n3", "n4"}}, {NoteProvider::kUngrouped, "all", "treemap", {"n3"}},
        {QStringLiteral("bio"), "all", "all", {"n1"}},          {std::nullopt, "Physics", "all", {"n2", "n3"}},
        {QStringLiteral("bio"), "Physics", "all", {}},
    };
    for (const Case &c : cases) {
        p.setFolderFilter(c.folder);
        p.setThemeFilter(c.theme);
        p.setTypeFilter(c.type);
        // Sorted before comparing, so the cases check which notes are listed and not their order.
        QStringList got = ids(p.filteredNotes());
        got.sort();
        EXPECT_EQ(got, c.listed) << c.folder.value_or("-").toStdString() << " " << c.theme.toStdString();
        EXPECT_EQ(p.totalNotesCount(), 4);
    }

    // The last case left the theme at Physics, which would hide n1 and spoil the count of two
    // below.
    p.setThemeFilter("all");
    p.setFolderFilter(QStringLiteral("bio"));
    await(p.moveNoteToFolder("n2", QStringLiteral("bio")));
    EXPECT_EQ(ids(p.filteredNotes()).size(), 2);
    await(p.moveNoteToFolder("n2", std::nullopt));
    p.setFolderFilter(NoteProvider::kUngrouped);
    EXPECT_TRUE(ids(p.filteredNotes()).contains("n2"));
    // The filter is set to the folder about to be deleted. The provider has to clear it, or the
    // list would go on filtering by a folder that no longer exists.
    p.setFolderFilter(QStringLiteral("bio"));
    await(p.deleteFolder("bio"));
    EXPECT_FALSE(p.folderFilter().has_value());
    EXPECT_TRUE(p.folders().isEmpty());
    // A missing folder id and an empty one both count as no folder. The notes themselves survive
    // the folder's deletion, so the server still has 4.
    for (const Note &n : p.notes()) EXPECT_TRUE(n.folderUgid.value_or(QString()).isEmpty()) << n.noteUgid.toStdString();
    EXPECT_EQ(serverNotes(), 4);

    // A refused rename changes nothing here.
    server->services().faults.set(
        {qserver::FaultRule{"PUT", "/v1/note/n2/rename", false, qserver::FaultRule::Outcome::Status, 500}});
    // failureOf() gives "(succeeded)" when nothing failed, so any other text means that the
    // refusal reached the caller.
    EXPECT_NE(failureOf(p.renameNote("n2", "New")), "(succeeded)");
    server->services().faults.set({});
    for (const Note &n : p.notes())
        if (n.noteUgid == "n2") EXPECT_EQ(n.title, "Forces");
    await(p.renameNote("n2", "Motion"));
    await(p.deleteNote("n3"));
    EXPECT_EQ(serverNotes(), 3);
    EXPECT_FALSE(ids(p.notes()).contains("n3"));
}

TEST_F(NoteProviderTest, ACreationCutOffIsFinishedOrUndoneAtTheNextStart) {
    {
        // The inner scope ends this reference before restartApp() destroys the provider it refers
        // to.
        NoteProvider &p = provider();
        await(p.initialize());
        // One note got its sources, one did not, and one's create reply was lost.
        const auto whole = await(p.createNote("Whole", "en", "full_review", ""));
        // The server carries out the upload but its reply is lost, so the client sees a failure
        // although the note has its sources. The next start must find this out and not delete the
        // note.
        server->services().faults.set(
            {qserver::FaultRule{"POST", "/v1/note/" + whole->noteUgid.toStdString() + "/files", false,
                                qserver::FaultRule::Outcome::DropReply}});
        EXPECT_NE(failureOf(p.uploadFiles(whole->noteUgid, {writeFile("a.txt", "words")})), "(succeeded)");
        server->services().faults.set({});
        const auto half = await(p.createNote("Half", "en", "full_review", ""));
        ASSERT_TRUE(half);
        server->services().faults.set(
            {qserver::FaultRule{"POST", "/v1/note", false, qserver::FaultRule::Outcome::DropReply}});
        EXPECT_NE(failureOf(p.createNote("Lost", "en", "full_review", "")), "(succeeded)");
        server->services().faults.set({});
        // Four seeded notes plus Whole, Half and Lost: the last was made on the server even though
        // the client was told it had failed.
        EXPECT_EQ(serverNotes(), 7);
    }
    restartApp();
    NoteProvider &p = provider();
    await(p.initialize());
    // The half-made ones are gone on both sides; the whole one is polled.
    EXPECT_EQ(serverNotes(), 5);
    QStringList titles;
    for (const Note &n : p.notes()) titles << n.title;
    EXPECT_TRUE(titles.contains("Whole"));
    EXPECT_FALSE(titles.contains("Half"));
    EXPECT_FALSE(titles.contains("Lost"));
    EXPECT_EQ(p.pollCount(), 1);
    // With each creation finished or undone, nothing is left in the journal for a further start to
    // repeat.
    EXPECT_TRUE(journal->getString(NoteProvider::kJournalKey).isEmpty());
}

// Against a scripted service whose replies the test holds back.
class NoteProviderHeldRepliesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The base address, the token and the device id are state of the whole process, so
        // TearDown() puts the address back and clears the other two.
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(http.baseUrl()));
        ApiService::setToken(QStringLiteral("tok"));
        ApiService::setDeviceId(QStringLiteral("dev"));
        DatabaseService::instance().closeAndReset();
        notes = std::make_unique<NoteService>(context().api(), context().database(), clock());
        folders = std::make_unique<NoteFolderService>(context().api(), context().database(), clock());
        // No journal is given, as these tests make no notes and restart nothing.
        provider = std::make_unique<NoteProvider>(*notes, *folders, clock(), nullptr);
    }
    void TearDown() override {
        // Replies still held are let go first, so that no handler is left waiting on this
        // fixture's mutex and condition while its members are destroyed.
        release();
        http.releaseHeld();
        provider.reset();
        notes.reset();
        folders.reset();
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        DatabaseService::instance().closeAndReset();
        AppTest::TearDown();
    }
    // The next GET of the note waits until release().
    void holdNext(const std::string &status) {
        ScriptedReply r;
        r.body = R"({"data": {"note_ugid": "n1", "title": "Held", "status": ")" + status + R"("}})";
        // Runs when the request arrives and blocks the reply, not the test. Setting _held first
        // lets the test know that the request is out before it goes on.
        r.hold = [this] {
            std::unique_lock lock(_mutex);
            _held = true;
            // Waiting on the flag and not on the bare signal covers a release() that comes before
            // the wait, as well as spurious wake-ups.
            _cv.wait(lock, [this] { return _released; });
        };
        http.reply("GET", "/v1/note/n1", r);
    }
    bool held() {
        std::lock_guard lock(_mutex);
        return _held;
    }
    void release() {
        std::lock_guard lock(_mutex);
        _released = true;
        _cv.notify_all();
    }

    HttpFixture http;
    std::unique_ptr<NoteService> notes;
    std::unique_ptr<NoteFolderService> folders;
    std::unique_ptr<NoteProvider> provider;
    QByteArray _savedBase;
    std::mutex _mutex;
    std::condition_variable _cv;
    // Neither flag is set back, so a fixture holds replies only until its first release(); later
    // ones pass at once.
    bool _held = false, _released = false;
};

TEST_F(NoteProviderHeldRepliesTest, ATickWhileTheLastRequestIsOutIsSkipped) {
    holdNext("processing");
    provider->startPolling("n1");
    clock().advance(NoteProvider::kPollMs);
    ASSERT_TRUE(waitUntil([&] { return held(); }));
    // The next tick comes while the first request is out: no second one.
    clock().advance(NoteProvider::kPollMs);
    settleStartedWork();
    EXPECT_EQ(http.requestCount("GET", "/v1/note/n1"), 1u);
    // A skipped tick must not end the polling, or the note would stay unfinished in the list after
    // one slow reply.
    EXPECT_TRUE(provider->isPolling("n1"));
    release();
    ASSERT_TRUE(waitUntil([&] { return !provider->isFetching("n1"); }));
}

TEST_F(NoteProviderHeldRepliesTest, AReplyAfterASignOutIsNotKept) {
    // The held reply says "complete", a result worth storing, so the empty list and the missing
    // row below show that it was dropped.
    holdNext("complete");
    provider->startPolling("n1");
    clock().advance(NoteProvider::kPollMs);
    ASSERT_TRUE(waitUntil([&] { return held(); }));
    // The sign-out falls between the request and its reply. The fetch still runs to its end, and
    // the provider has to see that the session it belonged to is over.
    provider->resetForLogout();
    release();
    ASSERT_TRUE(waitUntil([&] { return !provider->isFetching("n1"); }));
    settleStartedWork();
    EXPECT_TRUE(provider->notes().isEmpty());
    EXPECT_FALSE(await(notes->store().getNote("n1")).has_value());
}

}  // namespace
}  // namespace quillory::test
