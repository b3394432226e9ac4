// Opening, busy retries, set-aside files and the repair of a corrupt store.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <semaphore>

#include "app/services/database_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;
using sqlite::Connection;

// Builds cards whose ids and positions both count from 0: cards(2, "new") gives new0 at position 0
// and new1 at position 1. Starting from array() keeps a count of 0 an empty list instead of a JSON
// null.
ordered_json cards(int count, const std::string &prefix = "c") {
    ordered_json list = ordered_json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"card_ugid", prefix + std::to_string(i)}, {"card_top", "front"}, {"card_position", i}});
    return list;
}

// Finds set-aside copies by name alone, so a companion such as a copied journal with the same tag
// counts as well. A size of 1 therefore also says that no second file with that tag lies beside
// it. A missing folder gives an empty list.
QStringList setAside(const QString &dir, const QString &tag) {
    return QDir(dir).entryList({"quillory.db." + tag + "-*"}, QDir::Files);
}

// Queued work plus rows that the server can send again.
void fillQueuesAndCaches() {
    // The box and its fifty cards stand for what the server can send again; the salvage tests
    // expect the box to be gone after a repair, while the outbox entry and the test action below
    // must survive.
    await(DatabaseTest::decks().saveBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}})));
    await(DatabaseTest::decks().replaceCardsForBox("b1", cards(50)));
    await(DatabaseTest::outbox().insertOutboxOp("upload", R"({"name":"a.pdf"})", QStringLiteral("/staged/a.pdf")));
    await(DatabaseTest::answers().insertTestAction(
        {{"op", "know"}, {"action_id", "a1"}, {"box_ugid", "b1"}, {"created_at", 5}}));
    // The two files differ, apart from their ids, only in pendingOp. A repair must carry over
    // f-pending because its rename has not been sent, and may drop f-synced.
    CloudFile pending;
    pending.fileUgid = "f-pending";
    pending.pendingOp = QStringLiteral("rename");
    CloudFile synced;
    synced.fileUgid = "f-synced";
    await(DatabaseTest::cloud().insertCloudFiles({pending, synced}));
}

using RecoveryTest = DatabaseTest;

TEST_F(RecoveryTest, BusyWriterSucceedsOnTheThirdRetry) {
    // Opening first leaves all the injected failures to the writer; otherwise statements run while
    // opening could use some of them up.
    await(db().database());
    // Three failures use up the waits of 200, 400 and 800 ms, and the fourth BEGIN IMMEDIATE meets
    // no fault and goes through.
    failNext("BEGIN IMMEDIATE", sqlite::kBusy, 3);
    await(decks().saveBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}})));
    EXPECT_EQ(delays, (std::vector<int>{200, 400, 800}));
    EXPECT_EQ(await(decks().getBoxes()).size(), 1u);
}

// One failure more than in the test above: after the same three waits the fourth error has no
// retry left. It injects kLocked where the other test uses kBusy, so both codes are shown to take
// the retry path.
TEST_F(RecoveryTest, FourthBusyErrorReachesTheCaller) {
    await(db().database());
    failNext("BEGIN IMMEDIATE", sqlite::kLocked, 4);
    try {
        await(decks().saveCards("b1", cards(1)));
        // FAIL returns from the test at once, so the check of the delays below runs only when the
        // expected error was caught.
        FAIL() << "expected the busy error";
    } catch (const DatabaseException &e) {
        EXPECT_EQ(e.code(), sqlite::kLocked);
    }
    EXPECT_EQ(delays, (std::vector<int>{200, 400, 800}));
}

// A fault hook is its connection's: a test that fails its own store must not
// fail another one open on the same file.
TEST_F(RecoveryTest, AFaultHookFailsOnlyWhatItWasHandedTo) {
    await(db().database());
    // The hook answers with an error code, or 0 to let the statement run. The cast gives both
    // branches the same int type.
    const auto failSelects = [](std::string_view what) { return what.starts_with("SELECT") ? int(sqlite::kIoErr) : 0; };
    // Turns a call into the code it threw, or kOk when it threw nothing, so success and failure
    // can be compared in the same way. Exceptions of other types pass through and fail the test.
    const auto codeOf = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const DatabaseException &e) {
            return e.code();
        }
        return int(sqlite::kOk);
    };
    // A hook handed to open() is asked about the opening itself under the name "open", before any
    // SQL runs, so it can make the open fail.
    EXPECT_EQ(codeOf([&] {
                  Connection::open(dbPath(),
                                   [](std::string_view what) { return what == "open" ? int(sqlite::kCantOpen) : 0; });
              }),
              sqlite::kCantOpen);
    auto hooked = Connection::open(dbPath(), failSelects);
    EXPECT_EQ(codeOf([&] { hooked->scalar("SELECT 1"); }), sqlite::kIoErr);
    EXPECT_EQ(codeOf([&] { hooked->execute("PRAGMA user_version"); }), sqlite::kOk);
    EXPECT_EQ(Connection::open(dbPath())->scalar("SELECT 1").toInt(), 1);

    // The store's hook reaches the connection it has open already.
    db().setFaultHook(failSelects);
    EXPECT_EQ(codeOf([] { stored("SELECT 1"); }), sqlite::kIoErr);
    // This second service opens the same file while the first one still carries its hook, so a
    // working SELECT here shows that the hook belongs to one service and is not shared state.
    DatabaseService other(clock());
    EXPECT_EQ(await(other.database())->scalar("SELECT 1").toInt(), 1) << "another store took the hook";
    other.closeAndReset();
    // An empty function removes the hook. The SELECT that failed above now works, so the injected
    // error left no lasting mark on the store.
    db().setFaultHook({});
    EXPECT_EQ(stored("SELECT 1").toInt(), 1);
}

TEST_F(RecoveryTest, WriterWaitsForAnotherConnectionToReleaseItsLock) {
    await(db().database());
    auto other = Connection::open(dbPath());
    // A real lock this time, with no injected code: SQLite refuses the store's writer until this
    // transaction ends.
    other->execute("BEGIN EXCLUSIVE");
    // onSleep runs as each wait is armed, with the number of waits so far. The lock goes when the
    // 400 ms wait begins, so the third attempt succeeds and no 800 ms wait is recorded.
    onSleep = [&](int retry) {
        if (retry == 2) other->execute("COMMIT");
    };
    await(decks().replaceCardsForBox("b1", cards(3)));
    EXPECT_EQ(delays, (std::vector<int>{200, 400}));
    EXPECT_EQ(await(decks().getCardsForBox("b1")).size(), 3u);
}

TEST_F(RecoveryTest, PlainAccessorsDoNotRetry) {
    await(db().database());
    // A single failure is enough: if deleteCard retried even once, the second attempt would
    // succeed, nothing would be thrown and the delay list would not be empty.
    failNext("DELETE FROM card", sqlite::kBusy);
    EXPECT_THROW(await(decks().deleteCard("c1")), DatabaseException);
    EXPECT_TRUE(delays.empty());
}

TEST_F(RecoveryTest, BusyFileAtOpenIsRetriedAndNotSetAside) {
    await(decks().saveBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}})));
    // The store has to be closed first, so that the next call must open the file and meets the
    // lock during the open, not in a later statement.
    db().closeAndReset();
    auto other = Connection::open(dbPath());
    other->execute("BEGIN EXCLUSIVE");
    // The lock is released as the third wait begins: attempts one to three find the file busy and
    // the fourth opens it. The box saved earlier must still be there, since a busy file is not a
    // damaged one.
    onSleep = [&](int retry) {
        if (retry == 3) other->execute("ROLLBACK");
    };
    EXPECT_EQ(await(decks().getBoxes()).size(), 1u);
    EXPECT_EQ(delays, (std::vector<int>{200, 400, 800}));
    EXPECT_TRUE(setAside(dataDir(), "broken").isEmpty());
}

TEST_F(RecoveryTest, FileHeldTooLongFailsTheOpenButIsKept) {
    await(decks().saveBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}})));
    db().closeAndReset();
    auto other = Connection::open(dbPath());
    // Nothing releases this lock while the open is retried, so the retries run out and the busy
    // error comes back to the caller.
    other->execute("BEGIN EXCLUSIVE");
    try {
        await(db().database());
        FAIL() << "expected the busy error";
    } catch (const DatabaseException &e) {
        EXPECT_EQ(e.code(), sqlite::kBusy);
    }
    // The lock goes only after the open has failed. A busy file mistaken for a broken one would
    // already have been moved away by now, and the saved box with it.
    other->execute("ROLLBACK");
    EXPECT_TRUE(setAside(dataDir(), "broken").isEmpty());
    // The failed open is forgotten; the next call opens the kept file.
    EXPECT_EQ(await(decks().getBoxes()).size(), 1u);
}

TEST_F(RecoveryTest, SecondInstanceCannotOpenTheStore) {
    // QLockFile does not create missing folders, and no store has been opened yet that could have
    // made this one.
    QDir().mkpath(dataDir());
    // A second QLockFile object on the same path is refused even inside one process, so the test
    // can play the other instance itself.
    QLockFile otherInstance(QDir(dataDir()).filePath("quillory.db.lock"));
    ASSERT_TRUE(otherInstance.tryLock(0));
    EXPECT_THROW(await(db().database()), DatabaseException);
    EXPECT_EQ(delays.size(), 3u);
    // The lock comes before the store file: an open that is refused must not leave a new, empty
    // store behind.
    EXPECT_FALSE(QFile::exists(dbPath()));
    otherInstance.unlock();
    EXPECT_NO_THROW(await(db().database()));
}

TEST_F(RecoveryTest, LockThatCannotBeMadeSaysWhatFailedAndKeepsTheFile) {
    const QString lockPath = QDir(dataDir()).filePath("quillory.db.lock");
    // Each case puts an obstacle in place with arrange and names, in says, the words that the
    // error message must contain.
    const struct {
        const char *name;
        std::function<void()> arrange;
        const char *says;
    } cases[] = {
        {"a folder in the lock's place", [&] { QDir().mkpath(lockPath); }, "a folder is in its place"},
        {"a file in the data folder's place",
         [&] {
             // With a plain file where the data folder was, no path beneath it can be created, so
             // neither the lock nor the store can be made. The ASSERT below leaves only this
             // lambda, not the test.
             QDir(dataDir()).removeRecursively();
             QFile file(dataDir());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         "is not a folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every round starts with a real folder, because the cleanup of the round before has
        // removed whatever stood at that path.
        QDir().mkpath(dataDir());
        QFile(dbPath()).remove();
        c.arrange();
        delays.clear();
        try {
            await(db().database());
            ADD_FAILURE() << "the store opened";
        } catch (const DatabaseException &e) {
            const QString text = e.message();
            EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
            // The message must give the lock's full path and must not blame another instance,
            // which would send the user looking for a process that does not exist.
            EXPECT_TRUE(text.contains(lockPath)) << text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1String("another instance"))) << text.toStdString();
        }
        EXPECT_TRUE(delays.empty()) << "waiting does not make a lock possible";
        EXPECT_TRUE(setAside(dataDir(), "broken").isEmpty());
        // One of these two removals fits each case: remove() deletes the plain file of the second
        // case and fails on a folder, while removeRecursively() clears the folder of the first
        // case and finds nothing in the second.
        QFile(dataDir()).remove();
        QDir(dataDir()).removeRecursively();
    }
    // The lock held by a live process still reads as another instance.
    QDir().mkpath(dataDir());
    QLockFile other(lockPath);
    ASSERT_TRUE(other.tryLock(0));
    try {
        await(db().database());
        ADD_FAILURE() << "the store opened";
    } catch (const DatabaseException &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("in use by another instance"))) << e.what();
    }
}

TEST_F(RecoveryTest, FolderStoreAndLockArePrivateToTheUser) {
    // With this mask a plain create would give 0644 for files and 0755 for folders, so the 0600
    // and 0700 expected below can come only from permissions that are set on purpose. The mask
    // belongs to the whole process and is put back once the files exist.
    const mode_t saved = ::umask(022);
    await(db().database());
    await(decks().saveBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}})));
    ::umask(saved);
    namespace fs = std::filesystem;
    // The whole permission set is compared, so one extra bit for the group or others fails the
    // test.
    const auto mode = [](const QString &path) { return fs::status(path.toStdString()).permissions(); };
    EXPECT_EQ(mode(dataDir()), fs::perms::owner_all);
    for (const QString &file : {dbPath(), QDir(dataDir()).filePath("quillory.db.lock")})
        EXPECT_EQ(mode(file), fs::perms::owner_read | fs::perms::owner_write) << file.toStdString();
}

TEST_F(RecoveryTest, ConcurrentCallersShareOneOpen) {
    // Counts attempts, not callers. The first reports busy and the second succeeds, so 2 means
    // that both callers shared one retried open; a caller that opened for itself would raise the
    // count.
    int opens = 0;
    context().database().setFaultHook([&](std::string_view what) {
        if (what != "open") return 0;
        return ++opens == 1 ? int(sqlite::kBusy) : 0;  // the first attempt waits a turn
    });
    std::shared_ptr<Connection> first, second;
    // The lambdas are kept in named variables because a coroutine reaches its captures through the
    // closure object, which must live until the coroutine ends.
    auto a = [&]() -> QCoro::Task<void> { first = co_await db().database(); };
    auto b = [&]() -> QCoro::Task<void> { second = co_await db().database(); };
    // A QCoro task starts running when it is called: a() goes as far as the wait after the busy
    // attempt, and only then does b() ask for the same store.
    auto ta = a();
    auto tb = b();
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    // Compares the pointers, so both callers must hold the very same connection object.
    EXPECT_EQ(first, second);
    EXPECT_EQ(opens, 2);
}

TEST_F(RecoveryTest, GarbageFileIsSetAsideAndANewStoreOpens) {
    QDir().mkpath(dataDir());
    {
        // The inner scope closes the file, which writes its buffer to disk before the store looks
        // at it.
        QFile file(dbPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    // The caller sees no error: the unreadable file is moved aside within this call and the box
    // goes into the new store.
    await(decks().saveBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}})));
    EXPECT_EQ(await(decks().getBoxes()).size(), 1u);
    const QStringList broken = setAside(dataDir(), "broken");
    ASSERT_EQ(broken.size(), 1);
    // The name must end right after thirteen digits, the length of a present-day time in
    // milliseconds, with no counter behind it when the name was free.
    EXPECT_TRUE(QRegularExpression("^quillory\\.db\\.broken-\\d{13}$").match(broken.first()).hasMatch());
    QFile kept(QDir(dataDir()).filePath(broken.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(8192, 'x'));
}

// The name comes from the clock's time: two stores set aside within one
// millisecond are both kept.
TEST_F(RecoveryTest, TwoStoresSetAsideInTheSameMillisecondAreBothKept) {
    QDir().mkpath(dataDir());
    for (const char fill : {'x', 'y'}) {
        // In the second round this closes the store that the first round created, so its file can
        // be overwritten with the next filling. In the first round nothing is open yet.
        db().closeAndReset();
        QFile file(dbPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, fill));
        file.close();
        EXPECT_TRUE(await(decks().getBoxes()).empty()) << fill;
    }
    QStringList broken = setAside(dataDir(), "broken");
    ASSERT_EQ(broken.size(), 2);
    QList<QByteArray> kept;
    for (const QString &name : broken) {
        QFile file(QDir(dataDir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        kept << file.readAll();
    }
    // The names do not tell which filling was set aside first, so the contents are sorted before
    // they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (QList<QByteArray>{QByteArray(8192, 'x'), QByteArray(8192, 'y')}));
}

TEST_F(RecoveryTest, UnupgradableFileIsSetAsideWithItsQueuesSalvaged) {
    fillQueuesAndCaches();
    auto handle = await(db().database());
    // The file has the current layout but claims version 7, so the next open takes the upgrade
    // path, where the injected error waits for it.
    handle->execute("PRAGMA user_version = 7");
    db().closeAndReset();
    // The failure strikes once: the upgrade stops at this statement, and the same statement then
    // succeeds when the replacement file is built. The hook is set while the store is closed and
    // applies to the connection opened next.
    failNext("CREATE TABLE IF NOT EXISTS archived_box", sqlite::kError);

    EXPECT_EQ(await(outbox().getOutboxOps()).size(), 1u);
    EXPECT_EQ(await(answers().getTestActions()).size(), 1u);
    EXPECT_EQ(await(decks().getBoxes()).size(), 0u);
    EXPECT_EQ(setAside(dataDir(), "broken").size(), 1);
}

// Overwrites the root page of `table` with noise so that touching it reports
// corruption while the rest of the file stays readable.
void corruptTable(const QString &path, const char *table) {
    // The root page is looked up through a connection that closes before the bytes are
    // overwritten. SQLite numbers pages from 1, so page 5 of 4096 bytes starts at byte 16384,
    // which is (5 - 1) * 4096.
    qint64 page = 0, pageSize = 0;
    {
        auto raw = Connection::open(path);
        page =
            raw->scalar("SELECT rootpage FROM sqlite_master WHERE name = ?", {QString::fromLatin1(table)}).toLongLong();
        pageSize = raw->scalar("PRAGMA page_size").toLongLong();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    file.write(QByteArray(int(pageSize), char(0xA5)));
}

TEST_F(RecoveryTest, CorruptFileIsRebuiltWithItsQueuedWork) {
    fillQueuesAndCaches();
    // The key is read before the damage, so the salvaged entry can be shown to keep it instead of
    // getting a new one.
    const QVariant key = await(outbox().getOutboxOps()).at(0).value("idempotency_key");
    ASSERT_TRUE(key.isValid());
    db().closeAndReset();
    corruptTable(dbPath(), "card");

    // This write is the first to touch the ruined table. It must still succeed, so the call has to
    // repair the store and then run again on the new file.
    await(decks().replaceCardsForBox("b1", cards(2, "new")));

    EXPECT_EQ(setAside(dataDir(), "broken").size(), 1);
    const auto queued = await(outbox().getOutboxOps());
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].value("payload").toString(), R"({"name":"a.pdf"})");
    EXPECT_EQ(queued[0].value("local_file_path").toString(), "/staged/a.pdf");
    EXPECT_EQ(queued[0].value("idempotency_key"), key) << "a replay stays a repeat of the first request";
    const auto recorded = await(answers().getTestActions());
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].value("action_id").toString(), "a1");
    const auto files = await(cloud().getCloudFiles());
    // Only the file with a pending operation is carried over; f-synced is left for the server to
    // send again.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].fileUgid, "f-pending");
    // Everything else comes from the server again; the write went to the new file.
    EXPECT_TRUE(await(decks().getBoxes()).empty());
    EXPECT_EQ(await(decks().getCardsForBox("b1")).size(), 2u);
}

TEST_F(RecoveryTest, CallersArrivingDuringARepairWaitForTheNewFile) {
    await(outbox().insertOutboxOp("upload", "{}", std::nullopt));
    bool corrupted = false;
    int opensAfter = 0;
    // The hook plays a whole repair in order: the first insert into box reports corruption,
    // quick_check confirms it, and the first open after that is busy once. It leaves the
    // statements that read and copy the queue alone, so the salvage can work.
    context().database().setFaultHook([&](std::string_view what) {
        if (!corrupted && what.starts_with("INSERT OR REPLACE INTO box")) {
            corrupted = true;
            return int(sqlite::kCorrupt);
        }
        // The check confirms it.
        if (corrupted && what.starts_with("PRAGMA quick_check")) return int(sqlite::kCorrupt);
        // The repair's open waits one turn, so the second caller arrives meanwhile.
        if (corrupted && what == "open" && ++opensAfter == 1) return int(sqlite::kBusy);
        return 0;
    });
    bool wrote = false;
    // Empty until the reader has finished, which keeps "not read yet" apart from a count of 0. The
    // count itself is not checked, only that the reader got an answer.
    std::optional<size_t> readCount;
    const ordered_json deckList = ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}});
    auto writer = [&]() -> QCoro::Task<void> {
        co_await decks().saveBoxes(deckList);
        wrote = true;
    };
    auto reader = [&]() -> QCoro::Task<void> { readCount = (co_await decks().getBoxes()).size(); };
    // Runs at once up to the wait inside the repair's open. Only then is the reader started, so it
    // arrives while there is no finished store to use.
    auto w = writer();
    ASSERT_FALSE(wrote) << "the repair is waiting";
    auto r = reader();
    ASSERT_TRUE(waitUntil([&] { return wrote && readCount; }));
    EXPECT_EQ(setAside(dataDir(), "broken").size(), 1);
    EXPECT_EQ(await(decks().getBoxes()).size(), 1u);
    EXPECT_EQ(await(outbox().getOutboxOps()).size(), 1);
}

// A worker that meets damage goes on with its statements while the damage
// is noted on the UI thread: the check and the new file wait for it, or the
// worker would run on a closed connection.
TEST_F(RecoveryTest, DamageFoundByAWorkerIsRepairedOnlyAfterItFinishes) {
    await(outbox().insertOutboxOp("upload", "{}", std::nullopt));
    // The hook and the work below run on the worker thread while the test thread watches these
    // flags, hence the atomics.
    std::atomic<bool> damaged = false;
    context().database().setFaultHook([&](std::string_view sql) {
        // The statement is valid SQL that nothing else here runs, so the error can come only from
        // the hook and only at this point.
        if (sql.starts_with("SELECT 'damaged'")) {
            damaged = true;
            return int(sqlite::kCorrupt);
        }
        return damaged && sql.starts_with("PRAGMA quick_check") ? int(sqlite::kCorrupt) : 0;
    });
    // Starts at 0, so the worker stops in acquire() right after meeting the damage and stays there
    // until the test releases it.
    std::binary_semaphore resume(0);
    std::atomic<bool> laterStatementRan = false;
    bool finished = false;
    std::exception_ptr failure;
    auto work = [&]() -> QCoro::Task<void> {
        try {
            co_await db().withRecovery(
                "test",
                [&](Connection &c) {
                    // The worker swallows the error, so withRecovery gets no exception from it;
                    // the damage has to be noticed when the statement fails.
                    try {
                        c.execute("SELECT 'damaged'");
                    } catch (const DatabaseException &) {
                    }
                    resume.acquire();
                    c.scalar("SELECT count(*) FROM outbox");
                    laterStatementRan = true;
                },
                DatabaseService::Thread::Worker);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    };
    auto task = work();
    ASSERT_TRUE(waitUntil([&] { return damaged.load(); }));
    // The queued check gets every chance to run while the worker is held.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(setAside(dataDir(), "broken").empty()) << "the file was replaced under a running worker";
    // Released only after the check above, which has meaning only while the worker is still in the
    // middle of its statements.
    resume.release();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_FALSE(failure) << "the worker's later statement failed";
    EXPECT_TRUE(laterStatementRan);
    ASSERT_TRUE(waitUntil([&] { return setAside(dataDir(), "broken").size() == 1; }));
    EXPECT_EQ(await(outbox().getOutboxOps()).size(), 1) << "the queue was salvaged into the new file";
}

// A caller waiting for a worker's statements when the store closes: the
// worker's end resumes it after the store is gone, and it must fail there
// rather than read what is left of the store.
TEST_F(RecoveryTest, ACallerWaitingOnAWorkerWhenItsStoreClosesFails) {
    // A store of its own, held by pointer, so the test can destroy it while a caller is waiting;
    // the shared instance could not be destroyed this way.
    auto store = std::make_unique<DatabaseService>(clock());
    await(store->database());
    std::binary_semaphore resume(0);
    std::atomic<bool> working = false;
    auto worker = [&]() -> QCoro::Task<void> {
        co_await store->withRecovery(
            "test",
            [&](Connection &) {
                working = true;
                resume.acquire();
            },
            DatabaseService::Thread::Worker);
    };
    bool waited = false;
    std::exception_ptr failure;
    auto waiter = [&]() -> QCoro::Task<void> {
        try {
            co_await store->database();
        } catch (...) {
            failure = std::current_exception();
        }
        waited = true;
    };
    auto work = worker();
    ASSERT_TRUE(waitUntil([&] { return working.load(); }));
    auto wait = waiter();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_FALSE(waited) << "the caller did not wait for the worker";
    // The release has to come before the store is destroyed, since a worker blocked in acquire()
    // could not finish while its store goes away.
    resume.release();
    store.reset();  // lets the worker finish, before its end reaches the loop
    ASSERT_TRUE(waitUntil([&] { return waited; }));
    // An ASSERT, because rethrowing an empty exception_ptr below would be undefined behaviour.
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), DatabaseException);
}

TEST_F(RecoveryTest, SecondCorruptionInOneCallReachesTheCaller) {
    await(db().database());
    // The first corruption leads to a repair and a second run of the write; the other one strikes
    // that second run. No more repairs are tried, so the error reaches the caller and one copy is
    // set aside.
    int corruptions = 2;
    context().database().setFaultHook([&](std::string_view sql) {
        if (sql.starts_with("PRAGMA quick_check")) return int(sqlite::kCorrupt);
        if (corruptions > 0 && sql.starts_with("INSERT OR REPLACE INTO box")) {
            --corruptions;
            return int(sqlite::kCorrupt);
        }
        return 0;
    });
    try {
        await(decks().saveBoxes(ordered_json::array({{{"box_ugid", "b1"}}})));
        FAIL() << "expected the corruption error";
    } catch (const DatabaseException &e) {
        EXPECT_EQ(e.code(), sqlite::kCorrupt);
    }
    EXPECT_EQ(setAside(dataDir(), "broken").size(), 1) << "repaired once, not twice";
}

TEST_F(RecoveryTest, LogoutWipeEmptiesUserTablesKeepsCachesAndRemovesSetAsideCopies) {
    fillQueuesAndCaches();
    await(caches().saveAppVersion("1.2.3"));
    await(caches().saveLibraryCategories("en", ordered_json{{"Science", {"Physics"}}}));
    // Plants copies under both tags, one of them with a journal ending, and an unrelated database
    // beside them. The wipe must go by the name pattern: anything narrower leaves user data
    // behind, anything wider deletes keep-me.db.
    QFile::copy(dbPath(), dbPath() + ".corrupt-1700000000000");
    QFile::copy(dbPath(), dbPath() + ".broken-1700000000000-journal");
    QFile::copy(dbPath(), QDir(dataDir()).filePath("keep-me.db"));

    await(db().clearAllTables());

    auto handle = await(db().database());
    // Lists the tables that hold a user's own data. The app version and the library categories are
    // left out because they must survive a logout, as the checks below show.
    for (const char *table : {"box", "card", "archived_box", "folder", "note", "note_file", "note_folder", "cloud_file",
                              "file_folder", "outbox", "test_action"})
        EXPECT_EQ(handle->scalar(std::string("SELECT COUNT(*) FROM ") + table).toInt(), 0) << table;
    EXPECT_EQ(await(caches().getAppVersion()), std::optional<QString>("1.2.3"));
    EXPECT_EQ(await(caches().getLibraryCategories("en")).size(), 1u);
    EXPECT_TRUE(setAside(dataDir(), "corrupt").isEmpty());
    EXPECT_TRUE(setAside(dataDir(), "broken").isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(dataDir()).filePath("keep-me.db")));
}

TEST_F(RecoveryTest, CloseAndResetReleasesTheFileAndTheNextCallReopensIt) {
    auto before = await(db().database());
    db().closeAndReset();
    EXPECT_FALSE(before->isOpen());
    QLockFile lock(QDir(dataDir()).filePath("quillory.db.lock"));
    EXPECT_TRUE(lock.tryLock(0)) << "the single-instance lock is released";
    lock.unlock();
    auto after = await(db().database());
    // The old handle is still held here, so the new connection cannot reuse its address and
    // different pointers do prove a new object.
    EXPECT_NE(before, after);
    EXPECT_TRUE(after->isOpen());
}

}  // namespace
}  // namespace quillory::test
