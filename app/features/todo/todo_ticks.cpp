/*
 * Holds ticked rows back until their exit ends, then completes them, and keeps a single undo offer
 * that expires. A row enters _leaving through tick() and leaves it through finish() or flush(), or
 * through the destructor, which completes the rest later.
 */
#include "features/todo/todo_ticks.h"

#include <QTimer>

#include "features/todo/todo.provider.h"
#include "utils/clock.h"

namespace quillory {

TodoTicks::TodoTicks(TodoProvider *todos, Clock &clock, Flush flush, std::function<QString()> movedText,
                     std::function<void()> offerChanged)
    : _todos(todos),
      _clock(clock),
      _flush(flush),
      _movedText(std::move(movedText)),
      _offerChanged(std::move(offerChanged)) {}

TodoTicks::~TodoTicks() {
    // The timer's callback uses this object, so it must not fire after destruction.
    _clock.cancel(_undoTimer);
    const QStringList ids = _leaving;
    if (ids.isEmpty() || !_todos) return;
    // After the surface is gone: its rows' exits will not end now.
    QPointer<TodoProvider> todos = _todos;
    // Runs from the event loop with its own copy of the ids, and not at all if the provider is
    // destroyed first.
    QTimer::singleShot(0, todos, [todos, ids] {
        if (!todos) return;
        for (const QString &id : ids) todos->setCompleted(id, true);
    });
}

bool TodoTicks::tick(const QString &todoUgid) {
    if (_leaving.contains(todoUgid)) return false;
    _leaving << todoUgid;
    return true;
}

void TodoTicks::finish(const QString &todoUgid) {
    if (!_leaving.contains(todoUgid) || !_todos) return;
    // Once flush() has taken an id, a late finish() for it returns above, so it is not completed
    // twice.
    _leaving.removeAll(todoUgid);
    complete(todoUgid);
}

void TodoTicks::flush() {
    // Empties the list before any completion runs, so a call that comes back into this object does
    // not meet the same ids again.
    const QStringList ids = std::exchange(_leaving, {});
    if (!_todos) return;
    for (const QString &id : ids) {
        if (_flush == Flush::offersUndo)
            complete(id);  // each offers its own undo: after several, the last one stays
        else
            _todos->setCompleted(id, true);
    }
}

void TodoTicks::complete(const QString &todoUgid) {
    if (!_todos) return;
    if (const auto before = _todos->setCompleted(todoUgid, true)) offerItems(_movedText(), {*before});
}

void TodoTicks::offer(const QString &message, std::function<void()> restore) {
    // A new offer replaces the old one and its timer, which would otherwise clear the new offer
    // too early.
    _clock.cancel(_undoTimer);
    _message = message;
    _restore = std::move(restore);
    _undoTimer = _clock.callLater(kUndoMs, [this] {
        _undoTimer = 0;
        clearOffer();
        if (_offerChanged) _offerChanged();
    });
    if (_offerChanged) _offerChanged();
}

void TodoTicks::offerItems(const QString &message, QList<TodoItem> items) {
    if (items.isEmpty()) return;
    offer(message, [todos = _todos, items = std::move(items)] {
        if (!todos) return;
        if (items.size() == 1)
            todos->undo(items.first());
        else
            todos->restoreMany(items);
    });
}

bool TodoTicks::undoNow() {
    // Taken out first, because clearOffer() drops the stored function. It runs last, when the old
    // offer is already gone and a second call finds nothing to undo.
    std::function<void()> restore = std::move(_restore);
    if (!restore) return false;
    clearOffer();
    if (_offerChanged) _offerChanged();
    restore();
    return true;
}

void TodoTicks::clearOffer() {
    _clock.cancel(_undoTimer);
    _undoTimer = 0;
    _restore = nullptr;
    _message.clear();
}

}  // namespace quillory
