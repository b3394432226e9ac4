#pragma once

#include <QCoro/QCoroTimer>
#include <chrono>
#include <functional>
#include <vector>

#include "services/database.service.h"
#include "services/sqlite/sqlite.h"
#include "support/app_test.h"

namespace quillory::test {

// A clean store per test: no handle left from an earlier test, busy waits
// recorded instead of slept, no injected faults.
class DatabaseTest : public AppTest {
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

    static DatabaseService &db() { return DatabaseService::instance(); }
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
