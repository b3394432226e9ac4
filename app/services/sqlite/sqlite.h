#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quillory {

// A failed SQLite call. `code()` is the primary result code (busy 5, locked 6,
// corrupt 11, not a database 26, …) that the recovery logic branches on.
class DatabaseException : public std::runtime_error {
public:
    DatabaseException(int extendedCode, const QString &message);

    int code() const { return _extendedCode & 0xff; }
    int extendedCode() const { return _extendedCode; }
    QString message() const { return _message; }

    bool isBusy() const;       // busy or locked
    bool isCorrupt() const;    // corrupt or not a database
    bool isTransient() const;  // busy, locked or an I/O error

private:
    int _extendedCode;
    QString _message;
};

namespace sqlite {

// Primary result codes we act on.
enum Code : int {
    kOk = 0,
    kError = 1,
    kAbort = 4,
    kBusy = 5,
    kLocked = 6,
    kIoErr = 10,
    kCorrupt = 11,
    kFull = 13,
    kCantOpen = 14,
    kConstraint = 19,
    kMisuse = 21,
    kNotADb = 26,
};

// Called with "open" before a file is opened and with the SQL text before
// every statement step; a non-zero return fails that call with the returned
// result code as if SQLite had reported it. Lets a test make the one
// connection it hands the hook to fail where it chooses.
using FaultHook = std::function<int(std::string_view what)>;

class Connection;

// A prepared statement. Values are only ever bound as parameters.
class Statement {
public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;
    Statement(const Statement &) = delete;
    ~Statement();

    // 1-based. An invalid QVariant binds NULL; integers and bools bind as
    // INTEGER, floating point as REAL, QByteArray as BLOB, anything else as TEXT.
    Statement &bind(int index, const QVariant &value);
    Statement &bindAll(const QVariantList &values);
    // Without a QVariant, for bulk writes: UTF-8 text (copied), an integer,
    // NULL.
    Statement &bindText(int index, std::string_view utf8);
    Statement &bindInt(int index, qint64 value);
    Statement &bindNull(int index);

    // Advances; true while a row is ready. Failures throw DatabaseException.
    bool step();
    // Steps to the end, ignoring rows.
    void run();
    // Ready for new bindings (old ones are cleared).
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    bool isNull(int i) const;
    qint64 columnInt(int i) const;
    double columnDouble(int i) const;
    QString columnText(int i) const;
    // INTEGER → qlonglong, REAL → double, TEXT → QString, BLOB → QByteArray,
    // NULL → invalid QVariant.
    QVariant column(int i) const;
    QVariantMap row() const;

private:
    friend class Connection;
    Statement(Connection *connection, sqlite3_stmt *stmt);

    Connection *_connection;
    sqlite3_stmt *_stmt;
};

// One open database file.
class Connection {
public:
    // Opens (creating when missing) read-write. Throws DatabaseException.
    // `faults`, when set, is asked before the open and before every step.
    static std::shared_ptr<Connection> open(const QString &path, FaultHook faults = {});
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Idempotent; a failure to close is ignored.
    void close();
    bool isOpen() const { return _db != nullptr; }
    QString path() const { return _path; }

    Statement prepare(std::string_view sql);
    // Runs one statement with its parameters and discards rows.
    void execute(std::string_view sql, const QVariantList &params = {});
    QList<QVariantMap> query(std::string_view sql, const QVariantList &params = {});
    // First column of the first row; invalid when there is no row or it is NULL.
    QVariant scalar(std::string_view sql, const QVariantList &params = {});

    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;

    // Throws DatabaseException with the connection's last error.
    [[noreturn]] void fail(int rc) const;

    // Told (synchronously, from inside the failing call) when any statement
    // on this connection reports a damaged file (corrupt or not a database).
    // It must not run statements itself; it notes the damage for later.
    void setDamageListener(std::function<void()> listener) { _onDamage = std::move(listener); }
    // Throws `error` after telling the damage listener when it says so.
    [[noreturn]] void raise(const DatabaseException &error) const;

private:
    friend class Statement;
    Connection(sqlite3 *db, QString path, FaultHook faults)
        : _db(db), _path(std::move(path)), _faults(std::move(faults)) {}
    sqlite3 *handle() const;
    int injectedFault(std::string_view what) const { return _faults ? _faults(what) : 0; }

    sqlite3 *_db;
    QString _path;
    FaultHook _faults;
    std::function<void()> _onDamage;
};

// BEGIN IMMEDIATE … COMMIT; rolls back when destroyed uncommitted. Taking the
// write lock up front makes a busy database fail at BEGIN, before any work.
class Transaction {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &_connection;
    bool _open = false;
};

}  // namespace sqlite
}  // namespace quillory
