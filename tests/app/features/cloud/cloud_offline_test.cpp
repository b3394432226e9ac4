// Organising the cloud offline, against the in-process stand-in: what was
// done while it could not be reached arrives once when it can, also after the
// process doing it was killed (SIGKILL, in a child process of this test).
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/cloud/cloud_file_cache.service.h"
#include "features/cloud/cloud_files.provider.h"
#include "features/home/ui/home.screen.h"
#include "features/reminders/reengagement_notification.service.h"
#include "quillory_app.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/file_folder.service.h"
#include "services/outbox.service.h"
#include "services/preferences.h"
#include "services/stores/cloud_file.store.h"
#include "services/stores/outbox.store.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "utils/app_dirs.h"
#include "utils/async.h"

namespace quillory {
namespace {

using test::await;

// The parent starts a child with this name and a JSON object as its role. In that child
// TestChild::role(kRole) gives the JSON back, while in the parent it gives nothing, and the tests
// branch on this.
constexpr const char *kRole = "QUILLORY_CLOUD_KILL_CHILD";
// Nothing listens there: every request fails as without a connection.
constexpr const char *kNowhere = "http://127.0.0.1:9";

// Fixture for both sides of a kill test: a child process runs the same test body and so the same
// SetUp, then childPart moves it onto the parent's store and account. The parent's checks look at
// three places: the service's request log, what the service holds, and the local store with its
// staged files.
class CloudOfflineTest : public test::AppServerTest {
protected:
    // The delivery checks count lines of this log, through logSize and requestsSince.
    void adjust(qserver::ServerOptions &o) override { o.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        _env.context();
        who = signInWithGoogle("ada@example.com");
        ApiService::setToken(QString::fromStdString(who.token));
        ApiService::setDeviceId(QString::fromStdString(who.deviceId));
        // Read after the base SetUp, while the address is still the reachable one. Tests put
        // kNowhere in its place to go offline and set this value to come back.
        online = qgetenv("QUILLORY_API_BASE_URL");
    }
    void TearDown() override {
        // Work still under way is finished first, while the address, the token and the cached
        // files it may use are still there.
        test::settleStartedWork();
        // A test that stopped at a failed ASSERT may have left the address at kNowhere.
        qputenv("QUILLORY_API_BASE_URL", online);
        CloudFileCacheService::wipeAll();
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        AppServerTest::TearDown();
    }
    // Writes a file as the user would pick it and gives its full path. The QFile closes on return,
    // so the bytes are on disk before a caller reads them; a second call with the same name
    // replaces the content.
    QString local(const QString &name, const QByteArray &bytes) {
        const QString dir = QDir(_env.tempRoot()).filePath(QStringLiteral("picked"));
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Uploads straight over HTTP, past the app's store and outbox, so the file exists on the
    // service alone. The request is logged like any other upload, which matters to counts taken
    // from the start of the log. A failed upload gives an empty id, since EXPECT does not stop the
    // test.
    std::string serverFile(const std::string &name) {
        const auto res = client->Post("/v1/file-folder/files", credentials(who),
                                      httplib::MultipartFormDataItems{{"files", "old bytes", name, "text/plain"}});
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no reply");
        return res ? json(res)["data"]["files"][0]["file_ugid"].get<std::string>() : std::string();
    }
    // Counts the log lines that match as a whole. The anchors keep "POST /v1/file-folder" from
    // also counting "POST /v1/file-folder/files". The pattern is a regular expression, so a
    // literal question mark has to be escaped.
    int count(const QStringList &lines, const QString &pattern) const {
        const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return re.match(l).hasMatch(); }));
    }
    // The service's files as "name@folder name" ("@" alone at the top).
    QStringList serviceFiles() {
        // Asks for the top level first, then for each folder in turn. These are real requests that
        // reach the log, so a test takes its list of sent requests before calling this.
        QStringList out;
        for (const CloudFile &f : await(FileFolderService::getFiles())) out.append(f.originalFilename + "@");
        for (const FileFolder &folder : await(FileFolderService::getFolders()))
            for (const CloudFile &f : await(FileFolderService::getFiles(folder.folderUgid)))
                out.append(f.originalFilename + "@" + folder.folderName);
        // Sorted so that the service's order does not matter; expected lists have to be written in
        // the same order.
        out.sort();
        return out;
    }
    // The queue is empty, no file or folder is marked as pending, no file still has an id made up
    // locally, and no staged copy is left on disk. Hidden files count too, so a leftover temporary
    // file would show.
    void expectNothingWaits() {
        EXPECT_TRUE(await(OutboxStore(DatabaseService::instance()).getOutboxOps()).isEmpty());
        for (const CloudFile &f : await(CloudFileStore(DatabaseService::instance()).getCloudFiles())) {
            EXPECT_FALSE(f.pendingOp) << f.fileUgid.toStdString();
            EXPECT_FALSE(f.fileUgid.startsWith(QLatin1String("local_"))) << f.fileUgid.toStdString();
        }
        for (const FileFolder &f : await(CloudFileStore(DatabaseService::instance()).getFileFolders()))
            EXPECT_FALSE(f.pendingOp) << f.folderUgid.toStdString();
        EXPECT_TRUE(QDir(app_dirs::outboxFiles()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // The child's part: the user's session of organising, offline.
    static QCoro::Task<void> organise(CloudFilesProvider &cloud, QJsonObject given) {
        // The folder's id comes back with no service in reach, and the steps below already build
        // on it. The session should later cost one folder creation, three uploads, one rename, one
        // move and one deletion.
        const auto folder = co_await cloud.createFolder(QStringLiteral("Trip"), QStringLiteral("#22c55e"));
        // Throwing keeps the child from ever saying ORGANISED, so the parent's wait for that word
        // fails too.
        if (!folder) throw std::runtime_error("no folder");
        // The uploads and the text file below name no folder: they go where the provider currently
        // stands, which is why map.pdf and memo.txt are expected in Trip.
        cloud.navigateToFolder(folder->folderUgid, folder->folderName);
        QStringList paths{given["a"].toString(), given["b"].toString()};
        const QList<CloudFile> placed = co_await cloud.uploadFiles(paths);
        if (placed.size() != 2) throw std::runtime_error("not staged");
        co_await cloud.renameFile(placed[0].fileUgid, QStringLiteral("plan-final.txt"));
        // No folder means the top level, so plan.txt, renamed just before, ends as
        // "plan-final.txt@".
        co_await cloud.moveFile(placed[0].fileUgid, std::nullopt);
        co_await cloud.deleteFile(given["server"].toString());
        co_await cloud.createTextFile(QStringLiteral("memo.txt"), QStringLiteral("bring boots"));
    }

    // The child's side, by the phase it is given: organise offline and wait
    // to be killed; send the queue and wait to be killed; or start the whole
    // app in a window and report the quota it stored.
    void childPart(const QByteArray &role) {
        const QJsonObject given = QJsonDocument::fromJson(role).object();
        // From here the child uses the parent's data directories and the address of its phase, not
        // what its own SetUp prepared.
        for (const char *name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "QUILLORY_API_BASE_URL"})
            qputenv(name, given[QLatin1String(name)].toString().toUtf8());
        // Comes after the directories are changed: a store opened earlier belongs to the old ones,
        // and the next use opens the parent's.
        DatabaseService::instance().closeAndReset();
        ApiService::setToken(given["token"].toString());
        ApiService::setDeviceId(given["device"].toString());
        const QString phase = given["phase"].toString();
        // This phase ends by itself and the parent waits for its exit, so it must not reach
        // waitToBeKilled.
        if (phase == QLatin1String("window")) {
            appWindow();
            return;
        }
        if (phase == QLatin1String("organise")) {
            CloudFilesProvider cloud(_env.context());
            await(organise(cloud, given));
            // The parent kills as soon as it reads this word, so it is said only once every call
            // of the session has returned.
            test::TestChild::say(QStringLiteral("ORGANISED"));
        } else {
            await(OutboxService::process(true));
            test::TestChild::say(QStringLiteral("SENT"));
        }
        test::TestChild::waitToBeKilled();
    }
    // Runs the app until it has caught up, then prints the stored quota for the parent to look
    // for. Nothing here asks for the queue to be sent or the cloud to be refreshed; the app has to
    // do both.
    void appWindow() {
        // Set before the app is built, so that it finds the dialog already marked as shown.
        _env.preferences().setBool(reengagement_prefs::kDialogShown, true);
        QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        app.resize(1100, 780);
        app.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&app));
        app.navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        CloudFilesProvider &cloud = app.context().cloudFilesProvider();
        const auto queueEmpty = [] { return await(OutboxStore(DatabaseService::instance()).getOutboxOps()).isEmpty(); };
        // All three have to hold at once: the quota is known, no refresh is running and the queue
        // is empty. The 60 seconds stay well below the three minutes the parent allows for the
        // whole child.
        EXPECT_TRUE(test::waitUntil([&] { return cloud.storageInfo() && !cloud.isLoading() && queueEmpty(); },
                                    std::chrono::seconds(60)));
        test::settleStartedWork();
        test::TestChild::say(QStringLiteral("QUOTA ") +
                             app.context().preferences().getString(QStringLiteral("cloud_storage_info")));
    }
    // Runs the organising child, offline, and kills it right after its last
    // call; gives what the later phases are handed.
    QJsonObject organisedOffline() {
        // Also sets the id that expectDeliveredOnce looks for, so this has to run before that
        // check.
        gone = serverFile("old.txt");
        // Only the child gets kNowhere; the parent's own address stays online throughout. Later
        // phases reuse this object and change just the phase and the address.
        const QJsonObject given{{"XDG_DATA_HOME", QString::fromUtf8(qgetenv("XDG_DATA_HOME"))},
                                {"XDG_RUNTIME_DIR", QString::fromUtf8(qgetenv("XDG_RUNTIME_DIR"))},
                                {"QUILLORY_API_BASE_URL", QString::fromLatin1(kNowhere)},
                                {"token", QString::fromStdString(who.token)},
                                {"device", QString::fromStdString(who.deviceId)},
                                {"phase", "organise"},
                                {"a", local(QStringLiteral("plan.txt"), "day one, day two")},
                                {"b", local(QStringLiteral("map.pdf"), "%PDF-1.4 a map of the hills")},
                                {"server", QString::fromStdString(gone)}};
        // The store has one user at a time: the child's while it lives.
        DatabaseService::instance().closeAndReset();
        test::TestChild child(kRole, QJsonDocument(given).toJson(QJsonDocument::Compact), {.keepErrors = true});
        EXPECT_TRUE(child.started());
        EXPECT_TRUE(child.waitForOutput("ORGANISED")) << child.outputText();
        child.kill();
        return given;
    }
    // Each change once on the wire.
    void expectDeliveredOnce(const QStringList &sent) {
        EXPECT_EQ(count(sent, "POST /v1/file-folder"), 1) << sent.join('\n').toStdString();
        // Three uploads: plan.txt, map.pdf and memo.txt.
        EXPECT_EQ(count(sent, "POST /v1/file-folder/files"), 3);
        // The service gives the uploaded file its id, which the test does not know beforehand, so
        // any single path segment is accepted.
        EXPECT_EQ(count(sent, "PUT /v1/file-folder/files/[^/]+/rename"), 1);
        EXPECT_EQ(count(sent, "PUT /v1/file-folder/files/[^/]+/move"), 1);
        EXPECT_EQ(count(sent, "DELETE /v1/file-folder/files/" + QString::fromStdString(gone)), 1);
    }
    // The renamed file moved to the top, the service's own file gone.
    QStringList organisedFiles() const { return {"map.pdf@Trip", "memo.txt@Trip", "plan-final.txt@"}; }

    qserver::test::SignedIn who;
    QByteArray online;
    std::string gone;
};

TEST_F(CloudOfflineTest, AnUploadIntoAFolderDeletedOfflineReachesTheTopLevel) {
    CloudFilesProvider cloud(_env.context());
    qputenv("QUILLORY_API_BASE_URL", kNowhere);
    const auto folder = await(cloud.createFolder(QStringLiteral("Trip"), QStringLiteral("#6366f1")));
    ASSERT_TRUE(folder);
    const auto placed = await(cloud.uploadFiles({local(QStringLiteral("plan.txt"), "day one")}, folder->folderUgid));
    ASSERT_EQ(placed.size(), 1);
    // The folder goes while its creation and the upload into it are both still queued, so the
    // upload is left with a target the service will never have.
    EXPECT_TRUE(await(cloud.deleteFolder(folder->folderUgid)));

    qputenv("QUILLORY_API_BASE_URL", online);
    await(OutboxService::process(true));
    EXPECT_EQ(serviceFiles(), QStringList{QStringLiteral("plan.txt@")});
    EXPECT_TRUE(await(FileFolderService::getFolders()).isEmpty()) << "the folder never reached the service";
    expectNothingWaits();
}

// The child organises offline and is killed right after its last call;
// then (with `lostReply`) a second child sends the queue while the service
// loses the upload replies and is killed after its pass; then this process,
// online, sends what is left.
class CloudKillTest : public CloudOfflineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloudKillTest, WhatWasDoneOfflineArrivesOnceAfterAKill) {
    // Has to come first: a child that went on would start children of its own.
    if (const auto role = test::TestChild::role(kRole)) {
        childPart(*role);
        return;
    }
    const bool lostReply = GetParam();
    QJsonObject given = organisedOffline();
    // The two picked files and the text file, found on disk after the kill.
    EXPECT_EQ(QDir(app_dirs::outboxFiles()).entryList(QDir::Files).size(), 3) << "the three uploads are staged";
    if (lostReply) {
        server->services().faults.set({*qserver::parseFaultRule("POST /v1/file-folder/files drop-reply")});
        given["phase"] = "send";
        given["QUILLORY_API_BASE_URL"] = QString::fromUtf8(online);
        test::TestChild child(kRole, QJsonDocument(given).toJson(QJsonDocument::Compact), {.keepErrors = true});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitForOutput("SENT")) << child.outputText();
        child.kill();
        // Cleared before this process sends, so that its own replies arrive.
        server->services().faults.set({});
    }

    // Taken once the children are dead, so the requests counted from here are this process's own.
    const size_t from = logSize();
    // Counting from the start of the log includes the upload made by serverFile, so two means at
    // least one came from the killed child.
    if (lostReply)
        EXPECT_GE(count(requestsSince(0), "POST /v1/file-folder/files"), 2)
            << "the first upload reached the service before this run";
    await(OutboxService::process(true));
    const QStringList sent = requestsSince(from);
    // After lost replies an upload may rightly be on the wire again, so that case is judged by
    // what the service holds in the end.
    if (!lostReply) expectDeliveredOnce(sent);
    EXPECT_EQ(serviceFiles(), organisedFiles()) << "each once";
    expectNothingWaits();
    // The staged copies became the mirror's.
    for (const CloudFile &f : await(CloudFileStore(DatabaseService::instance()).getCloudFiles()))
        EXPECT_TRUE(CloudFileCacheService::getCachedPath(f)) << f.originalFilename.toStdString();
}

// The whole app, in a real window, started online on a store that a killed
// process organised offline: it sends the queue on its own, and its first
// cloud refresh lists the folders, the files and the quota.
TEST_F(CloudOfflineTest, TheAppStartedOnAnOfflineStoreDeliversItWithItsWindowUp) {
    if (const auto role = test::TestChild::role(kRole)) {
        childPart(*role);
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";
    QJsonObject given = organisedOffline();
    const size_t from = logSize();
    given["phase"] = "window";
    given["QUILLORY_API_BASE_URL"] = QString::fromUtf8(online);
    {
        test::TestChild app(kRole, QJsonDocument(given).toJson(QJsonDocument::Compact),
                            {.keepErrors = true, .realWindow = true});
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(app.waitForExit(std::chrono::minutes(3))) << app.outputText();
        EXPECT_NE(app.output().indexOf(R"(QUOTA {"usedBytes":)"), -1) << app.outputText();
    }
    // Read before serviceFiles, whose own listing requests would otherwise satisfy the GET checks
    // below.
    const QStringList sent = requestsSince(from);
    expectDeliveredOnce(sent);
    EXPECT_GE(count(sent, "GET /v1/file-folder"), 1) << "the folders";
    EXPECT_GE(count(sent, "GET /v1/file-folder/files(\\?.*)?"), 1) << "the files";
    EXPECT_GE(count(sent, "GET /v1/file-folder/storage"), 1) << "the quota";
    EXPECT_EQ(serviceFiles(), organisedFiles());
}

// The flag is lostReply: false runs as "Delivered", true as "LostUploadReply".
INSTANTIATE_TEST_SUITE_P(Replies, CloudKillTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "LostUploadReply" : "Delivered"; });

}  // namespace
}  // namespace quillory
