#pragma once

#include <QObject>

namespace quillory {

// Whether an on-screen keyboard is up. Desktops have none, so it stays false
// unless something (a test, a future touch platform) says otherwise.
class KeyboardVisibility : public QObject {
    Q_OBJECT
public:
    static KeyboardVisibility &instance();

    bool isVisible() const { return _visible; }
    void setVisible(bool visible);

Q_SIGNALS:
    void changed(bool visible);

private:
    using QObject::QObject;
    bool _visible = false;
};

}  // namespace quillory
