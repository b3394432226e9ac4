/*
 * Checks how the cloud file list, its folders and its uploads behave when the connection works,
 * drops, refuses or is slow, with a scripted client in place of the server. Two plain tests call
 * static helpers directly; the others share a fixture that hands the client to a provider and
 * keeps a raw pointer to it for scripting and counting. Calls run from the test through the
 * provider into the client, and results are read back from the provider's lists, the stored rows,
 * the outbox queue and the recorded progress. Script fields have to be set before the call they
 * should affect, and an armed gate has to open before its call can finish.
 */
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <cmath>

#include "app_context.h"
#include "features/cloud/cloud_file_cache.service.h"
#include "features/cloud/cloud_files.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/stores/cloud_file.store.h"
#include "services/stores/outbox.store.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "utils/app_dirs.h"

namespace quillory {
namespace {

// The file store as the test scripts it: calls are counted, an armed gate
// holds a call until it opens, and `offline` makes every call fail as a
// missing connection does.
class FakeFileClient : public CloudFileClient {
public:
    // Counted before the gate, so a test can wait for `folderLoads == 1` and know the call is in
    // flight. `offline` and the folder list are read after the gate, so their values at its
    // opening decide the reply.
    QCoro::Task<QList<FileFolder>> getFolders() override {
        ++folderLoads;
        co_await held();
        if (offline) throw ApiException(QStringLiteral("No internet connection"));
        co_return serverFolders;
    }
    // The folder argument is ignored: a listing gives back the whole of `serverFiles`.
    QCoro::Task<QList<CloudFile>> getFiles(std::optional<QString>) override {
        co_await held();
        co_return serverFiles;
    }
    QCoro::Task<std::optional<StorageInfo>> getStorageInfo() override {
        ++quotaLoads;
        co_await held();
        co_return StorageInfo{5, 100};
    }
    // This and the six changes below fail whatever `offline` holds. The throw happens inside the
    // coroutine, so it reaches the provider when it awaits the task.
    QCoro::Task<std::optional<FileFolder>> createFolder(QString, QString, std::optional<QString>) override {
        co_return fail<std::optional<FileFolder>>();
    }
    QCoro::Task<bool> updateFolder(QString, QString, QString) override { co_return fail<bool>(); }
    QCoro::Task<bool> moveFolder(QString, std::optional<QString>) override { co_return fail<bool>(); }
    QCoro::Task<bool> deleteFolder(QString) override { co_return fail<bool>(); }
    QCoro::Task<bool> renameFile(QString, QString, QString) override { co_return fail<bool>(); }
    QCoro::Task<bool> moveFile(QString, std::optional<QString>, QString) override { co_return fail<bool>(); }
    QCoro::Task<bool> deleteFile(QString) override { co_return fail<bool>(); }
    QCoro::Task<QList<CloudFile>> uploadFiles(QStringList paths, QStringList names, std::optional<QString> folder,
                                              std::function<void(double)> onProgress) override {
        // Recorded before the gate and before either failure, so a failed batch counts too and the
        // list's size is the 1-based number of the batch now running.
        batches.append(names);
        co_await held();
        if (offline || dropAtBatch == batches.size()) throw ApiException(QStringLiteral("No internet connection"));
        // A refusal carries the server's status, a lost connection does not. The provider has to
        // tell them apart: one goes to the caller, the other leads to staging.
        if (refuseAtBatch == batches.size()) throw ApiException(QStringLiteral("Storage limit reached"), 413);
        // 0.5 and 0.504 both round to 50 percent, so a provider that passed on each report would
        // give the same percent twice.
        for (const double p : {0.0, 0.333, 0.5, 0.504, 1.0}) onProgress(p);
        QList<CloudFile> out;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            CloudFile f;
            // The counter runs on across batches, which keeps ids unique: a first batch of ten
            // ends at `srv10`, the next starts at `srv11`. Each file is also dated one second
            // after the one before.
            f.fileUgid = QStringLiteral("srv%1").arg(++uploaded);
            f.originalFilename = names[i];
            f.fileSizeBytes = QFileInfo(paths[i]).size();
            f.timeUploaded = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + uploaded * 1000);
            f.source = QStringLiteral("cloud");
            f.folderUgid = folder;
            out.append(f);
        }
        co_return out;
    }

    // Calls that reach `held()` from now on wait on this promise, until `open()` finishes it.
    void arm() {
        gate = std::make_shared<QPromise<void>>();
        gate->start();
    }
    // The gate is cleared before it finishes, so calls made by the resumed code pass straight
    // through. With no gate armed this does nothing, which lets the teardown call it
    // unconditionally.
    void open() {
        if (auto g = std::exchange(gate, nullptr)) g->finish();
    }

    bool offline = false;
    int dropAtBatch = 0;  // 1-based; 0 = none
    int refuseAtBatch = 0;
    int folderLoads = 0;
    int quotaLoads = 0;
    int uploaded = 0;
    QList<QStringList> batches;
    QList<FileFolder> serverFolders;
    QList<CloudFile> serverFiles;
    std::shared_ptr<QPromise<void>> gate;

private:
    // Throws on every call; the type parameter only lets `co_return` fit the result type of each
    // method.
    template <typename T>
    T fail() {
        throw ApiException(QStringLiteral("No internet connection"));
    }
    QCoro::Task<void> held() {
        if (gate) {
            // The future is kept in the coroutine because `open()` clears `gate` while this call
            // still waits.
            const QFuture<void> f = gate->future();
            co_await f;
        }
    }
};

// A time of 0 leaves the upload time unset, which the sorting test needs for its undated file. The
// type is what follows the last dot in lower case, so `paper.pdf` gives `pdf`.
CloudFile fileOf(const QString &ugid, const QString &name, std::optional<QString> folder, qint64 size = 0,
                 qint64 uploadedMs = 0) {
    CloudFile f;
    f.fileUgid = ugid;
    f.originalFilename = name;
    f.folderUgid = std::move(folder);
    f.fileSizeBytes = size;
    if (uploadedMs) f.timeUploaded = QDateTime::fromMSecsSinceEpoch(uploadedMs);
    f.fileType = name.section(QLatin1Char('.'), -1).toLower();
    return f;
}

FileFolder folderOf(const QString &ugid, std::optional<QString> parent) {
    FileFolder f;
    f.folderUgid = ugid;
    f.folderName = ugid;
    f.parentFolderUgid = std::move(parent);
    return f;
}

// Keeps order and duplicates, so a wrong sort or a ugid listed twice shows in the comparison.
QStringList ugidsOf(const QList<CloudFile> &files) {
    QStringList out;
    for (const CloudFile &f : files) out.append(f.fileUgid);
    return out;
}

// The second `a` is the trap: newest at 9000, largest at 99 and a pdf. By date it would lead
// instead of `e` (4000), and by size it would beat `d` (40). Duplicates have to go before the
// filter runs, or it would also appear beside `e` under `pdf`.
TEST(CloudFileListTest, FilteredFilesKeepTheFirstOfAUgidFilterAndSort) {
    const QList<CloudFile> files = {
        fileOf("a", "b-Notes.txt", std::nullopt, 30, 3000),       fileOf("b", "A-report.docx", QString(), 10, 0),
        fileOf("c", "c-deck.pptx", std::nullopt, 20, 2000),       fileOf("a", "duplicate.pdf", std::nullopt, 99, 9000),
        fileOf("d", "d-sums.xlsx", std::nullopt, 40, 1000),       fileOf("e", "paper.pdf", std::nullopt, 5, 4000),
        fileOf("f", "inside.pdf", QStringLiteral("F1"), 1, 5000),
    };
    struct Case {
        const char *name;
        std::optional<QString> folder;
        std::optional<QString> filter;
        FileSortBy sort;
        QStringList expected;
    } cases[] = {
        {"date, newest first, none last; an empty folder is the top",
         std::nullopt,
         std::nullopt,
         FileSortBy::Date,
         {"e", "a", "c", "d", "b"}},
        {"name, case-blind", std::nullopt, std::nullopt, FileSortBy::Name, {"b", "a", "c", "d", "e"}},
        {"size, largest first; the first of a ugid wins",
         std::nullopt,
         std::nullopt,
         FileSortBy::Size,
         {"d", "a", "c", "b", "e"}},
        {"text keeps doc, slides and sheet",
         std::nullopt,
         QStringLiteral("text"),
         FileSortBy::Name,
         {"b", "a", "c", "d"}},
        {"pdf only", std::nullopt, QStringLiteral("pdf"), FileSortBy::Date, {"e"}},
        {"a folder's own files", QStringLiteral("F1"), std::nullopt, FileSortBy::Date, {"f"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ugidsOf(CloudFilesProvider::filteredFiles(files, c.folder, c.filter, c.sort)), c.expected) << c.name;
}

TEST(CloudFileListTest, AFolderNeverMovesIntoItselfOrItsDescendants) {
    // The check follows parents upwards from the target. Moving A into C is refused because C
    // leads to B and B to A, while C into A is allowed.
    QList<FileFolder> folders = {folderOf("A", std::nullopt), folderOf("B", QStringLiteral("A")),
                                 folderOf("C", QStringLiteral("B")), folderOf("D", std::nullopt)};
    // X and Y name each other: a cycle in damaged local data.
    folders += {folderOf("X", QStringLiteral("Y")), folderOf("Y", QStringLiteral("X"))};
    // D into X has to end with false although X and Y lead to each other without reaching D or the
    // top. An unknown target such as `nowhere` has no parents to follow and does not count as
    // nesting.
    struct Case {
        const char *folder;
        std::optional<QString> target;
        bool nests;
    } cases[] = {
        {"A", QStringLiteral("A"), true},  {"A", QStringLiteral("C"), true}, {"A", QStringLiteral("D"), false},
        {"C", QStringLiteral("A"), false}, {"A", std::nullopt, false},       {"A", QStringLiteral("nowhere"), false},
        {"D", QStringLiteral("X"), false}, {"X", QStringLiteral("Y"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CloudFilesProvider::wouldNestInsideItself(folders, QString::fromLatin1(c.folder), c.target), c.nests)
            << c.folder << " into " << c.target.value_or(QStringLiteral("(top)")).toStdString();
}

// The provider owns the client, so `fake` is valid only until `provider` is reset. Rows and files
// are read through the helpers below rather than from the provider, which shows what was really
// stored.
class CloudFilesProviderTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The mirror is wiped on both sides of a test, so a copy left by another one cannot pass
        // for a cached file.
        CloudFileCacheService::wipeAll();
        auto owned = std::make_unique<FakeFileClient>();
        fake = owned.get();
        provider = std::make_unique<CloudFilesProvider>(context(), std::move(owned));
        // Takes the progress at each `changed` signal while an upload runs, so two notices for the
        // same percent appear as two entries. Signals after the progress is cleared add nothing.
        QObject::connect(provider.get(), &CloudFilesProvider::changed, [this] {
            if (provider->uploadProgress()) progress.append(*provider->uploadProgress());
        });
    }
    // The order matters: held calls are let go first, then started work settles while the provider
    // and its client still exist. Destroying the provider earlier would leave resumed coroutines
    // working on a dead object.
    void TearDown() override {
        if (fake) fake->open();
        test::settleStartedWork();
        provider.reset();
        CloudFileCacheService::wipeAll();
        AppTest::TearDown();
    }
    // Without a folder the file goes to `picked`, which stands for a place of the user's own. The
    // file closes on return, so its bytes are written out before the caller uses the path.
    QString local(const QString &name, const QByteArray &bytes, const QString &dir = {}) {
        const QString folder = dir.isEmpty() ? QDir(tempRoot()).filePath(QStringLiteral("picked")) : dir;
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // File i has i + 1 bytes, so none is empty: `f00.txt` has 1 byte and `f24.txt` has 25.
    QStringList files(int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out.append(local(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), QByteArray(i + 1, 'x')));
        return out;
    }
    QList<QVariantMap> queued() { return test::await(OutboxStore(context().database()).getOutboxOps()); }
    // Joins the type and the raw JSON text, so comparisons also fix the key order and the use of
    // `null`.
    QStringList payloads() {
        QStringList out;
        for (const auto &row : queued())
            out.append(row.value("op_type").toString() + QLatin1Char(' ') + row.value("payload").toString());
        return out;
    }
    QList<CloudFile> storedFiles() { return test::await(CloudFileStore(context().database()).getCloudFiles()); }

    FakeFileClient *fake = nullptr;
    std::unique_ptr<CloudFilesProvider> provider;
    QList<double> progress;
};

TEST_F(CloudFilesProviderTest, OfflineChangesAreQueuedWithTheirMembersInOrder) {
    CloudFile known = fileOf("f1", "a.pdf", std::nullopt);
    // The rename below must queue this source. It is known only because the refresh loads the file
    // before the connection goes; `f9` was never listed and is queued with `cloud` instead.
    known.source = QStringLiteral("notebook");
    fake->serverFiles = {known};
    test::await(provider->refreshAll());
    fake->offline = true;

    const auto folder = test::await(provider->createFolder(QStringLiteral("Trip"), QStringLiteral("#22c55e")));
    ASSERT_TRUE(folder);
    // With no server to assign an id, the folder gets a local placeholder, which later queue
    // entries use to name it.
    EXPECT_TRUE(folder->folderUgid.startsWith(QLatin1String("local_")));
    EXPECT_EQ(folder->pendingOp, QStringLiteral("create"));
    // Neither `s1`, `s2`, `f8` nor `f9` is in the provider's lists. Changes to them are still
    // accepted and queued.
    EXPECT_TRUE(
        test::await(provider->updateFolder(QStringLiteral("s1"), QStringLiteral("New"), QStringLiteral("#000000"))));
    EXPECT_TRUE(test::await(provider->moveFolder(QStringLiteral("s1"), std::nullopt)));
    EXPECT_TRUE(test::await(provider->deleteFolder(QStringLiteral("s2"))));
    EXPECT_TRUE(test::await(provider->renameFile(QStringLiteral("f1"), QStringLiteral("b.pdf"))));
    EXPECT_TRUE(test::await(provider->moveFile(QStringLiteral("f9"), QStringLiteral("s1"))));
    EXPECT_TRUE(test::await(provider->deleteFile(QStringLiteral("f8"))));

    // The placeholder is made at run time, so it is spliced into the expected text.
    const QString local = folder->folderUgid;
    EXPECT_EQ(payloads(),
              QStringList({
                  R"(createFolder {"localUgid":")" + local + R"(","name":"Trip","color":"#22c55e","parentUgid":null})",
                  R"(updateFolder {"folderUgid":"s1","name":"New","color":"#000000"})",
                  R"(moveFolder {"folderUgid":"s1","parentFolderUgid":null})",
                  R"(deleteFolder {"folderUgid":"s2"})",
                  R"(renameFile {"fileUgid":"f1","newName":"b.pdf","source":"notebook"})",
                  R"(moveFile {"fileUgid":"f9","folderUgid":"s1","source":"cloud"})",
                  R"(deleteFile {"fileUgid":"f8"})",
              }));
    // The lists show the queued changes at once, before any server has accepted them.
    ASSERT_FALSE(provider->folders().isEmpty());
    EXPECT_EQ(provider->folders().last().folderUgid, folder->folderUgid);
    ASSERT_FALSE(provider->files().isEmpty());
    EXPECT_EQ(provider->files().first().originalFilename, QStringLiteral("b.pdf"));

    EXPECT_FALSE(test::await(provider->moveFolder(local, local))) << "into itself: refused before any call";
}

TEST_F(CloudFilesProviderTest, AFolderMadeOfflineAndDeletedSendsWhatWentIntoItToTheTopLevel) {
    fake->offline = true;
    const auto folder = test::await(provider->createFolder(QStringLiteral("Trip"), QStringLiteral("#6366f1")));
    ASSERT_TRUE(folder);
    // An upload goes into the folder that is open, so the test has to enter it first.
    provider->navigateToFolder(folder->folderUgid, folder->folderName);
    const auto placed = test::await(provider->uploadFiles({local(QStringLiteral("plan.txt"), "day one")}));
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed[0].folderUgid, folder->folderUgid);
    // Back at the top level, because the unqualified `filteredFiles()` at the end lists the folder
    // that is open.
    provider->navigateBack();

    EXPECT_TRUE(test::await(provider->deleteFolder(folder->folderUgid)));
    // Two entries were waiting, the folder's creation and the upload. The server never knew the
    // folder, so deleting it cancels the creation and queues no deletion.
    const auto rows = queued();
    ASSERT_EQ(rows.size(), 1) << "the folder's creation went, the upload stays";
    EXPECT_EQ(rows[0].value("op_type").toString(), QStringLiteral("upload"));
    EXPECT_EQ(rows[0].value("payload").toString(),
              R"({"localUgid":")" + placed[0].fileUgid + R"(","folderUgid":null,"filename":"plan.txt"})");
    // The stored row and the queued payload both name the folder, so both have to change. Updating
    // only one would leave the file pointing at a folder that no longer exists.
    const auto stored = storedFiles();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_FALSE(stored[0].folderUgid) << "the row went to the top level too";
    EXPECT_EQ(ugidsOf(provider->filteredFiles()), QStringList{placed[0].fileUgid});
}

TEST_F(CloudFilesProviderTest, OutboxCompletionsInABurstGiveOneRefreshAfterTheLast) {
    // Each change restarts the wait. The ten calls span 900 ms, so a timer started by the first
    // one alone would fire inside the loop.
    for (int i = 0; i < 10; ++i) {
        provider->onOutboxChanged();
        clock().advance(100);
    }
    EXPECT_EQ(fake->folderLoads, 0);
    // The loop ends 100 ms after its last call, so 499 more makes 599 and the single millisecond
    // below completes 600.
    clock().advance(499);
    EXPECT_EQ(fake->folderLoads, 0) << "599 ms after the last";
    clock().advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return fake->folderLoads == 1; }));
    // Lets any further refresh run before counting again; the wait above would end at the first
    // one and miss a second.
    test::settleStartedWork();
    EXPECT_EQ(fake->folderLoads, 1);
}

TEST_F(CloudFilesProviderTest, UploadsGoInBatchesOfTenWithProgressByWholePercents) {
    const auto records = test::await(provider->uploadFiles(files(25)));
    EXPECT_EQ(records.size(), 25);
    ASSERT_EQ(fake->batches.size(), 3);
    EXPECT_EQ(fake->batches[0].size(), 10);
    EXPECT_EQ(fake->batches[1].size(), 10);
    EXPECT_EQ(fake->batches[2].size(), 5);
    ASSERT_FALSE(progress.isEmpty());
    // The client starts again at 0.0 for each batch, so the provider has to fit each batch into
    // its share of the whole or the percentages would fall back.
    EXPECT_EQ(progress.first(), 0.0);
    EXPECT_EQ(progress.last(), 1.0);
    // After the first notice at the start.
    for (qsizetype i = 2; i < progress.size(); ++i) {
        EXPECT_GT(std::lround(progress[i] * 100), std::lround(progress[i - 1] * 100)) << "each notice a new percent";
    }
    EXPECT_FALSE(provider->uploadProgress());
    // One reload for the whole upload, not one for each of the three batches.
    EXPECT_EQ(fake->quotaLoads, 1);
}

TEST_F(CloudFilesProviderTest, ADropDuringTheSecondBatchStagesTheRest) {
    // The first ten files are sent; the ten of the failed batch and the five behind it become 15
    // placeholders. The result still covers all 25.
    fake->dropAtBatch = 2;
    const auto result = test::await(provider->uploadFiles(files(25)));
    ASSERT_EQ(result.size(), 25);
    int placeholders = 0;
    for (const CloudFile &f : result) {
        if (!f.fileUgid.startsWith(QLatin1String("local_"))) continue;
        ++placeholders;
        EXPECT_EQ(f.pendingOp, QStringLiteral("upload"));
    }
    EXPECT_EQ(placeholders, 15);
    // The client fails only its second batch, so a third attempt would have raised this to 15. It
    // shows that nothing more is sent after the drop.
    EXPECT_EQ(fake->uploaded, 10);
    EXPECT_EQ(queued().size(), 15);
    // Each queued upload has its own file in the outbox folder.
    EXPECT_EQ(QDir(app_dirs::outboxFiles()).entryList(QDir::Files).size(), 15);
    EXPECT_EQ(fake->quotaLoads, 0) << "no quota reload after staging";
    EXPECT_FALSE(provider->uploadProgress());
}

TEST_F(CloudFilesProviderTest, ARefusedBatchReachesTheCallerAndKeepsWhatWasSent) {
    fake->refuseAtBatch = 2;
    try {
        test::await(provider->uploadFiles(files(15)));
        FAIL() << "the refusal must reach the caller";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.status(), 413);
    }
    // The second batch holds five files and is refused as a whole, so only the first ten were
    // counted.
    EXPECT_EQ(fake->uploaded, 10);
    EXPECT_EQ(provider->files().size(), 10) << "the first batch stays uploaded";
    EXPECT_TRUE(queued().isEmpty()) << "a refusal is not staged";
    EXPECT_FALSE(provider->uploadProgress());
}

TEST_F(CloudFilesProviderTest, UnsupportedFilesAreNamedAfterTheOthersAreSent) {
    const QStringList paths = {local(QStringLiteral("tool.exe"), "MZ\x01\x02"),
                               local(QStringLiteral("data.bin"), "\x01\x02"), local(QStringLiteral("ok.txt"), "words")};
    try {
        test::await(provider->uploadFiles(paths));
        FAIL() << "the call must fail";
    } catch (const ApiException &e) {
        // The client has no such status in its script: the provider raises it itself, after the
        // supported file has gone.
        EXPECT_EQ(e.status(), 400);
        // The refused names share one pair of quotes, in the order they were picked.
        EXPECT_EQ(e.message(), QStringLiteral("\"tool.exe, data.bin\" has an unsupported file type."));
    }
    ASSERT_EQ(fake->batches.size(), 1);
    EXPECT_EQ(fake->batches[0], QStringList{QStringLiteral("ok.txt")});
}

TEST_F(CloudFilesProviderTest, TheSameBatchTwiceIsSentOnceAndALogoutSkipsWhatWaits) {
    const QStringList first = {local(QStringLiteral("a.txt"), "a")};
    const QStringList second = {local(QStringLiteral("b.txt"), "b")};
    // Holds the first batch in flight, so the repeat and the second batch arrive while it is
    // unfinished.
    fake->arm();
    std::optional<QList<CloudFile>> a, again, b;
    // What it needs comes in as parameters, because a coroutine frame keeps its parameters but not
    // a lambda's captures. The results it points to have to outlive the tasks.
    auto run = [](CloudFilesProvider *p, QStringList paths, std::optional<QList<CloudFile>> *out) -> QCoro::Task<void> {
        *out = co_await p->uploadFiles(paths);
    };
    auto ta = run(provider.get(), first, &a);
    auto tAgain = run(provider.get(), first, &again);
    auto tb = run(provider.get(), second, &b);
    // Checked without running the event loop: a repeat of a waiting batch is answered immediately
    // with an empty list.
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isEmpty()) << "queued already";
    ASSERT_TRUE(test::waitUntil([&] { return fake->batches.size() == 1; }));

    // The reset has to come before the gate opens, or the first batch would finish as an ordinary
    // upload. The waiting batch then ends with an empty result and never reaches the client.
    provider->resetForLogout();
    fake->open();
    ASSERT_TRUE(test::waitUntil([&] { return a && b; }));
    EXPECT_TRUE(b->isEmpty()) << "queued behind the logout";
    EXPECT_EQ(fake->batches.size(), 1);
    EXPECT_TRUE(provider->files().isEmpty()) << "the running batch wrote nothing after the wipe";
}

TEST_F(CloudFilesProviderTest, ARefreshInFlightAtTheWipeWritesNothing) {
    FileFolder kept = folderOf("old", std::nullopt);
    fake->serverFolders = {kept};
    fake->arm();
    bool done = false;
    auto run = [](CloudFilesProvider *p, bool *done) -> QCoro::Task<void> {
        co_await p->refreshAll();
        *done = true;
    };
    auto refresh = run(provider.get(), &done);
    // Makes sure the request is out before the wipe, so its reply arrives afterwards with the
    // folder `old`.
    ASSERT_TRUE(test::waitUntil([&] { return fake->folderLoads == 1; }));
    provider->resetForLogout();
    fake->open();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_TRUE(provider->folders().isEmpty());
    EXPECT_FALSE(provider->storageInfo());
    // The quota is also kept in the preferences, where a late write would outlast the provider, so
    // that copy is checked separately.
    EXPECT_TRUE(context().preferences().getString(QStringLiteral("cloud_storage_info")).isEmpty());
}

TEST_F(CloudFilesProviderTest, OnlyTheAppsOwnTemporaryFilesMoveIntoTheMirror) {
    const QString own = local(QStringLiteral("rec.m4a"), "ftypM4A recording", app_dirs::temp());
    // The system's temporary folder is shared with other programs, so lying there does not make a
    // file the app's own.
    const QString shared = local(QStringLiteral("shared.txt"), "in the shared temp", QDir::tempPath());
    const QString picked = local(QStringLiteral("mine.txt"), "the user's own");
    const auto records = test::await(provider->uploadFiles({own, shared, picked}));
    ASSERT_EQ(records.size(), 3);
    // All three need a mirror copy under their server record, whether the source was moved or
    // copied.
    for (const CloudFile &r : records)
        EXPECT_TRUE(CloudFileCacheService::getCachedPath(r)) << r.originalFilename.toStdString();
    EXPECT_FALSE(QFileInfo::exists(own)) << "moved";
    EXPECT_TRUE(QFileInfo::exists(shared)) << "copied";
    EXPECT_TRUE(QFileInfo::exists(picked)) << "copied";
    QFile::remove(shared);
}

TEST_F(CloudFilesProviderTest, ATextFileIsWrittenInAFolderOfItsOwnThatGoesAfterwards) {
    // A file of the same name already lies in the app's temporary folder; writing the text
    // directly there would overwrite it.
    const QString sameName = local(QStringLiteral("notes.txt"), "someone else's", app_dirs::temp());
    test::await(provider->createTextFile(QStringLiteral("notes.txt"), QStringLiteral("hello")));
    ASSERT_EQ(fake->batches.size(), 1);
    EXPECT_EQ(fake->batches[0], QStringList{QStringLiteral("notes.txt")});
    QFile f(sameName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("someone else's"));
    // The private folder's name starts with `text_`, so an empty match means it was removed.
    EXPECT_EQ(QDir(app_dirs::temp()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter("text_"), QStringList());

    fake->offline = true;
    // No batch has the number -1, so here it is `offline` that fails the upload. The private
    // folder has to go on this path as well.
    fake->dropAtBatch = -1;
    test::await(provider->createTextFile(QStringLiteral("later.txt"), QStringLiteral("offline")));
    EXPECT_EQ(queued().size(), 1) << "staged for the outbox";
    EXPECT_EQ(QDir(app_dirs::temp()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter("text_"), QStringList());
}

}  // namespace
}  // namespace quillory
