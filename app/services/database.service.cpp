/*
 * Opens the local SQLite database, creates or upgrades its tables, and gives callers one shared
 * connection guarded by a lock file. database() is the common way in: the first caller runs
 * initDb(), later ones wait for the same open, and all wait while a worker has the handle.
 * withRecovery() runs an action on that handle, backs off when the store is busy and asks for a
 * repair when it is corrupt. A repair moves the file aside, opens a new one and copies the queued
 * work across. A lifetime token and a generation counter tell waiting coroutines that the store
 * was closed or reset.
 */
#include "services/database.service.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <exception>
#include <string>

#include "services/sqlite/pending_open.h"
#include "utils/app_dirs.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

using sqlite::Connection;
using sqlite::Statement;
using sqlite::Transaction;

namespace {

constexpr int kMaxBusyRetries = 3;
constexpr std::chrono::milliseconds kFirstBusyDelay{200};
const QString kDbFileName = QStringLiteral("quillory.db");
const QString kLockFileName = QStringLiteral("quillory.db.lock");

void logLine(const QString &line) {
    qDebug().noquote() << line;
}

QString storeErrorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// --- Schema ---------------------------------------------------------------------

#define QUILLORY_BOX_COLUMNS                                                                                     \
    "(id INTEGER PRIMARY KEY, box_ugid TEXT UNIQUE, ugid TEXT, box_title TEXT, box_theme TEXT, box_image TEXT, " \
    "time_created TEXT, time_last_finish TEXT, last_update TEXT, test_positions TEXT, test_time_interval TEXT, " \
    "position_one_cards_count INTEGER DEFAULT 0, total_cards_count INTEGER DEFAULT 0, sections TEXT, "           \
    "box_status TEXT, folder_ugid TEXT)"

// Has no IF NOT EXISTS, so a file that holds a box table yet reports version 0 fails here instead
// of being taken for a new one. The column list is shared with archived_box; a column added to it
// reaches newly created tables only, and existing files need an ALTER TABLE for each of the two.
const char *const kCreateBox = "CREATE TABLE box " QUILLORY_BOX_COLUMNS;
const char *const kCreateArchivedBox = "CREATE TABLE IF NOT EXISTS archived_box " QUILLORY_BOX_COLUMNS;
const char *const kCreateCard =
    "CREATE TABLE card (card_ugid TEXT PRIMARY KEY, box_ugid TEXT, card_top TEXT, card_bottom TEXT, "
    "card_position INTEGER, test_failed_counter INTEGER DEFAULT 0, last_seen TEXT, carry_temp INTEGER DEFAULT 0, "
    "is_removed INTEGER DEFAULT 0, last_update TEXT, card_color TEXT DEFAULT NULL, "
    "FOREIGN KEY (box_ugid) REFERENCES box(box_ugid))";
const char *const kCreateAppVersion =
    "CREATE TABLE IF NOT EXISTS app_version (id INTEGER PRIMARY KEY AUTOINCREMENT, version TEXT NOT NULL, "
    "last_update TEXT NOT NULL)";
const char *const kCreateLibraryCategories =
    "CREATE TABLE IF NOT EXISTS library_categories (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "language_code TEXT NOT NULL, category_name TEXT NOT NULL, subjects TEXT NOT NULL, last_update TEXT NOT NULL, "
    "UNIQUE(language_code, category_name))";
const char *const kCreateSharedBoxes =
    "CREATE TABLE IF NOT EXISTS shared_boxes (id INTEGER PRIMARY KEY AUTOINCREMENT, language_code TEXT NOT NULL, "
    "category TEXT NOT NULL, subject TEXT NOT NULL, box_data TEXT NOT NULL, last_update TEXT NOT NULL, "
    "UNIQUE(language_code, category, subject))";
const char *const kCreateFolderSql =
    "CREATE TABLE IF NOT EXISTS folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_ugid TEXT UNIQUE, "
    "folder_name TEXT, folder_color TEXT DEFAULT '#6366f1', boxes_count INTEGER DEFAULT 0, time_created TEXT)";
const char *const kCreateNote =
    "CREATE TABLE IF NOT EXISTS note (id INTEGER PRIMARY KEY AUTOINCREMENT, note_ugid TEXT UNIQUE, title TEXT, "
    "status TEXT, note_theme TEXT, output_language TEXT, guide_length TEXT, folder_ugid TEXT, icon_url TEXT, "
    "study_guide TEXT, error_message TEXT, time_created TEXT, time_updated TEXT)";
const char *const kCreateNoteFile =
    "CREATE TABLE IF NOT EXISTS note_file (id INTEGER PRIMARY KEY AUTOINCREMENT, file_ugid TEXT UNIQUE, "
    "note_ugid TEXT, original_filename TEXT, file_type TEXT, mime_type TEXT, file_size_bytes INTEGER DEFAULT 0, "
    "time_uploaded TEXT)";
const char *const kCreateNoteFolder =
    "CREATE TABLE IF NOT EXISTS note_folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_ugid TEXT UNIQUE, "
    "folder_name TEXT, folder_color TEXT DEFAULT '#6366f1', notes_count INTEGER DEFAULT 0, time_created TEXT)";
const char *const kCreateCloudFile =
    "CREATE TABLE IF NOT EXISTS cloud_file (id INTEGER PRIMARY KEY AUTOINCREMENT, file_ugid TEXT UNIQUE, "
    "original_filename TEXT, file_size_bytes INTEGER DEFAULT 0, file_type TEXT, mime_type TEXT, "
    "time_uploaded TEXT, source TEXT, folder_ugid TEXT, pending_op TEXT)";
const char *const kCreateFileFolder =
    "CREATE TABLE IF NOT EXISTS file_folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_ugid TEXT UNIQUE, "
    "folder_name TEXT, folder_color TEXT DEFAULT '#6366f1', parent_folder_ugid TEXT, "
    "files_count INTEGER DEFAULT 0, child_folder_count INTEGER DEFAULT 0, time_created TEXT, pending_op TEXT)";
const char *const kCreateOutbox =
    "CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, op_type TEXT NOT NULL, "
    "payload TEXT NOT NULL, local_file_path TEXT, created_at INTEGER NOT NULL, retry_count INTEGER DEFAULT 0, "
    "idempotency_key TEXT)";
// Every queued row carries a key of its own; the server answers a repeat of
// a request with the same key with its first result.
const char *const kFillOutboxKeys =
    "UPDATE outbox SET idempotency_key = lower(hex(randomblob(16))) WHERE idempotency_key IS NULL";
const char *const kCreateTestAction =
    "CREATE TABLE IF NOT EXISTS test_action (id INTEGER PRIMARY KEY AUTOINCREMENT, op TEXT NOT NULL, "
    "action_id TEXT NOT NULL UNIQUE, session_id TEXT, box_ugid TEXT NOT NULL, card_ugid TEXT, "
    "is_night INTEGER DEFAULT 0, created_at INTEGER NOT NULL, state TEXT NOT NULL DEFAULT 'pending', "
    "attempts INTEGER DEFAULT 0, next_try_at INTEGER DEFAULT 0, uncertain_since INTEGER, meta TEXT)";

const std::array<const char *, 3> kArchivedBoxIndexes = {
    "CREATE INDEX IF NOT EXISTS idx_archived_box_ugid ON archived_box(box_ugid)",
    "CREATE INDEX IF NOT EXISTS idx_archived_last_update ON archived_box(last_update)",
    "CREATE INDEX IF NOT EXISTS idx_archived_box_theme ON archived_box(box_theme)",
};

void createNoteTables(Connection &db) {
    db.execute(kCreateNote);
    db.execute("CREATE INDEX IF NOT EXISTS idx_note_ugid ON note(note_ugid)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_note_status ON note(status)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_note_folder ON note(folder_ugid)");
    db.execute(kCreateNoteFile);
    db.execute("CREATE INDEX IF NOT EXISTS idx_note_file_note ON note_file(note_ugid)");
    db.execute(kCreateNoteFolder);
}

void createOutboxTable(Connection &db) {
    db.execute(kCreateOutbox);
}

void createCloudFileTables(Connection &db) {
    db.execute(kCreateCloudFile);
    db.execute("CREATE INDEX IF NOT EXISTS idx_cloud_file_ugid ON cloud_file(file_ugid)");
    db.execute("CREATE INDEX IF NOT EXISTS idx_cloud_file_folder ON cloud_file(folder_ugid)");
    db.execute(kCreateFileFolder);
    db.execute("CREATE INDEX IF NOT EXISTS idx_file_folder_ugid ON file_folder(folder_ugid)");
    createOutboxTable(db);
}

void createTestActionTable(Connection &db) {
    db.execute(kCreateTestAction);
    db.execute("CREATE INDEX IF NOT EXISTS idx_test_action_box ON test_action(box_ugid, id)");
}

// Expects an empty file and runs inside the transaction of openAndMigrate(). A table or column
// added here belongs in upgradeSchema() too, or new and upgraded files drift apart.
void createFreshSchema(Connection &db) {
    db.execute(kCreateBox);
    db.execute(kCreateAppVersion);
    db.execute("CREATE INDEX idx_box_ugid ON box(box_ugid)");
    db.execute("CREATE INDEX idx_last_update ON box(last_update)");
    db.execute("CREATE INDEX idx_box_theme ON box(box_theme)");
    db.execute(kCreateCard);
    db.execute("CREATE INDEX idx_card_box_position ON card(box_ugid, card_position)");
    db.execute(kCreateLibraryCategories);
    db.execute(kCreateSharedBoxes);
    db.execute(kCreateArchivedBox);
    db.execute(kCreateFolderSql);
    for (const char *sql : kArchivedBoxIndexes) db.execute(sql);
    createNoteTables(db);
    createCloudFileTables(db);
    createTestActionTable(db);
}

// Runs a step whose failure is expected on some files (a column that is
// already there); logs it with `prefix` and goes on.
void tolerated(Connection &db, const char *sql, const QString &prefix) {
    // In SQLite a failed statement of this kind undoes only itself, so the surrounding transaction
    // stays usable and the later steps still run. Other exception types pass through; an empty
    // prefix hides the log line.
    try {
        db.execute(sql);
    } catch (const DatabaseException &e) {
        if (!prefix.isEmpty()) logLine(prefix + storeErrorText(e));
    }
}

// Each step applies to files older than its number, in rising order: a version 7 file skips
// everything up to the pending_op columns and gets steps 8, 9 and 10. A new step goes after the
// last numbered one and needs kSchemaVersion raised with it, because openAndMigrate() returns
// early when the versions are equal.
void upgradeSchema(Connection &db, qint64 from) {
    if (from < 2) db.execute(kCreateAppVersion);
    if (from < 3) {
        db.execute(kCreateFolderSql);
        tolerated(db, "ALTER TABLE box ADD COLUMN folder_ugid TEXT",
                  QStringLiteral("[DatabaseService] folder_ugid column may already exist: "));
        tolerated(db, "ALTER TABLE archived_box ADD COLUMN folder_ugid TEXT",
                  QStringLiteral("[DatabaseService] folder_ugid column may already exist in archived_box: "));
    }
    if (from < 4)
        tolerated(db, "ALTER TABLE card ADD COLUMN card_color TEXT DEFAULT NULL",
                  QStringLiteral("[DatabaseService] card_color column may already exist: "));
    if (from < 5) createNoteTables(db);
    if (from < 6) createCloudFileTables(db);
    // A file from before version 6 has just been given these tables with pending_op in them, so
    // both ALTERs fail there as duplicates and are only logged.
    if (from < 7) {
        createOutboxTable(db);
        tolerated(db, "ALTER TABLE cloud_file ADD COLUMN pending_op TEXT",
                  QStringLiteral("[DatabaseService] pending_op may already exist in cloud_file: "));
        tolerated(db, "ALTER TABLE file_folder ADD COLUMN pending_op TEXT",
                  QStringLiteral("[DatabaseService] pending_op may already exist in file_folder: "));
    }
    if (from < 8) {
        db.execute(kCreateArchivedBox);
        tolerated(db, "ALTER TABLE archived_box ADD COLUMN folder_ugid TEXT", QString());
        for (const char *sql : kArchivedBoxIndexes)
            tolerated(db, sql, QStringLiteral("[DatabaseService] archived_box index skipped: "));
    }
    if (from < 9) {
        try {
            createTestActionTable(db);
        } catch (const DatabaseException &e) {
            logLine(QStringLiteral("[DatabaseService] test_action table skipped: ") + storeErrorText(e));
        }
    }
    if (from < 10) {
        tolerated(db, "ALTER TABLE outbox ADD COLUMN idempotency_key TEXT",
                  QStringLiteral("[DatabaseService] idempotency_key may already exist in outbox: "));
        // Needs the column from the step above and is not tolerated: if the column is still
        // missing, this throws and the upgrade is not committed. Rows that already have a key keep
        // it.
        db.execute(kFillOutboxKeys);
    }
    // The tables other code creates on first use, so an upgraded file ends
    // with the same tables as a new one.
    db.execute(kCreateLibraryCategories);
    db.execute(kCreateSharedBoxes);
}

// Opens the file and brings it to the current version. Throws on a file that
// cannot be read or upgraded.
std::shared_ptr<Connection> openAndMigrate(const QString &path, const sqlite::FaultHook &faults) {
    auto db = Connection::open(path, faults);
    // Its journals take the file's mode when SQLite makes them.
    app_dirs::makePrivate(path);
    const qint64 version = db->scalar("PRAGMA user_version").toLongLong();
    if (version == DatabaseService::kSchemaVersion) return db;
    if (version > DatabaseService::kSchemaVersion) {
        // Written by a newer build; there is no downgrade, the file is used as is.
        logLine(QStringLiteral("[DB] schema version %1 is newer than %2; opened as is")
                    .arg(version)
                    .arg(DatabaseService::kSchemaVersion));
        return db;
    }
    // user_version is stored in the database header and follows the transaction, so the tables and
    // the version number change together. After a failure halfway the file still has its old
    // version, and the steps can run again from the start.
    Transaction tx(*db);
    if (version == 0)
        createFreshSchema(*db);
    else
        upgradeSchema(*db, version);
    db->execute("PRAGMA user_version = " + std::to_string(DatabaseService::kSchemaVersion));
    tx.commit();
    return db;
}

// Named by the clock's time; a second one in the same millisecond gets a
// number after it rather than failing to move.
QString moveDbAside(const QString &path, const QString &tag, qint64 nowMs) {
    // With nowMs 1700 and the tag broken, quillory.db becomes quillory.db.broken-1700, and a
    // second one in that millisecond quillory.db.broken-1700-2. clearAllTables() finds these files
    // by the start of the name, so the two must change together.
    const QString stem = path + QLatin1Char('.') + tag + QLatin1Char('-') + QString::number(nowMs);
    QString target = stem;
    for (int n = 2; QFileInfo::exists(target); ++n) target = stem + QLatin1Char('-') + QString::number(n);
    // The journals move with the file and keep their suffix after the new name, because SQLite
    // looks for them beside the database under exactly that name. Left behind, they would be taken
    // for the new database's own.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString from = path + QLatin1String(suffix);
        if (!QFileInfo::exists(from)) continue;
        QFile file(from);
        if (!file.rename(target + QLatin1String(suffix)))
            logLine(QStringLiteral("[DB] could not move ") + from + QStringLiteral(" aside: ") + file.errorString());
    }
    return target;
}

QStringList tableColumns(Connection &db, const QString &table) {
    // Table names are our own constants.
    Statement st = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table).toStdString());
    QStringList names;
    while (st.step()) names.append(st.columnText(1));
    return names;
}

// Copies the rows of `table` that still read from `old` into `fresh`: in
// rowid order up to the first damaged page, then from the other end back to
// it, so a bad page in the middle costs only its own rows.
void copyReadableRows(Connection &old, Connection &fresh, const QString &table, const char *filter) {
    // Only columns that both files have are copied. An outbox from before version 10 has no
    // idempotency_key, for example; its rows arrive with NULL there and salvageQueues() fills the
    // keys afterwards.
    const QStringList oldColumns = tableColumns(old, table);
    QStringList columns;
    for (const QString &column : tableColumns(fresh, table))
        if (oldColumns.contains(column)) columns.append(QLatin1Char('"') + column + QLatin1Char('"'));
    if (columns.isEmpty()) {
        logLine(QStringLiteral("[DB] outbox salvage incomplete: no table ") + table);
        return;
    }
    const QString list = columns.join(QStringLiteral(", "));
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
    // OR IGNORE drops a row whose id or other unique value is already in the new table, so a row
    // met in both passes is stored once.
    Statement insert = fresh.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                         .arg(table, list, marks.join(QStringLiteral(", ")))
                                         .toStdString());
    // With rows 1 to 100 and a damaged page holding 40 to 49, the first pass copies 1 to 39 and
    // stops, and the second copies 100 down to 50.
    for (const char *order : {"ASC", "DESC"}) {
        try {
            Statement read = old.prepare(QStringLiteral("SELECT %2 FROM %1%3 ORDER BY rowid %4")
                                             .arg(table, list, QString::fromLatin1(filter), QLatin1String(order))
                                             .toStdString());
            while (read.step()) {
                for (int i = 0; i < int(columns.size()); ++i) insert.bind(i + 1, read.column(i));
                try {
                    insert.run();
                } catch (const DatabaseException &e) {
                    logLine(QStringLiteral("[DB] outbox salvage skipped a row of %1: ").arg(table) + storeErrorText(e));
                }
                // A statement that has run must be reset before SQLite accepts new bindings on it.
                insert.reset();
            }
            return;  // read to the end: the other direction has nothing more
        } catch (const DatabaseException &e) {
            insert.reset();
            logLine(QStringLiteral("[DB] outbox salvage incomplete (%1, %2): ").arg(table, QLatin1String(order)) +
                    storeErrorText(e));
        }
    }
}

// Copies the queued work out of a set-aside file: the outbox, the cloud rows
// with a pending local change and the test answers, as far as they read.
// The old file is read on a connection of its own, so its damage is never
// reported as the new file's.
void salvageQueues(Connection &fresh, const QString &asidePath, const sqlite::FaultHook &faults) {
    if (!QFileInfo::exists(asidePath)) return;
    std::shared_ptr<Connection> old;
    try {
        old = Connection::open(asidePath, faults);
    } catch (const DatabaseException &e) {
        logLine(QStringLiteral("[DB] outbox salvage skipped: ") + storeErrorText(e));
        return;
    }
    const std::array<std::pair<const char *, const char *>, 4> sources = {{
        {"outbox", ""},
        {"cloud_file", " WHERE pending_op IS NOT NULL"},
        {"file_folder", " WHERE pending_op IS NOT NULL"},
        {"test_action", ""},
    }};
    // One transaction covers all four tables, but each table has its own catch, so one that cannot
    // be read does not take the others' rows with it.
    Transaction tx(fresh);
    for (const auto &[table, filter] : sources) {
        try {
            copyReadableRows(*old, fresh, QString::fromLatin1(table), filter);
        } catch (const DatabaseException &e) {
            logLine(QStringLiteral("[DB] outbox salvage incomplete: ") + storeErrorText(e));
        }
    }
    // Rows of a file older than the keys get theirs now.
    tolerated(fresh, kFillOutboxKeys, QStringLiteral("[DB] outbox salvage: keys not filled: "));
    tx.commit();
}

// PRAGMA quick_check's verdict: false only for a clean "ok". An error that
// says nothing about the file (busy, I/O) counts as sound: it is no reason to
// set the user's data aside.
bool failsQuickCheck(Connection &db) {
    try {
        const QList<QVariantMap> rows = db.query("PRAGMA quick_check");
        const bool ok = rows.size() == 1 && rows.first().first().toString() == QLatin1String("ok");
        if (!ok)
            logLine(QStringLiteral("[DB] quick_check failed: ") +
                    (rows.isEmpty() ? QString() : rows.first().first().toString()));
        return !ok;
    } catch (const DatabaseException &e) {
        logLine(QStringLiteral("[DB] quick_check stopped: ") + storeErrorText(e));
        return e.isCorrupt();
    }
}

}  // namespace

// --- Lifecycle ---------------------------------------------------------------------

namespace {
std::function<DatabaseService &()> &servedStore() {
    static std::function<DatabaseService &()> store;
    return store;
}
}  // namespace

// Asks the installed function on each call and keeps no reference of its own. serve() must come
// first: without a function the process ends here.
DatabaseService &DatabaseService::instance() {
    if (!servedStore())
        qFatal("DatabaseService::instance: no app context is alive; the root view (or the test) must make one first");
    return servedStore()();
}
void DatabaseService::serve(std::function<DatabaseService &()> store) {
    servedStore() = std::move(store);
}

DatabaseService::DatabaseService(Clock &clock) : _clock(clock) {}

// Holds a copy of _faults and not this, so a connection that outlives the store can still call it.
// The pointer is followed on each call; an empty function there answers 0.
sqlite::FaultHook DatabaseService::faultHook() const {
    return [faults = _faults](std::string_view what) { return *faults ? (*faults)(what) : 0; };
}

DatabaseService::~DatabaseService() {
    // A worker still writing finishes before the handle closes under it.
    _lentWork.waitForFinished();
    // Closed explicitly because callers may still hold copies of the shared pointer, and dropping
    // this one would then leave the file open.
    if (_handle) _handle->close();
}

QString DatabaseService::fileName() {
    return kDbFileName;
}

QString DatabaseService::databasePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(kDbFileName);
}

// The weak pointer is taken before the wait and expires when the store is destroyed, so it can be
// tested afterwards without touching a member. If the store is gone, the wait ends in a kAbort
// error.
QCoro::Task<void> DatabaseService::sleep(std::chrono::milliseconds delay) {
    const std::weak_ptr<int> alive = _lifetime;
    co_await sleepWhileAlive(nullptr, delay, _clock);
    if (alive.expired()) throw DatabaseException(sqlite::kAbort, QStringLiteral("the local store was closed"));
}

// Leaves _lock held or throws. A lock held by another process gives kBusy with the holder's name;
// anything else that stops the lock file gives kCantOpen with the reason found on disk.
void DatabaseService::acquireLock(const QString &dir) {
    const QString path = QDir(dir).filePath(kLockFileName);
    if (_lock && _lock->isLocked() && _lock->fileName() == path) return;
    // The lock keeps other processes out; stores of this process share it.
    static QHash<QString, std::weak_ptr<QLockFile>> held;
    // The map holds weak pointers, so it does not keep a lock alive once the last store has let
    // go; an expired entry yields null here and is replaced below. It has no mutex, so stores must
    // take their locks on one thread.
    if (auto shared = held.value(path).lock(); shared && shared->isLocked()) {
        _lock = std::move(shared);
        return;
    }
    auto lock = std::make_shared<QLockFile>(path);
    // Never stale by age; a lock left by a process that is gone is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        app_dirs::makePrivate(path);
        held.insert(path, lock);
        _lock = std::move(lock);
        return;
    }
    const QLockFile::LockError error = lock->error();
    qint64 pid = 0;
    QString host, app;
    // A lock someone holds names its holder; anything else at that path is not a lock.
    const bool isHeld = error == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &app);
    lock.reset();
    if (isHeld)
        throw DatabaseException(
            sqlite::kBusy,
            QStringLiteral("the local database is in use by another instance (process %1 of %2)").arg(pid).arg(app));
    // The lock could not be made and names no holder, so look for the cause. A folder is tested
    // before exists(), which is true for folders too.
    const QFileInfo info(path);
    QString what;
    if (info.isDir())
        what = QStringLiteral("a folder is in its place");
    else if (info.exists())
        what = QStringLiteral("the file there cannot be read as a lock");
    else if (!QFileInfo(dir).isDir())
        what = QStringLiteral("the data folder %1 does not exist or is not a folder").arg(dir);
    else if (error == QLockFile::PermissionError)
        what = QStringLiteral("permission denied in %1").arg(dir);
    else
        what = QStringLiteral("the data folder %1 refused a new file").arg(dir);
    throw DatabaseException(sqlite::kCantOpen, QStringLiteral("cannot create the lock file %1: %2").arg(path, what));
}

void DatabaseService::releaseLock() {
    // The last store of the process to let go unlocks the file.
    _lock.reset();
}

// Control takes the first branch that fits: wait while a worker has the handle, return the open
// handle, join an open already running, or start one. No wait lies between the test of _pending
// and its assignment, so two callers cannot both start an open.
QCoro::Task<std::shared_ptr<Connection>> DatabaseService::database() {
    const std::weak_ptr<int> alive = _lifetime;
    // A loop and not a single test: another caller that resumed earlier may have lent the handle
    // out again by the time this one runs.
    while (_lent) {
        auto lent = _lent;
        co_await PendingOpen::wait(lent);
        // The store closes once its worker lets go of the handle, and this
        // wait resumes after that: nothing of the store is left to read.
        if (alive.expired()) throw DatabaseException(sqlite::kAbort, QStringLiteral("the local store was closed"));
    }
    if (_handle) {
        // A copy: QCoro moves out of an lvalue given to co_return.
        std::shared_ptr<Connection> handle = _handle;
        co_return handle;
    }
    if (_pending) {
        logLine(QStringLiteral("[DB] getter: waiting on existing init completer"));
        auto pending = _pending;
        co_return co_await PendingOpen::wait(pending);
    }
    logLine(QStringLiteral("[DB] getter: starting _initDB"));
    auto pending = std::make_shared<PendingOpen>();
    _pending = pending;
    QElapsedTimer timer;
    timer.start();
    std::exception_ptr error;
    std::shared_ptr<Connection> handle;
    try {
        handle = co_await initDb();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // Differs after closeAndReset(), or once a newer open has taken its place; the lock then
        // belongs to that later state and is left alone.
        if (_pending == pending) {
            _pending.reset();
            if (!_handle) releaseLock();
        }
        // The members are settled before the waiters resume, so one that tries again starts a new
        // open instead of joining the failed one.
        pending->fail(error);
        std::rethrow_exception(error);
    }
    adopt(handle);
    if (_pending == pending) _pending.reset();
    logLine(QStringLiteral("[DB] _initDB completed in %1ms").arg(timer.elapsed()));
    pending->complete(handle);
    co_return handle;
}

// Tries to lock, open and upgrade, with three ways out. Success returns the handle. A lasting
// failure to get the lock, or a transient error that outlasts the retries, goes to the caller and
// the file is not moved. Any other database error with the lock held moves the file aside and
// starts a new one with the queued rows copied over.
QCoro::Task<std::shared_ptr<Connection>> DatabaseService::initDb() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    app_dirs::ensurePrivateDir(dir);
    const QString path = QDir(dir).filePath(kDbFileName);
    const quint64 generation = _generation;
    int retries = 0;
    QString failure;
    for (;;) {
        bool transient = false;
        bool locked = false;
        // C++ allows no co_await inside a catch handler, so the error is carried out of it and the
        // waiting is done below.
        std::exception_ptr error;
        try {
            acquireLock(dir);
            locked = true;
            co_return openAndMigrate(path, faultHook());
        } catch (const DatabaseException &e) {
            transient = e.isTransient();
            failure = storeErrorText(e);
            error = std::current_exception();
        }
        // Busy, locked or an I/O error says nothing about the file itself:
        // wait and try again, and never set the file aside for it.
        if (!transient && !locked) std::rethrow_exception(error);
        // Leaves the loop with the lock held, so no other process that honours the lock is using
        // the file about to be moved.
        if (!transient) break;
        if (retries >= kMaxBusyRetries) std::rethrow_exception(error);
        // retries is 0, 1 and 2 here, giving 200, 400 and 800 ms; a fourth transient failure is
        // rethrown by the line above.
        const auto delay = kFirstBusyDelay * (1 << retries);
        ++retries;
        logLine(QStringLiteral("[DB] open busy (%1), retry %2 in %3ms").arg(failure).arg(retries).arg(delay.count()));
        co_await sleep(delay);
        if (generation != _generation)
            throw DatabaseException(sqlite::kAbort, QStringLiteral("the database was reset while opening"));
    }
    logLine(QStringLiteral("[DB] open/upgrade failed, moving file aside: ") + failure);
    const QString aside = moveDbAside(path, QStringLiteral("broken"), _clock.nowMs());
    // Outside the loop and its catch: if the new file cannot be opened either, the error goes to
    // the caller and no second file is moved aside.
    auto handle = openAndMigrate(path, faultHook());
    salvageQueues(*handle, aside, faultHook());
    co_return handle;
}

void DatabaseService::adopt(std::shared_ptr<Connection> handle) {
    _handle = std::move(handle);
    if (!_handle) return;
    // The listener belongs to the connection, so a shared pointer to that connection in it would
    // keep the connection alive for good; hence the weak one. Members are reached only on the
    // application's thread, after alive has been checked there.
    const std::weak_ptr<int> alive = _lifetime;
    const std::weak_ptr<Connection> where = _handle;
    _handle->setDamageListener([this, alive, where] {
        QCoreApplication *app = QCoreApplication::instance();
        if (alive.expired() || !app) return;
        if (QThread::currentThread() == app->thread()) {
            damageSeen(where);
            return;
        }
        // Found by a worker: noted on the UI thread.
        QMetaObject::invokeMethod(
            app,
            [this, alive, where] {
                if (!alive.expired()) damageSeen(where);
            },
            Qt::QueuedConnection);
    });
}

void DatabaseService::damageSeen(const std::weak_ptr<Connection> &where) {
    // Inside a failing statement: only note it. The check runs at the next
    // turn of the event loop, when no statement or transaction is in flight.
    if (_repairing || _checkQueued || !QCoreApplication::instance()) return;
    // The same damage can be reported by many statements; the flag folds those reports into one
    // queued check.
    _checkQueued = true;
    const std::weak_ptr<int> alive = _lifetime;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive, where] {
            if (alive.expired()) return;
            _checkQueued = false;
            auto handle = where.lock();
            if (!handle || handle != _handle) return;
            detach(repairIfDamaged(std::move(handle)), nullptr, "DB: damaged store");
        },
        Qt::QueuedConnection);
}

// Returns true when the caller should fetch the handle again because the file was or is being
// replaced. Returns false when the current file stays: it passed the check, was checked before, or
// one replacement was already made. A replacement that fails throws.
QCoro::Task<bool> DatabaseService::repairIfDamaged(std::shared_ptr<Connection> failing) {
    // Damage noted by a worker is checked while that worker may still be
    // running statements on the handle: never check or close it under them.
    const std::weak_ptr<int> alive = _lifetime;
    while (_lent) {
        auto lent = _lent;
        co_await PendingOpen::wait(lent);
        if (alive.expired()) throw DatabaseException(sqlite::kAbort, QStringLiteral("the local store was closed"));
    }
    if (_pending) {
        // An open or a repair is under way: its file is the one to use.
        auto pending = _pending;
        co_await PendingOpen::wait(pending);
        co_return true;
    }
    // Another caller has already replaced the file.
    if (!failing || failing != _handle) co_return true;
    // One check per file: its answer stands for the rest of the session.
    if (_checked.lock() == failing) co_return false;
    _checked = failing;
    // quick_check can run into the damage itself and set off the listener; damageSeen() ignores
    // reports while this flag is set.
    _repairing = true;
    const bool damaged = failsQuickCheck(*failing);
    _repairing = false;
    if (!damaged) co_return false;
    if (_repairs > 0) {
        // Once per session: a store that is damaged again at once is not
        // replaced in a loop; the error reaches the caller.
        logLine(QStringLiteral("[DB] the new store reports damage too; left as it is"));
        co_return false;
    }
    // Counted before the attempt, so a replacement that fails uses up the one allowed;
    // closeAndReset() sets the count back to 0.
    ++_repairs;
    co_await replaceDamagedFile();
    if (_onRepaired) _onRepaired();
    co_return true;
}

// Moves the handle out and sets _pending before the first wait, so callers of database() queue
// behind the repair instead of getting the closed connection. No worker may have the handle at
// this point; repairIfDamaged() waits for that first.
QCoro::Task<void> DatabaseService::replaceDamagedFile() {
    auto old = std::move(_handle);
    auto pending = std::make_shared<PendingOpen>();
    _pending = pending;
    _repairing = true;
    const quint64 generation = _generation;
    const QString path = old ? old->path() : databasePath();
    // Closed before the move, so SQLite is done with the file and its journals when they are
    // renamed.
    if (old) old->close();
    std::exception_ptr error;
    try {
        // Set aside as a failed open does.
        logLine(QStringLiteral("[DB] damaged store, moving file aside"));
        const QString aside = moveDbAside(path, QStringLiteral("broken"), _clock.nowMs());
        auto handle = co_await initDb();
        salvageQueues(*handle, aside, faultHook());
        if (generation != _generation)
            throw DatabaseException(sqlite::kAbort, QStringLiteral("the database was reset while repairing"));
        _repairing = false;
        adopt(handle);
        if (_pending == pending) _pending.reset();
        pending->complete(handle);
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    _repairing = false;
    if (_pending == pending) {
        _pending.reset();
        if (!_handle) releaseLock();
    }
    pending->fail(error);
    std::rethrow_exception(error);
}

// Lends the handle to a pool thread. While _lent is set, database() and repairIfDamaged() wait, so
// they do not touch the connection meanwhile. An exception from the action comes back as a value
// in the outcome.
QCoro::Task<DatabaseService::WorkerOutcome> DatabaseService::runOnWorker(
    std::shared_ptr<Connection> db, const std::function<void(Connection &)> &action) {
    auto lent = std::make_shared<PendingOpen>();
    _lent = lent;
    const std::weak_ptr<int> alive = _lifetime;
    // Captures copies, so the worker keeps the connection and the action alive by itself.
    // Exceptions are caught here because QtConcurrent hands over those that are not QExceptions in
    // a wrapper type, where withRecovery() could not read the SQLite code directly.
    const auto work = [db, action]() -> WorkerOutcome {
        try {
            action(*db);
        } catch (...) {
            return WorkerOutcome{std::current_exception()};
        }
        return WorkerOutcome{};
    };
    // Started first, then awaited (never inside the co_await expression).
    QFuture<WorkerOutcome> future = QtConcurrent::run(work);
    _lentWork = future;
    WorkerOutcome outcome = co_await future;
    // The member is cleared before complete() resumes the waiters, or their loop would find the
    // handle still lent and wait again. lent is a local, so it can be completed even when the
    // store is gone.
    if (!alive.expired() && _lent == lent) _lent.reset();
    lent->complete(db);
    co_return outcome;
}

// Runs the action and, on failure, decides by the SQLite code whether to run it again. The action
// can run up to five times: once, three times more after busy or locked, and once more after
// corruption was reported. It must therefore be repeatable, for example by doing its writes in one
// transaction. Errors from database() itself are not retried here.
QCoro::Task<void> DatabaseService::withRecovery(const char *label, std::function<void(Connection &)> action,
                                                Thread where) {
    int busyRetries = 0;
    bool recovered = false;
    for (;;) {
        auto db = co_await database();
        std::exception_ptr error;
        int code = -1;
        if (where == Thread::Worker) {
            const WorkerOutcome outcome = co_await runOnWorker(db, action);
            if (!outcome.error) co_return;
            error = outcome.error;
        } else {
            try {
                action(*db);
                co_return;
            } catch (...) {
                error = std::current_exception();
            }
        }
        try {
            std::rethrow_exception(error);
        } catch (const DatabaseException &e) {
            code = e.code();
        } catch (...) {
        }
        if ((code == sqlite::kBusy || code == sqlite::kLocked) && busyRetries < kMaxBusyRetries) {
            const auto delay = kFirstBusyDelay * (1 << busyRetries);
            ++busyRetries;
            logLine(QStringLiteral("[DB] %1 busy (%2), retry %3 in %4ms")
                        .arg(QLatin1String(label))
                        .arg(code)
                        .arg(busyRetries)
                        .arg(delay.count()));
            co_await sleep(delay);
            continue;
        }
        if ((code == sqlite::kCorrupt || code == sqlite::kNotADb) && !recovered) {
            logLine(QStringLiteral("[DB] %1 hit a corrupt database (%2)").arg(QLatin1String(label)).arg(code));
            // Only the caller whose handle is still current checks and
            // repairs; others find the new file on their next turn.
            co_await repairIfDamaged(db);
            // The answer of the check is not used: the action gets one more run either way, and a
            // second corruption error goes to the caller.
            recovered = true;
            continue;
        }
        std::rethrow_exception(error);
    }
}

// Blocks until the worker has finished, so an action running there must not wait for this thread.
// The next call of database() opens the file afresh.
void DatabaseService::closeAndReset() {
    _lentWork.waitForFinished();
    // Makes an initDb() that is sleeping between retries fail with kAbort when it wakes, instead
    // of installing a handle after the reset.
    ++_generation;
    if (_handle) _handle->close();
    _handle.reset();
    _pending.reset();
    _checked.reset();
    _repairs = 0;
    releaseLock();
    logLine(QStringLiteral("[DB] closeAndReset: handle released"));
}

QCoro::Task<void> DatabaseService::ensureCategoriesTableExists() {
    auto db = co_await database();
    db->execute(kCreateLibraryCategories);
    db->execute(kCreateSharedBoxes);
}

QCoro::Task<void> DatabaseService::ensureAppVersionTableExists() {
    auto db = co_await database();
    db->execute(kCreateAppVersion);
}

// Empties the user's tables but leaves app_version, library_categories and shared_boxes, then
// deletes set-aside files, which may still hold older rows. Failures on card and box reach the
// caller; the other tables are cleared as far as possible.
QCoro::Task<void> DatabaseService::clearAllTables() {
    auto db = co_await database();
    db->execute("DELETE FROM card");
    db->execute("DELETE FROM box");
    const auto ignoring = [&](std::initializer_list<const char *> statements) {
        // The first failure skips the rest of the group.
        try {
            for (const char *sql : statements) db->execute(sql);
        } catch (const DatabaseException &) {
        }
    };
    ignoring({"DELETE FROM archived_box"});
    ignoring({"DELETE FROM folder"});
    ignoring({"DELETE FROM note_file", "DELETE FROM note", "DELETE FROM note_folder"});
    ignoring({"DELETE FROM cloud_file", "DELETE FROM file_folder"});
    ignoring({"DELETE FROM outbox"});
    ignoring({"DELETE FROM test_action"});

    const QDir dir(QFileInfo(db->path()).absolutePath());
    // Journals are covered too: quillory.db.broken-1700-wal begins with the second prefix. The
    // live quillory.db, its journals and its lock file match neither.
    const QStringList prefixes = {kDbFileName + QStringLiteral(".corrupt-"), kDbFileName + QStringLiteral(".broken-")};
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink()) continue;
        const QString name = entry.fileName();
        if (!name.startsWith(prefixes[0]) && !name.startsWith(prefixes[1])) continue;
        QFile file(entry.filePath());
        if (!file.remove()) {
            logLine(QStringLiteral("[DB] set-aside cleanup failed: ") + file.errorString());
            // The first failure ends the loop; files that are left can be found again by the next
            // call.
            break;
        }
    }
}

}  // namespace quillory
