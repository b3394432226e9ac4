#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace quillory {

// The records of the "quillory/menu_bar" channel, one per message, shared by
// the App (which writes them) and the runner (which reads them). `toMap`
// gives the channel map; `fromMap` is lenient: a field that is missing or of
// another kind takes its default, a real where a whole number belongs is cut
// toward zero, and a number sent as text counts as missing.

enum class MenuBarTimerMode { countdown, stopwatch };
enum class MenuBarTimerKind { pomodoro, stopwatch, countdown };
enum class MenuBarTimerState { idle, running, paused };

QString menuBarTimerModeName(MenuBarTimerMode mode);
QString menuBarTimerKindName(MenuBarTimerKind kind);
QString menuBarTimerStateName(MenuBarTimerState state);
// Exact names only.
std::optional<MenuBarTimerKind> menuBarTimerKindFromName(const QString &name);
std::optional<MenuBarTimerState> menuBarTimerStateFromName(const QString &name);

// One timer as the runner's menu bar shows it; the runner counts from the
// anchor itself, so a running timer's snapshot does not age.
struct MenuBarTimer {
    QString id;
    QString label;
    MenuBarTimerMode mode = MenuBarTimerMode::countdown;
    bool running = false;
    std::optional<qint64> anchorEpochMs;
    qint64 frozenMs = 0;
    QString name;
    QString emoji;
    std::optional<QString> color;
    MenuBarTimerKind kind = MenuBarTimerKind::pomodoro;
    MenuBarTimerState state = MenuBarTimerState::idle;
    qint64 totalMs = 0;
    QString phase;
    qint64 round = 0;
    qint64 rounds = 0;
    qint64 focusMinutes = 0;
    QString phaseKey;
    QString tagId;
    QString tagName;
    std::optional<QString> tagColor;
    QString taskId;
    QString taskTitle;
    qint64 usedAtMs = 0;

    // Tag, task and used keys only when they hold something.
    QVariantMap toMap() const;
    // Nothing without a text "id". A missing name is the label; a missing
    // kind follows the mode; a missing or unknown state follows "running"
    // (paused when not running).
    static std::optional<MenuBarTimer> fromMap(const QVariant &value);
    bool operator==(const MenuBarTimer &) const = default;
};

// A focus label the panel offers for a timer.
struct MenuBarLabel {
    QString id;
    QString name;
    std::optional<QString> color;

    QVariantMap toMap() const;
    // Nothing unless "id" is a non-empty text.
    static std::optional<MenuBarLabel> fromMap(const QVariant &value);
    bool operator==(const MenuBarLabel &) const = default;
};

// The "setTimers" message: the timers, and the labels when there are any.
struct MenuBarTimers {
    QList<MenuBarTimer> timers;
    QList<MenuBarLabel> labels;

    QVariantMap toMap() const;
    // Maps without a readable id are left out; a list holding anything but
    // maps reads as empty.
    static MenuBarTimers fromMap(const QVariant &value);
    bool operator==(const MenuBarTimers &) const = default;
};

// ---- "setTasks": the panel's open tasks of one list, and every list.

struct MenuBarTask {
    QString id;
    QString title;
    qint64 priority = 0;
    std::optional<QString> dueDate;  // yyyy-MM-dd
    std::optional<qint64> dueDays;   // from today; negative: past
    bool overdue = false;

    QVariantMap toMap() const;
    // Nothing without a text "id".
    static std::optional<MenuBarTask> fromMap(const QVariant &value);
    bool operator==(const MenuBarTask &) const = default;
};

struct MenuBarTaskList {
    QString id;  // empty for the default list
    QString name;
    qint64 count = 0;

    QVariantMap toMap() const;
    static std::optional<MenuBarTaskList> fromMap(const QVariant &value);
    bool operator==(const MenuBarTaskList &) const = default;
};

struct MenuBarTasks {
    QList<MenuBarTask> items;
    qint64 total = 0;
    qint64 doneToday = 0;
    QString doneTodayLabel;
    QList<MenuBarTaskList> lists;
    QString listId;

    QVariantMap toMap() const;
    // Entries that are not readable records are left out; a missing total
    // is the number of items.
    static MenuBarTasks fromMap(const QVariant &value);
    bool operator==(const MenuBarTasks &) const = default;
};

// ---- "setReminders": the study reminder and the user's own reminders.

struct MenuBarStudyReminder {
    bool enabled = false;
    int hour = 10;
    int minute = 30;
    bool operator==(const MenuBarStudyReminder &) const = default;
};

// Weekdays count 1 = Monday … 7 = Sunday.
struct MenuBarReminder {
    QString id;
    QString text;
    QString freq = QStringLiteral("daily");  // daily, weekly or monthly
    qint64 hour = 9;
    qint64 minute = 0;
    std::optional<qint64> weekday;
    std::optional<qint64> day;
    bool enabled = true;

    QVariantMap toMap() const;
    // Nothing without a text "id".
    static std::optional<MenuBarReminder> fromMap(const QVariant &value);
    bool operator==(const MenuBarReminder &) const = default;
};

struct MenuBarReminders {
    MenuBarStudyReminder study;
    QList<MenuBarReminder> items;
    QString permission = QStringLiteral("notDetermined");
    qint64 max = 20;

    QVariantMap toMap() const;
    // Entries that are not readable records are left out.
    static MenuBarReminders fromMap(const QVariant &value);
    bool operator==(const MenuBarReminders &) const = default;
};

// ---- "setAudio": the audio item, or {"visible": false} when none.

struct MenuBarAudio {
    QString title;
    bool playing = false;
    bool hasNext = false;
    bool hasPrevious = false;

    static QVariantMap toMessage(const std::optional<MenuBarAudio> &audio);
    // Nothing unless "visible" is true.
    static std::optional<MenuBarAudio> fromMap(const QVariant &value);
    bool operator==(const MenuBarAudio &) const = default;
};

// ---- "setSession": whether an account is signed in.

struct MenuBarSession {
    bool signedIn = false;

    QVariantMap toMap() const;
    // Signed out unless "signedIn" is true.
    static MenuBarSession fromMap(const QVariant &value);
    bool operator==(const MenuBarSession &) const = default;
};

// ---- "setLabels": the menu's and the panel's texts in the App's language
// (its code under "lang") and the direction.

struct MenuBarLabelTable {
    QHash<QString, QString> texts;
    bool rtl = false;

    QVariantMap toMap() const;
    // Texts that are empty or not texts are left out, and so is "rtl".
    static MenuBarLabelTable fromMap(const QVariant &value);
    std::optional<QString> lang() const;
    bool operator==(const MenuBarLabelTable &) const = default;
};

}  // namespace quillory
