#pragma once

#include <QObject>

namespace quillory {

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
