#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "features/todo/todo.model.h"
#include "utils/clock_fwd.h"

namespace quillory {

class TodoProvider;

// What ticking rows off leaves on a todo surface: the rows on their way out
// (ticked, their exit running) and the one undo on offer, which lapses after
// 4 s. The todo page and the home card each hold one; their views only draw
// it.
class TodoTicks {
public:
    static constexpr qint64 kUndoMs = 4000;
    // Whether committing the leaving rows at once (the surface switches list
    // or view) offers their undo: the home card's does, the page's does not.
    enum class Flush { quiet, offersUndo };

    // `movedText` gives the text of a completion's undo; `offerChanged` runs
    // after an offer shows, lapses or is taken (never from the destructor).
    TodoTicks(TodoProvider *todos, Clock &clock, Flush flush, std::function<QString()> movedText,
              std::function<void()> offerChanged);
    // Rows still leaving are completed right after, without undo.
    ~TodoTicks();
    TodoTicks(const TodoTicks &) = delete;
    TodoTicks &operator=(const TodoTicks &) = delete;

    const QStringList &leaving() const { return _leaving; }
    bool isLeaving(const QString &todoUgid) const { return _leaving.contains(todoUgid); }
    // The row starts its exit; false when it already had.
    bool tick(const QString &todoUgid);
    // The row's exit ended: when it is still leaving, it is completed and its
    // undo offered. A row leaves the set before it is completed, so it is
    // completed once.
    void finish(const QString &todoUgid);
    // Commits every leaving row at once, in the order they were ticked.
    void flush();
    // Completes now and offers the undo; nothing when nothing changed.
    void complete(const QString &todoUgid);

    bool hasOffer() const { return bool(_restore); }
    QString offerMessage() const { return _message; }
    // One offer at a time: a new one lets the one before lapse.
    void offer(const QString &message, std::function<void()> restore);
    // Puts back earlier copies: one through undo, several through restoreMany.
    void offerItems(const QString &message, QList<TodoItem> items);
    // Takes the offer and runs its restore; false without one.
    bool undoNow();

private:
    void clearOffer();

    QPointer<TodoProvider> _todos;
    Clock &_clock;
    Flush _flush;
    std::function<QString()> _movedText;
    std::function<void()> _offerChanged;
    QStringList _leaving;
    QString _message;
    std::function<void()> _restore;
    ClockTimerId _undoTimer = 0;
};

}  // namespace quillory
