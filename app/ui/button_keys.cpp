/*
 * Lets the keyboard trigger buttons and hand-drawn controls: ButtonKeys turns Enter and Return
 * into a click on a focused button, and KeyZone runs its action for the keys isActivationKey
 * accepts.
 */
#include "ui/button_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace quillory {

bool isActivationKey(const QKeyEvent *event) {
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, so that one is let through.
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat() &&
           !(event->modifiers() & ~Qt::KeypadModifier);
}

bool ButtonKeys::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Space is left to the button itself, which already answers it.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat() ||
        (key->modifiers() & ~Qt::KeypadModifier))
        return QObject::eventFilter(watched, event);
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
        return QObject::eventFilter(watched, event);
    button->click();
    return true;
}

KeyZone::KeyZone(QWidget *parent, const QString &objectName, std::function<void()> action)
    : QWidget(parent), _action(std::move(action)) {
    setObjectName(objectName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
}

void KeyZone::keyPressEvent(QKeyEvent *event) {
    if (!isActivationKey(event) || !_action) return QWidget::keyPressEvent(event);
    event->accept();
    // The action may take this zone away (the control rebuilds or hides it).
    const std::function<void()> action = _action;
    // Running the copy keeps the function alive even if the call deletes this zone; no member may
    // be touched after it.
    action();
}

}  // namespace quillory
