#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quillory {

class DatabaseService;

// The rows of the cloud-file outbox, read back as plain column maps.
class OutboxStore {
public:
    explicit OutboxStore(DatabaseService &db) : _db(db) {}

    QCoro::Task<qint64> insertOutboxOp(QString opType, QString payloadJson, std::optional<QString> localFilePath);
    QCoro::Task<QList<QVariantMap>> getOutboxOps();  // never throws
    // Sets only the given values; a column cannot be cleared this way.
    QCoro::Task<void> updateOutboxOp(qint64 id, std::optional<QString> payload = std::nullopt,
                                     std::optional<qint64> retryCount = std::nullopt,
                                     std::optional<QString> localFilePath = std::nullopt);
    QCoro::Task<void> deleteOutboxOp(qint64 id);

private:
    DatabaseService &_db;
};

}  // namespace quillory
