#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "app_context.h"
#include "features/notebooks/note.store.h"
#include "services/database.service.h"
#include "services/sqlite/sqlite.h"
#include "services/stores/cache.store.h"
#include "services/stores/cloud_file.store.h"
#include "services/stores/deck.store.h"
#include "services/stores/outbox.store.h"
#include "services/stores/test_action.store.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory::test {

// A clean store per test, in the test's own app context: busy waits are
// recorded and pass at once on the manual clock; no injected faults.
class DatabaseTest : public AppTest {
public:
    static DatabaseService &db() { return DatabaseService::instance(); }
    static QString dbPath() { return DatabaseService::databasePath(); }
    static DeckStore decks() { return DeckStore(db()); }
    static NoteStore notes() { return NoteStore(db()); }
    static CloudFileStore cloud() { return CloudFileStore(db()); }
    static OutboxStore outbox() { return OutboxStore(db()); }
    static TestActionRows answers() { return TestActionRows(db()); }
    static CacheStore caches() { return CacheStore(db()); }

    // The first column of the first row of `sql` on the open store.
    static QVariant stored(const std::string &sql, const QVariantList &params = {}) {
        return await(db().database())->scalar(sql, params);
    }

    // Injects `code` into the next `times` statements whose SQL starts with
    // `prefix`.
    void failNext(const std::string &prefix, int code, int times = 1) {
        auto remaining = std::make_shared<int>(times);
        context().database().setFaultHook([prefix, code, remaining](std::string_view sql) {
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
        clock().setAutoAdvance(true);
        clock().onArm([this](qint64 delay) {
            delays.push_back(int(delay));
            if (onSleep) onSleep(int(delays.size()));
        });
        context();
    }
    void TearDown() override {
        context().database().setFaultHook({});
        db().closeAndReset();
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
