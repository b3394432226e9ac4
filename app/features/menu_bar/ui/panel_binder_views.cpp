/*
 * Opens pages and a temporary undo bar in the main window on behalf of the menu-bar panel. Both
 * page openers push onto the root navigator under a fixed route name, after checking the top route
 * so that repeated panel clicks do not stack copies. The undo bar is a child frame of the window,
 * tracked by one shared guarded pointer, and goes away on a click, after a delay or when a newer
 * offer replaces it.
 */
#include "features/menu_bar/ui/panel_binder_views.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_screen.h"
#include "features/menu_bar/menu_bar_module.h"
#include "features/todo/ui/todo_screen.h"
#include "ui/navigator.h"

namespace quillory {

namespace {

// Each name is used both for the push and for the check against the top route, so the two must
// stay the same string.
const QString kPanelFocusRoute = QStringLiteral("/menu-bar/focus");
const QString kPanelTasksRoute = QStringLiteral("/menu-bar/tasks");
constexpr int kPanelUndoMs = 5000;

// The guarded pointer turns null when the bar is destroyed, whether by deleteLater or along with
// its window, so the next offer never touches a dead frame.
QPointer<QFrame> &panelUndoBar() {
    static QPointer<QFrame> bar;
    return bar;
}

}  // namespace

QString panelTopRouteName() {
    Navigator *nav = rootNavigator();
    if (!nav || !nav->currentRoute()) return {};
    return nav->currentRoute()->name();
}

void openPanelFocusSection(MenuBarModule &context, FocusProvider &focus) {
    Navigator *nav = rootNavigator();
    // The visibility check also covers a focus screen that was opened under another route name.
    if (!nav || focus.focusScreenVisible() || panelTopRouteName() == kPanelFocusRoute) return;
    nav->push(new FocusScreen(context), kPanelFocusRoute);
}

void openPanelTasksSection(MenuBarModule &context) {
    Navigator *nav = rootNavigator();
    if (!nav || panelTopRouteName() == kPanelTasksRoute) return;
    nav->push(new TodoScreen(context), kPanelTasksRoute);
}

void offerPanelUndo(QWidget *context, const QString &message, const QString &actionTitle, std::function<void()> undo) {
    if (!context) return;
    QWidget *window = context->window();
    if (QFrame *old = panelUndoBar()) old->deleteLater();
    auto *bar = new QFrame(window);
    bar->setObjectName(QStringLiteral("panelUndoBar"));
    // The background rule selects by object name, so it has to match the name set above; labels
    // and buttons inside get their own rules.
    bar->setStyleSheet(
        QStringLiteral("#panelUndoBar{background:#323232;border-radius:10px;}"
                       "QLabel{color:white;} QPushButton{color:#8ab4f8;border:none;font-weight:bold;}"));
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(16, 8, 8, 8);
    auto *text = new QLabel(message, bar);
    // Plain text keeps a message containing something like "<b>" from being rendered as markup.
    text->setTextFormat(Qt::PlainText);
    line->addWidget(text, 1);
    auto *button = new QPushButton(actionTitle, bar);
    button->setObjectName(QStringLiteral("panelUndoAction"));
    line->addWidget(button);
    QPointer<QFrame> self = bar;
    QObject::connect(button, &QPushButton::clicked, bar, [self, undo] {
        // The undo runs first and may take the window down with the bar, hence the guarded pointer
        // afterwards.
        if (undo) undo();
        if (self) self->deleteLater();
    });
    bar->adjustSize();
    // At least 320 wide, but leaving 16 pixels on either side: a hint of 250 in a window of 1000
    // gives 320 at x 340, while a window of 300 gives 268 at x 16.
    const int width = std::min(window->width() - 32, std::max(bar->sizeHint().width(), 320));
    bar->resize(width, bar->sizeHint().height());
    bar->move((window->width() - width) / 2, window->height() - bar->height() - 24);
    bar->show();
    bar->raise();
    panelUndoBar() = bar;
    // With the bar as context the timer dies with it, so the timer of a replaced bar cannot close
    // its successor.
    QTimer::singleShot(kPanelUndoMs, bar, [self] {
        if (self) self->deleteLater();
    });
}

}  // namespace quillory
