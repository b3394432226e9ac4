/*
 * Moves a value over time by asking the clock for one frame after another, and builds smooth
 * scrolling on that. run() applies the first value at once and books a frame; step() applies the
 * next and books again until the time is up. The pending frame's id in _frame is what stop()
 * cancels and running() reads.
 */
#include "panel/kit/brand_motion.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "ui/motion_prefs.h"
#include "utils/clock.h"

namespace quillory::runner {

BrandEase::BrandEase(Clock &clock, qint64 durationMs, QObject *parent)
    : QObject(parent), _clock(clock), _durationMs(durationMs) {}

BrandEase::~BrandEase() {
    stop();
}

qreal BrandEase::outCubic(qreal t) {
    const qreal u = 1 - std::clamp<qreal>(t, 0, 1);
    return 1 - u * u * u;
}

void BrandEase::run(qreal from, qreal to, std::function<void(qreal)> apply) {
    stop();
    _apply = std::move(apply);
    if (MotionPrefs::reduceMotion() || _durationMs <= 0 || from == to) {
        _apply(to);
        return;
    }
    _from = from;
    _to = to;
    _started = _clock.nowMs();
    _apply(from);
    QPointer<BrandEase> self = this;
    _frame = _clock.callLater(kFrameMs, [self] {
        if (self) self->step();
    });
}

void BrandEase::stop() {
    if (_frame) _clock.cancel(std::exchange(_frame, 0));
}

void BrandEase::step() {
    // This frame has fired, so its id is dropped first; after the last step running() is then
    // false.
    _frame = 0;
    // Progress comes from elapsed time, not from counted frames: 80 of 160 ms gives t = 0.5 and
    // 87.5 % of the way.
    const qreal t = qreal(_clock.nowMs() - _started) / qreal(_durationMs);
    _apply(_from + (_to - _from) * outCubic(t));
    if (t >= 1) return;
    QPointer<BrandEase> self = this;
    _frame = _clock.callLater(kFrameMs, [self] {
        if (self) self->step();
    });
}

namespace {
QScrollArea *scrollAreaOf(QWidget *w) {
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(p)) return scroll;
    return nullptr;
}
}  // namespace

void brandScrollTo(QWidget *target, Clock &clock, qint64 durationMs) {
    QScrollArea *scroll = scrollAreaOf(target);
    if (!scroll || !scroll->widget()) return;
    // Pending layout changes must be applied first, or the target's position could be stale.
    if (QLayout *layout = scroll->widget()->layout()) layout->activate();
    QScrollBar *bar = scroll->verticalScrollBar();
    const int from = bar->value();
    // This jump finds the end position. It stands if no easing is wanted; otherwise the bar goes
    // back to its start below.
    scroll->ensureWidgetVisible(target, 0, 0);
    const int to = bar->value();
    if (durationMs <= 0 || from == to) return;
    bar->setValue(from);
    // One ease per scroll area: a newer scroll takes over from an older one.
    auto *ease = scroll->findChild<BrandEase *>(QStringLiteral("brand-scroll-ease"), Qt::FindDirectChildrenOnly);
    if (!ease) {
        ease = new BrandEase(clock, durationMs, scroll);
        ease->setObjectName(QStringLiteral("brand-scroll-ease"));
    }
    QPointer<QScrollBar> guard = bar;
    ease->run(from, to, [guard](qreal v) {
        if (guard) guard->setValue(int(std::lround(v)));
    });
}

}  // namespace quillory::runner
