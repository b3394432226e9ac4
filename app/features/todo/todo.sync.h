#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

#include "features/todo/todo.model.h"

namespace quillory {

enum class TodoSyncFailure { offline, retriable, rejected, aborted };

// A classified failure of a todo sync call.
class TodoSyncException : public std::runtime_error {
public:
    TodoSyncException(TodoSyncFailure failure, const QString &message)
        : std::runtime_error(message.toStdString()), _failure(failure), _message(message) {}
    TodoSyncFailure failure() const { return _failure; }
    const QString &message() const { return _message; }
    QString toString() const;

    static TodoSyncException classify(std::exception_ptr error);

private:
    TodoSyncFailure _failure;
    QString _message;
};

// What one reply (or one push of several requests) yields.
struct TodoServerReply {
    QList<TodoItem> todos;
    QHash<QString, QString> skipped;  // todo id → reason
    bool limitReached = false;
    std::optional<qint64> serverNowMs;
    std::optional<QList<TodoList>> lists;
    QHash<QString, QString> skippedLists;

    // Throws TodoSyncException (retriable) for a reply without data, or a
    // "todos" or "skipped" that is not a list.
    static TodoServerReply fromEnvelope(const Json &reply);
};

// One request body.
struct TodoBatch {
    QList<Json> upserts;
    QStringList deletes;
    QList<Json> lists;
    QStringList listDeletes;
    bool isEmpty() const { return upserts.isEmpty() && deletes.isEmpty() && lists.isEmpty() && listDeletes.isEmpty(); }
    Json toBody() const;
};

struct TodoMergeResult {
    QList<TodoItem> items;
    QSet<QString> pendingDeletes;
    QSet<QString> limitIds;
};

struct TodoListMergeResult {
    QList<TodoList> lists;
    QSet<QString> pendingListDeletes;
    QList<TodoList> refused;
};

// The two REST calls of the todo sync and its batch plan.
class TodoSyncClient {
public:
    static constexpr int kMaxUpserts = 500;
    static constexpr qint64 kMaxUpsertBytes = 524'288;
    static constexpr int kMaxDeletes = 500;
    static constexpr int kMaxLists = 100;
    static constexpr int kMaxListDeletes = 100;

    // path, method, body → the decoded reply; throws the client's error.
    using Transport = std::function<QCoro::Task<Json>(QString, QString, std::optional<Json>)>;
    // The silent REST call (no toast), 5 s on the todo paths.
    static Transport apiTransport();

    explicit TodoSyncClient(Transport transport = apiTransport());

    QCoro::Task<TodoServerReply> pull() const;
    // `stillDeleted` is asked just before each request, and records what it
    // answers true for as sent; `stillValid` before each request.
    QCoro::Task<TodoServerReply> push(QList<Json> upserts, QStringList deletes, QStringList listDeletes,
                                      QList<Json> lists, std::function<bool(const QString &)> stillDeleted,
                                      std::function<bool()> stillValid) const;

    static QList<TodoBatch> planBatches(const QList<Json> &upserts, const QStringList &deletes,
                                        const QStringList &listDeletes, const QList<Json> &lists);

private:
    Transport _transport;
};

TodoMergeResult mergeTodoReply(const QList<TodoItem> &items, const QSet<QString> &pendingDeletes,
                               const TodoServerReply &reply, const QSet<QString> &held,
                               const QHash<QString, qint64> &sentStamps, const QSet<QString> &sentDeletes);

TodoListMergeResult mergeTodoListReply(const QList<TodoList> &lists, const QSet<QString> &pendingListDeletes,
                                       const TodoServerReply &reply, const QHash<QString, qint64> &sentListStamps,
                                       const QSet<QString> &sentListDeletes);

}  // namespace quillory
