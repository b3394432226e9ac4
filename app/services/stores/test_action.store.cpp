#include "services/stores/test_action.store.h"

#include "services/stores/store_support.h"

namespace quillory {

using namespace store_detail;

namespace {

const QStringList kTestActionColumns = {
    QStringLiteral("id"),         QStringLiteral("op"),          QStringLiteral("action_id"),
    QStringLiteral("session_id"), QStringLiteral("box_ugid"),    QStringLiteral("card_ugid"),
    QStringLiteral("is_night"),   QStringLiteral("created_at"),  QStringLiteral("state"),
    QStringLiteral("attempts"),   QStringLiteral("next_try_at"), QStringLiteral("uncertain_since"),
    QStringLiteral("meta"),
};

}  // namespace

QCoro::Task<void> TestActionRows::insertTestAction(QVariantMap row) {
    requireKnownColumns(row, kTestActionColumns, "test_action");
    const QStringList columns = row.keys();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
    const QString sql = QStringLiteral("INSERT OR IGNORE INTO test_action (%1) VALUES (%2)")
                            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    auto db = co_await _db.database();
    db->execute(sql.toStdString(), row.values());
}

QCoro::Task<int> TestActionRows::updateTestAction(QString actionId, QVariantMap columns) {
    requireKnownColumns(columns, kTestActionColumns, "test_action");
    if (columns.isEmpty()) co_return 0;
    QStringList sets;
    for (const QString &column : columns.keys()) sets.append(column + QStringLiteral(" = ?"));
    QVariantList values = columns.values();
    values.append(actionId);
    auto db = co_await _db.database();
    db->execute(QStringLiteral("UPDATE test_action SET %1 WHERE action_id = ?")
                    .arg(sets.join(QStringLiteral(", ")))
                    .toStdString(),
                values);
    co_return db->changes();
}

QCoro::Task<void> TestActionRows::deleteTestAction(QString actionId) {
    auto db = co_await _db.database();
    db->execute("DELETE FROM test_action WHERE action_id = ?", {actionId});
}

QCoro::Task<QList<QVariantMap>> TestActionRows::getTestActions() {
    try {
        auto db = co_await _db.database();
        co_return db->query("SELECT * FROM test_action ORDER BY id ASC");
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] getTestActions failed: ") + errorText(e));
    }
    co_return QList<QVariantMap>();
}

}  // namespace quillory
