#include "services/stores/outbox.store.h"

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "models/db_fields.h"
#include "services/stores/store_support.h"
#include "utils/clock.h"

namespace quillory {

using sqlite::Connection;
using sqlite::Transaction;
using namespace store_detail;

namespace {

// A fresh key per request, made by SQLite so the migration, the salvage and
// new rows use the same form.
const char *const kNewKey = "lower(hex(randomblob(16)))";

}  // namespace

QCoro::Task<qint64> OutboxStore::insertOutboxOp(QString opType, QString payloadJson,
                                                std::optional<QString> localFilePath) {
    auto db = co_await _db.database();
    db->execute(QStringLiteral("INSERT INTO outbox (op_type, payload, local_file_path, created_at, retry_count, "
                               "idempotency_key) VALUES (?, ?, ?, ?, 0, %1)")
                    .arg(QLatin1String(kNewKey))
                    .toStdString(),
                {opType, payloadJson, dbfields::textOrNull(localFilePath), _db.clock().nowMs()});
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
    // A new payload or staged file is a new request, which must not be taken
    // for a repeat of the old one.
    if (payload || localFilePath) sets.append(QStringLiteral("idempotency_key = ") + QLatin1String(kNewKey));
    values.append(id);
    auto db = co_await _db.database();
    db->execute(QStringLiteral("UPDATE outbox SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))).toStdString(),
                values);
}

QCoro::Task<void> OutboxStore::deleteOutboxOp(qint64 id) {
    auto db = co_await _db.database();
    db->execute("DELETE FROM outbox WHERE id = ?", {id});
}

QCoro::Task<void> OutboxStore::completeOutboxOp(qint64 id, std::function<void(Connection &)> record,
                                                std::optional<IdChange> idChange) {
    co_await _db.withRecovery("completeOutboxOp", [&](Connection &db) {
        Transaction tx(db);
        if (record) record(db);
        if (idChange) remapPayloads(db, idChange->from, idChange->to);
        db.execute("DELETE FROM outbox WHERE id = ?", {id});
        tx.commit();
    });
}

void OutboxStore::remapPayloads(Connection &db, const QString &from, const QString &to) {
    const std::string fromText = from.toStdString();
    for (const QVariantMap &row : db.query("SELECT id, payload FROM outbox ORDER BY id ASC")) {
        const QString raw = row.value("payload").toString();
        if (!raw.contains(from)) continue;
        nlohmann::ordered_json payload = nlohmann::ordered_json::parse(raw.toStdString(), nullptr, false);
        if (!payload.is_object()) continue;
        bool changed = false;
        for (auto &value : payload) {
            if (value.is_string() && value.get<std::string>() == fromText) {
                value = to.toStdString();
                changed = true;
            }
        }
        // The key stays: a rewritten id is the same request.
        if (changed)
            db.execute("UPDATE outbox SET payload = ? WHERE id = ?",
                       {QString::fromStdString(payload.dump()), row.value("id")});
    }
}

}  // namespace quillory
