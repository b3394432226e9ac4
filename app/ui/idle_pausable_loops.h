#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace quillory {

class AnimationController;

// Whether the user is at the machine, as the loops see it. The idle gate
// drives it (connect its change of `active` to `setActive`); until then it
// stays active.
class IdleActivity : public QObject {
    Q_OBJECT
public:
    static IdleActivity &instance();
    bool isActive() const { return _active; }
    void setActive(bool active);

Q_SIGNALS:
    void activeChanged(bool active);

private:
    bool _active = true;
};

// Rests a view's endless decorative animations while the user is away and
// starts them again on return. Owned by the view (parent); deleting it ends
// the relation with the gate and forgets every loop.
class IdlePausableLoops : public QObject {
    Q_OBJECT
public:
    explicit IdlePausableLoops(QObject *parent = nullptr, IdleActivity &gate = IdleActivity::instance());

    // Registers (or replaces) the loop of `controller`. `start` starts it
    // (typically a repeat); `rest` is where it settles while idle (absent:
    // it freezes where it stands).
    void idleLoop(AnimationController *controller, std::function<void()> start, std::optional<qreal> rest = {});
    void cancelIdleLoop(AnimationController *controller);
    int loopCount() const { return int(_loops.size()); }

private:
    struct Loop {
        QPointer<AnimationController> controller;
        std::function<void()> start;
        std::optional<qreal> rest;
    };
    void onGateChanged(bool active);

    IdleActivity &_gate;
    bool _listening = false;
    QList<Loop> _loops;
};

}  // namespace quillory
