#pragma once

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

}  // namespace quillory
