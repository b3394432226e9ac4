// A store whose pages are damaged after it opened: found by any statement,
// checked once, set aside with its queued work kept, replaced, told once.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <nlohmann/json.hpp>

#include "app/services/database_fixture.h"
#include "features/decks/full_sync.service.h"
#include "services/api.service.h"
#include "services/notices.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;
using sqlite::Connection;

QStringList setAside(const QString &dir) {
    return QDir(dir).entryList({"quillory.db.broken-*"}, QDir::Files);
}

QCoro::Task<void> nothing() {
    co_return;
}

// Reads what the screens read first; true when any of it failed.
bool readFails() {
    bool failed = false;
    for (const char *deck : {"b0", "b1", "b2", "b3"}) {
        try {
            await(DatabaseTest::decks().getBoxes());
            await(DatabaseTest::decks().getCardsForBox(QString::fromLatin1(deck)));
        } catch (const DatabaseException &) {
            failed = true;
        }
    }
    return failed;
}

void removeFiles(const QString &dir) {
    for (const QString &name : QDir(dir).entryList(QDir::Files)) QFile::remove(QDir(dir).filePath(name));
}

class DamagedStoreTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Signed in, with a pass that only counts itself: the decks would
        // come back from the service here.
        ApiService::setToken(QStringLiteral("token-a"));
        context().fullSync().clearSteps();
        context().fullSync().registerStep(QStringLiteral("decks"), [this](FullSyncService::Progress) {
            ++fullSyncs;
            return nothing();
        });
        notices = std::make_unique<QSignalSpy>(&context().notices(), &Notices::error);
    }
    void TearDown() override {
        ApiService::setToken(std::nullopt);
        DatabaseTest::TearDown();
    }

    // A signed-in store: decks with many cards, one queued upload and one
    // queued answer.
    static void fillStore() {
        ordered_json boxes = ordered_json::array();
        for (int b = 0; b < 4; ++b) boxes.push_back({{"id", b + 1}, {"box_ugid", "b" + std::to_string(b)}});
        await(decks().saveBoxes(boxes));
        await(outbox().insertOutboxOp("upload", R"({"name":"a.pdf"})", QStringLiteral("/staged/a.pdf")));
        await(answers().insertTestAction(
            {{"op", "know"}, {"action_id", "answer-1"}, {"box_ugid", "b0"}, {"card_ugid", "c1"}, {"created_at", 5}}));
        for (int b = 0; b < 4; ++b) {
            ordered_json list = ordered_json::array();
            for (int i = 0; i < 500; ++i)
                list.push_back({{"card_ugid", "b" + std::to_string(b) + "-c" + std::to_string(i)},
                                {"card_top", std::string(120, 'q')},
                                {"card_bottom", std::string(120, 'a')},
                                {"card_position", i % 5}});
            await(decks().replaceCardsForBox(QString::fromStdString("b" + std::to_string(b)), list));
        }
    }

    // Overwrites `count` pages from page `first` (1-based) with noise.
    static void damagePages(const QString &path, qint64 first, int count) {
        qint64 pageSize = 0, pages = 0;
        {
            auto raw = Connection::open(path);
            pageSize = raw->scalar("PRAGMA page_size").toLongLong();
            pages = raw->scalar("PRAGMA page_count").toLongLong();
        }
        ASSERT_GE(pages, first + count) << "the fixture is too small to damage";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek((first - 1) * pageSize));
        QByteArray noise(int(pageSize) * count, '\0');
        for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 131 + 7) % 251);
        file.write(noise);
    }

    static qint64 lastSchemaPage() { return stored("SELECT max(rootpage) FROM sqlite_master").toLongLong(); }

    // The fresh store is sound and holds what was salvaged.
    static void expectFreshStore() {
        EXPECT_EQ(stored("PRAGMA quick_check").toString(), "ok");
        EXPECT_EQ(stored("PRAGMA user_version").toInt(), DatabaseService::kSchemaVersion);
    }

    int fullSyncs = 0;
    std::unique_ptr<QSignalSpy> notices;
};

// The user's file as a start finds it: damaged pages, opened as it stands.
// Damage that spares the queues' pages leaves their rows to salvage; damage
// from the page after the header takes the schema and the queues with it,
// and the store is replaced all the same.
TEST_F(DamagedStoreTest, FileWithDamagedPagesIsSetAsideAndReplacedWithItsReadableQueues) {
    struct Case {
        const char *name;
        bool afterSchema;  // else right after the header page
        bool queuesReadable;
    };
    for (const Case &c : {Case{"after the schema's pages", true, true}, Case{"after the header", false, false}}) {
        SCOPED_TRACE(c.name);
        fillStore();
        const qint64 first = c.afterSchema ? lastSchemaPage() + 1 : 2;
        db().closeAndReset();
        damagePages(dbPath(), first, 44);
        fullSyncs = 0;
        notices->clear();

        // The first reads meet the damage.
        EXPECT_TRUE(readFails());
        ASSERT_TRUE(waitUntil([&] { return notices->count() > 0 && fullSyncs > 0; }));
        settleStartedWork();

        const QStringList aside = setAside(dataDir());
        ASSERT_EQ(aside.size(), 1) << aside.join(", ").toStdString();
        EXPECT_TRUE(QFile::exists(dbPath()));
        expectFreshStore();
        const auto queued = await(outbox().getOutboxOps());
        const auto answered = await(answers().getTestActions());
        if (c.queuesReadable) {
            ASSERT_EQ(queued.size(), 1);
            EXPECT_EQ(queued[0].value("payload").toString(), R"({"name":"a.pdf"})");
            EXPECT_FALSE(queued[0].value("idempotency_key").toString().isEmpty());
            ASSERT_EQ(answered.size(), 1);
            EXPECT_EQ(answered[0].value("action_id").toString(), "answer-1");
            EXPECT_EQ(answered[0].value("state").toString(), "pending");
        } else {
            EXPECT_TRUE(queued.isEmpty());
            EXPECT_TRUE(answered.isEmpty());
        }
        EXPECT_TRUE(await(decks().getBoxes()).empty()) << "the decks come back from the service";
        EXPECT_EQ(fullSyncs, 1);
        ASSERT_EQ(notices->count(), 1);
        EXPECT_EQ(notices->at(0).at(0).toString(), "The local data could not be opened.");

        // The next case starts from a clean folder.
        db().closeAndReset();
        removeFiles(dataDir());
    }
}

// A bad page inside a queue costs only the rows on it: the rows before it and
// after it are read from either end.
TEST_F(DamagedStoreTest, SalvageReadsAQueueFromBothEndsOfADamagedPage) {
    {
        auto handle = await(db().database());
        sqlite::Transaction tx(*handle);
        for (int i = 0; i < 400; ++i)
            handle->execute(
                "INSERT INTO test_action (op, action_id, box_ugid, meta, created_at) VALUES ('know', ?, 'b1', ?, ?)",
                {QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0')),
                 QStringLiteral("row-%1|").arg(i) + QString(200, 'm'), i});
        tx.commit();
    }
    const qint64 pageSize = stored("PRAGMA page_size").toLongLong();
    db().closeAndReset();
    // The table page that holds row 200 (its indexes hold no meta text).
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qsizetype at = file.readAll().indexOf("row-200|");
    file.close();
    ASSERT_GT(at, 0);
    damagePages(dbPath(), at / pageSize + 1, 1);

    await(answers().getTestActions());
    ASSERT_TRUE(waitUntil([&] { return notices->count() > 0; }));
    settleStartedWork();

    const auto kept = await(answers().getTestActions());
    EXPECT_GT(kept.size(), 300) << "one page of about 15 rows is lost, not the rest";
    EXPECT_LT(kept.size(), 400);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(kept.first().value("action_id").toString(), "a000");
    EXPECT_EQ(kept.last().value("action_id").toString(), "a399");
    expectFreshStore();
}

// A store that starts answering "corrupt" in the middle of a session (a test
// double of its file): the same path once, whether a read or a write meets
// it, and never again when the new file is reported damaged too.
TEST_F(DamagedStoreTest, DamageFoundMidSessionTakesTheSamePathOnce) {
    struct Case {
        const char *name;
        bool byWriter;
        bool newFileDamagedToo;
    };
    for (const Case &c :
         {Case{"a read, healed by the new file", false, false}, Case{"a read, the new file damaged too", false, true},
          Case{"a write, the new file damaged too", true, true}}) {
        SCOPED_TRACE(c.name);
        await(decks().saveBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}})));
        await(answers().insertTestAction({{"op", "know"}, {"action_id", "a1"}, {"box_ugid", "b1"}, {"created_at", 5}}));
        settleStartedWork();
        fullSyncs = 0;
        notices->clear();

        // From now on the deck table and the check answer "corrupt"; with
        // `newFileDamagedToo` the new file does the same.
        bool damaged = true;
        int checks = 0;
        context().database().setFaultHook([&](std::string_view sql) {
            if (!c.newFileDamagedToo && sql.starts_with("CREATE TABLE box")) damaged = false;
            if (!damaged) return 0;
            if (sql.starts_with("PRAGMA quick_check")) {
                ++checks;
                return int(sqlite::kCorrupt);
            }
            if (sql.find("FROM box") != std::string_view::npos || sql.find("INTO box") != std::string_view::npos)
                return int(sqlite::kCorrupt);
            return 0;
        });

        if (c.byWriter) {
            EXPECT_THROW(await(decks().saveBoxes(ordered_json::array({{{"id", 2}, {"box_ugid", "b2"}}}))),
                         DatabaseException)
                << "the new file answers corrupt too: the error reaches the caller";
        } else {
            EXPECT_THROW(await(decks().getBoxes()), DatabaseException);
        }
        ASSERT_TRUE(waitUntil([&] { return notices->count() > 0; }));
        // More reads meet the damage of the new file; none of them repairs again.
        for (int i = 0; i < 5; ++i) {
            try {
                await(decks().getBoxes());
            } catch (const DatabaseException &) {
                EXPECT_TRUE(c.newFileDamagedToo);
            }
            settleStartedWork();
        }

        EXPECT_EQ(setAside(dataDir()).size(), 1);
        EXPECT_EQ(notices->count(), 1);
        EXPECT_EQ(fullSyncs, 1);
        EXPECT_EQ(checks, c.newFileDamagedToo ? 2 : 1) << "once per file";
        EXPECT_EQ(await(answers().getTestActions()).size(), 1) << "the queued answer is kept";
        if (!c.newFileDamagedToo) {
            await(decks().saveBoxes(ordered_json::array({{{"id", 3}, {"box_ugid", "b3"}}})));
            EXPECT_EQ(await(decks().getBoxes()).size(), 1u) << "the new file works";
        }

        context().database().setFaultHook({});
        db().closeAndReset();
        removeFiles(dataDir());
    }
}

// A report of damage that the check does not confirm keeps the file: the
// user's data is never set aside for a passing fault.
TEST_F(DamagedStoreTest, DamageTheCheckDoesNotConfirmKeepsTheFile) {
    await(decks().saveBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}})));
    failNext("SELECT id, box_ugid", sqlite::kCorrupt);
    EXPECT_THROW(await(decks().getBoxes()), DatabaseException);
    settleStartedWork();
    EXPECT_TRUE(setAside(dataDir()).isEmpty());
    EXPECT_EQ(notices->count(), 0);
    EXPECT_EQ(await(decks().getBoxes()).size(), 1u);
}

}  // namespace
}  // namespace quillory::test
