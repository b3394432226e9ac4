#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

#include "config/look_fwd.h"
#include "features/productivity/focus/focus_timer.model.h"

class QWidget;

namespace quillory {

class AppContext;
class AppLocalizations;
class FocusProvider;

// The colours and type of the focus views: the papercraft look (light paper)
// or the dark look of every other theme.
struct FocusPalette {
    bool paper = false;
    bool rtl = false;
    QString font;

    static FocusPalette of(AppContext &context);
    static FocusPalette make(bool paper, bool rtl, const QString &languageCode);

    // Puts `widget` under the palette's direction and font (sheets, menus and
    // dialogs that leave the screen's own tree).
    void wrap(QWidget *widget) const;

    // The theme roles these getters read.
    const ThemeRoles &roles() const;
    QColor brand() const;
    QColor text() const;
    QColor dim() const;
    QColor faint() const;
    QColor tile() const;
    QColor tileBorder() const;
    QColor field() const;
    QColor track() const;
    QColor sheetBorder() const;
    // Dialogs and pop-up menus.
    QColor dialogBackground() const;
    // The clock digits of tiles, the chip and the face.
    QString clockFont() const;

    // The solid accent and its lighter end.
    std::pair<QColor, QColor> phaseColors(FocusKind kind, FocusPhase phase, const std::optional<QString> &color) const;
    std::pair<QColor, QColor> ringColors(const FocusTimer &timer) const;
    QColor accentOf(const FocusTimer &timer) const;
};

// `color` lightened `amount` (0..1) of the way towards white.
QColor focusMixWhite(const QColor &color, double amount);
// `color` with alpha `opacity` (0..1).
QColor focusAlpha(const QColor &color, double opacity);

// Durations and clocks.
QString formatFocusDuration(const AppLocalizations &l, qint64 seconds);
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
QList<FocusFunName> focusFunNameList(const AppLocalizations &l);
QList<FocusFunName> focusFunNameList(const QString &joinedNames);
FocusFunName pickFocusFunName(const AppLocalizations &l, const QStringList &inUse);
FocusFunName pickFocusFunName(const QList<FocusFunName> &list, const QStringList &inUse, const QString &fallbackName);
// Creates and starts a pomodoro with a fun name; none when the controller
// refused.
QCoro::Task<std::optional<FocusTimer>> startFunPomodoro(FocusProvider &focus);

// Texts of a timer.
QString focusKindName(const AppLocalizations &l, FocusKind kind);
QString focusPhaseName(const AppLocalizations &l, FocusPhase phase);
QString focusStateLabel(const AppLocalizations &l, const FocusTimer &timer);
QString focusKindSummary(const AppLocalizations &l, const FocusTimer &timer);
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

// The current message catalogue; the English one while none is installed.
const AppLocalizations &focusTexts();

}  // namespace quillory
