#include "features/todo/ui/todo_actions.h"

#include <QPointer>

#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_timer_picker.h"
#include "features/todo/todo.model.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "ui/haptics.h"
#include "utils/async.h"

namespace quillory {

namespace {

// Follows one todo's focus seconds for one view; a view asking again
// replaces the callback instead of adding a second follower.
class TodoSecondsFollower : public QObject {
public:
    TodoSecondsFollower(QObject *view, FocusProvider *focus, QString todoUgid)
        : QObject(view), _focus(focus), _todoUgid(std::move(todoUgid)) {
        setObjectName(nameFor(_todoUgid));
        _seen = focus->todoFocusSeconds(_todoUgid);
        // `changed` covers the whole provider, so the total is compared with the last one seen: 60
        // to 60 stays silent, 60 to 75 calls back once.
        connect(focus, &FocusProvider::changed, this, [this] {
            if (!_focus) return;
            const qint64 now = _focus->todoFocusSeconds(_todoUgid);
            if (now == _seen) return;
            _seen = now;
            if (_onChange) _onChange();
        });
    }
    static QString nameFor(const QString &todoUgid) { return QStringLiteral("todoFocusSeconds:") + todoUgid; }
    bool follows(const FocusProvider *focus) const { return _focus == focus; }
    void setOnChange(std::function<void()> onChange) { _onChange = std::move(onChange); }
    void setSeen(qint64 seen) { _seen = seen; }

private:
    QPointer<FocusProvider> _focus;
    QString _todoUgid;
    qint64 _seen = 0;
    std::function<void()> _onChange;
};

}  // namespace

bool TodoActions::canFocus(const FocusProvider *focus) {
    return focus != nullptr;
}

QCoro::Task<void> TodoActions::focusOn(QWidget *context, TodoModule &app, TodoItem item) {
    Haptics::selectionClick();
    co_await focusOnTask(context, app, item.labelUgid, item.title, item.todoUgid);
}

qint64 TodoActions::focusSecondsOf(QObject *view, FocusProvider *focus, const QString &todoUgid,
                                   std::function<void()> onChange) {
    if (!focus) return 0;
    if (view) {
        auto *follower =
            view->findChild<TodoSecondsFollower *>(TodoSecondsFollower::nameFor(todoUgid), Qt::FindDirectChildrenOnly);
        // A follower of another provider, or of one already destroyed, is deleted here, which also
        // ends its connection.
        if (follower && !follower->follows(focus)) {
            delete follower;
            follower = nullptr;
        }
        if (!follower) follower = new TodoSecondsFollower(view, focus, todoUgid);
        follower->setOnChange(std::move(onChange));
        // The caller gets this total as the return value, so it becomes the baseline and is not
        // reported again.
        follower->setSeen(focus->todoFocusSeconds(todoUgid));
    }
    focus->ensureTodoTotals();
    return focus->todoFocusSeconds(todoUgid);
}

void TodoActions::follow(QObject *view, TodoProvider &todos, bool forceSync, const char *syncWhat, const char *loadWhat,
                         std::function<void()> onChange) {
    // Connected before the load starts, so changes during it reach the view. Each call adds a
    // connection: a second call for the same view runs both callbacks.
    QObject::connect(&todos, &TodoProvider::changed, view, std::move(onChange));
    if (todos.isLoaded())
        detach(todos.syncNow(forceSync), view, syncWhat);
    else
        detach(todos.ensureLoaded(), view, loadWhat);
}

}  // namespace quillory
