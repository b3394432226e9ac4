#pragma once

#include <QObject>

class QKeyEvent;

namespace quillory {

// Enter, Return or Space, pressed once without other modifiers: the keys a
// control drawn by hand answers as a button does.
bool isActivationKey(const QKeyEvent *event);

// Enter and Return press the focused button, as Space does: a toolkit
// push button outside a native dialog ignores Enter. Installed on the
// application by the root view.
class ButtonKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace quillory
