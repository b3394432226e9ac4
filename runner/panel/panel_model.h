#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <array>
#include <functional>
#include <optional>

#include "channels/menu_bar_actions.h"
#include "menu_bar_records.h"
#include "panel/panel_dates.h"
#include "panel/panel_records.h"
#include "panel/reminders/panel_reminders.h"
#include "panel/tasks/panel_tasks.h"
#include "panel/timers/panel_timers.h"
#include "utils/clock_fwd.h"

class QSettings;

namespace quillory::runner {

// The menu-bar panel's state: the runner's copy of what the UI program last
// pushed, the panel's own open editors and questions, and the one route of
// the user's changes back to the UI program. Nothing here changes pushed
// data itself; every change is a request and the next push redraws. The
// model keeps what the whole panel shares (labels, session, tab, pin,
// undo toasts, heights); each tab's state and requests are its section.
class PanelModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kTabKey = QStringLiteral("quillory.panel.tab");
    static inline const QString kPinnedKey = QStringLiteral("quillory.panel.pinned");
    static constexpr qint64 kUndoMs = 5000;

    using Reply = std::optional<QVariantMap>;
    using ReplyHandler = std::function<void(Reply)>;
    using Send = std::function<void(const QString &action, const QVariantMap &arguments, ReplyHandler reply)>;

    // `settings` keeps the tab and the pin; `clock` times every delay.
    PanelModel(Clock &clock, QSettings &settings, QObject *parent = nullptr);
    ~PanelModel() override;

    // Filled in once by the panel controller.
    Send send;
    std::function<void(std::optional<QString>)> onOpenApp = [](std::optional<QString>) {};
    std::function<void()> onQuit = [] {};
    std::function<void(const QString &)> onShowInMenuBar = [](const QString &) {};
    std::function<void(bool)> onPinnedChanged = [](bool) {};
    std::function<void()> onOpenNotificationSettings = [] {};

    // ---- the sections
    PanelTimers &timerTab() { return _timerTab; }
    const PanelTimers &timerTab() const { return _timerTab; }
    PanelTasks &taskTab() { return _taskTab; }
    const PanelTasks &taskTab() const { return _taskTab; }
    PanelReminders &reminderTab() { return _reminderTab; }
    const PanelReminders &reminderTab() const { return _reminderTab; }

    // ---- the pushes
    void setTimers(const QList<MenuBarTimer> &timers, const std::optional<QString> &shownId,
                   const QList<MenuBarLabel> &labels);
    void setTasks(const QVariantMap &payload);
    void setReminders(const QVariantMap &payload);

    // ---- core
    void setLabels(const QHash<QString, QString> &labels, bool rtl, const std::optional<QString> &lang);
    QString label(const QString &key) const;
    const QHash<QString, QString> &labels() const { return _labels; }
    bool rtl() const { return _rtl; }
    const QString &lang() const { return _lang; }
    bool signedIn() const { return _signedIn; }
    // From the session push: turning false drops the account's editing.
    void setSignedIn(bool signedIn);

    std::optional<QString> refusal(const Reply &reply) const;
    std::optional<PanelUndo> undo() const;
    std::optional<PanelUndo> undoOf(PanelTab tab) const;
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
    qint64 now() const { return _now; }
    // The clock the model times its delays with; views defer on it too.
    Clock &clock() const { return _clock; }
    void reset();
    void clearAccountState();

    double panelHeight() const { return _heights[0]; }
    double bodyHeight() const { return _heights[1]; }
    double chromeHeight() const { return _heights[2]; }
    // Measured heights from the view; changes of 0.5 or less are noise.
    void reportHeights(double panel, double body, double chrome);
    int focusRequest() const { return _focusRequest; }
    // Asks the Tasks tab to focus its add-task field.
    void requestFocus();
    // Before the process ends: completions still in their grace period go
    // now. Whether any answer is still awaited.
    bool flushForQuit();

Q_SIGNALS:
    void labelsChanged();
    void sessionChanged();
    void tabChanged();
    void pinnedChanged();
    void timersChanged();
    void tasksChanged();
    void remindersChanged();
    void undoChanged();
    void nowChanged();
    void heightsChanged();
    void focusRequested();
    // The last completion sent has its answer.
    void completesSettled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class PanelTimers;
    friend class PanelTasks;
    friend class PanelReminders;
    friend struct PanelModelTestAccess;

    // Sends with the account generation kept; `handler` runs only within it.
    void sendGuarded(MenuBarActionKind action, const QVariantMap &arguments, ReplyHandler handler);
    void sendBare(MenuBarActionKind action, const QVariantMap &arguments, ReplyHandler handler = {});
    // One action's record.
    template <class Message>
    void sendGuarded(const Message &message, ReplyHandler handler) {
        sendGuarded(message.action, message.toMap(), std::move(handler));
    }
    template <class Message>
    void sendBare(const Message &message, ReplyHandler handler = {}) {
        sendBare(message.action, message.toMap(), std::move(handler));
    }
    void setUndo(const std::optional<PanelUndo> &record, PanelTab tab);
    void cancelUndo(PanelTab tab);
    // Takes the tab's undo record, its toast and its timeout away.
    std::optional<PanelUndo> popUndo(PanelTab tab);
    void setNow(qint64 ms);
    void closeLeftTab(PanelTab left);

    Clock &_clock;
    QSettings &_settings;

    QHash<QString, QString> _labels;
    bool _rtl = false;
    QString _lang = QStringLiteral("en");
    bool _signedIn = false;

    PanelTab _tab = PanelTab::timers;
    bool _pinned = false;
    qint64 _now = 0;
    // Panel, body and chrome.
    std::array<double, 3> _heights{200, 120, 136};
    int _focusRequest = 0;
    bool _visible = false;
    bool _menuTracking = false;
    // One record and its timeout per tab.
    std::array<std::optional<PanelUndo>, 3> _undos;
    QHash<int, ClockTimerId> _undoWork;
    qint64 _accountGen = 0;

    PanelDates _dates;
    PanelTimers _timerTab;
    PanelTasks _taskTab;
    PanelReminders _reminderTab;
};

}  // namespace quillory::runner
