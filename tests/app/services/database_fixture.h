#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "app_context.h"
#include "services/database.service.h"
#include "services/sqlite/sqlite.h"
#include "support/app_test.h"

namespace quillory::test {

// A clean store per test, in the test's own app context: busy waits are
// recorded and pass at once on the manual clock; no injected faults.
class DatabaseTest : public AppTest {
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
        sqlite::setFaultHook({});
        db().closeAndReset();
        AppTest::TearDown();
    }

    DatabaseService &db() { return context().database(); }
    static QString dbPath() { return DatabaseService::databasePath(); }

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

    std::vector<int> delays;
    std::function<void(int)> onSleep;  // called with the retry count
};

}  // namespace quillory::test
