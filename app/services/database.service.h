#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "services/sqlite/sqlite.h"

class QLockFile;

namespace quillory {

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
    static DatabaseService &instance();

    static constexpr int kSchemaVersion = 10;
    static QString fileName();  // "quillory.db"
    // The file's path in the current app-data directory.
    static QString databasePath();

    // The open handle, opening the file first when needed. Other code may run
    // its own statements on it.
    QCoro::Task<std::shared_ptr<sqlite::Connection>> database();

    // Runs `action` on the handle, retrying a busy database (200, 400, 800 ms)
    // and repairing a corrupt file once; other errors reach the caller.
    QCoro::Task<void> withRecovery(const char *label, std::function<void(sqlite::Connection &)> action);

    // The tables created on first use rather than by every upgrade.
    QCoro::Task<void> ensureCategoriesTableExists();
    QCoro::Task<void> ensureAppVersionTableExists();
    // Empties every table but app_version, library_categories and
    // shared_boxes, then deletes the set-aside copies.
    QCoro::Task<void> clearAllTables();
    // Closes and forgets the handle (and a pending open); the next access
    // opens the file again. Releases the single-instance lock.
    void closeAndReset();

    // --- Test hooks -------------------------------------------------------------------
    // How the busy retries wait; the default is a timer. Null restores it.
    using Sleeper = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    void setSleeper(Sleeper sleeper);

    DatabaseService(const DatabaseService &) = delete;
    DatabaseService &operator=(const DatabaseService &) = delete;

private:
    DatabaseService();
    ~DatabaseService();

    QCoro::Task<std::shared_ptr<sqlite::Connection>> initDb();
    QCoro::Task<void> recoverCorruptDb();
    QCoro::Task<void> sleep(std::chrono::milliseconds delay);
    void acquireLock(const QString &dir);
    void releaseLock();

    std::shared_ptr<sqlite::Connection> _handle;
    std::shared_ptr<PendingOpen> _pending;
    std::unique_ptr<QLockFile> _lock;
    quint64 _generation = 0;
    Sleeper _sleeper;
};

}  // namespace quillory
