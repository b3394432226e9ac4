/*
 * Wraps the SQLite C API so that failed calls surface as DatabaseException and handles are freed
 * by scope. Connection owns the database handle; each Statement it prepares keeps a raw pointer
 * back to it, so the Connection object must outlive its statements. Errors from preparing, binding
 * and stepping pass through Connection::raise, which tells the damage listener before throwing,
 * while open failures and the argument checks throw directly. Transaction only issues SQL on a
 * borrowed Connection and relies on its destructor to undo uncommitted work.
 */
#include "services/sqlite/sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace quillory {

namespace {

QString describe(int extendedCode, const QString &message) {
    return QStringLiteral("SQLite error %1: %2").arg(extendedCode).arg(message);
}

}  // namespace

// what() carries the extended code as well as SQLite's text; message() returns the text alone.
DatabaseException::DatabaseException(int extendedCode, const QString &message)
    : std::runtime_error(describe(extendedCode, message).toStdString()),
      _extendedCode(extendedCode),
      _message(message) {}

// Compares the primary code, so extended variants match too: 517 & 0xff is 5, which is busy.
bool DatabaseException::isBusy() const {
    return code() == SQLITE_BUSY || code() == SQLITE_LOCKED;
}

bool DatabaseException::isCorrupt() const {
    return code() == SQLITE_CORRUPT || code() == SQLITE_NOTADB;
}

bool DatabaseException::isTransient() const {
    return isBusy() || code() == SQLITE_IOERR;
}

namespace sqlite {

// --- Statement ---------------------------------------------------------------

Statement::Statement(Connection *connection, sqlite3_stmt *stmt) : _connection(connection), _stmt(stmt) {}

// Leaves the source with a null statement, so that only one of the two destructors finalizes it.
Statement::Statement(Statement &&other) noexcept
    : _connection(other._connection), _stmt(std::exchange(other._stmt, nullptr)) {}

Statement::~Statement() {
    if (_stmt) sqlite3_finalize(_stmt);
}

Statement &Statement::bind(int index, const QVariant &value) {
    int rc;
    // In Qt 6 a QVariant holding a null QString is not itself null, so it goes on to the text case
    // and is stored as empty text, not NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(_stmt, index);
    } else {
        switch (value.metaType().id()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(_stmt, index, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(_stmt, index, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the data at once; `bytes` is gone by the time
                // the statement is stepped.
                rc = sqlite3_bind_blob64(_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Lists and maps have no column form; refuse rather than store "".
                if (!value.canConvert<QString>())
                    throw DatabaseException(SQLITE_MISMATCH,
                                            QStringLiteral("cannot bind a %1").arg(QLatin1String(value.typeName())));
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text64(_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
        }
    }
    // Also reached for an index outside the statement's parameters, or when binding to a statement
    // that was stepped and not reset.
    if (rc != SQLITE_OK) _connection->fail(rc);
    return *this;
}

// A default-constructed view has a null data pointer, which SQLite binds as NULL; an empty literal
// binds as empty text.
Statement &Statement::bindText(int index, std::string_view utf8) {
    const int rc =
        sqlite3_bind_text64(_stmt, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) _connection->fail(rc);
    return *this;
}

Statement &Statement::bindInt(int index, qint64 value) {
    const int rc = sqlite3_bind_int64(_stmt, index, value);
    if (rc != SQLITE_OK) _connection->fail(rc);
    return *this;
}

Statement &Statement::bindNull(int index) {
    const int rc = sqlite3_bind_null(_stmt, index);
    if (rc != SQLITE_OK) _connection->fail(rc);
    return *this;
}

// Shifts from the list's 0-based positions to SQLite's 1-based ones. A list longer than the
// parameters throws; with a shorter one the rest keep their binding, NULL on a fresh statement.
Statement &Statement::bindAll(const QVariantList &values) {
    for (int i = 0; i < values.size(); ++i) bind(i + 1, values.at(i));
    return *this;
}

bool Statement::step() {
    // Asked before the real step, so a failing hook leaves this step's work undone. The error
    // still goes through raise: an injected 11 reaches the damage listener just like real
    // corruption.
    if (const int injected = _connection->injectedFault(sqlite3_sql(_stmt))) {
        sqlite3_reset(_stmt);
        _connection->raise(DatabaseException(injected, QStringLiteral("injected fault")));
    }
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message belongs to the connection; read it before reset clears it.
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(_stmt)));
    // Ends the failed execution, so the statement doesn't stay active while the exception travels
    // up.
    sqlite3_reset(_stmt);
    _connection->raise(DatabaseException(rc, message));
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(_stmt);
}

QString Statement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(_stmt, i));
}

bool Statement::isNull(int i) const {
    return sqlite3_column_type(_stmt, i) == SQLITE_NULL;
}

qint64 Statement::columnInt(int i) const {
    return sqlite3_column_int64(_stmt, i);
}

double Statement::columnDouble(int i) const {
    return sqlite3_column_double(_stmt, i);
}

QString Statement::columnText(int i) const {
    // The text must be fetched before its byte count: the fetch may convert the value to UTF-8,
    // and the count is then that of the converted text. Passing the count keeps embedded NULs.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, i));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(_stmt, i)) : QString();
}

QVariant Statement::column(int i) const {
    switch (sqlite3_column_type(_stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(_stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(_stmt, i));
        case SQLITE_TEXT:
            return QVariant(columnText(i));
        case SQLITE_BLOB: {
            // SQLite gives a null pointer for a zero-length BLOB. The result is then an empty
            // QByteArray in a valid QVariant, still distinct from NULL.
            const auto *data = static_cast<const char *>(sqlite3_column_blob(_stmt, i));
            return QVariant(QByteArray(data, sqlite3_column_bytes(_stmt, i)));
        }
        default:
            return {};
    }
}

// Keyed by column name, so when two result columns share a name the later one wins; give them
// aliases in the SQL.
QVariantMap Statement::row() const {
    QVariantMap map;
    const int n = columnCount();
    for (int i = 0; i < n; ++i) map.insert(columnName(i), column(i));
    return map;
}

// --- Connection ----------------------------------------------------------------

std::shared_ptr<Connection> Connection::open(const QString &path, FaultHook faults) {
    if (const int injected = faults ? faults("open") : 0)
        throw DatabaseException(injected, QStringLiteral("injected fault"));
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A failed open usually still yields a handle, which holds the error and must be closed.
    // Message and code are read first because closing frees them.
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw DatabaseException(code, message);
    }
    // From here on, step returns extended codes; DatabaseException::code() masks them back to the
    // primary one.
    sqlite3_extended_result_codes(db, 1);
    return std::shared_ptr<Connection>(new Connection(db, path, std::move(faults)));
}

Connection::~Connection() {
    close();
}

// Clearing the pointer makes a second call do nothing and later use through handle() throw a
// misuse error.
void Connection::close() {
    if (!_db) return;
    // close_v2 defers the close until stray statements are finalized.
    sqlite3_close_v2(_db);
    _db = nullptr;
}

sqlite3 *Connection::handle() const {
    if (!_db) throw DatabaseException(SQLITE_MISUSE, QStringLiteral("database is closed"));
    return _db;
}

// Call it straight after the failing call: on an open connection the code and message come from
// the connection's last error, and `rc` serves only once it is closed.
void Connection::fail(int rc) const {
    const QString message = _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    raise(DatabaseException(_db ? sqlite3_extended_errcode(_db) : rc, message));
}

// The listener runs before the throw, so damage is noted even if a caller swallows the exception.
void Connection::raise(const DatabaseException &error) const {
    if (error.isCorrupt() && _onDamage) _onDamage();
    throw error;
}

Statement Connection::prepare(std::string_view sql) {
    sqlite3_stmt *stmt = nullptr;
    // Only the first statement is compiled and the tail is dropped: "DELETE FROM a; DELETE FROM b"
    // would empty only a. The explicit length means the view needs no terminator.
    const int rc = sqlite3_prepare_v2(handle(), sql.data(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc);
    }
    // SQLite reports success with no statement for blank or comment-only SQL.
    if (!stmt) throw DatabaseException(SQLITE_MISUSE, QStringLiteral("empty statement"));
    return Statement(this, stmt);
}

void Connection::execute(std::string_view sql, const QVariantList &params) {
    Statement statement = prepare(sql);
    statement.bindAll(params);
    statement.run();
}

QList<QVariantMap> Connection::query(std::string_view sql, const QVariantList &params) {
    Statement statement = prepare(sql);
    statement.bindAll(params);
    QList<QVariantMap> rows;
    while (statement.step()) rows.append(statement.row());
    return rows;
}

// Steps once at most; further rows are dropped when the statement is finalized on return.
QVariant Connection::scalar(std::string_view sql, const QVariantList &params) {
    Statement statement = prepare(sql);
    statement.bindAll(params);
    return statement.step() ? statement.column(0) : QVariant();
}

qint64 Connection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(handle());
}

int Connection::changes() const {
    return sqlite3_changes(handle());
}

// SQLite can roll back by itself after some errors, such as a full disk, so this may turn false
// before any ROLLBACK is issued.
bool Connection::inTransaction() const {
    return _db && !sqlite3_get_autocommit(_db);
}

// --- Transaction ---------------------------------------------------------------

Transaction::Transaction(Connection &connection) : _connection(connection) {
    _connection.execute("BEGIN IMMEDIATE");
    _open = true;
}

Transaction::~Transaction() {
    if (!_open) return;
    try {
        // Skips the ROLLBACK when SQLite has already ended the transaction, since it would fail
        // with none active.
        if (_connection.inTransaction()) _connection.execute("ROLLBACK");
    } catch (...) {
        // A failed rollback leaves SQLite to roll back when the handle closes.
    }
}

// If COMMIT throws, for instance on a busy database, `_open` stays true and the destructor rolls
// back.
void Transaction::commit() {
    _connection.execute("COMMIT");
    _open = false;
}

}  // namespace sqlite
}  // namespace quillory
