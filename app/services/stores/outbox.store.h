#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace quillory {

class DatabaseService;
namespace sqlite {
class Connection;
}

// The rows of the cloud-file outbox, read back as plain column maps. Each row
// carries an idempotency key, sent with its request, so that a request
// repeated after a crash or a lost reply is answered with its first result.
class OutboxStore {
public:
    // A temporary id that became the server's.
    struct IdChange {
        QString from;
        QString to;
    };

    explicit OutboxStore(DatabaseService &db) : _db(db) {}

    QCoro::Task<qint64> insertOutboxOp(QString opType, QString payloadJson, std::optional<QString> localFilePath);
    QCoro::Task<QList<QVariantMap>> getOutboxOps();  // never throws
    // Sets only the given values; a column cannot be cleared this way. A new
    // payload or staged path gets a new key.
    QCoro::Task<void> updateOutboxOp(qint64 id, std::optional<QString> payload = std::nullopt,
                                     std::optional<qint64> retryCount = std::nullopt,
                                     std::optional<QString> localFilePath = std::nullopt);
    QCoro::Task<void> deleteOutboxOp(qint64 id);
    // Ends a sent operation in one transaction: `record` writes its result to
    // the local tables, the queued payloads naming `idChange.from` at the top
    // level are rewritten to `idChange.to`, and the row is deleted. A crash
    // leaves either the operation to send again or all of this.
    QCoro::Task<void> completeOutboxOp(qint64 id, std::function<void(sqlite::Connection &)> record = {},
                                       std::optional<IdChange> idChange = std::nullopt);

    // Rewrites every queued payload naming `from` at the top level to `to`;
    // for the caller's transaction.
    static void remapPayloads(sqlite::Connection &db, const QString &from, const QString &to);

private:
    DatabaseService &_db;
};

}  // namespace quillory
