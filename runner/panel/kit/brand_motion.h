#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "utils/clock_fwd.h"

class QScrollArea;
class QWidget;

namespace quillory::runner {

// A value eased from one end to the other on the panel's clock (out-cubic),
// in frames of about 16 ms, so tests step it with their manual clock. With
// reduced motion asked for it jumps to its end at once.
class BrandEase : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFrameMs = 16;

    BrandEase(Clock &clock, qint64 durationMs, QObject *parent = nullptr);
    ~BrandEase() override;

    void run(qreal from, qreal to, std::function<void(qreal)> apply);
    void stop();
    bool running() const { return _frame != 0; }
    static qreal outCubic(qreal t);

private:
    void step();

    Clock &_clock;
    qint64 _durationMs;
    qint64 _started = 0;
    qreal _from = 0;
    qreal _to = 0;
    std::function<void(qreal)> _apply;
    ClockTimerId _frame = 0;
};

// Brings `target` into the enclosing scroll area's view with the least
// movement; eased over `durationMs` unless reduced motion is asked for or
// `durationMs` is 0. Nothing moves when `target` is gone or not in a scroll area.
void brandScrollTo(QWidget *target, Clock &clock, qint64 durationMs);

}  // namespace quillory::runner
