#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "channels/menu_bar_actions.h"
#include "menu_bar_records.h"
#include "panel/panel_records.h"
#include "utils/clock_fwd.h"

namespace quillory::runner {

class PanelModel;

// The panel's Tasks tab: the pushed list, the add field, the row editor and
// date picker, completion with its grace period, and focusing a task on a
// timer. Changes are requests to the UI program; the model's tasksChanged
// tells the view.
class PanelTasks {
public:
    static constexpr qint64 kCompleteGraceMs = 900;
    static constexpr qint64 kAddedNoticeMs = 2000;

    explicit PanelTasks(PanelModel &model);
    ~PanelTasks();
    PanelTasks(const PanelTasks &) = delete;
    PanelTasks &operator=(const PanelTasks &) = delete;

    const QList<MenuBarTask> &tasks() const { return _tasks; }
    qint64 taskTotal() const { return _taskTotal; }
    qint64 doneToday() const { return _doneToday; }
    const QString &doneTodayLabel() const { return _doneTodayLabel; }
    const QList<MenuBarTaskList> &taskLists() const { return _taskLists; }
    const QString &taskListId() const { return _taskListId; }
    const QString &taskDraft() const { return _taskDraft; }
    void setTaskDraft(const QString &text);
    const std::optional<QString> &taskError() const { return _taskError; }
    const QSet<QString> &completing() const { return _completing; }
    const std::optional<QString> &editingTaskId() const { return _editingTaskId; }
    const QString &editingTaskText() const { return _editingTaskText; }
    void setEditingTaskText(const QString &text);
    const std::optional<QString> &datePickTaskId() const { return _datePickTaskId; }
    QDate datePickValue() const { return _datePickValue; }
    void setDatePickValue(QDate day);
    const std::optional<PanelFocusConfirm> &focusConfirm() const { return _focusConfirm; }
    void setFocusConfirm(const std::optional<PanelFocusConfirm> &question);
    const std::optional<QString> &lastAddedTaskId() const { return _lastAddedTaskId; }
    const std::optional<QString> &addedNotice() const { return _addedNotice; }

    void selectTaskList(const QString &id);
    void addTask();
    void toggleTask(const MenuBarTask &task);
    void flushCompletes();
    void undoTask();
    void beginTaskEdit(const MenuBarTask &task);
    void commitTaskEdit(const std::optional<QString> &id = std::nullopt);
    // The update is sent for the task's id.
    void updateTask(const MenuBarTask &task, MenuBarTaskUpdate update);
    void openDatePicker(const MenuBarTask &task);
    void saveDatePick();
    // Cancel: nothing is sent.
    void closeDatePicker();
    void deleteTask(const MenuBarTask &task);
    QList<MenuBarTimer> focusPickTimers() const;
    QString focusPickTitle(const MenuBarTimer &timer) const;
    void focusTask(const MenuBarTask &task, const MenuBarTimer &on);
    void sendFocusTask(const MenuBarTaskFocus &call);
    void confirmFocusTask();
    QString focusConfirmText(const MenuBarTask &task) const;
    std::optional<QString> dueLabel(const MenuBarTask &task) const;
    QString moreTasksLabel() const;
    // The picker's heading: the month and year in the panel's language.
    QString monthTitle(QDate month) const;
    // A column head of the picker's month.
    QString gridWeekday(int weekday) const;
    // Pending completions sent and not yet answered.
    int completesInFlight() const { return _completesInFlight; }

private:
    friend class PanelModel;

    void apply(const QVariantMap &payload);
    // The date picker and the focus question; whether either was open.
    bool closeQuestions();
    bool handleEscape();
    void clearAccount();
    void clearPushed();
    void sendComplete(const MenuBarTask &task);
    void showAddedNotice(const QString &title);
    void setTaskError(const std::optional<QString> &text);
    const MenuBarTask *row(const QString &id) const;

    PanelModel &_model;
    Clock &_clock;
    QList<MenuBarTask> _tasks;
    qint64 _taskTotal = 0;
    qint64 _doneToday = 0;
    QString _doneTodayLabel;
    QList<MenuBarTaskList> _taskLists;
    QString _taskListId;
    QString _taskDraft;
    std::optional<QString> _taskError;
    QSet<QString> _completing;
    QHash<QString, ClockTimerId> _pendingCompletes;
    std::optional<QString> _editingTaskId;
    QString _editingTaskText;
    std::optional<QString> _datePickTaskId;
    QDate _datePickValue;
    std::optional<PanelFocusConfirm> _focusConfirm;
    std::optional<QString> _lastAddedTaskId;
    std::optional<QString> _addedNotice;
    ClockTimerId _addedNoticeWork = 0;
    int _completesInFlight = 0;
};

}  // namespace quillory::runner
