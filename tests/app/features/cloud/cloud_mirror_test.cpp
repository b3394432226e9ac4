/*
 * Checks the local mirror of cloud files against a running test server: the names of its copies,
 * transfers, the sync pass with its retries, annotations, adopted copies, drag exports and a pass
 * killed half-way. The fixture signs in, hands the session to the API service and wipes the mirror
 * before and after a test. `getFiles` stores the server's records in the database and `syncAll`
 * downloads what those records name, so a listing has to come before a pass. Fault rules and a
 * manual clock steer failures and waiting times. Results are read from the disk, the database and
 * the request log.
 */
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include "app/support/app_server_test.h"
#include "features/cloud/cloud_file_cache.service.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/file_folder.service.h"
#include "services/stores/cloud_file.store.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "utils/app_dirs.h"
#include "utils/async.h"
#include "utils/value_notifier.h"

namespace quillory {
namespace {

using test::await;
using Cache = CloudFileCacheService;

// Makes missing parent folders and replaces earlier content. A failed assertion leaves only this
// helper, so the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so callers compare with content that is not.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets an entry's own modification time (a link's, not its target's).
void setModified(const QString &path, qint64 ms) {
    // Whole seconds only: the rest of the milliseconds is cut, making an entry up to 999 ms older
    // than asked. One meant to be 599'000 ms old is thus 599'999 at most.
    struct timeval times[2];
    times[0].tv_sec = times[1].tv_sec = ms / 1000;
    times[0].tv_usec = times[1].tv_usec = 0;
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

// A time of 0 leaves the upload time unset; the key then carries 0 in its place.
CloudFile fileOf(const char *ugid, const char *name, qint64 uploadedMs = 0) {
    CloudFile f;
    f.fileUgid = QString::fromLatin1(ugid);
    f.originalFilename = QString::fromUtf8(name);
    if (uploadedMs) f.timeUploaded = QDateTime::fromMSecsSinceEpoch(uploadedMs, Qt::UTC);
    return f;
}

TEST(CloudMirrorKeyTest, KeysStayOneSegmentInsideTheMirror) {
    // A key is the ugid, the upload time and the extension in lower case. A slash or backslash
    // after the last dot drops the extension: `dir.v2/notes` would give `v2/notes`, so the key is
    // just `abc_5`. Local ids and ugids that are empty or hold a dot or slash get an empty key,
    // meaning no copy.
    const struct {
        const char *ugid, *name;
        qint64 ms;
        const char *key;
    } cases[] = {
        {"abc", "Report.PDF", 1700000000123, "abc_1700000000123.pdf"},
        {"abc", "x./../../y", 0, "abc_0"},
        {"abc", "dir.v2/notes", 5, "abc_5"},
        {"abc", ".profile", 0, "abc_0.profile"},
        {"abc", "ends.", 0, "abc_0."},
        {"abc", "a.b\\..\\c", 0, "abc_0"},
        {"local_17_0", "a.pdf", 0, ""},
        {"../up", "a.pdf", 0, ""},
        {"a.b", "a.pdf", 0, ""},
        {"", "a.pdf", 0, ""},
    };
    for (const auto &c : cases) {
        const CloudFile f = fileOf(c.ugid, c.name, c.ms);
        EXPECT_EQ(Cache::keyOf(f), QString::fromLatin1(c.key)) << c.ugid << " " << c.name;
        // The preview's name ignores the file's own extension, so `abc_0.profile` has its preview
        // at `abc_0.preview.pdf`. Rows with an empty key are left out.
        if (*c.key) EXPECT_EQ(Cache::previewKeyOf(f), f.fileUgid + "_" + QString::number(c.ms) + ".preview.pdf");
    }
}

// The API service keeps its session in static state, so the fixture sets it for a fresh sign-in
// and clears it afterwards. Otherwise one test's token would reach the next.
class CloudMirrorTest : public test::AppServerTest {
protected:
    // Turns on the request log, which `proxyRequests` needs to count downloads.
    void adjust(qserver::ServerOptions &o) override { o.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        Cache::wipeAll();
        who = signInWithGoogle("ada@example.com");
        ApiService::setToken(QString::fromStdString(who.token));
        ApiService::setDeviceId(QString::fromStdString(who.deviceId));
    }
    void TearDown() override {
        Cache::wipeAll();
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        AppServerTest::TearDown();
    }
    // A file put on the service directly, a second after the one before.
    std::string serverFile(const std::string &name, const std::string &bytes, const std::string &type) {
        // Different upload times give the newest-first order of a pass a definite result.
        now += 1;
        // Posted past the app's own services, so the local database does not know the file until
        // `getFiles` runs.
        const auto res = client->Post("/v1/file-folder/files", credentials(who),
                                      httplib::MultipartFormDataItems{{"files", bytes, name, type}});
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no reply");
        return res ? json(res)["data"]["files"][0]["file_ugid"].get<std::string>() : std::string();
    }
    QString local(const QString &name, const QByteArray &bytes) {
        const QString path = QDir(_env.tempRoot()).filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // Adds to the rules already set and sends the whole list, so earlier faults stay active.
    // Ending them takes both a cleared `rules` and another `set`. The outcome has to be one the
    // parser accepts, as its result is used unchecked.
    void failProxy(const std::string &ugid, const std::string &outcome) {
        rules.push_back(*qserver::parseFaultRule("GET /v1/file-folder/files/" + ugid + "/proxy " + outcome));
        server->services().faults.set(rules);
    }
    // Counts the downloads asked for since the start of the test, failed ones included.
    int proxyRequests(const std::string &ugid) const {
        return int(requestsSince(0).count(QString::fromStdString("GET /v1/file-folder/files/" + ugid + "/proxy")));
    }
    QList<CloudFile> localFiles() { return await(CloudFileStore(DatabaseService::instance()).getCloudFiles()); }

    qserver::test::SignedIn who;
    std::vector<qserver::FaultRule> rules;
};

TEST_F(CloudMirrorTest, UploadsGoUnderTheirResolvedNamesAndRefusalsGiveTheirMessages) {
    // The name has no extension, so `scan.pdf` can only come from the content, which starts as a
    // PDF does. `notes.xyz` keeps its unknown extension and gets the general binary type.
    const QString scan = local(QStringLiteral("scan"), "%PDF-1.4\n" + QByteArray(4000, 'p'));
    const QString notes = local(QStringLiteral("notes.xyz"), "plain words");
    QList<double> progress;
    const auto files = await(
        FileFolderService::uploadFiles({scan, notes}, {}, std::nullopt, {}, [&](double p) { progress.append(p); }));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].originalFilename, QStringLiteral("scan.pdf"));
    EXPECT_EQ(files[0].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(files[1].originalFilename, QStringLiteral("notes.xyz"));
    EXPECT_EQ(files[1].mimeType, QStringLiteral("application/octet-stream"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The upload stores its records itself; no listing ran before this.
    EXPECT_EQ(localFiles().size(), 2) << "the records are stored";

    // The scan has 4,009 bytes, far past a limit of 10. The message checked below is the one in
    // the server's reply.
    server->services().options.storageLimitBytes = 10;
    try {
        await(FileFolderService::uploadFiles({scan}, {}, std::nullopt));
        ADD_FAILURE() << "past the quota";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.status(), 413);
        EXPECT_EQ(e.message(), QStringLiteral("Storage quota exceeded"));
    }

    // A gateway answers with an HTML page that holds no message to show, so the caller gets a
    // general text with the status.
    test::HttpFixture gateway;
    gateway.reply("POST", "/v1/file-folder/files",
                  test::ScriptedReply{.status = 502, .body = "<html>Bad gateway</html>", .contentType = "text/html"});
    // Later API calls follow this address, so the next upload goes to the scripted gateway instead
    // of the test server.
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(gateway.baseUrl()));
    try {
        await(FileFolderService::uploadFiles({scan}, {}, std::nullopt));
        ADD_FAILURE() << "a gateway error";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.status(), 502);
        EXPECT_EQ(e.message(), QStringLiteral("Upload failed (502)"));
    }
}

TEST_F(CloudMirrorTest, AFailedDownloadLeavesNoPartOfItBehind) {
    const std::string id = serverFile("a.bin", std::string(4096, 'b'), "application/octet-stream");
    const QString url = FileFolderService::getFileProxyUrl(QString::fromStdString(id));
    const QString target = local(QStringLiteral("kept.bin"), "before");
    // A refusal comes back as a status, not as an exception. The file keeps its old content, which
    // means it is not emptied before the reply is known.
    EXPECT_EQ(await(FileFolderService::streamToFile(url + "x", target, std::chrono::seconds(30))), 404);
    EXPECT_EQ(readFile(target), "before") << "a refusal never touches the file";
    EXPECT_EQ(await(FileFolderService::streamToFile(url, target, std::chrono::seconds(30))), 200);
    EXPECT_EQ(readFile(target), QByteArray(4096, 'b'));

    // The transfer begins and then hangs. This ends in an exception, and the short 200 ms argument
    // keeps the test from waiting out the 30 seconds.
    failProxy(id, "stall");
    const QString partial = QDir(_env.tempRoot()).filePath(QStringLiteral("partial.bin"));
    EXPECT_THROW(
        await(FileFolderService::streamToFile(url, partial, std::chrono::seconds(30), std::chrono::milliseconds(200))),
        ApiException);
    EXPECT_FALSE(QFileInfo::exists(partial)) << "a stalled transfer deletes what it wrote";

    rules.clear();
    server->services().faults.set(rules);
    // Only the last part of the suggested name is used, so `../../x` lands as `x` inside the
    // download folder.
    const auto temp = await(FileFolderService::downloadToTemp(QString::fromStdString(id), QStringLiteral("../../x")));
    ASSERT_TRUE(temp);
    EXPECT_EQ(*temp, QDir(FileFolderService::downloadFolder()).filePath(QStringLiteral("x")));
    EXPECT_EQ(readFile(*temp), QByteArray(4096, 'b'));
}

TEST_F(CloudMirrorTest, APassPrunesStraysStopsAtAFailureAndRetriesItLater) {
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(serverFile("f" + std::to_string(i) + ".txt", "content " + std::to_string(i), "text/plain"));
    std::reverse(ids.begin(), ids.end());  // newest first, as the pass goes
    // Stores the five records; without them the pass would have nothing to download.
    ASSERT_EQ(await(FileFolderService::getFiles()).size(), 5);
    const QString mirror = Cache::folder();
    // Neither name belongs to a record: one is a stray, the other a leftover partial download. The
    // annotations written next lie inside the mirror too, and the pruning has to spare them.
    writeFile(QDir(mirror).filePath(QStringLiteral("notes.tmp")), "stray");
    writeFile(QDir(mirror).filePath(QStringLiteral(".old_1.part")), "half");
    await(Cache::writeAnnotations(QStringLiteral("kept"), nlohmann::ordered_json::array()));

    // In newest-first order this is the third file, so two downloads succeed before the failure.
    failProxy(ids[2], "500");
    QStringList reports;
    await(Cache::syncAll(_env.clock(), [&](const QString &t) { reports.append(t); }));
    // The third file is announced and then fails, which ends the pass: 4/5 and 5/5 are never
    // reported. The closing message comes all the same.
    EXPECT_EQ(reports, (QStringList{QStringLiteral("Downloading file 1/5"), QStringLiteral("Downloading file 2/5"),
                                    QStringLiteral("Downloading file 3/5"), QStringLiteral("Downloads complete")}));
    EXPECT_FALSE(QFileInfo::exists(QDir(mirror).filePath(QStringLiteral("notes.tmp"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(mirror).filePath(QStringLiteral(".old_1.part"))));
    EXPECT_TRUE(await(Cache::readAnnotations(QStringLiteral("kept")))) << "the annotations folder stays";
    const auto files = localFiles();
    // Searches the records read above but looks on the disk at each call, so it also sees copies
    // made by later passes.
    const auto cached = [&](const std::string &id) {
        for (const auto &f : files)
            if (f.fileUgid.toStdString() == id) return Cache::getCachedPath(f).has_value();
        return false;
    };
    EXPECT_TRUE(cached(ids[0]) && cached(ids[1]));
    EXPECT_FALSE(cached(ids[2]) || cached(ids[3]) || cached(ids[4]));
    // The count returns to zero although three files still lack a copy.
    EXPECT_EQ(Cache::pendingCount().value(), 0);

    rules.clear();
    server->services().faults.set(rules);
    // The failed file is skipped rather than tried first again, so it cannot block the two behind
    // it.
    await(Cache::syncAll(_env.clock()));
    EXPECT_TRUE(cached(ids[3]) && cached(ids[4]));
    EXPECT_FALSE(cached(ids[2])) << "a failed file waits 30 minutes";
    // Moves the clock past the 30 minutes; the next pass then asks for the file again.
    _env.clock().advance(31 * 60 * 1000);
    await(Cache::syncAll(_env.clock()));
    EXPECT_TRUE(cached(ids[2]));
    for (const auto &f : localFiles()) EXPECT_EQ(readFile(*Cache::getCachedPath(f)).startsWith("content "), true);
}

TEST_F(CloudMirrorTest, AGoneFileIsAskedForOnceAndAResizedPdfIsFetchedAgainOnce) {
    const std::string gone = serverFile("gone.txt", "x", "text/plain");
    // 9 bytes of header and 1,791 of filling make 1,800, the size the later mismatch is measured
    // against.
    const std::string pdf = serverFile("paper.pdf", "%PDF-1.4 " + std::string(1791, 'p'), "application/pdf");
    // A 410 says the file is gone for good. The second pass therefore must not ask again, unlike
    // after a 500, which is retried later.
    failProxy(gone, "410");
    await(FileFolderService::getFiles());
    await(Cache::syncAll(_env.clock()));
    await(Cache::syncAll(_env.clock()));
    EXPECT_EQ(proxyRequests(gone), 1);
    EXPECT_EQ(proxyRequests(pdf), 1);

    // The service says 2,000 bytes; the copy has 1,800.
    await(CloudFileStore(DatabaseService::instance()).updateCloudFileSize(QString::fromStdString(pdf), 2000));
    // 2,000 recorded against 1,800 on disk causes one new download. The server again sends 1,800,
    // so comparing sizes alone would fetch the file in each pass; the repeated call checks that
    // this does not happen.
    await(Cache::syncAll(_env.clock()));
    await(Cache::syncAll(_env.clock()));
    EXPECT_EQ(proxyRequests(pdf), 2) << "fetched again once, then trusted";
    EXPECT_EQ(proxyRequests(gone), 1);
}

TEST_F(CloudMirrorTest, AListingForAnEndedSessionWritesNothing) {
    serverFile("a.txt", "a", "text/plain");
    // The request starts under the first token. The session changes before the reply is handled,
    // so the records belong to an account that is no longer signed in and have to be dropped.
    auto listing = FileFolderService::getFiles();
    ApiService::setToken(QStringLiteral("another-session"));
    await(std::move(listing));
    EXPECT_TRUE(localFiles().isEmpty());

    ApiService::setToken(std::nullopt);
    await(Cache::syncAll(_env.clock()));
    EXPECT_TRUE(requestsSince(0).filter(QStringLiteral("/proxy")).isEmpty()) << "no pass without a session";
}

TEST_F(CloudMirrorTest, AnnotationsReadBackAsWrittenAndAHalfWriteNeverReplacesThem) {
    const QString id = QStringLiteral("file-1");
    EXPECT_FALSE(await(Cache::readAnnotations(id))) << "never cached is none";
    // An empty list is a real answer, known to have no annotations, and has to stay distinct from
    // never cached.
    await(Cache::writeAnnotations(id, nlohmann::ordered_json::array()));
    EXPECT_EQ(await(Cache::readAnnotations(id)), nlohmann::ordered_json::array());
    // The keys are deliberately not in alphabetical order: a sorting JSON type would write `id`,
    // `page`, `type` and fail the comparison.
    const auto list = nlohmann::ordered_json::parse(R"([{"type":"ink","page":2,"id":"a"}])");
    await(Cache::writeAnnotations(id, list));
    EXPECT_EQ(await(Cache::readAnnotations(id))->dump(), list.dump()) << "keys keep their order";

    // What a write killed half-way leaves is its temporary file only.
    const QString folder = QDir(Cache::folder()).filePath(QStringLiteral("annotations"));
    writeFile(QDir(folder).filePath(QStringLiteral(".file-1.json.part")), "[{\"ty");
    EXPECT_EQ(await(Cache::readAnnotations(id))->dump(), list.dump());
    writeFile(QDir(folder).filePath(QStringLiteral("file-1.json")), "{not json");
    EXPECT_FALSE(await(Cache::readAnnotations(id))) << "damaged reads as none";
    // An id becomes a file name, so one with a slash is ignored on writing and reads as none.
    for (const QString hostile : {QStringLiteral("../escape"), QStringLiteral("a/b")}) {
        await(Cache::writeAnnotations(hostile, list));
        EXPECT_FALSE(await(Cache::readAnnotations(hostile)));
    }
    // From the `annotations` folder, `../escape` would have landed here, one level up in the
    // mirror.
    EXPECT_FALSE(QFileInfo::exists(QDir(Cache::folder()).filePath(QStringLiteral("escape.json"))));
}

TEST_F(CloudMirrorTest, AdoptedCopiesNeverOverwriteAndLocalIdsHaveNoCopy) {
    const CloudFile file = fileOf("f1", "a.pdf", 1000);
    const QString target = QDir(Cache::folder()).filePath(Cache::keyOf(file));
    // Puts a copy at the exact path of the key, `f1_1000.pdf`, so both adoptions below meet an
    // existing file.
    writeFile(target, "mirror");
    const QString upload = local(QStringLiteral("up.pdf"), "new");
    // With `true` the given file stays where it is; without it, as in the second call, it is used
    // up even though the mirror keeps its own copy.
    await(Cache::adoptFile(file, upload, true));
    EXPECT_TRUE(QFileInfo::exists(upload));
    EXPECT_EQ(readFile(target), "mirror");
    await(Cache::adoptFile(file, upload));
    EXPECT_FALSE(QFileInfo::exists(upload)) << "the existing copy wins; the given file goes";
    EXPECT_EQ(readFile(target), "mirror");

    const CloudFile staged = fileOf("local_1_0", "a.pdf");
    // This is the name a key would have if local ids were allowed one, so the lookup has to refuse
    // by id and not merely find no file.
    writeFile(QDir(Cache::folder()).filePath(QStringLiteral("local_1_0_0.pdf")), "x");
    EXPECT_FALSE(Cache::getCachedPath(staged));

    const QString fresh = local(QStringLiteral("fresh.pdf"), "replaced");
    // Unlike `adoptFile`, this overwrites the existing copy. Note the last argument: here `true`
    // goes with the given file being removed, there with it being kept.
    await(Cache::replaceCached(file, fresh, true));
    EXPECT_EQ(readFile(target), "replaced");
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // Takes only the ugid, so it has to find the copy without the upload time that is part of its
    // name.
    Cache::evict(QStringLiteral("f1"));
    EXPECT_FALSE(Cache::getCachedPath(file));
}

TEST_F(CloudMirrorTest, OldDragExportsGoAndALinkLosesOnlyItself) {
    const qint64 now = _env.clock().nowMs();
    const QString temp = app_dirs::temp();
    const QString old = QDir(temp).filePath(QStringLiteral("zorvi_drag_1"));
    writeFile(QDir(old).filePath(QStringLiteral("Trip/a.txt")), "a");
    const QString young = QDir(temp).filePath(QStringLiteral("zorvi_drag_2"));
    writeFile(QDir(young).filePath(QStringLiteral("b.txt")), "b");
    // The prefix that counts depends on the folder: in the app's temporary folder an old `drag_`
    // entry stays and `zorvi_drag_` goes, while in the download folder `drag_` entries are
    // removed.
    const QString notOurs = QDir(temp).filePath(QStringLiteral("drag_loose"));
    writeFile(notOurs, "c");
    const QString outside = local(QStringLiteral("precious.txt"), "keep me");
    const QString downloads = FileFolderService::downloadFolder();
    QDir().mkpath(downloads);
    const QString link = QDir(downloads).filePath(QStringLiteral("drag_link"));
    ASSERT_TRUE(QFile::link(outside, link));
    const QString folderLink = QDir(downloads).filePath(QStringLiteral("drag_folder_link"));
    // Points at the root of the test's own files. A removal that followed the link would delete
    // everything there, including `precious.txt`.
    ASSERT_TRUE(QFile::link(_env.tempRoot(), folderLink));
    // Set after everything is written, because adding an entry to a folder renews its time. The
    // two exports lie one second either side of ten minutes on the manual clock.
    setModified(old, now - 601'000);
    setModified(young, now - 599'000);
    setModified(notOurs, now - 900'000);
    setModified(link, now - 900'000);
    setModified(folderLink, now - 900'000);

    Cache::pruneDragExports(_env.clock());
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(young));
    EXPECT_TRUE(QFileInfo::exists(notOurs));
    // Asks about the link itself; `exists` would follow it and report on the target instead.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo(folderLink).isSymLink());
    EXPECT_EQ(readFile(outside), "keep me");
    EXPECT_TRUE(QFileInfo::exists(QDir(_env.tempRoot()).filePath(QStringLiteral("precious.txt"))));
}

TEST_F(CloudMirrorTest, AFolderTreeExportsWithUniqueNamesFromTheMirror) {
    const auto folder = [](const char *ugid, const char *name, std::optional<QString> parent) {
        FileFolder f;
        f.folderUgid = QString::fromLatin1(ugid);
        f.folderName = QString::fromLatin1(name);
        f.parentFolderUgid = std::move(parent);
        return f;
    };
    // Each mirror copy contains its own ugid, so an exported file shows which source it came from.
    const auto cloudFile = [&](const char *ugid, const char *name, const char *in, const char *type) {
        CloudFile f = fileOf(ugid, name, 1000);
        f.folderUgid = QString::fromLatin1(in);
        f.fileType = QString::fromLatin1(type);
        writeFile(QDir(Cache::folder()).filePath(Cache::keyOf(f)), QByteArray(ugid));
        return f;
    };
    // The names are awkward on purpose: `..` would leave the export folder, `a/b` would make two
    // levels, and the folder `report.pdf` has the same name as a file beside it.
    const QList<FileFolder> folders = {folder("top", "..", std::nullopt), folder("sub", "report.pdf", "top"),
                                       folder("deep", "a/b", "sub")};
    const QList<CloudFile> files = {cloudFile("f1", "report.pdf", "top", "pdf"),
                                    cloudFile("f2", "Report.PDF", "top", "pdf"),
                                    cloudFile("f3", "Notes", "deep", "pdf")};
    await(CloudFileStore(DatabaseService::instance()).insertFileFolders(folders));
    await(CloudFileStore(DatabaseService::instance()).insertCloudFiles(files));
    EXPECT_TRUE(await(Cache::isFolderFullyCached(QStringLiteral("top"))));

    const auto exported = await(Cache::exportFolderTree(_env.clock(), folders[0]));
    ASSERT_TRUE(exported);
    // `..` is no usable folder name and is replaced by `_`.
    EXPECT_TRUE(QFileInfo(*exported).fileName() == QLatin1String("_"));
    EXPECT_TRUE(QFileInfo(*exported).absolutePath().startsWith(QDir(app_dirs::temp()).filePath("zorvi_drag_")));
    // Names are compared without regard to case, so `Report.PDF` clashes with `report.pdf` and is
    // numbered before its extension. The folder gives way to the files and has its number at the
    // end. `Notes` gains `.pdf` from its type.
    EXPECT_EQ(readFile(QDir(*exported).filePath(QStringLiteral("report.pdf"))), "f1");
    EXPECT_EQ(readFile(QDir(*exported).filePath(QStringLiteral("Report (2).PDF"))), "f2");
    EXPECT_EQ(readFile(QDir(*exported).filePath(QStringLiteral("report.pdf (2)/a_b/Notes.pdf"))), "f3");

    // A file still waiting for upload has no mirror copy. Though it lies two folders down, it
    // makes the whole tree incomplete, and no partial export is made.
    CloudFile staged = fileOf("local_9_0", "new.pdf");
    staged.folderUgid = QStringLiteral("deep");
    staged.pendingOp = QStringLiteral("upload");
    await(CloudFileStore(DatabaseService::instance()).insertCloudFiles({staged}));
    EXPECT_FALSE(await(Cache::isFolderFullyCached(QStringLiteral("top"))));
    EXPECT_FALSE(await(Cache::exportFolderTree(_env.clock(), folders[0])));
}

// The pass in a process of its own, killed while a download hangs half-way.
TEST_F(CloudMirrorTest, APassKilledMidDownloadLeavesTheLastGoodCopyAndAtMostAPart) {
    constexpr const char *kRole = "QUILLORY_MIRROR_KILL_CHILD";
    // The same test body runs in both processes; only the child finds a role, and it leaves
    // through the `return` below.
    if (const auto role = test::TestChild::role(kRole)) {
        // The parent's folders, service and session.
        const auto given = nlohmann::json::parse(role->toStdString());
        for (const char *name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "QUILLORY_API_BASE_URL"})
            qputenv(name, QByteArray::fromStdString(given[name].get<std::string>()));
        // The setup opened the child's store in folders of its own. It has to be closed so that
        // the next use opens the parent's.
        DatabaseService::instance().closeAndReset();
        ApiService::setToken(QString::fromStdString(given["token"].get<std::string>()));
        ApiService::setDeviceId(QString::fromStdString(given["device"].get<std::string>()));
        // Not awaited, since the download is meant to hang. The progress lines go to the child's
        // output, where the parent waits for them.
        detach(Cache::syncAll(_env.clock(), [](const QString &t) { test::TestChild::say(t); }), nullptr, "killed pass");
        test::TestChild::waitToBeKilled();
        return;
    }
    const std::string id = serverFile("paper.pdf", "%PDF-1.4 " + std::string(3000, 'n'), "application/pdf");
    ASSERT_EQ(await(FileFolderService::getFiles()).size(), 1);
    const CloudFile file = localFiles().first();
    const QString copy = QDir(Cache::folder()).filePath(Cache::keyOf(file));
    // These 27 bytes differ from the server's 3,009, so the pass takes the copy as out of date and
    // downloads the file again.
    writeFile(copy, "%PDF-1.4 the last good copy");
    failProxy(id, "stall");

    const nlohmann::json given = {{"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME").toStdString()},
                                  {"XDG_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR").toStdString()},
                                  {"QUILLORY_API_BASE_URL", qgetenv("QUILLORY_API_BASE_URL").toStdString()},
                                  {"token", who.token},
                                  {"device", who.deviceId}};
    // The store has one user at a time: the child's while it lives.
    DatabaseService::instance().closeAndReset();
    {
        test::TestChild child(kRole, QByteArray::fromStdString(given.dump()), {.keepErrors = true});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitForOutput("Downloading file 1/1")) << child.outputText();
        // The download is written to a hidden partial file beside the copy, so a kill in the
        // middle cannot damage the copy itself.
        const QString part = QDir(Cache::folder()).filePath(QLatin1Char('.') + Cache::keyOf(file) + ".part");
        // The headers are in and the download has begun; the rest of the body never comes.
        ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(part); }, std::chrono::seconds(30)))
            << child.outputText();
        child.kill();
    }
    EXPECT_EQ(readFile(copy), "%PDF-1.4 the last good copy");
    // Hidden entries have to be included, as the partial file's name begins with a dot.
    const QStringList left = QDir(Cache::folder()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_LE(left.size(), 2) << left.join(' ').toStdString();
    for (const QString &entry : left)
        EXPECT_TRUE(entry == Cache::keyOf(file) || entry == "." + Cache::keyOf(file) + ".part") << entry.toStdString();

    rules.clear();
    server->services().faults.set(rules);
    // With the child gone, the parent opens the store again. This pass clears the leftover part
    // and completes the download: 9 bytes of header and 3,000 of filling.
    await(Cache::syncAll(_env.clock()));
    EXPECT_EQ(QDir(Cache::folder()).entryList(QDir::Files | QDir::Hidden), QStringList{Cache::keyOf(file)});
    EXPECT_EQ(readFile(copy).size(), 3009) << "the stale copy was fetched again";
}

}  // namespace
}  // namespace quillory
