#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

#include "features/common/ui/focus_palette.h"
#include "features/focus/focus_timer.model.h"

namespace quillory {

class FocusTexts;
class SharedTexts;
class FocusProvider;

// The accent of a phase: the solid colour and its lighter end.
std::pair<QColor, QColor> focusPhaseColors(const FocusPalette &palette, FocusKind kind, FocusPhase phase,
                                           const std::optional<QString> &color);
std::pair<QColor, QColor> focusRingColors(const FocusPalette &palette, const FocusTimer &timer);
QColor focusAccentOf(const FocusPalette &palette, const FocusTimer &timer);

// Durations and clocks.
QString formatFocusDuration(const SharedTexts &l, qint64 seconds);
// mm:ss under an hour, h:mm:ss from an hour on; `roundUp` counts a started
// second as whole.
QString formatFocusClock(qint64 ms, bool roundUp);
QString focusClockOf(const FocusTimer &timer, qint64 nowMs);

// A whole number in the language's own number format; plain digits when it
// cannot be formatted.
QString focusLocalNumber(qint64 value, const QString &languageCode);

// Input readers.
std::optional<QColor> parseFocusColor(const std::optional<QString> &text);
QString normalizeDigits(const QString &text);
std::optional<int> parseFocusMinutes(const QString &text, int max, int min);

// Playful names of quick-started timers.
struct FocusFunName {
    std::optional<QString> emoji;
    QString name;
    bool operator==(const FocusFunName &) const = default;
};
QList<FocusFunName> focusFunNameList(const SharedTexts &l);
QList<FocusFunName> focusFunNameList(const QString &joinedNames);
FocusFunName pickFocusFunName(const SharedTexts &l, const QStringList &inUse);
FocusFunName pickFocusFunName(const QList<FocusFunName> &list, const QStringList &inUse, const QString &fallbackName);
// Creates and starts a pomodoro with a fun name; none when the controller
// refused.
QCoro::Task<std::optional<FocusTimer>> startFunPomodoro(FocusProvider &focus);

// Texts of a timer.
QString focusKindName(const FocusTexts &l, FocusKind kind);
QString focusPhaseName(const FocusTexts &l, FocusPhase phase);
QString focusStateLabel(const FocusTexts &l, const FocusTimer &timer);
QString focusKindSummary(const FocusTexts &l, const FocusTimer &timer);
int focusRoundsDone(const FocusTimer &timer);
// The round within the current cycle, 1-based.
int focusCycleRound(const FocusTimer &timer);

// The value a view compares to tell whether the timer list really changed.
struct FocusListKey {
    QList<FocusTimer> timers;
    QVariant extra;
    bool operator==(const FocusListKey &other) const { return extra == other.extra && timers == other.timers; }
    bool operator!=(const FocusListKey &other) const { return !(*this == other); }
};

// The focus screens' name for FocusTexts::texts(): the installed catalogue, else English.
const FocusTexts &focusTexts();

}  // namespace quillory
