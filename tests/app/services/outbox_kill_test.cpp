// The outbox killed with SIGKILL between two steps of "create a folder and
// upload a file into it", then started again: the service ends with the
// folder and the file once each, and the local tables say the same.
//
// The outbox runs in a child process (tests/tools/outbox_kill_child) that
// waits at each of its own steps until told to go on; the steps on the wire
// are held by a proxy in front of the in-process service. Every kill point is
// reached by an event, never by a time.
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "app/support/app_server_test.h"
#include "services/database.service.h"
#include "services/stores/cloud_file.store.h"
#include "services/stores/outbox.store.h"
#include "store.h"
#include "support/build_info.h"
#include "support/step_proxy.h"

namespace quillory::test {
namespace {

constexpr const char *kFolderPath = "/v1/file-folder";
constexpr const char *kUploadPath = "/v1/file-folder/files";

struct KillPoint {
    const char *name;
    // A step the child reports ("staged", "reply createFolder", …), or the
    // request the proxy holds at `stage`.
    const char *marker;
    std::optional<StepProxy::Stage> stage;
    const char *path;
};

class OutboxKillTest : public AppServerTest, public ::testing::WithParamInterface<KillPoint> {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        _who = signInWithGoogle("ada@example.com");
        _proxy = std::make_unique<StepProxy>(server->port());
        _source = QDir(_env.tempRoot()).filePath(QStringLiteral("notes.txt"));
        QFile file(_source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello from the field trip");
    }
    void TearDown() override {
        _proxy.reset();
        AppServerTest::TearDown();
    }

    void startChild(QProcess &child, const QStringList &args, const QString &log) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLORY_API_BASE_URL"), QString::fromStdString(_proxy->baseUrl()));
        env.insert(QStringLiteral("QUILLORY_TEST_TOKEN"), QString::fromStdString(_who.token));
        env.insert(QStringLiteral("QUILLORY_TEST_DEVICE_ID"), QString::fromStdString(_who.deviceId));
        child.setProcessEnvironment(env);
        child.setStandardErrorFile(QDir(_env.tempRoot()).filePath(log));
        child.start(QString::fromUtf8(quillory::test::outboxChildBinary()), args);
        ASSERT_TRUE(child.waitForStarted());
    }

    std::string logOf(const QString &log) const {
        QFile file(QDir(_env.tempRoot()).filePath(log));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    std::vector<qserver::Row> serverRows(const std::string &sql) {
        return server->services().store->query(sql, {_who.ugid});
    }

    qserver::test::SignedIn _who;
    std::unique_ptr<StepProxy> _proxy;
    QString _source;
};

TEST_P(OutboxKillTest, ARestartAfterTheKillLeavesEachFolderAndFileOnce) {
    const KillPoint &point = GetParam();
    std::atomic<pid_t> pid{0};
    std::atomic<bool> killed{false};
    // What the proxy and the child said, for a run whose kill point never comes.
    std::mutex seenMutex;
    std::string seen;
    _proxy->setGate([&](StepProxy::Stage stage, const std::string &method, const std::string &path) {
        {
            const std::lock_guard lock(seenMutex);
            seen += (stage == StepProxy::Stage::Received ? "received " : "answered ") + method + " " + path + "\n";
        }
        if (killed || !point.stage || stage != *point.stage || method != "POST" || path != point.path) return true;
        // Marked first: the test thread may see the child gone before this
        // thread runs again.
        killed = true;
        ::kill(pid, SIGKILL);
        return false;  // the child is gone; so is this exchange
    });

    QProcess first;
    startChild(first, {QStringLiteral("queue"), _source}, QStringLiteral("first.log"));
    pid = pid_t(first.processId());
    const QDeadlineTimer guard(std::chrono::seconds(120));
    while (first.state() != QProcess::NotRunning && !guard.hasExpired()) {
        if (!first.waitForReadyRead(100)) continue;
        while (first.canReadLine()) {
            const QString line = QString::fromUtf8(first.readLine()).trimmed();
            {
                const std::lock_guard lock(seenMutex);
                seen += "child: " + line.toStdString() + "\n";
            }
            if (!line.startsWith(QLatin1String("STEP "))) continue;
            if (!killed && point.marker && line.mid(5) == QLatin1String(point.marker)) {
                killed = true;
                ::kill(pid, SIGKILL);
            } else {
                first.write("go\n");
            }
        }
    }
    if (first.state() != QProcess::NotRunning) ASSERT_TRUE(first.waitForFinished(-1));
    if (!killed) {
        const std::lock_guard lock(seenMutex);
        FAIL() << "the kill point was never reached (exit " << first.exitCode() << ")\n"
               << seen << logOf(QStringLiteral("first.log"));
    }
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);

    _proxy->setGate({});
    QProcess second;
    startChild(second, {QStringLiteral("resume"), QStringLiteral("--run-through"), _source},
               QStringLiteral("second.log"));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0) << logOf(QStringLiteral("second.log"));
    EXPECT_TRUE(second.readAllStandardOutput().contains("DONE")) << logOf(QStringLiteral("second.log"));

    const auto folders = serverRows("SELECT ugid, name FROM cloud_folders WHERE account_ugid = ?");
    ASSERT_EQ(folders.size(), 1u) << logOf(QStringLiteral("first.log")) << logOf(QStringLiteral("second.log"));
    const std::string folderId = qserver::asText(folders[0][0]);
    EXPECT_EQ(qserver::asText(folders[0][1]), "Trip");
    const auto files = serverRows("SELECT ugid, name, folder_ugid, size FROM cloud_files WHERE account_ugid = ?");
    ASSERT_EQ(files.size(), 1u) << logOf(QStringLiteral("first.log")) << logOf(QStringLiteral("second.log"));
    const std::string fileId = qserver::asText(files[0][0]);
    EXPECT_EQ(qserver::asText(files[0][1]), "notes.txt");
    EXPECT_EQ(qserver::asText(files[0][2]), folderId) << "uploaded into the created folder";
    EXPECT_EQ(qserver::asInt(files[0][3]), QFileInfo(_source).size());

    // The local records are the service's, with nothing left to send.
    EXPECT_TRUE(await(OutboxStore(DatabaseService::instance()).getOutboxOps()).isEmpty());
    CloudFileStore cloud(DatabaseService::instance());
    const auto localFolders = await(cloud.getFileFolders());
    ASSERT_EQ(localFolders.size(), 1);
    EXPECT_EQ(localFolders[0].folderUgid.toStdString(), folderId);
    EXPECT_EQ(localFolders[0].pendingOp, std::nullopt);
    const auto localFiles = await(cloud.getCloudFiles());
    ASSERT_EQ(localFiles.size(), 1);
    EXPECT_EQ(localFiles[0].fileUgid.toStdString(), fileId);
    EXPECT_EQ(localFiles[0].folderUgid, std::optional<QString>(QString::fromStdString(folderId)));
    EXPECT_EQ(localFiles[0].pendingOp, std::nullopt);
}

using Stage = StepProxy::Stage;

INSTANTIATE_TEST_SUITE_P(
    EveryStep, OutboxKillTest,
    ::testing::Values(KillPoint{"AfterStaging", "staged", std::nullopt, nullptr},
                      KillPoint{"FolderRequestSent", nullptr, Stage::Received, kFolderPath},
                      KillPoint{"FolderAppliedByTheService", nullptr, Stage::Answered, kFolderPath},
                      KillPoint{"FolderReplyRead", "reply createFolder", std::nullopt, nullptr},
                      KillPoint{"FolderRowRewritten", "rewritten createFolder", std::nullopt, nullptr},
                      KillPoint{"UploadRequestSent", nullptr, Stage::Received, kUploadPath},
                      KillPoint{"UploadAppliedByTheService", nullptr, Stage::Answered, kUploadPath},
                      KillPoint{"UploadReplyRead", "reply upload", std::nullopt, nullptr},
                      KillPoint{"UploadRowRewritten", "rewritten upload", std::nullopt, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillory::test
