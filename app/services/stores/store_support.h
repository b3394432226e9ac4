#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <exception>
#include <string>

#include "services/database.service.h"
#include "services/sqlite/sqlite.h"

// Helpers the table stores share: row building, the batch insert and the
// text forms of times and errors.
namespace quillory {
class Clock;
}

namespace quillory::store_detail {

void logLine(const QString &line);
QString errorText(const std::exception &e);

// The clock's local time as ISO-8601 without a zone, with milliseconds.
QString nowText(const Clock &clock);

bool tableExists(sqlite::Connection &db, const char *table);

// One prepared INSERT for many rows; the caller holds the transaction.
// `verb` and `table` are our own constants.
void insertRows(sqlite::Connection &db, const char *verb, const char *table, const QStringList &columns,
                const QList<QVariantList> &rows);

QVariantList valuesOf(const QVariantMap &map, const QStringList &columns);

// Column names in a caller's map are checked against the table's own, so a
// key can never change the statement.
void requireKnownColumns(const QVariantMap &map, const QStringList &known, const char *table);

// Runs `work` on the open handle in one transaction; no retry, errors reach
// the caller (and nothing of `work` is kept).
template <typename F>
QCoro::Task<void> writeInTransaction(DatabaseService &service, F work) {
    auto db = co_await service.database();
    sqlite::Transaction tx(*db);
    work(*db);
    tx.commit();
}

template <typename Record>
QList<Record> recordsOf(const QList<QVariantMap> &rows) {
    QList<Record> records;
    records.reserve(rows.size());
    for (const QVariantMap &row : rows) records.append(Record::fromDb(row));
    return records;
}

template <typename Record>
QList<QVariantList> rowsOf(const QList<Record> &records, const QStringList &columns) {
    QList<QVariantList> rows;
    rows.reserve(records.size());
    for (const Record &record : records) rows.append(valuesOf(record.toDb(), columns));
    return rows;
}

// The rows `sql` selects from `table` as records. A missing table gives an
// empty list; so does any error, logged as "`what` failed", unless
// `rethrowErrors`.
template <typename Record>
QCoro::Task<QList<Record>> readRecords(DatabaseService &service, const char *table, std::string sql,
                                       QVariantList params, const char *what, bool rethrowErrors = false) {
    std::exception_ptr error;
    try {
        auto db = co_await service.database();
        if (!tableExists(*db, table)) co_return QList<Record>();
        co_return recordsOf<Record>(db->query(sql, params));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] %1 failed: ").arg(QLatin1String(what)) + errorText(e));
        error = std::current_exception();
    }
    if (rethrowErrors) std::rethrow_exception(error);
    co_return QList<Record>();
}

}  // namespace quillory::store_detail
