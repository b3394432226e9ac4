// The note and folder services: the replies they read, what they keep
// locally, and the requests they send.
#include <gtest/gtest.h>

#include <QFile>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/notebooks/note.service.h"
#include "features/notebooks/note_folder.service.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/sqlite/sqlite.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// The title repeats the id and the status is "complete", so a test can tell this untouched local
// row from one the service has since overwritten with another status.
Note localNote(const QString &ugid) {
    Note n;
    n.noteUgid = ugid;
    n.title = ugid;
    n.status = QStringLiteral("complete");
    return n;
}

// Against a scripted service, for reply shapes the stand-in never sends.
class NoteServiceRepliesTest : public AppTest {
protected:
    // The former base address is kept for TearDown, since the environment variable belongs to the
    // whole process and would otherwise leak into later tests. Token, device id and database are
    // shared in the same way, so each is set or reset here before a service is built.
    void SetUp() override {
        AppTest::SetUp();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(http.baseUrl()));
        ApiService::setToken(QStringLiteral("tok"));
        ApiService::setDeviceId(QStringLiteral("dev"));
        DatabaseService::instance().closeAndReset();
    }
    // The services go first because they were built from the context's api and database, which the
    // later steps reset and tear down.
    void TearDown() override {
        _notes.reset();
        _folders.reset();
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        DatabaseService::instance().closeAndReset();
        AppTest::TearDown();
    }
    // Built on first use, after SetUp has pointed the api at the fixture. Every call within a test
    // gets the same instance, so a setting such as the upload limit holds for the calls after it.
    NoteService &notes() {
        if (!_notes) _notes = std::make_unique<NoteService>(context().api(), context().database(), clock());
        return *_notes;
    }
    NoteFolderService &folders() {
        if (!_folders) _folders = std::make_unique<NoteFolderService>(context().api(), context().database(), clock());
        return *_folders;
    }
    // Sorted, so the ids can be compared with a literal list whatever order the rows come back in.
    QStringList localIds() {
        QStringList ids;
        for (const Note &n : await(notes().getNotesFromLocal())) ids << n.noteUgid;
        ids.sort();
        return ids;
    }
    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = tempRoot() + QLatin1Char('/') + name;
        QFile f(path);
        // An ASSERT can't be used here, because it returns without a value and this function
        // returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is closed when f leaves scope, which flushes the bytes before the caller
        // uploads from the path.
        return path;
    }

    HttpFixture http;
    std::unique_ptr<NoteService> _notes;
    std::unique_ptr<NoteFolderService> _folders;
    QByteArray _savedBase;
};

TEST_F(NoteServiceRepliesTest, ListsAreReadFromEachReplyShape) {
    // The list may sit in data.notes, directly in data, or in a top-level notes key. An object
    // where the list should be counts as no notes and isn't walked for its values.
    const struct {
        const char *body;
        QStringList listed;
    } cases[] = {
        {R"({"data": {"notes": [{"note_ugid": "a"}, {"note_ugid": "b"}]}})", {"a", "b"}},
        {R"({"data": [{"note_ugid": "a"}, {"note_ugid": "b"}]})", {"a", "b"}},
        {R"({"notes": [{"note_ugid": "a"}, {"note_ugid": "b"}]})", {"a", "b"}},
        {R"({"data": {}})", {}},
        {R"({"data": {"notes": {"a": 1}}})", {}},
    };
    // This store opens on the same database as the service under test, so it sees the rows the
    // service writes.
    NoteStore store(context().database());
    for (const auto &c : cases) {
        // Rows left by the case before would otherwise show up in localIds and hide a wrong
        // result.
        for (const Note &n : await(store.getNotes())) await(store.deleteNote(n.noteUgid));
        http.clear();
        http.reply("GET", "/v1/note", 200, c.body);
        QStringList got;
        for (const Note &n : await(notes().getNotes())) got << n.noteUgid;
        EXPECT_EQ(got, c.listed) << c.body;
        // Listing also stores: the fetched notes must be in the local table, not only in the
        // returned list.
        EXPECT_EQ(localIds(), c.listed) << c.body;
    }
}

TEST_F(NoteServiceRepliesTest, SyncDeletesOnlyWhatAListLeftOut) {
    // Only a readable list is evidence that a note is gone. An empty list removes both notes,
    // while a missing list, a 500 or a list holding the number 7 removes neither.
    const struct {
        const char *name;
        int status;
        const char *body;
        QStringList kept;
    } cases[] = {
        {"listed", 200, R"({"data": {"notes": [{"note_ugid": "a"}]}})", {"a"}},
        {"empty list", 200, R"({"data": {"notes": []}})", {}},
        // A reply without a list is no word on the notes: nothing goes.
        {"no list", 200, R"({"data": {"items": []}})", {"a", "b"}},
        {"server down", 500, R"({"message": "boom"})", {"a", "b"}},
        {"not an object in the list", 200, R"({"data": {"notes": [7]}})", {"a", "b"}},
    };
    NoteStore store(context().database());
    for (const auto &c : cases) {
        // Each case starts from both notes again, whether the one before deleted them or left them
        // in place.
        await(store.insertNotes({localNote("a"), localNote("b")}));
        NoteFile file;
        file.fileUgid = "fb";
        file.noteUgid = "b";
        await(store.insertNoteFiles({file}));
        http.clear();
        http.reply("GET", "/v1/note", c.status, c.body);
        await(notes().syncNotes());
        EXPECT_EQ(localIds(), c.kept) << c.name;
        // The file row must share the fate of its note: it goes when b is deleted and stays when b
        // is kept.
        EXPECT_EQ(await(store.getNoteFiles("b")).size(), c.kept.contains("b") ? 1 : 0) << c.name;
    }
}

TEST_F(NoteServiceRepliesTest, ANoteWithoutDataOrFilesKeepsWhatIsThere) {
    NoteStore store(context().database());
    await(store.insertNote(localNote("n1")));
    // A null data field is an answer without a note, so the caller gets nothing, yet the stored
    // row keeps its "complete" status.
    http.reply("GET", "/v1/note/n1", 200, R"({"data": null})");
    EXPECT_FALSE(await(notes().getNote("n1")).has_value());
    EXPECT_EQ(await(store.getNote("n1"))->status, "complete");

    http.clear();
    // The note's fields are taken even though files is a string; the bad value is read as no files
    // instead of failing the whole reply.
    http.reply("GET", "/v1/note/n1", 200, R"({"data": {"note_ugid": "n1", "status": "error", "files": "none"}})");
    EXPECT_EQ(await(notes().getNote("n1"))->status, "error");
    EXPECT_TRUE(await(store.getNoteFiles("n1")).isEmpty());

    // The service failing gives the local row.
    http.clear();
    http.reply("GET", "/v1/note/n1", 500, R"({"message": "down"})");
    // The "error" status comes from the row the previous fetch stored, as this reply carries no
    // note. A failed request thus falls back to local data, unlike the null answer above.
    EXPECT_EQ(await(notes().getNote("n1"))->status, "error");

    // Folders: an empty list leaves the local ones.
    NoteFolder folder;
    folder.folderUgid = "f1";
    await(store.insertNoteFolders({folder}));
    http.reply("GET", "/v1/note-folder", 200, R"({"data": {"folders": []}})");
    // The caller sees the service's empty list, while the stored folder remains; notes behave
    // differently, where syncing an empty list clears the table.
    EXPECT_TRUE(await(folders().getFolders()).isEmpty());
    EXPECT_EQ(await(folders().getFoldersFromLocal()).size(), 1);
}

// The id holds a space, so it has to survive being put in the request path. The reply names one
// file although three are sent, which keeps the two directions apart: the result is read from the
// reply, the parts from the request.
TEST_F(NoteServiceRepliesTest, UploadsStreamEachFileAsAPartUnderItsOwnName) {
    http.reply("POST", "/v1/note/n 1/files", 200,
               R"({"data": {"files": [{"file_ugid": "f1", "note_ugid": "other", "file_size_bytes": "4"}]}})");
    const QString upper = writeFile("REPORT.PDF", "%PDF");
    const QString plain = writeFile("notes", "text");
    const QString odd = writeFile(QStringLiteral("a\"b\\c\u00e9.txt"), "x");
    const QList<NoteFile> files = await(notes().uploadFiles("n 1", {upper, plain, odd}));
    ASSERT_EQ(files.size(), 1);
    // The note id asked for wins over the "other" in the reply, so the file is filed under the
    // note it was uploaded to.
    EXPECT_EQ(files[0].noteUgid, "n 1");
    const auto requests = http.requests();
    // All three files travel in one request, one part each.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok");
    const auto &parts = requests[0].parts;
    ASSERT_EQ(parts.size(), 3u);
    // The extension is matched without regard to case. The file called notes holds plain text but
    // has no extension, and goes out as application/octet-stream.
    const struct {
        const char *filename, *type;
    } sent[] = {{"REPORT.PDF", "application/pdf"},
                {"notes", "application/octet-stream"},
                // As the header carries it: quote and backslash escaped.
                {"a\\\"b\\\\c\xc3\xa9.txt", "text/plain"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].name, "files");
        EXPECT_EQ(parts[i].filename, sent[i].filename);
        EXPECT_EQ(parts[i].contentType, sent[i].type);
    }
    EXPECT_EQ(parts[0].content, "%PDF");
    // Line breaks are dropped from the name, as they would end the header line early. The name is
    // given twice: quoted with escapes, and percent-encoded as UTF-8 in filename*, where the quote
    // becomes %22 and é becomes %C3%A9.
    EXPECT_EQ(
        NoteService::contentDisposition(QStringLiteral("a\"b\r\n\u00e9.txt")),
        QByteArray("form-data; name=\"files\"; filename=\"a\\\"b\xc3\xa9.txt\"; filename*=UTF-8''a%22b%C3%A9.txt"));

    // A refusal with an empty body gets a message built from its status, 413 here; otherwise the
    // service's own wording is passed on unchanged, quotes included.
    const struct {
        int status;
        const char *body;
        const char *message;
    } refusals[] = {{413, "", "Upload failed (413)"},
                    {400, R"({"message": "\"x.pdf\" has 400 pages. Maximum allowed is 300", "data": {"n": 1}})",
                     "\"x.pdf\" has 400 pages. Maximum allowed is 300"}};
    for (const auto &r : refusals) {
        http.clear();
        http.reply("POST", "/v1/note/n2/files", r.status, r.body);
        try {
            await(notes().uploadFiles("n2", {plain}));
            // Reached only when the upload returns normally, which would mean the refusal was
            // swallowed.
            ADD_FAILURE() << r.status;
        } catch (const ApiException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.message));
            EXPECT_EQ(e.status(), r.status);
        }
    }
}

TEST_F(NoteServiceRepliesTest, AnUploadThatNeverAnswersEndsAtItsOwnLimit) {
    ScriptedReply hang;
    hang.hang = true;
    http.reply("POST", "/v1/note/n1/files", hang);
    // The limit is 300000 ms on the manual clock, so the five minutes pass without real waiting.
    notes().setUploadLimitMs(300000);
    bool ended = false;
    std::string failure;
    const QStringList files{writeFile("a.txt", "x")};
    // The upload runs as a separate coroutine because the test must move the clock while it is
    // pending. The captures live in the lambda object, so run, files and the flags have to outlast
    // the task.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await notes().uploadFiles("n1", files);
        } catch (const std::exception &e) {
            failure = e.what();
        }
        ended = true;
    };
    auto task = run();
    // The clock may move only once the request has reached the fixture, so that the time counts
    // against an upload already under way.
    ASSERT_TRUE(waitUntil([&] { return http.requestCount() == 1; }));
    // 299000 ms is one second short of the limit, and the next 1000 ms land exactly on it, which
    // pins the limit from both sides.
    clock().advance(299000);
    EXPECT_FALSE(ended);
    clock().advance(1000);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(failure, "Request timed out");
    http.releaseHeld();
}

// Against the stand-in: the whole road of a note and its folder.
class NoteServiceServerTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
    }
    // As in the other fixture, the services are released before the environment whose api,
    // database and clock they were given.
    void TearDown() override {
        _notes.reset();
        _folders.reset();
        AppServerTest::TearDown();
    }
    NoteService &notes() {
        if (!_notes)
            _notes = std::make_unique<NoteService>(_env.context().api(), _env.context().database(), _env.clock());
        return *_notes;
    }
    NoteFolderService &folders() {
        if (!_folders)
            _folders =
                std::make_unique<NoteFolderService>(_env.context().api(), _env.context().database(), _env.clock());
        return *_folders;
    }
    std::unique_ptr<NoteService> _notes;
    std::unique_ptr<NoteFolderService> _folders;
};

// After each write the local row is read straight from the store, to show that the service call
// also updated this side.
TEST_F(NoteServiceServerTest, ANoteIsMadeMovedRenamedAndDeleted) {
    const auto made = await(notes().createNote("Heat", "en", "treemap", "physics"));
    ASSERT_TRUE(made && !made->noteUgid.isEmpty());
    EXPECT_EQ(made->status, "pending");
    const QString id = made->noteUgid;
    const auto folder = await(folders().createFolder("Bio", "#6366f1"));
    ASSERT_TRUE(folder);
    await(folders().moveNoteToFolder(id, folder->folderUgid));
    NoteStore store(_env.context().database());
    EXPECT_EQ(await(store.getNote(id))->folderUgid, folder->folderUgid);
    // An absent folder id takes the note out of its folder, and the row must then hold no value
    // rather than an empty string.
    await(folders().moveNoteToFolder(id, std::nullopt));
    EXPECT_EQ(await(store.getNote(id))->folderUgid, std::nullopt);
    await(notes().renameNote(id, "Warmth"));
    EXPECT_EQ(await(store.getNote(id))->title, "Warmth");
    // The check before saw only the local row; the synced list comes from the server, so this
    // shows that the rename arrived there.
    EXPECT_EQ(await(notes().syncNotes()).first().title, "Warmth");
    await(folders().updateFolder(folder->folderUgid, "Biology", "#22c55e"));
    EXPECT_EQ(await(folders().getFoldersFromLocal()).first().folderName, "Biology");
    await(notes().deleteNote(id));
    EXPECT_FALSE(await(store.getNote(id)).has_value());
    // Had the delete been only local, this sync would bring the note back.
    EXPECT_TRUE(await(notes().syncNotes()).isEmpty());
    // A refused write changes nothing here and says why.
    EXPECT_EQ(failureOf(notes().renameNote(id, "Gone")), "Note not found");
}

TEST_F(NoteServiceServerTest, LocalFailuresAfterTheServiceAcceptedKeepWhatMatters) {
    NoteStore store(_env.context().database());
    NoteFolder old;
    old.folderUgid = "old";
    await(store.insertNoteFolders({old}));
    // This runs before the fault is set, so both "old" and "Fresh" are stored when the failing
    // write begins.
    await(folders().createFolder("Fresh", "#6366f1"));
    // Writing the fresh list fails half-way: the rows there were stay.
    _env.context().database().setFaultHook([](std::string_view sql) {
        return sql.substr(0, 6) == "INSERT" && sql.find("note_folder") != std::string_view::npos ? 13 : 0;
    });
    await(folders().getFolders());
    // Two rows remain, including "old", which the server doesn't know. A delete that outlived the
    // failed insert would have lowered the count.
    EXPECT_EQ(await(folders().getFoldersFromLocal()).size(), 2);

    // The created note's id survives a failed local write.
    _env.context().database().setFaultHook([](std::string_view sql) {
        return sql.substr(0, 6) == "INSERT" && sql.find("INTO note ") != std::string_view::npos ? 13 : 0;
    });
    const auto made = await(notes().createNote("Heat", "en", "full_review", ""));
    // Cleared before the checks, so that nothing later in the test runs against a failing
    // database.
    _env.context().database().setFaultHook({});
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->noteUgid.isEmpty());
    // The missing row proves that the local write did fail, so the id above can only have come
    // from the service's reply.
    EXPECT_FALSE(await(store.getNote(made->noteUgid)).has_value());
}

}  // namespace
}  // namespace quillory::test
