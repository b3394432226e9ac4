#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_style.h"

class QVBoxLayout;

namespace quillory {

class FocusModule;

class FocusProvider;
class FocusSheetList;
class FocusTickerMixin;

// The picker's answer; no id asks for a new timer.
struct FocusTimerPick {
    std::optional<QString> timerUgid;
    bool operator==(const FocusTimerPick &) const = default;
};

// Running, then paused, then idle; within each the latest edited first, then
// the input's own order. The input is left as it is.
QList<FocusTimer> focusPickerOrder(const QList<FocusTimer> &timers);

// "Which timer?": a row per timer in picker order and the new-timer row.
// Keeps the controller ticking while shown, so running clocks advance.
class FocusTimerPickerSheet : public QWidget {
public:
    FocusTimerPickerSheet(FocusProvider &focus, const FocusPalette &palette, QWidget *parent = nullptr);
    ~FocusTimerPickerSheet() override;

    FocusTickerMixin *ticker() const { return _ticker; }
    // The timer ids of the rows, top to bottom.
    QStringList rowIds() const { return _rowIds; }

private:
    void _rebuild();
    QWidget *_row(const FocusTimer &timer);
    QWidget *_newRow();

    QPointer<FocusProvider> _focus;
    FocusPalette _palette;
    FocusTickerMixin *_ticker;
    std::unique_ptr<FocusSheetList> _sheet;
    QWidget *_rows;
    QVBoxLayout *_list;
    std::optional<FocusListKey> _built;
    QStringList _rowIds;
};

// None when dismissed.
QCoro::Task<std::optional<FocusTimerPick>> showFocusTimerPicker(QWidget *context, FocusModule &app);

// Lets the user pick a timer (or make one) and starts it on the todo; opens
// the focus screen on it with a "Focusing on" toast. A timer already on this
// todo is neither asked about nor restarted.
QCoro::Task<void> focusOnTask(QWidget *context, FocusModule &app, std::optional<QString> labelUgid, QString title,
                              QString todoUgid);

}  // namespace quillory
