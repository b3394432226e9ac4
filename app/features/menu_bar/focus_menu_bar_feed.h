#pragma once

#include <QList>
#include <QString>

#include "channels/menu_bar_messages.h"

namespace quillory {

class FocusProvider;
class MenuBarService;
struct FocusTimer;

// Keeps the menu bar's timer list in step with the focus controller and
// sends the bar's timer buttons back to it; a second call does nothing.
void bindFocusToMenuBar(FocusProvider &focus, MenuBarService &service);

// The focus timers and labels as the menu bar shows them.
QList<MenuBarTimer> focusMenuBarTimers(const FocusProvider &focus);
QList<MenuBarLabel> focusMenuBarLabels(const FocusProvider &focus);
// A timer's title, with its phase and label after dots.
QString focusMenuLabel(const FocusProvider &focus, const FocusTimer &timer);

}  // namespace quillory
