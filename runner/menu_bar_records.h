#pragma once

#include <QString>
#include <QVariant>
#include <limits>
#include <optional>

namespace quillory::runner {

// One timer as the UI program last pushed it; lenient: a field that is
// missing or of another kind takes its default.
struct MenuBarTimer {
    QString id;
    QString label;
    QString name;
    QString emoji;
    std::optional<QString> color;
    bool countdown = true;
    QString kind;
    QString state;
    std::optional<double> anchorMs;
    double frozenMs = 0;
    double totalMs = 0;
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
    double usedAtMs = 0;

    // Nothing when the map has no text "id".
    static std::optional<MenuBarTimer> fromMap(const QVariant &value);

    bool running() const { return state == QLatin1String("running"); }
    bool idle() const { return state == QLatin1String("idle"); }
    // Milliseconds shown at `nowMs` (not floored).
    double timeAt(double nowMs) const;
    // Milliseconds until the shown text next changes; infinity when it
    // does not change by itself.
    double msToNextChange(double nowMs) const;

    bool operator==(const MenuBarTimer &) const = default;
};

struct MenuBarLabel {
    QString id;
    QString name;
    std::optional<QString> color;

    // Nothing unless "id" is a non-empty text.
    static std::optional<MenuBarLabel> fromMap(const QVariant &value);
    bool operator==(const MenuBarLabel &) const = default;
};

struct AudioState {
    QString title;
    bool playing = false;
    bool hasNext = false;
    bool hasPrevious = false;
};

inline constexpr double kNever = std::numeric_limits<double>::infinity();

// "m:ss" below an hour, "h:mm:ss" from there; a countdown rounds up to the
// second, a count-up down. Negative or not-finite times read 0:00; times
// beyond a 64-bit count of seconds are capped there.
QString formatTime(double ms, bool countdown);

}  // namespace quillory::runner
