/*
 * Keeps the state of the panel's task list and turns user actions into messages to the UI program.
 * Rows arrive through apply(), which replaces them and drops any edit, picker or question whose
 * row is gone. Actions change local state first, emit tasksChanged on the model, then send; a
 * refusal comes back in the reply and ends up as the error text or as a rollback. Completing is
 * delayed by a grace timer, so _pendingCompletes holds what is not sent yet, while _completing
 * holds the rows marked as done from the click on. Editing, date picking and the start-over
 * question are committed or cleared before another one opens.
 */
#include "panel/tasks/panel_tasks.h"

#include <QPointer>

#include "panel/panel_model.h"
#include "panel/panel_support.h"
#include "utils/clock.h"

namespace quillory::runner {

using panel::assign;
using panel::kDot;
using Reply = PanelModel::Reply;

PanelTasks::PanelTasks(PanelModel &model) : _model(model), _clock(model._clock) {}

// The timer callbacks capture this object, so none may be left to fire after it is gone.
PanelTasks::~PanelTasks() {
    for (Clock::TimerId id : std::as_const(_pendingCompletes)) _clock.cancel(id);
    if (_addedNoticeWork) _clock.cancel(_addedNoticeWork);
}

void PanelTasks::apply(const QVariantMap &payload) {
    const MenuBarTasks pushed = MenuBarTasks::fromMap(payload);
    const QList<MenuBarTask> &rows = pushed.items;
    assign(_tasks, rows);
    assign(_taskLists, pushed.lists);
    assign(_taskListId, pushed.listId);
    _taskTotal = pushed.total;
    _doneToday = pushed.doneToday;
    _doneTodayLabel = pushed.doneTodayLabel;
    QSet<QString> ids;
    for (const MenuBarTask &t : rows) ids.insert(t.id);
    for (auto it = _completing.begin(); it != _completing.end();)
        it = ids.contains(*it) || _pendingCompletes.contains(*it) ? std::next(it) : _completing.erase(it);
    // An edit whose row has left the list is thrown away, not sent, because there is no task left
    // to compare or update.
    if (_editingTaskId && !ids.contains(*_editingTaskId)) {
        _editingTaskId.reset();
        _editingTaskText.clear();
    }
    if (_datePickTaskId && !ids.contains(*_datePickTaskId)) _datePickTaskId.reset();
    if (_focusConfirm && !ids.contains(_focusConfirm->taskId)) _focusConfirm.reset();
    Q_EMIT _model.tasksChanged();
}

// Emits nothing and reports whether anything was open, which leaves the signal to the caller.
// Using |= rather than || makes sure the second question is cleared even when the first one was.
bool PanelTasks::closeQuestions() {
    bool changed = assign(_datePickTaskId, std::optional<QString>());
    changed |= assign(_focusConfirm, std::optional<PanelFocusConfirm>());
    return changed;
}

// Each call undoes one layer: the start-over question, then the picker, then the edit, then the
// typed draft. An edit is discarded here, unlike in commitTaskEdit(). False means there was
// nothing left to close.
bool PanelTasks::handleEscape() {
    if (_focusConfirm) {
        _focusConfirm.reset();
    } else if (_datePickTaskId) {
        _datePickTaskId.reset();
    } else if (_editingTaskId) {
        _editingTaskId.reset();
        _editingTaskText.clear();
    } else if (!_taskDraft.isEmpty()) {
        _taskDraft.clear();
        _taskError.reset();
    } else {
        return false;
    }
    Q_EMIT _model.tasksChanged();
    return true;
}

// Completes still in their grace period are dropped without being sent; call flushCompletes()
// first if they should go out. No signal is emitted here.
void PanelTasks::clearAccount() {
    _completesInFlight = 0;
    for (Clock::TimerId id : std::as_const(_pendingCompletes)) _clock.cancel(id);
    _pendingCompletes.clear();
    _completing.clear();
    // The id is set to 0 as it is cancelled, since 0 stands for no running notice timer.
    if (_addedNoticeWork) _clock.cancel(std::exchange(_addedNoticeWork, 0));
    _addedNotice.reset();
    _lastAddedTaskId.reset();
    _taskDraft.clear();
    _taskError.reset();
    _editingTaskId.reset();
    _editingTaskText.clear();
    _datePickTaskId.reset();
    _focusConfirm.reset();
}

void PanelTasks::clearPushed() {
    _tasks.clear();
    _taskLists.clear();
    _taskListId.clear();
    _taskTotal = 0;
    _doneToday = 0;
    _doneTodayLabel.clear();
}

// The setters emit only when assign() reports a change, so a view that writes back the value it
// was just given does not start a loop of signals.
void PanelTasks::setTaskDraft(const QString &text) {
    if (assign(_taskDraft, text)) Q_EMIT _model.tasksChanged();
}
void PanelTasks::setEditingTaskText(const QString &text) {
    if (assign(_editingTaskText, text)) Q_EMIT _model.tasksChanged();
}
void PanelTasks::setDatePickValue(QDate day) {
    if (assign(_datePickValue, day)) Q_EMIT _model.tasksChanged();
}
void PanelTasks::setFocusConfirm(const std::optional<PanelFocusConfirm> &question) {
    if (assign(_focusConfirm, question)) Q_EMIT _model.tasksChanged();
}
void PanelTasks::setTaskError(const std::optional<QString> &text) {
    if (assign(_taskError, text)) Q_EMIT _model.tasksChanged();
}

// The pointer leads into _tasks and holds only until the next push replaces the list. Callers that
// go on to emit or send take a copy of the row.
const MenuBarTask *PanelTasks::row(const QString &id) const {
    for (const MenuBarTask &t : _tasks)
        if (t.id == id) return &t;
    return nullptr;
}

void PanelTasks::selectTaskList(const QString &id) {
    if (id == _taskListId) return;
    // An open edit is committed while the rows of the old list are still here, as the commit looks
    // its task up among them.
    commitTaskEdit();
    _datePickTaskId.reset();
    _taskError.reset();
    _taskListId = id;
    Q_EMIT _model.tasksChanged();
    // An empty id is sent as no choice at all.
    _model.sendBare(MenuBarListChoice{id.isEmpty() ? std::nullopt : std::optional<QString>(id)});
    _model.requestFocus();
}

void PanelTasks::addTask() {
    const QString text = panel::trimmedText(_taskDraft);
    if (text.isEmpty()) return;
    _taskError.reset();
    // The field empties at once, before the reply, so the next task can be typed straight away.
    _taskDraft.clear();
    Q_EMIT _model.tasksChanged();
    _model.sendGuarded(MenuBarTaskAdd{text}, [this, text](Reply reply) {
        if (!reply) return;
        if (panel::refused(reply)) {
            // A refused text returns to the field only if nothing new has been typed there
            // meanwhile.
            if (_taskDraft.isEmpty()) _taskDraft = text;
            _taskError = panel::messageOf(reply);
            Q_EMIT _model.tasksChanged();
            return;
        }
        const auto id = MenuBarActionReply::fromMap(*reply).id;
        if (!id) return;
        _lastAddedTaskId = *id;
        Q_EMIT _model.tasksChanged();
        // The notice is for a task that was added but is not among the pushed rows, where the user
        // would otherwise see no sign of it.
        if (!row(*id)) showAddedNotice(text);
    });
}

void PanelTasks::showAddedNotice(const QString &title) {
    // A second notice replaces the first and gets its full time; the old timer would otherwise
    // clear the new text early.
    if (_addedNoticeWork) _clock.cancel(_addedNoticeWork);
    _addedNotice = title;
    Q_EMIT _model.tasksChanged();
    QPointer<PanelModel> self = &_model;
    _addedNoticeWork = _clock.callLater(kAddedNoticeMs, [self, this] {
        if (!self) return;
        _addedNoticeWork = 0;
        _addedNotice.reset();
        Q_EMIT self->tasksChanged();
    });
}

// The first click marks the row and starts the grace timer. A second click within that time
// cancels it, and as nothing has been sent there is nothing to take back.
void PanelTasks::toggleTask(const MenuBarTask &task) {
    if (const auto it = _pendingCompletes.find(task.id); it != _pendingCompletes.end()) {
        _clock.cancel(*it);
        _pendingCompletes.erase(it);
        _completing.remove(task.id);
        Q_EMIT _model.tasksChanged();
        return;
    }
    _completing.insert(task.id);
    QPointer<PanelModel> self = &_model;
    // The task is captured by value, because a push may replace the row before the timer fires.
    _pendingCompletes.insert(task.id, _clock.callLater(kCompleteGraceMs, [self, this, task] {
        if (self) sendComplete(task);
    }));
    Q_EMIT _model.tasksChanged();
}

void PanelTasks::sendComplete(const MenuBarTask &task) {
    // The pending entry is the permit to send: taking it out makes a second call for the same task
    // do nothing.
    if (!_pendingCompletes.remove(task.id)) return;
    const QString id = task.id;
    ++_completesInFlight;
    _model.sendGuarded(MenuBarItemAction{MenuBarActionKind::taskComplete, id}, [this, id](Reply reply) {
        // A quit waits for this count to reach zero.
        if (_completesInFlight > 0 && --_completesInFlight == 0) Q_EMIT _model.completesSettled();
        if (panel::refused(reply)) {
            // A refused complete takes the mark off the row again, and no undo is offered.
            if (_completing.remove(id)) Q_EMIT _model.tasksChanged();
            return;
        }
        _model.showUndo({PanelUndo::Kind::taskCompleted, id, _model.label(QStringLiteral("movedToArchive"))});
    });
}

void PanelTasks::flushCompletes() {
    // The loop runs over a copy since sendComplete() removes entries from _pendingCompletes. The
    // entry must stay there until that call, or nothing would be sent; a task whose row is gone is
    // just forgotten.
    const QHash<QString, Clock::TimerId> waiting = _pendingCompletes;
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        _clock.cancel(it.value());
        if (const MenuBarTask *found = row(it.key()))
            sendComplete(MenuBarTask(*found));
        else
            _pendingCompletes.remove(it.key());
    }
}

void PanelTasks::undoTask() {
    const std::optional<PanelUndo> record = _model.popUndo(PanelTab::tasks);
    if (!record) return;
    // The mark is removed before the message goes out, so the row does not come back looking
    // completed.
    _completing.remove(record->id);
    Q_EMIT _model.tasksChanged();
    _model.sendBare(MenuBarItemAction{MenuBarActionKind::taskUndo, record->id});
}

void PanelTasks::beginTaskEdit(const MenuBarTask &task) {
    if (_editingTaskId == task.id) return;
    // The previous edit is committed before its text is overwritten by the new task's title.
    commitTaskEdit();
    _datePickTaskId.reset();
    _taskError.reset();
    _editingTaskText = task.title;
    _editingTaskId = task.id;
    Q_EMIT _model.tasksChanged();
}

// With an id this commits only if that very task is being edited, so a late call from another
// row's field cannot end the current edit. Without one it commits whatever is open.
void PanelTasks::commitTaskEdit(const std::optional<QString> &id) {
    if (!_editingTaskId) return;
    if (id && *id != *_editingTaskId) return;
    const QString text = panel::trimmedText(_editingTaskText);
    // The edit is closed before the signal goes out, so a listener that commits again finds
    // nothing to do.
    const QString edited = *std::exchange(_editingTaskId, std::nullopt);
    _editingTaskText.clear();
    Q_EMIT _model.tasksChanged();
    // An emptied or unchanged title sends nothing and the old one stays.
    if (text.isEmpty()) return;
    if (const MenuBarTask *t = row(edited))
        if (text != t->title) {
            MenuBarTaskUpdate update;
            update.title = text;
            updateTask(MenuBarTask(*t), update);
        }
}

void PanelTasks::updateTask(const MenuBarTask &task, MenuBarTaskUpdate update) {
    // The id is taken from the task, so callers fill in only the fields they want changed.
    update.id = task.id;
    setTaskError(std::nullopt);
    _model.sendGuarded(update, [this](Reply reply) {
        if (const auto text = _model.refusal(reply)) setTaskError(text);
    });
}

void PanelTasks::openDatePicker(const MenuBarTask &task) {
    commitTaskEdit();
    const std::optional<QDate> due = task.dueDate ? panel::posixDay(*task.dueDate) : std::nullopt;
    // The picker opens on the task's due day, or on today by the panel's clock if there is none or
    // it gives no valid day. The value is set before the signal, so the view never opens with the
    // previous task's day.
    _datePickValue = due.value_or(panel::localNow(_clock).date());
    _datePickTaskId = task.id;
    Q_EMIT _model.tasksChanged();
}

void PanelTasks::saveDatePick() {
    if (!_datePickTaskId) return;
    const QString id = *std::exchange(_datePickTaskId, std::nullopt);
    Q_EMIT _model.tasksChanged();
    if (const MenuBarTask *t = row(id)) {
        MenuBarTaskUpdate update;
        // The day travels as a plain date without a time, so 7 March 2025 becomes 2025-03-07.
        update.dueDate = _datePickValue.toString(QStringLiteral("yyyy-MM-dd"));
        updateTask(MenuBarTask(*t), update);
    }
}

void PanelTasks::closeDatePicker() {
    if (assign(_datePickTaskId, std::optional<QString>())) Q_EMIT _model.tasksChanged();
}

void PanelTasks::deleteTask(const MenuBarTask &task) {
    const QString id = task.id;
    // A waiting complete is cancelled first, or its timer would later send one for a deleted task.
    if (const auto it = _pendingCompletes.find(id); it != _pendingCompletes.end()) {
        _clock.cancel(*it);
        _pendingCompletes.erase(it);
    }
    _completing.remove(id);
    if (_editingTaskId == id) {
        _editingTaskId.reset();
        _editingTaskText.clear();
    }
    if (_datePickTaskId == id) _datePickTaskId.reset();
    _taskError.reset();
    Q_EMIT _model.tasksChanged();
    _model.sendGuarded(MenuBarItemAction{MenuBarActionKind::taskDelete, id}, [this, id](Reply reply) {
        if (const auto text = _model.refusal(reply)) {
            setTaskError(text);
            return;
        }
        // No undo is offered here when the reply has inApp set.
        if (reply && MenuBarActionReply::fromMap(*reply).inApp) return;
        _model.showUndo({PanelUndo::Kind::taskDeleted, id, _model.label(QStringLiteral("taskDeleted"))});
    });
}

QList<MenuBarTimer> PanelTasks::focusPickTimers() const {
    QList<MenuBarTimer> out = _model.timerTab().timers();
    // Running timers come first, then those neither running nor idle, then idle ones, each group
    // by latest use. An idle timer used at 900 thus still follows a running one used at 100. The
    // stable sort keeps the original order for equal times.
    const auto group = [](const MenuBarTimer &t) { return isRunning(t) ? 0 : isIdle(t) ? 2 : 1; };
    std::stable_sort(out.begin(), out.end(), [&](const MenuBarTimer &a, const MenuBarTimer &b) {
        if (group(a) != group(b)) return group(a) < group(b);
        return a.usedAtMs > b.usedAtMs;
    });
    return out;
}

QString PanelTasks::focusPickTitle(const MenuBarTimer &timer) const {
    QString name = timer.name.isEmpty() ? _model.label(menuBarTimerKindName(timer.kind)) : timer.name;
    if (!timer.emoji.isEmpty()) name = timer.emoji + u' ' + name;
    if (isIdle(timer)) return name;
    return name + kDot +
           (isRunning(timer) ? _model.timerTab().timeText(timer) : _model.label(QStringLiteral("paused")));
}

void PanelTasks::focusTask(const MenuBarTask &task, const MenuBarTimer &on) {
    // If the timer is already busy with this task, only the tab changes. A timer busy with
    // something else raises the question, and an idle one is sent right away.
    if (!isIdle(on) && on.taskId == task.id) {
        _model.selectTab(PanelTab::timers);
        return;
    }
    if (!isIdle(on)) {
        commitTaskEdit();
        _datePickTaskId.reset();
        _taskError.reset();
        _focusConfirm = PanelFocusConfirm{task.id, on.id};
        Q_EMIT _model.tasksChanged();
        return;
    }
    sendFocusTask({task.id, on.id, false});
}

void PanelTasks::sendFocusTask(const MenuBarTaskFocus &call) {
    setTaskError(std::nullopt);
    _model.sendGuarded(call, [this](Reply reply) {
        if (const auto text = _model.refusal(reply))
            setTaskError(text);
        else
            _model.selectTab(PanelTab::timers);
    });
}

void PanelTasks::confirmFocusTask() {
    if (!_focusConfirm) return;
    const PanelFocusConfirm question = *std::exchange(_focusConfirm, std::nullopt);
    Q_EMIT _model.tasksChanged();
    // The timer may have disappeared while the question was open; then the question just closes
    // and nothing is sent.
    if (!_model.timerTab().pushedTimer(question.timerId)) return;
    sendFocusTask({question.taskId, question.timerId, false});
}

QString PanelTasks::focusConfirmText(const MenuBarTask &task) const {
    QString name;
    if (_focusConfirm)
        if (const MenuBarTimer *t = _model.timerTab().pushedTimer(_focusConfirm->timerId))
            name = t->name.isEmpty() ? _model.label(menuBarTimerKindName(t->kind)) : t->name;
    return _model.label(QStringLiteral("focusStartOverBody"))
        .replace(QStringLiteral("{timer}"), name)
        .replace(QStringLiteral("{task}"), task.title);
}

std::optional<QString> PanelTasks::dueLabel(const MenuBarTask &task) const {
    if (!task.dueDays || !task.dueDate) return std::nullopt;
    // Only 0 and 1 get words. Other values, past days included, show the date, with the year added
    // when it differs from the current one.
    if (*task.dueDays == 0) return _model.label(QStringLiteral("today"));
    if (*task.dueDays == 1) return _model.label(QStringLiteral("tomorrow"));
    const std::optional<QDate> day = panel::posixDay(*task.dueDate);
    if (!day) return std::nullopt;
    const QString skeleton =
        day->year() == panel::localNow(_clock).date().year() ? QStringLiteral("MMMd") : QStringLiteral("yMMMd");
    return _model._dates.format(skeleton, *day);
}

QString PanelTasks::monthTitle(QDate month) const {
    return _model._dates.gregorian(QStringLiteral("yMMMM"), month);
}

QString PanelTasks::gridWeekday(int weekday) const {
    return _model._dates.weekdayShortest(weekday);
}

QString PanelTasks::moreTasksLabel() const {
    // With a total of 12 and 8 rows here the count is 4; it is held at 0 if the total is below the
    // number of rows.
    return panel::filled(_model.label(QStringLiteral("moreTasks")), QStringLiteral("count"),
                         QString::number(std::max<qint64>(0, _taskTotal - _tasks.size())));
}

}  // namespace quillory::runner
