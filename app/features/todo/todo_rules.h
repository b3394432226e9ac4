#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "features/todo/todo.model.h"

namespace quillory {

// Where items go in their list, which ones a list shows and what completing,
// skipping and reopening change. Pure: the caller passes day, time and stamp.
struct TodoRules {
    // The usual distance between neighbours. Halving it allows about ten inserts at the same spot
    // before a renumbering is due.
    static constexpr qint64 kGap = 1024;
    // The upper end of the orders handed out; the lower end is 0.
    static constexpr qint64 kMax = 1'000'000;

    static QList<qint64> renumber(int n);
    static std::optional<qint64> orderTop(const QList<qint64> &orders);
    static std::optional<qint64> orderAt(const QList<qint64> &orders, int index);
    static std::optional<qint64> orderBetween(const QList<TodoItem> &items, int index);
    static std::optional<qint64> appendOrder(const QList<TodoItem> &items);
    static std::optional<qint64> prependOrder(const QList<TodoItem> &items);

    static QList<TodoItem> active(const QList<TodoItem> &items);
    static QList<TodoItem> archive(const QList<TodoItem> &items);
    // Needs the completed rows as well, since they too can replace an older open occurrence.
    static QSet<QString> superseded(const QList<TodoItem> &all, const QString &today);
    static QList<TodoItem> oneOpenPerSeries(const QList<TodoItem> &active, const QString &today,
                                            const QList<TodoItem> &all);
    static bool showsBefore(const TodoItem &a, const TodoItem &b, const QString &today);

    static TodoItem complete(const TodoItem &item, qint64 nowMs, const std::optional<QString> &shownOn, qint64 stamp);
    static TodoItem skip(const TodoItem &item, qint64 nowMs, qint64 stamp);
    static TodoItem reopen(const TodoItem &item, qint64 sortOrder, qint64 stamp);
    static bool rolledOver(const TodoItem &item, const std::optional<QString> &shownOn);
    static int doneOn(const QList<TodoItem> &items, const QDateTime &local);
    static std::optional<int> urgency(const TodoItem &item, const QDateTime &now);
    static QList<TodoItem> urgent(const QList<TodoItem> &items, const QDateTime &now, int n);
};

}  // namespace quillory
