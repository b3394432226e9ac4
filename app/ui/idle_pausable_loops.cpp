/*
 * A list of looping animations is switched as a group by an activity flag: loops start when it
 * goes on, and settle at their rest value or stop when it goes off. The gate signals real changes
 * only, and the list connects to it once, with the first loop registered.
 */
#include "ui/idle_pausable_loops.h"

#include "ui/animation_controller.h"

namespace quillory {

IdleActivity &IdleActivity::instance() {
    static IdleActivity gate;
    return gate;
}

void IdleActivity::setActive(bool active) {
    if (active == _active) return;
    _active = active;
    Q_EMIT activeChanged(active);
}

IdlePausableLoops::IdlePausableLoops(QObject *parent, IdleActivity &gate) : QObject(parent), _gate(gate) {}

void IdlePausableLoops::idleLoop(AnimationController *controller, std::function<void()> start,
                                 std::optional<qreal> rest) {
    if (!controller) return;
    if (!_listening) {
        connect(&_gate, &IdleActivity::activeChanged, this, &IdlePausableLoops::onGateChanged);
        _listening = true;
    }
    Loop loop{controller, std::move(start), rest};
    // One entry per controller: a second one would start the same animation twice on return.
    bool replaced = false;
    for (Loop &l : _loops) {
        if (l.controller == controller) {
            l = loop;
            replaced = true;
            break;
        }
    }
    if (!replaced) _loops.append(loop);
    if (_gate.isActive()) {
        if (loop.start) loop.start();
    } else if (rest) {
        // Registered while idle, the loop jumps to its rest value; only a loop caught by a later
        // change glides there.
        controller->setValue(*rest);
    }
}

void IdlePausableLoops::cancelIdleLoop(AnimationController *controller) {
    _loops.removeIf([controller](const Loop &l) { return l.controller == controller; });
}

void IdlePausableLoops::onGateChanged(bool active) {
    // A start callback may register or cancel loops: work on a copy.
    const QList<Loop> loops = _loops;
    for (const Loop &loop : loops) {
        AnimationController *c = loop.controller;
        // A controller deleted since it was registered reads as null, while its entry stays in the
        // list.
        if (!c) continue;
        if (active) {
            if (loop.start) loop.start();
        } else if (!loop.rest) {
            c->stop();
        } else {
            c->animateTo(*loop.rest, 300, Curves::linear());
        }
    }
}

}  // namespace quillory
