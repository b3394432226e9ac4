/*
 * Declares the state behind a menu-bar panel with timers, tasks and reminders. Data comes in
 * through setters such as setTimers, setTasks and setReminders and is read back through getters,
 * while the user's actions leave through the `send` function, whose handler takes an optional map.
 * Change signals carry no values, so a listener reads the getters again after each one. Delayed
 * work is held as clock timer ids, with 0 for none, and an account generation number ties a reply
 * to the account it was asked for. Views must change drafts and open questions through the
 * setters, because the getters give no writable access.
 */
#pragma once

#include <unicode/datefmt.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "menu_bar_records.h"
#include "panel_records.h"
#include "utils/clock_fwd.h"

// A forward declaration is enough because this header only names QSettings by reference; code that
// calls it must include the real header.
class QSettings;

namespace quillory::runner {

// The menu-bar panel's state: the runner's copy of what the UI program last
// pushed, the panel's own open editors and questions, and the one route of
// the user's changes back to the UI program. Nothing here changes pushed
// data itself; every change is a request and the next push redraws.
class PanelModel : public QObject {
    Q_OBJECT
public:
    // Inline, so every source file that includes this header shares one definition. A changed key
    // text would leave the value saved under the old key unread.
    static inline const QString kTabKey = QStringLiteral("quillory.panel.tab");
    static inline const QString kPinnedKey = QStringLiteral("quillory.panel.pinned");
    // Delays are in milliseconds: 5000 is five seconds, 900 a little under one. They have the type
    // that sendStudy takes for its delay, so no conversion is needed.
    static constexpr qint64 kUndoMs = 5000;
    static constexpr qint64 kCompleteGraceMs = 900;
    static constexpr qint64 kAddedNoticeMs = 2000;
    static constexpr qint64 kStudyDebounceMs = 600;

    using Reply = std::optional<QVariantMap>;
    using ReplyHandler = std::function<void(Reply)>;
    using Send = std::function<void(const QString &action, const QVariantMap &arguments, ReplyHandler reply)>;

    // `settings` keeps the tab and the pin; `clock` times every delay.
    PanelModel(Clock &clock, QSettings &settings, QObject *parent = nullptr);
    // Virtual through QObject, so a parent that deletes its children runs this one too.
    ~PanelModel() override;

    // Filled in once by the panel controller.
    Send send;
    // These callbacks start as functions that do nothing, so they can be called before anyone
    // fills them in. `send` has no such default: until it is assigned it is empty, and calling an
    // empty std::function throws std::bad_function_call. Assigning nullptr to one of these would
    // bring the same exception back.
    std::function<void(std::optional<QString>)> onOpenApp = [](std::optional<QString>) {};
    std::function<void()> onQuit = [] {};
    std::function<void(const QString &)> onShowInMenuBar = [](const QString &) {};
    std::function<void(bool)> onPinnedChanged = [](bool) {};
    std::function<void()> onOpenNotificationSettings = [] {};

    // ---- core
    void setLabels(const QHash<QString, QString> &labels, bool rtl, const std::optional<QString> &lang);
    QString label(const QString &key) const;
    // The reference shows the live member, as with the other getters that return references. Copy
    // the container before doing anything that can change the model; Qt containers share their
    // data, so the copy is cheap.
    const QHash<QString, QString> &labels() const { return _labels; }
    bool rtl() const { return _rtl; }
    const QString &lang() const { return _lang; }
    bool signedIn() const { return _signedIn; }
    // From the session push: turning false drops the account's editing.
    void setSignedIn(bool signedIn);

    // Takes the optional itself rather than the map, so an absent reply (nullopt) and an empty map
    // arrive as two different cases.
    std::optional<QString> refusal(const Reply &reply) const;
    // Returned by value, like undoOf, so the caller's copy stays usable after the stored record is
    // replaced or cleared.
    std::optional<PanelUndo> undo() const;
    std::optional<PanelUndo> undoOf(PanelTab tab) const;
    void setUndo(const std::optional<PanelUndo> &record, PanelTab tab);
    void showUndo(const PanelUndo &record);
    // The toast's button: the undo of the current tab's record.
    void takeUndo();

    PanelTab tab() const { return _tab; }
    void setTab(PanelTab tab);
    bool pinned() const { return _pinned; }
    void setPinned(bool pinned);
    void selectTab(PanelTab tab);
    void newItemForTab();
    bool handleEscape();
    bool visible() const { return _visible; }
    void setVisible(bool visible);
    bool menuTracking() const { return _menuTracking; }
    void setMenuTracking(bool tracking);
    // Returns the stored moment rather than reading the clock, so texts built between two updates
    // agree on the time.
    qint64 now() const { return _now; }
    qint64 accountGen() const { return _accountGen; }
    void reset();
    void clearAccountState();

    double panelHeight() const { return _panelHeight; }
    double bodyHeight() const { return _bodyHeight; }
    double chromeHeight() const { return _chromeHeight; }
    // Measured heights from the view; changes of 0.5 or less are noise.
    void reportHeights(double panel, double body, double chrome);
    int focusRequest() const { return _focusRequest; }
    // Asks the Tasks tab to focus its add-task field.
    void requestFocus();

    // ---- timers
    void setTimers(const QList<MenuBarTimer> &timers, const std::optional<QString> &shownId,
                   const QList<MenuBarLabel> &labels);
    const QList<MenuBarTimer> &timers() const { return _timers; }
    const QList<MenuBarLabel> &focusLabels() const { return _focusLabels; }
    const std::optional<QString> &shownId() const { return _shownId; }
    const QSet<QString> &busy() const { return _busy; }
    const std::optional<QString> &timerError() const { return _timerError; }
    // An editor copies the draft, changes the copy and hands it back through setTimerDraft.
    // nullopt means there is no draft, so test it before reading a field.
    const std::optional<PanelTimerDraft> &timerDraft() const { return _timerDraft; }
    void setTimerDraft(const std::optional<PanelTimerDraft> &draft);
    bool savingTimerDraft() const { return _savingTimerDraft; }
    const std::optional<QString> &confirmDeleteTimerId() const { return _confirmDeleteTimerId; }
    void setConfirmDeleteTimerId(const std::optional<QString> &id);
    const std::optional<QString> &labelPickTimerId() const { return _labelPickTimerId; }
    void setLabelPickTimerId(const std::optional<QString> &id);
    const std::optional<QString> &confirmDeleteLabelId() const { return _confirmDeleteLabelId; }
    void setConfirmDeleteLabelId(const std::optional<QString> &id);
    bool quickBusy() const { return _quickBusy; }
    bool showAllIdle() const { return _showAllIdle; }
    void setShowAllIdle(bool all);
    const std::optional<QString> &recentTimerId() const { return _recentTimerId; }
    // A timer that has fired or been cancelled must have its member put back to 0, otherwise this
    // keeps answering true. studyPending depends on the same rule.
    bool tickerArmed() const { return _ticker != 0; }

    // Builds a separate list and leaves the pushed order in _timers alone. Keep the result when it
    // is needed several times in one redraw.
    QList<MenuBarTimer> sortedTimers() const;
    QList<MenuBarTimer> listedTimers() const;
    QString moreTimersLabel() const;
    int activeCount() const;
    QString timeText(const MenuBarTimer &timer) const;
    std::optional<QString> subtitle(const MenuBarTimer &timer) const;
    QString status(const MenuBarTimer &timer) const;

    // The reference may point into timers(), and a push can replace that list while a reply is
    // awaited. A handler that runs later should hold the id or a copy, not this reference.
    void timerAction(const QString &action, const MenuBarTimer &timer);
    // Leaving out the minutes gives nullopt, which is not the same as asking for 0 minutes.
    void quickStart(const QString &kind, std::optional<int> minutes = std::nullopt);
    void openLabelPicker(const MenuBarTimer &timer);
    void pickLabel(const MenuBarTimer &timer, const std::optional<QString> &labelId);
    void setTimerLabel(const MenuBarTimer &timer, const std::optional<QString> &labelId);
    void confirmDeleteLabel();
    void requestDeleteTimer(const MenuBarTimer &timer);
    // Takes no argument, so the timer must come from stored state: confirmDeleteTimerId has to be
    // set beforehand. confirmDeleteLabel and confirmFocusTask depend on stored questions in the
    // same way.
    void confirmDeleteTimer();
    void deleteTimer(const MenuBarTimer &timer);
    void undoTimer();

    // ---- timer editor
    static QList<int> presets(const QString &kind);
    // The optional keeps text that gives no number apart from a real result, so no number has to
    // double as an error code.
    static std::optional<int> parseMinutes(const QString &text);
    void newTimer();
    void editTimer(const MenuBarTimer &timer);
    void setTimerDraftKind(const QString &kind);
    bool timerDraftLengthEditable() const;
    bool timerDraftMinutesInvalid() const;
    std::optional<int> timerDraftMinutes() const;
    bool timerDraftValid() const;
    void saveTimerDraft(bool start);

    // ---- tasks
    void setTasks(const QVariantMap &payload);
    const QList<PanelTask> &tasks() const { return _tasks; }
    qint64 taskTotal() const { return _taskTotal; }
    qint64 doneToday() const { return _doneToday; }
    const QString &doneTodayLabel() const { return _doneTodayLabel; }
    const QList<PanelTaskList> &taskLists() const { return _taskLists; }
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
    void toggleTask(const PanelTask &task);
    void flushCompletes();
    void undoTask();
    void beginTaskEdit(const PanelTask &task);
    void commitTaskEdit(const std::optional<QString> &id = std::nullopt);
    // The map comes by value, so fields can be added before sending without touching the caller's
    // map. The same holds for sendFocusTask.
    void updateTask(const PanelTask &task, QVariantMap fields);
    void openDatePicker(const PanelTask &task);
    void saveDatePick();
    void deleteTask(const PanelTask &task);
    QList<MenuBarTimer> focusPickTimers() const;
    QString focusPickTitle(const MenuBarTimer &timer) const;
    void focusTask(const PanelTask &task, const MenuBarTimer &on);
    void sendFocusTask(const QString &taskId, QVariantMap arguments);
    void confirmFocusTask();
    QString focusConfirmText(const PanelTask &task) const;
    std::optional<QString> dueLabel(const PanelTask &task) const;
    QString moreTasksLabel() const;

    // ---- reminders
    void setReminders(const QVariantMap &payload);
    const PanelStudyReminder &study() const { return _study; }
    void setStudyEnabled(bool enabled);
    const QList<PanelReminder> &reminders() const { return _reminders; }
    const QString &permission() const { return _permission; }
    qint64 maxReminders() const { return _maxReminders; }
    const std::optional<PanelReminderDraft> &reminderDraft() const { return _reminderDraft; }
    void setReminderDraft(const std::optional<PanelReminderDraft> &draft);
    const std::optional<QString> &reminderError() const { return _reminderError; }
    bool studyPending() const { return _studyWork != 0; }

    void newReminder();
    void edit(const PanelReminder &reminder);
    bool draftTextValid() const;
    void saveDraft();
    void toggleReminder(const PanelReminder &reminder, bool enabled);
    void deleteReminder(const PanelReminder &reminder);
    void undoReminder();
    void setStudyTime(const QDateTime &picked);
    void sendStudy(qint64 afterMs);
    QDateTime studyTime() const;
    // Today at the time, local zone; a time skipped by a clock change moves forward.
    static QDateTime date(qint64 nowMs, int hour, int minute);
    QString timeText(int hour, int minute) const;
    QString summary(const PanelReminder &reminder) const;
    // Days run from 1 for Monday to 7 for Sunday, as in Qt. ICU, which formats the dates here,
    // counts Sunday as 1, so a number cannot pass between the two without conversion.
    QString weekdayName(int weekday) const;
    QString shortWeekday(int weekday) const;
    // Weekday numbers from `first` (Qt's numbering, as the panel's).
    static QList<int> weekdayOrder(Qt::DayOfWeek first);
    // The static overload depends only on its argument: a week that starts on Qt::Sunday comes out
    // as 7, 1, 2, 3, 4, 5, 6.
    QList<int> weekdayOrder() const;
    QString limitText() const;
    void openNotificationSettings();

    int cachedFormatters() const { return int(_formatters.size()); }

Q_SIGNALS:
    void labelsChanged();
    void sessionChanged();
    void tabChanged();
    void pinnedChanged();
    void timersChanged();
    // One signal covers the whole tasks area, as there is no separate one for the draft, the error
    // or the open editors.
    void tasksChanged();
    void remindersChanged();
    void undoChanged();
    // Kept apart from timersChanged, so a listener can refresh time texts without rebuilding the
    // list.
    void nowChanged();
    void heightsChanged();
    void focusRequested();

protected:
    // Qt calls this only for objects on which this model was installed as a filter. Returning true
    // stops the event before it reaches the watched object, so events of no interest must return
    // false or go to the base class.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sends with the account generation kept; `handler` runs only within it.
    void sendGuarded(const QString &action, const QVariantMap &arguments, ReplyHandler handler);
    // The handler may be left out, which gives an empty function; it must be tested before it is
    // called.
    void sendBare(const QString &action, const QVariantMap &arguments, ReplyHandler handler = {});
    QString filled(const QString &key, const QString &placeholder, const QString &value) const;
    void updateTicker();
    void stopTicker();
    void sendComplete(const PanelTask &task);
    void showAddedNotice(const QString &title);
    void cancelUndo(PanelTab tab);
    void setNow(qint64 ms);
    void setTimerError(const std::optional<QString> &text);
    void setTaskError(const std::optional<QString> &text);
    void setReminderError(const std::optional<QString> &text);
    void closeLeftTab(PanelTab left);
    // The pointer is borrowed and must not be kept: replacing _timers ends the life of its
    // elements. Check for null, since an id remembered from an earlier push may no longer be
    // listed.
    const MenuBarTimer *pushedTimer(const QString &id) const;
    QDateTime localNow() const;
    // Not const, because a lookup may have to add to the formatter cache. The returned reference
    // is valid only while its cache entry, or another shared owner, exists.
    icu::DateFormat &templateFormatter(const QString &skeleton);
    icu::DateFormat &timeFormatter();

    // Both are references, so the clock and the settings must outlive this object and cannot be
    // swapped later.
    Clock &_clock;
    QSettings &_settings;

    QHash<QString, QString> _labels;
    bool _rtl = false;
    QString _lang = QStringLiteral("en");
    bool _signedIn = false;

    QList<MenuBarTimer> _timers;
    QList<MenuBarLabel> _focusLabels;
    std::optional<QString> _shownId;
    // A set does not count: marking the same key twice leaves one entry, and one removal clears it
    // even if a second request is still running.
    QSet<QString> _busy;
    std::optional<QString> _timerError;
    std::optional<PanelTimerDraft> _timerDraft;
    bool _savingTimerDraft = false;
    // These ids are independent of each other, so the types allow several to be set at once. Any
    // rule that opening one closes another has to be kept by the code that sets them.
    std::optional<QString> _confirmDeleteTimerId;
    std::optional<QString> _labelPickTimerId;
    std::optional<QString> _confirmDeleteLabelId;
    bool _quickBusy = false;
    bool _showAllIdle = false;
    std::optional<QString> _recentTimerId;
    std::optional<PanelUndo> _timerUndo;

    QList<PanelTask> _tasks;
    // Held as its own number rather than taken from _tasks.size(), so it can exceed the list when
    // only some tasks are pushed.
    qint64 _taskTotal = 0;
    qint64 _doneToday = 0;
    QString _doneTodayLabel;
    QList<PanelTaskList> _taskLists;
    QString _taskListId;
    QString _taskDraft;
    std::optional<QString> _taskError;
    QSet<QString> _completing;
    std::optional<PanelUndo> _taskUndo;
    std::optional<QString> _editingTaskId;
    // Has meaning only while _editingTaskId holds an id; an empty text alone does not say that no
    // edit is open.
    QString _editingTaskText;
    std::optional<QString> _datePickTaskId;
    // A default QDate is null and not valid, so it must be set before it is shown or sent.
    QDate _datePickValue;
    std::optional<PanelFocusConfirm> _focusConfirm;
    std::optional<QString> _lastAddedTaskId;
    std::optional<QString> _addedNotice;

    PanelStudyReminder _study;
    QList<PanelReminder> _reminders;
    QString _permission = QStringLiteral("notDetermined");
    qint64 _maxReminders = 20;
    std::optional<PanelReminderDraft> _reminderDraft;
    std::optional<QString> _reminderError;
    std::optional<PanelUndo> _reminderUndo;

    PanelTab _tab = PanelTab::timers;
    bool _pinned = false;
    qint64 _now = 0;
    // Starting sizes until the view reports its own. With 200 held, a measured 200.5 counts as
    // noise, while 200.6 is a change.
    double _panelHeight = 200;
    double _bodyHeight = 120;
    double _chromeHeight = 136;
    int _focusRequest = 0;

    bool _visible = false;
    ClockTimerId _ticker = 0;
    bool _menuTracking = false;
    // Several completions can wait at once, one timer for each key. Inserting under a key already
    // present overwrites its timer id, so the earlier timer must be cancelled first or it can no
    // longer be reached from here.
    QHash<QString, ClockTimerId> _pendingCompletes;
    QHash<int, ClockTimerId> _undoWork;
    ClockTimerId _addedNoticeWork = 0;
    // There is room for one waiting send, so scheduling another means cancelling this one first,
    // or both would fire.
    ClockTimerId _studyWork = 0;
    bool _savingDraft = false;
    // A request sent at generation 3 whose reply arrives at 4 no longer matches, and its handler
    // is skipped. The number must therefore change whenever the account's state is dropped, and
    // must not return to an earlier value.
    qint64 _accountGen = 0;
    // QHash needs values it can copy, which unique_ptr does not allow, hence shared_ptr. The
    // formatters live on the heap, so a reference to one survives the table growing but not the
    // removal of its last owner.
    QHash<QString, std::shared_ptr<icu::DateFormat>> _formatters;
};

}  // namespace quillory::runner
