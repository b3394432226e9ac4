/*
 * Gives the panel a frameless window that handles keys before its widgets do. A filter on the
 * whole application sees each key press and input-method event, ignores those of other windows,
 * and offers a key first to keyHandler and then to the editing shortcuts. Whatever neither takes
 * goes on to the widget as usual. The window also tells its owner when it loses activation.
 */
#include "panel/panel_window.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "x11_window_state.h"

namespace quillory::runner {

namespace {

// X11 key codes of a standard keyboard, for layouts of other scripts.
std::optional<char> byScanCode(quint32 code) {
    // These are positions, not characters: code 54 is the key that types c on a US layout,
    // whatever it types now. A position not listed gives no key.
    switch (code) {
        case 10:
            return '1';
        case 11:
            return '2';
        case 12:
            return '3';
        case 57:
            return 'n';
        case 25:
            return 'w';
        case 53:
            return 'x';
        case 54:
            return 'c';
        case 55:
            return 'v';
        case 38:
            return 'a';
        case 52:
            return 'z';
        default:
            return std::nullopt;
    }
}

}  // namespace

PanelWindow::PanelWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("panelWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Quillory"));
    resize(360, 200);
    qApp->installEventFilter(this);
}

PanelWindow::~PanelWindow() {
    qApp->removeEventFilter(this);
}

// The character comes first, so a Latin layout that moves letters keeps its own. On a Russian
// layout the key at code 54 reports a Cyrillic letter, fails both ranges and becomes 'c' by
// position.
std::optional<char> PanelWindow::keyOf(const QKeyEvent &event) {
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return char('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return char('a' + (key - Qt::Key_A));
    return byScanCode(event.nativeScanCode());
}

bool PanelWindow::editingShortcut(QKeyEvent &event) {
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this) return false;
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    // Ctrl alone or with Shift; Alt or Meta makes it another combination, which is left to others.
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier))) return false;
    const std::optional<char> key = keyOf(event);
    if (!key) return false;
    const bool shift = mods & Qt::ShiftModifier;
    // The three editor classes share these method names but no base class that has them, hence a
    // generic lambda. With Shift only z counts, as redo.
    const auto run = [&](auto *edit) {
        if (shift) {
            if (*key != 'z') return false;
            edit->redo();
            return true;
        }
        switch (*key) {
            case 'x':
                edit->cut();
                return true;
            case 'c':
                edit->copy();
                return true;
            case 'v':
                edit->paste();
                return true;
            case 'a':
                edit->selectAll();
                return true;
            case 'z':
                edit->undo();
                return true;
            default:
                return false;
        }
    };
    if (auto *line = qobject_cast<QLineEdit *>(focus)) return run(line);
    if (auto *text = qobject_cast<QTextEdit *>(focus)) return run(text);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) return run(plain);
    return false;
}

bool PanelWindow::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::InputMethod) return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this) return false;
    if (type == QEvent::InputMethod) {
        // Preedit text is what the input method has not committed yet; an empty one ends the
        // composition. The event still goes on to the field, which needs it.
        if (auto *input = dynamic_cast<QInputMethodEvent *>(event)) _composing = !input->preeditString().isEmpty();
        return false;
    }
    // A key reaches the filter once per widget it is offered to: take the first.
    if (widget != QApplication::focusWidget() && QApplication::focusWidget() &&
        QApplication::focusWidget()->window() == this)
        return false;
    auto *key = dynamic_cast<QKeyEvent *>(event);
    if (!key) return false;
    // True stops the key here, so the field does not also act on it, such as pasting a second
    // time.
    if (keyHandler && keyHandler(key)) return true;
    return editingShortcut(*key);
}

bool PanelWindow::event(QEvent *event) {
    if (event->type() == QEvent::WindowDeactivate) Q_EMIT deactivated();
    // Before it is mapped: a tool window still gets a taskbar button.
    if (event->type() == QEvent::Show) skipTaskbarAndPager(*this);
    return QWidget::event(event);
}

}  // namespace quillory::runner
