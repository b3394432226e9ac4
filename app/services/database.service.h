#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include "services/sqlite/sqlite.h"

class QLockFile;

namespace quillory {

class Clock;
class PendingOpen;

// The one local SQLite store: the file `quillory.db` in the app-data
// directory at schema version kSchemaVersion, opened once and shared by every
// caller.
//
// Statements run on the calling (UI) thread on one connection; they are short
// and the batches are single transactions (see bench/database.cpp). The
// operations are tasks all the same: opening and the guarded writers wait
// without blocking while a busy database is retried, and callers that arrive
// during an open or a repair wait for it instead of opening a second time.
//
// The accessors of each table domain live in their own store over this
// connection (services/stores/).
class DatabaseService {
public:
    // The store of the app context that serves it (the newest alive).
    static DatabaseService &instance();
    // The newest app context alive sets the store (an empty getter: none).
    static void serve(std::function<DatabaseService &()> store);

    // Busy retries wait on `clock`, which outlives the service. The app
    // context makes the one store of the app; closing it releases the file.
    explicit DatabaseService(Clock &clock);
    // The clock the stores stamp their rows with.
    Clock &clock() const { return _clock; }
    ~DatabaseService();

    static constexpr int kSchemaVersion = 10;
    static QString fileName();  // "quillory.db"
    // The file's path in the current app-data directory.
    static QString databasePath();

    // The open handle, opening the file first when needed. Other code may run
    // its own statements on it.
    QCoro::Task<std::shared_ptr<sqlite::Connection>> database();

    // Where a guarded write runs. A bulk write (thousands of rows) runs on a
    // worker thread, on the same connection, while every other caller waits
    // for it without blocking the UI thread.
    enum class Thread { Caller, Worker };

    // Runs `action` on the handle, retrying a busy database (200, 400, 800 ms)
    // and repairing a damaged file once; other errors reach the caller.
    QCoro::Task<void> withRecovery(const char *label, std::function<void(sqlite::Connection &)> action,
                                   Thread where = Thread::Caller);

    // Told once a damaged file has been replaced by a fresh one holding the
    // queued work of the old: the rest must come from the service again and
    // the user be told. A statement anywhere that reports damage leads here
    // at the next turn of the event loop, once per session.
    void setOnRepaired(std::function<void()> handler) { _onRepaired = std::move(handler); }
    // Whether the file was replaced this session (until closeAndReset).
    bool wasRepaired() const { return _repairs > 0; }

    // Faults for every file this store opens and for the one it has open
    // (see sqlite::FaultHook), so a test can make its store fail mid-session.
    // Not for use while a worker runs; an empty hook stops them.
    void setFaultHook(sqlite::FaultHook hook) { *_faults = std::move(hook); }

    // The tables created on first use rather than by every upgrade.
    QCoro::Task<void> ensureCategoriesTableExists();
    QCoro::Task<void> ensureAppVersionTableExists();
    // Empties every table but app_version, library_categories and
    // shared_boxes, then deletes the set-aside copies.
    QCoro::Task<void> clearAllTables();
    // Closes and forgets the handle (and a pending open); the next access
    // opens the file again. Releases the single-instance lock.
    void closeAndReset();

    DatabaseService(const DatabaseService &) = delete;
    DatabaseService &operator=(const DatabaseService &) = delete;

private:
    // What the connections opened here ask: whatever hook is set by then.
    sqlite::FaultHook faultHook() const;
    QCoro::Task<std::shared_ptr<sqlite::Connection>> initDb();
    void adopt(std::shared_ptr<sqlite::Connection> handle);
    void damageSeen(const std::weak_ptr<sqlite::Connection> &where);
    // Checks the handle that reported damage (once per handle) and replaces
    // the file when the check fails. True when a new file is (being) used.
    QCoro::Task<bool> repairIfDamaged(std::shared_ptr<sqlite::Connection> failing);
    QCoro::Task<void> replaceDamagedFile();
    // What a worker's action ended with (no error when it succeeded).
    struct WorkerOutcome {
        std::exception_ptr error;
    };
    QCoro::Task<WorkerOutcome> runOnWorker(std::shared_ptr<sqlite::Connection> db,
                                           const std::function<void(sqlite::Connection &)> &action);
    QCoro::Task<void> sleep(std::chrono::milliseconds delay);
    void acquireLock(const QString &dir);
    void releaseLock();

    std::shared_ptr<sqlite::Connection> _handle;
    std::shared_ptr<PendingOpen> _pending;
    // Set while a worker uses the handle: callers wait for it.
    std::shared_ptr<PendingOpen> _lent;
    QFuture<WorkerOutcome> _lentWork;
    std::shared_ptr<QLockFile> _lock;  // shared by the stores of one process
    quint64 _generation = 0;
    // The handle that was last checked, so each file is checked only once.
    std::weak_ptr<sqlite::Connection> _checked;
    bool _checkQueued = false;
    bool _repairing = false;
    int _repairs = 0;
    std::function<void()> _onRepaired;
    // Read by every connection this store opens, so a new hook reaches them.
    std::shared_ptr<sqlite::FaultHook> _faults = std::make_shared<sqlite::FaultHook>();
    Clock &_clock;
    // Tells a retry that woke up whether the service is still there.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

}  // namespace quillory
