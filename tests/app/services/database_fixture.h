#pragma once

#include <QCoro/QCoroTimer>
#include <chrono>
#include <functional>
#include <vector>

#include "services/database.service.h"
#include "services/sqlite/sqlite.h"
#include "services/stores/cache.store.h"
#include "services/stores/cloud_file.store.h"
#include "services/stores/deck.store.h"
#include "services/stores/note.store.h"
#include "services/stores/outbox.store.h"
#include "services/stores/test_action.store.h"
#include "support/app_test.h"

namespace quillory::test {

// A clean store per test: no handle left from an earlier test, busy waits
// recorded instead of slept, no injected faults.
class DatabaseTest : public AppTest {
public:
    static DatabaseService &db() { return DatabaseService::instance(); }
    static QString dbPath() { return DatabaseService::databasePath(); }
    static DeckStore decks() { return DeckStore(db()); }
    static NoteStore notes() { return NoteStore(db()); }
    static CloudFileStore cloud() { return CloudFileStore(db()); }
    static OutboxStore outbox() { return OutboxStore(db()); }
    static TestActionStore answers() { return TestActionStore(db()); }
    static CacheStore caches() { return CacheStore(db()); }

    // The first column of the first row of `sql` on the open store.
    static QVariant stored(const std::string &sql, const QVariantList &params = {}) {
        return await(db().database())->scalar(sql, params);
    }

    // Injects `code` into the next `times` statements whose SQL starts with
    // `prefix`.
    void failNext(const std::string &prefix, int code, int times = 1) {
        auto remaining = std::make_shared<int>(times);
        sqlite::setFaultHook([prefix, code, remaining](std::string_view sql) {
            if (*remaining > 0 && sql.substr(0, prefix.size()) == prefix) {
                --*remaining;
                return code;
            }
            return 0;
        });
    }

protected:
    void SetUp() override {
        AppTest::SetUp();
        db().closeAndReset();
        db().setSleeper([this](std::chrono::milliseconds delay) -> QCoro::Task<void> {
            delays.push_back(int(delay.count()));
            if (onSleep) onSleep(int(delays.size()));
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        });
    }
    void TearDown() override {
        sqlite::setFaultHook({});
        db().closeAndReset();
        db().setSleeper({});
        AppTest::TearDown();
    }

    // For writers of two statements: fails the one starting with
    // `secondStep` and checks that `countSql` still counts 1, so the first
    // statement was undone with it.
    void expectOneTransaction(const std::string &secondStep, const std::function<QCoro::Task<void>()> &run,
                              const std::string &countSql) {
        failNext(secondStep, sqlite::kIoErr);
        EXPECT_THROW(await(run()), DatabaseException);
        EXPECT_EQ(stored(countSql).toInt(), 1) << countSql;
    }

    std::vector<int> delays;
    std::function<void(int)> onSleep;  // called with the retry count
};

}  // namespace quillory::test
