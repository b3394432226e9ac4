#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace quillory {

class DatabaseService;

// The queue of test answers waiting to reach the server, as column maps.
class TestActionRows {
public:
    explicit TestActionRows(DatabaseService &db) : _db(db) {}

    // Keys must be columns of test_action; values are scalars (NULL allowed).
    // A second row with the same action_id is dropped.
    QCoro::Task<void> insertTestAction(QVariantMap row);
    // Gives the number of rows changed (0 when no row has that id).
    QCoro::Task<int> updateTestAction(QString actionId, QVariantMap columns);
    QCoro::Task<void> deleteTestAction(QString actionId);
    QCoro::Task<QList<QVariantMap>> getTestActions();  // never throws

private:
    DatabaseService &_db;
};

}  // namespace quillory
