// A note's creation killed with SIGKILL at three points of its exchanges,
// then the app started again: each note is whole (its file on the service,
// its guide stored) or gone on both sides.
//
// The creation runs in a child process (tests/tools/note_kill_child), as
// Generate runs it, behind a proxy that holds the chosen exchange; every
// kill point is reached by an event, never by a time.
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <atomic>
#include <mutex>

#include "app/support/app_server_test.h"
#include "features/notebooks/note.store.h"
#include "services/database.service.h"
#include "store.h"
#include "support/build_info.h"
#include "support/step_proxy.h"

namespace quillory::test {
namespace {

using Stage = StepProxy::Stage;

// One row of the test's table. `stage` and `upload` together pick the exchange at which the child
// is killed, and `kept` is the outcome expected after the second run.
struct KillPoint {
    const char *name;
    Stage stage;
    bool upload;  // the upload's exchange, else the create's
    bool kept;    // the note is whole after the restart, else gone
};

// Runs the server and the proxy in the test process and the app's creation in a child, so the kill
// takes down only the client. Both runs of the child share one session and one PDF.
class NoteKillTest : public AppServerTest, public ::testing::WithParamInterface<KillPoint> {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        _who = signInWithGoogle("ada@example.com");
        _proxy = std::make_unique<StepProxy>(server->port());
        // The extension is in capitals and the test expects the type application/pdf, so the
        // file's type has to be found whatever the case of its name.
        _pdf = QDir(_env.tempRoot()).filePath(QStringLiteral("Lecture.PDF"));
        QPdfWriter writer(_pdf);
        // Declared after the writer and so destroyed before it, which ends the painting and
        // completes the PDF by the time SetUp() returns.
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Sorting by merging halves."));
    }
    void TearDown() override {
        _proxy.reset();
        AppServerTest::TearDown();
    }
    // The child is pointed at the proxy's address, not the server's, so its requests pass through
    // the gate. The session reaches it through environment variables, and each run writes its
    // errors to its own log.
    void startChild(QProcess &child, const QStringList &args, const QString &log) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLORY_API_BASE_URL"), QString::fromStdString(_proxy->baseUrl()));
        env.insert(QStringLiteral("QUILLORY_TEST_TOKEN"), QString::fromStdString(_who.token));
        env.insert(QStringLiteral("QUILLORY_TEST_DEVICE_ID"), QString::fromStdString(_who.deviceId));
        child.setProcessEnvironment(env);
        child.setStandardErrorFile(QDir(_env.tempRoot()).filePath(log));
        child.start(QString::fromUtf8(noteChildBinary()), args);
        ASSERT_TRUE(child.waitForStarted());
    }
    std::string logOf(const QString &log) const {
        QFile file(QDir(_env.tempRoot()).filePath(log));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    // Asks the server's store directly, without going through the proxy. The account's id is the
    // one bound value, so the SQL needs exactly one placeholder.
    std::vector<qserver::Row> serverRows(const std::string &sql) {
        return server->services().store->query(sql, {_who.ugid});
    }

    qserver::test::SignedIn _who;
    std::unique_ptr<StepProxy> _proxy;
    QString _pdf;
};

TEST_P(NoteKillTest, ARestartLeavesTheNoteWholeOrGone) {
    const KillPoint &point = GetParam();
    std::atomic<pid_t> pid{0};
    std::atomic<bool> killed{false};
    // The gate runs while this thread is blocked in waitForFinished(), so what both touch is
    // atomic or, like this list of exchanges, kept under a mutex.
    std::mutex seenMutex;
    std::string seen;
    _proxy->setGate([&](Stage stage, const std::string &method, const std::string &path) {
        {
            const std::lock_guard lock(seenMutex);
            seen += (stage == Stage::Received ? "received " : "answered ") + method + " " + path + "\n";
        }
        // The length is checked before the subtraction, which would wrap round on a shorter path.
        // For "/v1/note/n1/files", 17 characters long, the comparison starts at 11 and matches
        // "/files".
        const bool upload =
            path.rfind("/v1/note/", 0) == 0 && path.size() > 6 && path.compare(path.size() - 6, 6, "/files") == 0;
        const bool create = path == "/v1/note";
        // True lets an exchange through. After the first kill this holds for whatever follows, so
        // the child is killed once at most.
        if (killed || method != "POST" || stage != point.stage || !(point.upload ? upload : create)) return true;
        killed = true;
        ::kill(pid, SIGKILL);
        return false;
    });

    QProcess first;
    startChild(first, {QStringLiteral("create"), _pdf}, QStringLiteral("first.log"));
    pid = pid_t(first.processId());
    ASSERT_TRUE(first.waitForFinished(120000));
    if (!killed) {
        const std::lock_guard lock(seenMutex);
        FAIL() << "the kill point was never reached (exit " << first.exitCode() << ")\n"
               << seen << logOf(QStringLiteral("first.log"));
    }
    // Qt reports a process ended by a signal as CrashExit; a NormalExit would mean that the child
    // finished before the signal took effect.
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    // Holds for all three rows of the table, as the earliest kill comes when the server has
    // already answered the create.
    ASSERT_EQ(serverRows("SELECT ugid FROM notes WHERE account_ugid = ?").size(), 1u) << "made before the kill";

    // Past the stand-in's build time: a kept note is ready when asked again.
    now += 60;
    _proxy->setGate({});
    QProcess second;
    // This run is not given the PDF's path, so it has to finish or undo the note from what the
    // first run left behind.
    startChild(second, {QStringLiteral("resume")}, QStringLiteral("second.log"));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0) << logOf(QStringLiteral("second.log"));
    const std::string logs = logOf(QStringLiteral("first.log")) + logOf(QStringLiteral("second.log"));

    const auto notes = serverRows("SELECT ugid, status, study_guide FROM notes WHERE account_ugid = ?");
    NoteStore local(DatabaseService::instance());
    const QList<Note> localNotes = await(local.getNotes());
    if (!point.kept) {
        EXPECT_TRUE(notes.empty()) << logs;
        EXPECT_TRUE(localNotes.isEmpty()) << logs;
        return;
    }
    ASSERT_EQ(notes.size(), 1u) << logs;
    const std::string id = qserver::asText(notes[0][0]);
    EXPECT_EQ(qserver::asText(notes[0][1]), "complete");
    const auto files = server->services().store->query(
        "SELECT original_filename, mime_type FROM note_files WHERE note_ugid = ?", {id});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(qserver::asText(files[0][0]), "Lecture.PDF");
    EXPECT_EQ(qserver::asText(files[0][1]), "application/pdf");
    ASSERT_EQ(localNotes.size(), 1) << logs;
    EXPECT_EQ(localNotes[0].noteUgid.toStdString(), id);
    EXPECT_EQ(localNotes[0].status, "complete");
    ASSERT_TRUE(localNotes[0].studyGuide);
    // The local guide must be the same text as the server's, so a guide cut short or written anew
    // on the client would fail here.
    EXPECT_EQ(localNotes[0].studyGuide->toStdString(), qserver::asText(notes[0][2]));
    EXPECT_EQ(await(local.getNoteFiles(QString::fromStdString(id))).size(), 1);
}

// Only the last row keeps the note, because only there has the server answered the upload. After
// the create's reply alone, or with the upload held on its way in, the note has no file and must
// go. The names become part of the test names, so they stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(EveryStep, NoteKillTest,
                         ::testing::Values(KillPoint{"AfterTheCreateReply", Stage::Answered, false, false},
                                           KillPoint{"DuringTheUpload", Stage::Received, true, false},
                                           KillPoint{"AfterTheUploadReply", Stage::Answered, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillory::test
