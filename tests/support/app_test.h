#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

#include "services/credential_store.h"
#include "support/preference_file.h"

// Readable QString values in assertion messages.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace quillory {
class AppContext;
}

namespace quillory::test {

// Declared only: a test that moves the clock includes support/manual_clock.h,
// and the others do not recompile when the clock changes.
class ManualClock;

// Base fixture: each test gets its own app-data, config, cache and runtime
// directories and its own preference file (from the fixture's start), an
// in-memory credential store and a messenger with no channel handlers.
class AppTest : public ::testing::Test {
public:
    AppTest();
    ~AppTest() override;

protected:
    void SetUp() override;
    void TearDown() override;

    // This test's manual clock, and an app context on it whose services the
    // static facades reach while it lives (the newest context alive). Both
    // are made on first use and go at TearDown, after the work they started.
    ManualClock &clock();
    AppContext &context();
    // The preference file the test starts on (the contexts made without one
    // of their own read it too).
    Preferences &preferences();

    QString dataDir() const;    // AppDataLocation
    QString configDir() const;  // AppConfigLocation
    QString tempRoot() const { return _root.path(); }
    InMemoryCredentialStore &credentials() { return *_credentials; }

private:
    void restoreEnvironment();

    QTemporaryDir _root;
    InMemoryCredentialStore *_credentials = nullptr;
    QByteArray _savedEnv[4];
    bool _envSet = false;
    // Served till the fixture goes, after what its members save as they go.
    std::unique_ptr<PreferenceFile> _preferences;
    std::unique_ptr<ManualClock> _manualClock;
    std::unique_ptr<AppContext> _manualContext;
};

// Runs the event loop until it has been idle for a few rounds (at most
// `limit`): work started and left runs to its end.
void settleStartedWork(std::chrono::milliseconds limit = std::chrono::milliseconds(300));

// Runs the event loop until the task finishes and gives its result; an
// exception of the task is rethrown here. (QCoro's own waitFor never returns
// when the task throws.)
template <typename T>
T await(QCoro::Task<T> &&task) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto run = [&](QCoro::Task<T> t) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                result.emplace(true);
            } else {
                result.emplace(co_await std::move(t));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto runner = run(std::move(task));
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The message of the exception the task ends with, or "(succeeded)".
template <typename T>
std::string failureOf(QCoro::Task<T> &&task) {
    try {
        await(std::move(task));
    } catch (const std::exception &e) {
        return e.what();
    }
    return "(succeeded)";
}

// The per-test app environment as a member, for fixtures that derive from
// another base (such as the in-process stand-in service's).
struct AppEnvironment : AppTest {
    using AppTest::clock;
    using AppTest::context;
    using AppTest::preferences;
    using AppTest::SetUp;
    using AppTest::TearDown;
    using AppTest::tempRoot;
    void TestBody() override {}
};

// Processes events until `done` holds or the time runs out. Gives `done()`.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace quillory::test
