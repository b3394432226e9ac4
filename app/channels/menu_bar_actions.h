#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

#include "channels/menu_bar_messages.h"

namespace quillory {

// The "onAction" calls of the "quillory/menu_bar" channel, which the runner
// sends and the App serves: the action's name travels under "action" next to
// its arguments, and the App answers with a reply map.

enum class MenuBarActionKind {
    panelShown,
    openApp,
    taskAdd,
    taskList,
    taskComplete,
    taskUndo,
    taskUpdate,
    taskDelete,
    taskFocus,
    timerPause,
    timerResume,
    timerStop,
    timerStart,
    timerSkip,
    timerQuick,
    timerCreate,
    timerUpdate,
    timerDelete,
    timerRestore,
    timerLabel,
    labelDelete,
    reminderSave,
    reminderToggle,
    reminderDelete,
    reminderUndo,
    studyReminderSet,
    audioToggle,
    audioNext,
    audioPrevious,
    audioClose,
};

QString menuBarActionName(MenuBarActionKind kind);
// Exact names only.
std::optional<MenuBarActionKind> menuBarActionFromName(const QString &name);

// One call as it arrives: the action, and its arguments for the action's own
// record below to read; `fromMap` takes the action out.
struct MenuBarAction {
    MenuBarActionKind kind = MenuBarActionKind::panelShown;
    QVariantMap arguments;

    static QString actionKey();
    static QString idKey();
    // The arguments with "action" added.
    QVariantMap toMap() const;
    // Nothing unless "action" is the exact name of an action.
    static std::optional<MenuBarAction> fromMap(const QVariant &value);
    bool operator==(const MenuBarAction &) const = default;
};

// ---- The arguments of each action. `toMap` gives the arguments (the action
// is added by the sender); `fromMap` gives nothing when the App must refuse
// the call: a needed field missing or of another kind, or a number that is
// not finite or beyond 64 bits. Otherwise it is lenient: an optional field of
// another kind is missing, and a real where a whole number belongs is cut
// toward zero.

// The actions that name one row by its id: a task, timer, label or reminder.
struct MenuBarItemAction {
    MenuBarActionKind action = MenuBarActionKind::taskComplete;
    QString id;

    QVariantMap toMap() const;
    static std::optional<MenuBarItemAction> fromMap(MenuBarActionKind action, const QVariantMap &arguments);
    bool operator==(const MenuBarItemAction &) const = default;
};

// "openApp": the App comes to the front, at a section when one is named.
struct MenuBarOpenApp {
    static constexpr MenuBarActionKind action = MenuBarActionKind::openApp;
    std::optional<QString> section;  // "tasks" or "timers"

    QVariantMap toMap() const;
    // A section of another kind than text is refused.
    static std::optional<MenuBarOpenApp> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarOpenApp &) const = default;
};

struct MenuBarTaskAdd {
    static constexpr MenuBarActionKind action = MenuBarActionKind::taskAdd;
    QString title;

    QVariantMap toMap() const;
    // A missing title is empty; one of another kind is refused.
    static std::optional<MenuBarTaskAdd> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarTaskAdd &) const = default;
};

// "taskList": the list the panel shows; none is the default list.
struct MenuBarListChoice {
    static constexpr MenuBarActionKind action = MenuBarActionKind::taskList;
    std::optional<QString> listId;

    // Sent as "id", empty for the default list.
    QVariantMap toMap() const;
    static std::optional<MenuBarListChoice> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarListChoice &) const = default;
};

// "taskUpdate": what is missing stays as it is.
struct MenuBarTaskUpdate {
    static constexpr MenuBarActionKind action = MenuBarActionKind::taskUpdate;
    QString id;
    std::optional<QString> title;
    std::optional<QString> dueDate;  // "" (none), "today", "tomorrow" or yyyy-MM-dd
    std::optional<qint64> priority;

    QVariantMap toMap() const;
    static std::optional<MenuBarTaskUpdate> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarTaskUpdate &) const = default;
};

// "taskFocus": the task goes on a timer, or on a new one.
struct MenuBarTaskFocus {
    static constexpr MenuBarActionKind action = MenuBarActionKind::taskFocus;
    QString id;
    std::optional<QString> timerId;  // "timer_id"
    bool newTimer = false;           // "new"

    QVariantMap toMap() const;
    static std::optional<MenuBarTaskFocus> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarTaskFocus &) const = default;
};

// "timerQuick": start a timer of a kind, reusing a quick one when it can.
struct MenuBarQuickTimer {
    static constexpr MenuBarActionKind action = MenuBarActionKind::timerQuick;
    MenuBarTimerKind kind = MenuBarTimerKind::pomodoro;
    std::optional<qint64> minutes;

    QVariantMap toMap() const;
    // An unknown kind is refused.
    static std::optional<MenuBarQuickTimer> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarQuickTimer &) const = default;
};

struct MenuBarTimerCreate {
    static constexpr MenuBarActionKind action = MenuBarActionKind::timerCreate;
    MenuBarTimerKind kind = MenuBarTimerKind::pomodoro;
    QString name;  // empty: the App picks one
    std::optional<qint64> minutes;
    bool start = false;

    QVariantMap toMap() const;
    // An unknown kind is refused.
    static std::optional<MenuBarTimerCreate> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarTimerCreate &) const = default;
};

// "timerUpdate": what is missing stays as it is.
struct MenuBarTimerUpdate {
    static constexpr MenuBarActionKind action = MenuBarActionKind::timerUpdate;
    QString id;
    std::optional<QString> name;
    std::optional<qint64> minutes;

    QVariantMap toMap() const;
    static std::optional<MenuBarTimerUpdate> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarTimerUpdate &) const = default;
};

// "timerLabel": none takes the label off.
struct MenuBarTimerLabel {
    static constexpr MenuBarActionKind action = MenuBarActionKind::timerLabel;
    QString id;
    std::optional<QString> labelId;

    // The label is sent empty when there is none.
    QVariantMap toMap() const;
    static std::optional<MenuBarTimerLabel> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarTimerLabel &) const = default;
};

// "reminderSave": a new reminder, or the one with the id.
struct MenuBarReminderSave {
    static constexpr MenuBarActionKind action = MenuBarActionKind::reminderSave;
    std::optional<QString> id;
    QString text;
    QString freq;  // daily, weekly or monthly; the App checks it
    qint64 hour = 0;
    qint64 minute = 0;
    std::optional<qint64> weekday;  // 1 = Monday … 7 = Sunday
    std::optional<qint64> day;

    QVariantMap toMap() const;
    // Refused without a text "freq" and numbers "hour" and "minute", or with
    // a "text" of another kind.
    static std::optional<MenuBarReminderSave> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarReminderSave &) const = default;
};

struct MenuBarReminderToggle {
    static constexpr MenuBarActionKind action = MenuBarActionKind::reminderToggle;
    QString id;
    bool enabled = false;

    QVariantMap toMap() const;
    static std::optional<MenuBarReminderToggle> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarReminderToggle &) const = default;
};

struct MenuBarStudyReminderSet {
    static constexpr MenuBarActionKind action = MenuBarActionKind::studyReminderSet;
    bool enabled = false;
    qint64 hour = 0;
    qint64 minute = 0;

    QVariantMap toMap() const;
    // Refused without numbers "hour" and "minute".
    static std::optional<MenuBarStudyReminderSet> fromMap(const QVariantMap &arguments);
    bool operator==(const MenuBarStudyReminderSet &) const = default;
};

// The App's answer to a call: whether it was done, the id of what it made,
// a message for the panel to show when refused, and whether the App opened
// its own editor instead.
struct MenuBarActionReply {
    bool ok = false;
    std::optional<QString> id;
    std::optional<QString> message;
    bool inApp = false;

    static MenuBarActionReply done(const std::optional<QString> &id = std::nullopt);
    static MenuBarActionReply refused(const std::optional<QString> &message = std::nullopt);

    // "id", "message" and "inApp" only when they hold something.
    QVariantMap toMap() const;
    // Lenient: "ok" is false only when it is a boolean false (a reply without
    // it is not a refusal); texts of another kind are missing.
    static MenuBarActionReply fromMap(const QVariant &value);
    bool operator==(const MenuBarActionReply &) const = default;
};

}  // namespace quillory
