#include "ui/animation_clock.h"

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <memory>

#include "utils/clock.h"

namespace quillory {

int AnimationClock::scaled(qint64 ms) const {
    return int(std::lround(std::max<qreal>(0, qreal(ms) * _scale)));
}

Clock::TimerId AnimationClock::after(qint64 ms, QObject *owner, std::function<void()> step) const {
    // The owner's end cancels the step; the step's run drops that link, so a
    // long chain leaves nothing behind on its owner.
    auto link = std::make_shared<QMetaObject::Connection>();
    const QPointer<QObject> alive(owner);
    const Clock::TimerId id = _clock->callLater(scaled(ms), [alive, link, step = std::move(step)] {
        QObject::disconnect(*link);
        if (alive) step();
    });
    *link = QObject::connect(owner, &QObject::destroyed, [clock = QPointer<Clock>(_clock), id] {
        if (clock) clock->cancel(id);
    });
    return id;
}

}  // namespace quillory
