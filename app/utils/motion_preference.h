#pragma once

#include <QObject>

namespace quillory {

// Whether the user asked for fewer animations. Desktops expose it in
// different places; the app reads QUILLORY_REDUCE_MOTION=1 at start, and the
// settings (or a test) set it.
class MotionPreference : public QObject {
    Q_OBJECT
public:
    static MotionPreference &instance();
    static bool reduced() { return instance()._reduced; }
    void setReduced(bool reduced);

Q_SIGNALS:
    void changed();

private:
    MotionPreference();
    bool _reduced = false;
};

}  // namespace quillory
