#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

using Json = nlohmann::ordered_json;

enum class MenuBarTimerMode { countdown, stopwatch };
enum class MenuBarTimerKind { pomodoro, stopwatch, countdown };
enum class MenuBarTimerState { idle, running, paused };
enum class MenuBarTimerAction { pause, resume, stop, start, skip };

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

    // The channel map, keys in declaration order; tag, task and used keys
    // only when they hold something.
    Json toMap() const;
    bool operator==(const MenuBarTimer &) const = default;
};

// A label as the runner sees it.
struct MenuBarLabel {
    QString id;
    QString name;
    std::optional<QString> color;
    bool operator==(const MenuBarLabel &) const = default;
};

}  // namespace quillory
