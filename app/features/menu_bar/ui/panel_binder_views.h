#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quillory {

class MenuBarModule;
class FocusProvider;

// The main-window side of the menu-bar panel's binder: the pages it opens
// and the undo offer it makes.

// The top route's name of the root navigator; empty without one.
QString panelTopRouteName();
// Pushes the focus screen as "/menu-bar/focus" unless a focus screen shows
// or that route is already on top.
void openPanelFocusSection(MenuBarModule &context, FocusProvider &focus);
// Pushes the todo page as "/menu-bar/tasks" unless it is already on top.
void openPanelTasksSection(MenuBarModule &context);
// A floating bar over the main window with the message and the undo action,
// replacing the one showing.
void offerPanelUndo(QWidget *context, const QString &message, const QString &actionTitle, std::function<void()> undo);

}  // namespace quillory
