#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "features/planner/ui/planner_screen.h"
#include "features/planner/ui/planner_screen_sections.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "ui/frame_ticker.h"
#include "utils/clock.h"
#include "utils/device_helper.h"

namespace quillory {

// Scrolls a list while a dragged todo is held near its top or bottom edge.
class PlannerEdgeScroller : public QObject {
public:
    // The ticker is a child of this object, so deleting the scroller also ends the ticks.
    PlannerEdgeScroller(QScrollArea *area, qreal velocity, QObject *parent)
        : QObject(parent), _area(area), _velocity(velocity), _ticker(new FrameTicker(this)) {
        connect(_ticker, &FrameTicker::tick, this, [this](qint64 us) { _tick(us); });
    }
    QScrollArea *area() const { return _area; }
    void startAutoScrollIfNecessary(const QRect &globalRect) {
        // The rectangle is updated on every move, but a running ticker isn't restarted, as that
        // would lose the time base and stall the scrolling.
        _rect = globalRect;
        if (!_ticker->isActive()) {
            _lastUs = -1;
            _ticker->start();
        }
    }
    void stopAutoScroll() { _ticker->stop(); }
    bool isScrolling() const { return _ticker->isActive(); }

private:
    void _tick(qint64 us) {
        if (!_area) return stopAutoScroll();
        // The first tick after a start has no earlier time to compare with, so it counts as zero
        // seconds and moves nothing.
        const qreal dt = _lastUs < 0 ? 0 : (us - _lastUs) / 1e6;
        _lastUs = us;
        QWidget *viewport = _area->viewport();
        const QRect box(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        qreal overshoot = 0;
        if (_rect.top() < box.top())
            overshoot = _rect.top() - box.top();
        else if (_rect.bottom() > box.bottom())
            overshoot = _rect.bottom() - box.bottom();
        // The ticker keeps running inside the viewport, since the pointer may return to the edge.
        // The time was already stored above, so the pause causes no jump later.
        if (overshoot == 0) return;
        // Faster the deeper the rectangle reaches past the edge.
        QScrollBar *bar = _area->verticalScrollBar();
        // The scroll bar takes whole pixels, so the fraction is carried over. Reaching 20 px past
        // the edge at velocity 50 with 0.016 s frames adds 1.6: the first step is 1 and 0.6 stays,
        // the next sum is 2.2 and the step 2. Without the carry, slow scrolling would never move.
        _carry += overshoot * _velocity * dt / 10;
        const int step = int(_carry);
        _carry -= step;
        bar->setValue(bar->value() + step);
    }

    QPointer<QScrollArea> _area;
    qreal _velocity;
    FrameTicker *_ticker;
    QRect _rect;
    qint64 _lastUs = -1;
    qreal _carry = 0;
};

// ---- Drag ---------------------------------------------------------------------

PlannerDrag::~PlannerDrag() {
    // The scroller is a child of the host and outlives this object, so it has to be stopped here.
    if (_scroller) _scroller->stopAutoScroll();
}

void PlannerDrag::moved(QScrollArea *body, const QPoint &globalPos) {
    QScrollArea *area = body;
    if (!area || area->viewport()->size().isEmpty()) return;
    // A rebuild can replace the scroll area, and a scroller is tied to one area, so a different
    // area needs a new one.
    if (!_scroller || _scroller->area() != area) {
        if (_scroller) {
            _scroller->stopAutoScroll();
            _scroller->deleteLater();
        }
        _scroller = new PlannerEdgeScroller(area, PlannerScreen::kAutoScrollVelocity, _host);
    }
    const int h = area->viewport()->height();
    // The reach around the pointer sets how near an edge scrolling starts. A 600 px viewport gives
    // 56 above and, on a phone, 56 + 90 = 146 below. The quarter limits keep the rectangle within
    // three quarters of a small viewport, so there is always a middle position that doesn't
    // scroll.
    const int above = std::min(h / 4, 56);
    const int below = above + (DeviceHelper::isTablet(_host) ? 0 : std::min(h / 4, 90));
    _rect = QRect(globalPos.x() - 1, globalPos.y() - above, 2, above + below);
    _scroller->startAutoScrollIfNecessary(*_rect);
}

void PlannerDrag::stopped() {
    _rect.reset();
    if (_scroller) _scroller->stopAutoScroll();
}

// ---- Bars ---------------------------------------------------------------------

PlannerBars::PlannerBars(QWidget *host, Clock &clock) : _host(host), _clock(clock) {}

PlannerBars::~PlannerBars() {
    // The timer callback holds a plain pointer to this object, so it must not fire after
    // destruction.
    _clock.cancel(_timer);
}

void PlannerBars::showUndo(const TodoPalette &palette, const QString &text, std::function<void()> undo) {
    // A new offer replaces the old one, whose undo lapses.
    hide();
    // Has to come after hide(), which clears the stored undo.
    _undo = std::move(undo);
    auto *bar = new TodoUndoBar(
        palette, text, todoTexts().pdfEditorUndo(), [this] { undoNow(); }, _host);
    bar->setObjectName(QStringLiteral("plannerUndoBar"));
    show(bar, PlannerScreen::kUndoMs);
}

void PlannerBars::showGoalReached(const TodoPalette &palette) {
    hide();
    auto *bar = new TodoUndoBar(palette, todoTexts().plannerGoalReachedNow(), QString(), {}, _host, true);
    bar->setObjectName(QStringLiteral("plannerGoalBar"));
    bar->setLeadingIcon(TodoIcon::checkCircle, TodoPalette::done());
    show(bar, PlannerScreen::kGoalBarMs);
}

void PlannerBars::show(TodoUndoBar *bar, int ms) {
    _bar = bar;
    place();
    _bar->show();
    _bar->raise();
    // Cancelled with the bar; the check covers a bar deleted by its host.
    _timer = _clock.callLater(ms, [this, alive = QPointer<TodoUndoBar>(bar)] {
        if (!alive) return;
        _timer = 0;
        hide();
    });
}

void PlannerBars::undoNow() {
    // Taken out first because hide() clears it. It runs last, so a bar that the undo itself might
    // show isn't hidden again.
    auto undo = std::move(_undo);
    hide();
    if (undo) undo();
}

QString PlannerBars::undoMessage() const {
    return _bar && _bar->actionButton() ? _bar->messageLabel()->text() : QString();
}

void PlannerBars::hide() {
    _clock.cancel(_timer);
    _timer = 0;
    _undo = nullptr;
    if (_bar) {
        _bar->hide();
        // The call may come from the bar's own button, so the bar must survive until that click
        // has been handled.
        _bar->deleteLater();
    }
    _bar = nullptr;
}

void PlannerBars::place() {
    if (!_bar) return;
    // A 400 px wide host gives a 368 px bar with 16 px on each side; from 592 px on, the width
    // stays at 560 and the bar is centred.
    const int w = std::min(_host->width() - 32, 560);
    const int h = 48;
    const int bottom = DeviceHelper::isTablet(_host) ? 24 : 100;
    _bar->setGeometry((_host->width() - w) / 2, _host->height() - bottom - h, w, h);
}

void PlannerBars::raise() {
    if (_bar) _bar->raise();
}

}  // namespace quillory
