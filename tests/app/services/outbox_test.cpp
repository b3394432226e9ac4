/*
 * Exercises the outbox queue against a scripted HTTP server, a clock moved by hand and a real
 * local database. Work is staged as a file where it has content, queued as a row, and sent by a
 * pass that deletes, keeps or rewrites rows according to the reply. The tests check the rows, the
 * staged files, the requests the server recorded and the time of the next attempt, because a
 * mistake in one of them can lose a user's edit or send it twice. The static calls act on the
 * queue of the current test context, which therefore has to exist first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <utility>

#include "app_context.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/outbox.service.h"
#include "services/preferences.h"
#include "services/stores/cloud_file.store.h"
#include "services/stores/outbox.store.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"
#include "utils/app_dirs.h"

namespace quillory {
namespace {

using test::await;

// Has the shape of a row read from the outbox table, with the payload as JSON text, so the
// decision can be tested without a database.
QVariantMap row(qint64 id, const char *kind, const char *fileUgid) {
    return {{"id", id}, {"op_type", kind}, {"payload", QStringLiteral("{\"fileUgid\":\"%1\"}").arg(fileUgid)}};
}

// An edit merges into a queued row (updateId) only if no other work for the same file follows that
// row. Otherwise the old row goes (deleteId) and the edit is appended: with row 1 saving
// annotations of f and row 2 renaming f, row 1 is deleted and the new save lands behind the
// rename. With neither id set it is simply appended.
TEST(OutboxCoalesceTest, DecidesBetweenMergeMoveAndAppend) {
    struct Case {
        const char *name;
        QList<QVariantMap> rows;
        // Id of the row being sent at the moment, if there is one. That row is neither updated nor
        // deleted, since its content may already be on the way.
        std::optional<qint64> current;
        std::optional<qint64> deleteId, updateId;
    } cases[] = {
        {"empty queue", {}, std::nullopt, std::nullopt, std::nullopt},
        {"same edit last", {row(1, "upload", "x"), row(2, "saveAnnotations", "f")}, std::nullopt, std::nullopt, 2},
        {"other file only", {row(1, "saveAnnotations", "g")}, std::nullopt, std::nullopt, std::nullopt},
        {"followed by rename",
         {row(1, "saveAnnotations", "f"), row(2, "renameFile", "f")},
         std::nullopt,
         1,
         std::nullopt},
        {"followed by other edit",
         {row(1, "saveAnnotations", "f"), row(2, "replaceFile", "f")},
         std::nullopt,
         1,
         std::nullopt},
        {"being sent", {row(1, "saveAnnotations", "f")}, 1, std::nullopt, std::nullopt},
        {"bad payload",
         {{{"id", 1}, {"op_type", "saveAnnotations"}, {"payload", "not json"}}},
         std::nullopt,
         std::nullopt,
         std::nullopt},
    };
    for (const auto &c : cases) {
        const auto d =
            OutboxService::coalesceDecision(c.rows, QStringLiteral("saveAnnotations"), QStringLiteral("f"), c.current);
        EXPECT_EQ(d.deleteId, c.deleteId) << c.name;
        EXPECT_EQ(d.updateId, c.updateId) << c.name;
    }
}

TEST(OutboxBackoffTest, DoublesFromFiveSecondsUpToTenMinutes) {
    const qint64 expected[] = {5000, 10000, 20000, 40000, 80000, 160000, 320000, 600000, 600000};
    // 5000 doubled i times: i = 6 gives 320000, and i = 7 would give 640000, which is cut to
    // 600000.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(OutboxService::backoffFor(i), expected[i]) << i;
    // Forty doublings come to about 5.5e15, far beyond 32 bits; the result must still be the cap
    // and not an overflowed number.
    EXPECT_EQ(OutboxService::backoffFor(40), 600000);
}

TEST(OutboxNamesTest, StagedNamesStayInsideTheStagingFolder) {
    EXPECT_EQ(OutboxService::safeNamePart(QStringLiteral("ab-C_9")), QStringLiteral("ab-C_9"));
    // The id becomes part of a file name, so a slash or a dot left in it could lead the path out
    // of the folder.
    EXPECT_FALSE(OutboxService::safeNamePart(QStringLiteral("../../etc")).contains(QLatin1Char('/')));
    EXPECT_FALSE(OutboxService::safeNamePart(QStringLiteral("..")).contains(QLatin1Char('.')));
}

// Gives each test its own queue, signed in and pointed at the scripted server. The base address is
// an environment variable and the token is static, so both outlive a test and are put back at the
// end.
class OutboxTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        context();  // a queue of its own, on the test's clock
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        online();
        ApiService::setToken(QStringLiteral("tok"));
        ApiService::setDeviceId(QStringLiteral("dev"));
    }
    void TearDown() override {
        ApiService::setToken(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        // Closed before the base class takes its environment down.
        DatabaseService::instance().closeAndReset();
        AppTest::TearDown();
    }
    void online() { qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(_http.baseUrl())); }
    // Binds a free port just to learn its number and closes it again, so a connection there is
    // refused at once instead of running into a timeout.
    void offline() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const int port = probe.serverPort();
        probe.close();
        qputenv("QUILLORY_API_BASE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    }
    // Reads the table anew on each call, so a list taken before a pass does not follow later
    // changes.
    QList<QVariantMap> queue() { return await(OutboxStore(DatabaseService::instance()).getOutboxOps()); }
    // The file is closed when f goes out of scope, so its bytes are written out by the time the
    // caller stages it.
    QString sourceFile(const QString &name, const QByteArray &bytes) {
        const QString path = QDir(tempRoot()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    test::HttpFixture _http;
    QByteArray _savedBase;
};

TEST_F(OutboxTest, StagedNamesAreTheQueueClocksMicrosAndNeverOverwrite) {
    // The clock stands still: the names still differ, and a name that is
    // taken already is passed over with its file untouched.
    const qint64 micros = clock().nowMs() * 1000;
    // Shape of a staged name: the id, an underscore, the time in microseconds, a dot and the given
    // ending.
    const auto nameAt = [](qint64 at) { return QStringLiteral("f1_%1.annotations.json").arg(at); };
    const QString first = OutboxService::stageBytes(QStringLiteral("f1"), "one", QStringLiteral("annotations.json"));
    EXPECT_EQ(QFileInfo(first).fileName(), nameAt(micros));
    // Occupies the very next name by hand, as a file the queue knows nothing of.
    QFile taken(QDir(QFileInfo(first).absolutePath()).filePath(nameAt(micros + 1)));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's");
    taken.close();
    const QString second = OutboxService::stageBytes(QStringLiteral("f1"), "two", QStringLiteral("annotations.json"));
    // micros went to the first file and micros + 1 is taken on disk, so the next free name is
    // micros + 2.
    EXPECT_EQ(QFileInfo(second).fileName(), nameAt(micros + 2));
    // Checks the bytes and not just the names: passing over a taken name must leave its content
    // alone.
    for (const auto &[path, bytes] :
         {std::pair{first, QByteArray("one")}, std::pair{taken.fileName(), QByteArray("someone else's")},
          std::pair{second, QByteArray("two")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(f.readAll(), bytes) << path.toStdString();
    }
    // Time moves on: the name follows it.
    clock().advance(5);
    const QString later = OutboxService::stageBytes(QStringLiteral("f1"), "3", QStringLiteral("annotations.json"));
    // 5 ms are 5000 microseconds, beyond the last name used, so the clock decides again and not
    // the count.
    EXPECT_EQ(QFileInfo(later).fileName(), nameAt(micros + 5000));
}

TEST_F(OutboxTest, RepeatedAnnotationSavesMergeIntoOneRowWithTheNewestFile) {
    QStringList staged;
    for (int i = 0; i < 3; ++i) {
        staged << OutboxService::stageBytes(QStringLiteral("f1"), QByteArray("[]"), QStringLiteral("annotations.json"));
        // From the second round on, the row already queued is pointed at the new file and the file
        // it had before is removed. Each save holds the full state, so the older ones are not
        // needed.
        await(OutboxService::enqueueEdit(QStringLiteral("saveAnnotations"), QStringLiteral("f1"), staged.last(),
                                         Json{{"fileUgid", "f1"}}));
    }
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("local_file_path").toString(), staged[2]);
    EXPECT_FALSE(QFile::exists(staged[0]));
    EXPECT_FALSE(QFile::exists(staged[1]));
    EXPECT_TRUE(QFile::exists(staged[2]));
    EXPECT_TRUE(staged[2].startsWith(app_dirs::outboxFiles()));
    EXPECT_EQ(await(OutboxService::pendingEditUgids()), QSet<QString>{QStringLiteral("f1")});
    // The newest unsent edit can be found by file id, which here must lead to the last staged
    // copy.
    EXPECT_EQ(await(OutboxService::queuedEditFor(QStringLiteral("f1"))).annotationsPath, staged[2]);

    // A rename in between moves the next save behind it.
    await(OutboxService::enqueue(QStringLiteral("renameFile"), Json{{"fileUgid", "f1"}, {"newName", "n"}}));
    const QString next = OutboxService::stageBytes(QStringLiteral("f1"), "[]", QStringLiteral("annotations.json"));
    await(OutboxService::enqueueEdit(QStringLiteral("saveAnnotations"), QStringLiteral("f1"), next,
                                     Json{{"fileUgid", "f1"}}));
    const auto after = queue();
    // Two rows and not three: the earlier save was deleted when the new one was appended behind
    // the rename.
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].value("op_type").toString(), QStringLiteral("renameFile"));
    EXPECT_EQ(after[1].value("local_file_path").toString(), next);
}

TEST_F(OutboxTest, ServerOutagesBackOffAndAForcedPassRunsAtOnce) {
    _http.reply("DELETE", "/v1/file-folder/files/f1", 500, R"({"message":"down"})");
    await(OutboxService::enqueue(QStringLiteral("deleteFile"), Json{{"fileUgid", "f1"}}));
    // The clock moves only by hand, so the times below can be compared exactly.
    const qint64 t0 = clock().nowMs();
    await(OutboxService::process());
    // First failure: the wait is the base of 5000 ms.
    EXPECT_EQ(context().outbox().nextAttemptMs(), t0 + 5000);
    await(OutboxService::process());  // inside the window: nothing sent
    EXPECT_EQ(_http.requestCount(), 1u);
    // Lands exactly on the time of the next attempt, which already counts as due.
    clock().advance(5000);
    await(OutboxService::process());
    EXPECT_EQ(_http.requestCount(), 2u);
    // Second failure in a row: the wait doubles to 10000 ms, counted from now and not from t0.
    EXPECT_EQ(context().outbox().nextAttemptMs(), clock().nowMs() + 10000);
    EXPECT_EQ(queue()[0].value("retry_count").toInt(), 2);
    _http.reply("DELETE", "/v1/file-folder/files/f1", 200, R"({"message":"File deleted successfully"})");
    // The next attempt is still 10 s away; true passes over that wait.
    await(OutboxService::process(true));
    EXPECT_TRUE(queue().isEmpty());
}

TEST_F(OutboxTest, RetriableFailuresNeverDeleteTheUsersOnlyCopy) {
    // Timeout, too many requests and service unavailable: replies that say "not now" and nothing
    // about the content.
    struct Case {
        int status;
    } cases[] = {{408}, {429}, {503}};
    for (const auto &c : cases) {
        // Drops the replies and requests of the case before, so that each status is answered on
        // its own.
        _http.clear();
        _http.reply("PUT", "/v1/file-folder/files/f1/content", c.status, R"({"message":"later"})");
        const QString staged = OutboxService::stageBytes(QStringLiteral("f1"), "%PDF", QStringLiteral("pdf"));
        await(OutboxService::enqueueEdit(QStringLiteral("replaceFile"), QStringLiteral("f1"), staged,
                                         Json{{"fileUgid", "f1"}, {"filename", "a.pdf"}}));
        // Puts the row at the retry limit, the point where giving up would be expected. A refusal
        // of this kind must not cost the staged file even there.
        await(OutboxStore(DatabaseService::instance())
                  .updateOutboxOp(queue()[0].value("id").toLongLong(), std::nullopt, OutboxService::kMaxRetries));
        // Forced, because the case before has left a wait behind and the clock does not move
        // between cases.
        await(OutboxService::process(true));
        ASSERT_EQ(queue().size(), 1) << c.status;
        EXPECT_TRUE(QFile::exists(staged)) << c.status;
        EXPECT_EQ(context().outbox().nextAttemptMs(), clock().nowMs() + OutboxService::kMaxBackoffMs) << c.status;
        // Empties the queue, or the next round would start with the row of this one.
        await(OutboxService::dropEditsFor(QStringLiteral("f1")));
    }
}

TEST_F(OutboxTest, RefusedContentRemovesTheFileAndItsEdits) {
    CloudFile file;
    file.fileUgid = QStringLiteral("f1");
    file.originalFilename = QStringLiteral("a.pdf");
    await(CloudFileStore(DatabaseService::instance()).insertCloudFiles({file}));
    // Unlike 408, 429 or 503, a 404 will not change by waiting: the file no longer exists on the
    // server. The queued edit, its staged copy and the local record are therefore all removed.
    _http.reply("PUT", "/v1/file-folder/files/f1/content", 404, R"({"message":"File not found"})");
    const QString staged = OutboxService::stageBytes(QStringLiteral("f1"), "%PDF", QStringLiteral("pdf"));
    await(OutboxService::enqueueEdit(QStringLiteral("replaceFile"), QStringLiteral("f1"), staged,
                                     Json{{"fileUgid", "f1"}}));
    int changes = 0;
    // The hook and the spy must be in place before the pass, which runs to its end inside await.
    context().outbox().setChangeHook([&] { ++changes; });
    QSignalSpy told(&context().notices(), &Notices::error);
    await(OutboxService::process());
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_FALSE(QFile::exists(staged));
    EXPECT_TRUE(await(CloudFileStore(DatabaseService::instance()).getCloudFiles()).isEmpty());
    // One notification for the whole removal, not one for each thing removed.
    EXPECT_EQ(changes, 1);
    // The user hears once that the edits did not reach the server.
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.at(0).at(0).toString(), QStringLiteral("Some PDF edits couldn't be synced"));
    EXPECT_EQ(told.at(0).at(2).value<Notices::Kind>(), Notices::Kind::SyncProblem);
}

TEST_F(OutboxTest, CancelMatchesWholeIdsOnlyAndSendsWhatWentIntoTheItemToTheTopLevel) {
    await(OutboxService::enqueue(QStringLiteral("upload"), Json{{"localUgid", "local_5_1"}, {"filename", "a"}}));
    // Its id begins with the whole of local_5_1, so matching by plain text would cancel this
    // upload as well.
    await(OutboxService::enqueue(QStringLiteral("upload"), Json{{"localUgid", "local_5_10"}, {"filename", "b"}}));
    // Not an operation on the cancelled item but one that puts a file into it. It must stay, with
    // its target changed.
    await(OutboxService::enqueue(QStringLiteral("moveFile"), Json{{"fileUgid", "x"}, {"folderUgid", "local_5_1"}}));
    await(OutboxService::cancelOpsFor(QStringLiteral("local_5_1")));
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].value("payload").toString().contains(QLatin1String("local_5_10")));
    // The folder becomes null, which stands for the top level; the rest of the payload is
    // unchanged.
    EXPECT_EQ(rows[1].value("payload").toString(), QStringLiteral(R"({"fileUgid":"x","folderUgid":null})"));
}

TEST_F(OutboxTest, NoSessionOrAnotherOwnerSendsNothing) {
    await(OutboxService::enqueue(QStringLiteral("deleteFile"), Json{{"fileUgid", "f1"}}));
    ApiService::setToken(std::nullopt);
    await(OutboxService::process(true));
    // Base64url without padding, the encoding of the parts of a JWT.
    const auto enc = [](const char *s) {
        return QString::fromLatin1(
            QByteArray(s).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // Three parts joined by dots, the middle one saying that the session belongs to user B.
    ApiService::setToken(enc("{}") + "." + enc("{\"ugid\":\"B\"}") + ".s");
    // The local data is marked as A's, so a pass in B's session would send A's work to the wrong
    // account.
    preferences().setString(QStringLiteral("local_data_owner_ugid"), QStringLiteral("A"));
    await(OutboxService::process(true));
    EXPECT_EQ(_http.requestCount(), 0u);
    // The row is kept, not dropped, so it can still be sent once its owner is back.
    EXPECT_EQ(queue().size(), 1);
}

TEST_F(OutboxTest, OfflineFolderWithTwoUploadsReachesTheServerWithTheRealFolderId) {
    // The local rows are inserted next to the queued operations because a successful pass has to
    // rewrite both.
    CloudFileStore db(DatabaseService::instance());
    FileFolder folder;
    folder.folderUgid = QStringLiteral("local_100");
    folder.folderName = QStringLiteral("Trip");
    folder.pendingOp = QStringLiteral("create");
    await(db.insertFileFolders({folder}));
    await(OutboxService::enqueue(
        QStringLiteral("createFolder"),
        Json{{"localUgid", "local_100"}, {"name", "Trip"}, {"color", "#fff"}, {"parentUgid", nullptr}}));
    for (const char *id : {"local_101_1", "local_101_2"}) {
        CloudFile file;
        file.fileUgid = QString::fromLatin1(id);
        file.folderUgid = QStringLiteral("local_100");
        file.pendingOp = QStringLiteral("upload");
        await(db.insertCloudFiles({file}));
        // The given name has a parent path and a space in it; the staged path must still be inside
        // the outbox folder.
        const QString staged = OutboxService::stageUpload(file.fileUgid, sourceFile(QStringLiteral("a.txt"), "hello"),
                                                          QStringLiteral("../notes a.txt"));
        EXPECT_TRUE(staged.startsWith(app_dirs::outboxFiles() + QLatin1Char('/')));
        await(OutboxService::enqueue(QStringLiteral("upload"),
                                     Json{{"localUgid", id}, {"folderUgid", "local_100"}, {"filename", "notes a.txt"}},
                                     staged));
    }
    offline();
    await(OutboxService::process());
    EXPECT_EQ(queue().size(), 3);
    EXPECT_EQ(queue()[0].value("retry_count").toInt(), 0);  // waiting, not a retry
    // Being offline sets no wait, so the next pass may run as soon as there is a connection.
    EXPECT_EQ(context().outbox().nextAttemptMs(), 0);

    online();
    _http.reply("POST", "/v1/file-folder", 200, R"({"data":{"folder_ugid":"srv-f"}})");
    // Two replies for the same request are handed out in the order they were added, one for each
    // upload.
    _http.reply(
        "POST", "/v1/file-folder/files", 200,
        R"({"data":{"files":[{"file_ugid":"srv-1","original_filename":"notes a.txt","folder_ugid":"srv-f"}]}})");
    _http.reply(
        "POST", "/v1/file-folder/files", 200,
        R"({"data":{"files":[{"file_ugid":"srv-2","original_filename":"notes a.txt","folder_ugid":"srv-f"}]}})");
    QStringList keys;
    // Read before the pass, as the rows and their keys are gone after it.
    for (const auto &row : queue()) keys << row.value("idempotency_key").toString();
    await(OutboxService::process(true));
    EXPECT_TRUE(queue().isEmpty());
    const auto requests = _http.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Each create names itself, so a repeat of it cannot make a second copy.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QString::fromStdString(requests[i].header("Idempotency-Key")), keys[i]);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 3);
    EXPECT_EQ(requests[0].path, "/v1/file-folder");
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(requests[i].path, "/v1/file-folder/files");
        // The queued uploads named local_100. The body must carry srv-f instead and no trace of
        // the local id, which the server does not know.
        EXPECT_NE(requests[i].body.find("srv-f"), std::string::npos);
        EXPECT_EQ(requests[i].body.find("local_100"), std::string::npos);
    }
    const auto files = await(db.getCloudFiles());
    ASSERT_EQ(files.size(), 2);
    for (const auto &f : files) EXPECT_EQ(f.folderUgid, QStringLiteral("srv-f"));
    const auto folders = await(db.getFileFolders());
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0].folderUgid, QStringLiteral("srv-f"));
    // A staged copy is deleted once its upload has been accepted, so nothing stays behind.
    EXPECT_TRUE(QDir(app_dirs::outboxFiles()).isEmpty());
}

TEST_F(OutboxTest, AReplyLostOnTheWayIsAskedForAgainWithTheSameKey) {
    await(OutboxService::enqueue(
        QStringLiteral("createFolder"),
        Json{{"localUgid", "local_7"}, {"name", "A"}, {"color", "#fff"}, {"parentUgid", nullptr}}));
    await(OutboxService::enqueue(QStringLiteral("deleteFile"), Json{{"fileUgid", "f9"}}));
    test::ScriptedReply lost;
    // The server receives the request but sends no answer, so the client cannot tell whether the
    // folder was made.
    lost.drop = true;
    _http.reply("POST", "/v1/file-folder", lost);
    _http.reply("POST", "/v1/file-folder", 200, R"({"data":{"folder_ugid":"srv-7"}})");
    _http.reply("DELETE", "/v1/file-folder/files/f9", 200, R"({"message":"File deleted successfully"})");
    await(OutboxService::process(true));
    // The delete behind it waits too: the pass stops at the failed row, which keeps the order of
    // the queue.
    ASSERT_EQ(queue().size(), 2) << "parked after the lost reply";
    clock().advance(OutboxService::kBaseBackoffMs);
    await(OutboxService::process());
    EXPECT_TRUE(queue().isEmpty());
    const auto requests = _http.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].header("Idempotency-Key").empty());
    // The key is stored with the row and not made anew for each attempt, so the server can
    // recognise the repeat.
    EXPECT_EQ(requests[1].header("Idempotency-Key"), requests[0].header("Idempotency-Key"));
    EXPECT_TRUE(requests[2].header("Idempotency-Key").empty()) << "only creates carry a key";
}

}  // namespace
}  // namespace quillory
