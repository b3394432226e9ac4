#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "features/focus/focus_label.model.h"
#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_style.h"

class QWidget;

namespace quillory {

class FocusProvider;

// What goes with a deleted timer or label: only the item, or its recorded time too.
enum class FocusDeleteChoice { keepTime, withTime };

QString focusDeleteChoiceName(FocusDeleteChoice choice);

// Asks which; opens on `keepTime`. None when cancelled or dismissed.
QCoro::Task<std::optional<FocusDeleteChoice>> showFocusDeleteChoice(QWidget *context, QString name,
                                                                    FocusPalette palette, QString title);
// True when the timer (or label) went. With its time, the server clears the
// sessions first; a failed clear deletes nothing.
QCoro::Task<bool> deleteFocusTimerAsking(QWidget *context, FocusProvider &focus, FocusPalette palette,
                                         FocusTimer timer);
QCoro::Task<bool> deleteFocusLabelAsking(QWidget *context, FocusProvider &focus, FocusPalette palette,
                                         FocusLabel label);

}  // namespace quillory
