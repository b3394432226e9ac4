#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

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

// One zone of a control drawn by hand (a pill with two or three tap zones),
// as the keyboard reaches it: a transparent child over the zone that Tab
// focuses (the mouse stays with the control, which handles its own taps)
// and that runs the zone's action on Enter, Return or Space. The app's
// focus ring draws around it.
class KeyZone : public QWidget {
public:
    KeyZone(QWidget *parent, const QString &objectName, std::function<void()> action);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> _action;
};

}  // namespace quillory
