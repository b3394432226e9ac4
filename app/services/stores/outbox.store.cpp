#include "services/stores/outbox.store.h"

#include <QDateTime>

#include "models/db_fields.h"
#include "services/stores/store_support.h"

namespace quillory {

using namespace store_detail;

QCoro::Task<qint64> OutboxStore::insertOutboxOp(QString opType, QString payloadJson,
                                                std::optional<QString> localFilePath) {
    auto db = co_await _db.database();
    db->execute(
        "INSERT INTO outbox (op_type, payload, local_file_path, created_at, retry_count) VALUES (?, ?, ?, ?, 0)",
        {opType, payloadJson, dbfields::textOrNull(localFilePath), QDateTime::currentMSecsSinceEpoch()});
    co_return db->lastInsertRowId();
}

QCoro::Task<QList<QVariantMap>> OutboxStore::getOutboxOps() {
    try {
        auto db = co_await _db.database();
        co_return db->query("SELECT * FROM outbox ORDER BY id ASC");
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Outbox] reading the queue failed: ") + errorText(e));
    }
    co_return QList<QVariantMap>();
}

QCoro::Task<void> OutboxStore::updateOutboxOp(qint64 id, std::optional<QString> payload,
                                              std::optional<qint64> retryCount, std::optional<QString> localFilePath) {
    QStringList sets;
    QVariantList values;
    if (payload) {
        sets.append(QStringLiteral("payload = ?"));
        values.append(*payload);
    }
    if (retryCount) {
        sets.append(QStringLiteral("retry_count = ?"));
        values.append(*retryCount);
    }
    if (localFilePath) {
        sets.append(QStringLiteral("local_file_path = ?"));
        values.append(*localFilePath);
    }
    if (sets.isEmpty()) co_return;
    values.append(id);
    auto db = co_await _db.database();
    db->execute(QStringLiteral("UPDATE outbox SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))).toStdString(),
                values);
}

QCoro::Task<void> OutboxStore::deleteOutboxOp(qint64 id) {
    auto db = co_await _db.database();
    db->execute("DELETE FROM outbox WHERE id = ?", {id});
}

}  // namespace quillory
