/*
 * Slides between stacked pages and turns them on a sideways drag. A release in eventFilter() leads
 * to animateToPage(), which reports the pages passed and then lets slide() move two page widgets
 * side by side. The stack's current index changes when the slide finishes, so until then
 * currentIndex() still names the page being left. Each new slide or jump first stops the one in
 * _animation, a guarded pointer that turns null once the group has deleted itself.
 */
#include "features/decks/ui/page_slider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace quillory {

PageSlider::PageSlider(QWidget *parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("categoryPager"));
}

void PageSlider::setSwipeEnabled(bool enabled) {
    if (enabled == _swipe) return;
    _swipe = enabled;
    // A drag half done when swiping is switched must not be picked up again later.
    _pressed = _dragging = false;
    // Drags start on the rows inside the pages, so they are watched app-wide
    // while swiping is possible.
    if (enabled)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool PageSlider::isSliding() const {
    // _turning covers the reports, which go out before the slide's animation exists.
    return _turning || (_animation && _animation->state() == QAbstractAnimation::Running);
}

void PageSlider::jumpToPage(int index) {
    // A slide stopped before its end does not emit finished, so its handler cannot change the page
    // after this jump.
    if (_animation) _animation->stop();
    if (index >= 0 && index < count()) setCurrentIndex(index);
}

void PageSlider::animateToPage(int index) {
    if (index < 0 || index >= count()) return;
    const int from = currentIndex();
    if (index == from) return;
    // A slot on pageChanged may delete this slider; the guarded pointer ends the loop before a
    // member is touched again.
    QPointer<PageSlider> self = this;
    const int step = index > from ? 1 : -1;
    _turning = true;
    // The start page is left out and the target included: from 0 to 3 reports 1, 2, 3, and from 3
    // to 1 reports 2, 1.
    for (int i = from + step; self; i += step) {
        Q_EMIT pageChanged(i);
        if (i == index) break;
    }
    if (!self) return;
    _turning = false;
    slide(from, index);
}

void PageSlider::slide(int from, int to) {
    if (_animation) _animation->stop();
    QWidget *out = widget(from);
    QWidget *in = widget(to);
    // A hidden slider has nothing to show moving, so it switches at once.
    if (!out || !in || !isVisible()) {
        setCurrentIndex(to);
        return;
    }
    const int w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Going to a higher index in a left-to-right layout gives 1: at width 400 the new page travels
    // from x 400 to 0 and the old one from 0 to -400. Right-to-left mirrors this.
    const int sign = ((to > from) != rtl) ? 1 : -1;
    in->setGeometry(sign * w, 0, w, height());
    // The stack keeps pages other than the current one hidden, so the incoming page has to be
    // shown by hand.
    in->show();
    in->raise();
    auto *group = new QParallelAnimationGroup(this);
    auto *a = new QPropertyAnimation(out, "pos", group);
    a->setDuration(kSlideMs);
    a->setEasingCurve(QEasingCurve::InOutCubic);
    a->setStartValue(QPoint(0, 0));
    a->setEndValue(QPoint(-sign * w, 0));
    auto *b = new QPropertyAnimation(in, "pos", group);
    b->setDuration(kSlideMs);
    b->setEasingCurve(QEasingCurve::InOutCubic);
    b->setStartValue(QPoint(sign * w, 0));
    b->setEndValue(QPoint(0, 0));
    group->addAnimation(a);
    group->addAnimation(b);
    // The old page may be deleted while the slide runs.
    QPointer<QWidget> outPage = out;
    connect(group, &QAbstractAnimation::finished, this, [this, to, outPage] {
        setCurrentIndex(to);
        // The slide left the old page outside the view; it goes back to the origin for its next
        // turn.
        if (outPage) outPage->move(0, 0);
        // The slider may have been resized during the slide, whose end position was fixed at the
        // start.
        if (QWidget *w = currentWidget()) w->setGeometry(rect());
    });
    _animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool PageSlider::owns(QObject *object) const {
    // The app-wide filter also sees objects that are not widgets, such as windows; the cast yields
    // null for those.
    auto *w = qobject_cast<QWidget *>(object);
    return w && (w == this || isAncestorOf(w));
}

bool PageSlider::eventFilter(QObject *watched, QEvent *event) {
    if (!_swipe) return QStackedWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QStackedWidget::eventFilter(watched, event);
    if (!owns(watched)) return QStackedWidget::eventFilter(watched, event);
    auto *e = static_cast<QMouseEvent *>(event);
    // Events come from different child widgets, so distances are measured in global coordinates,
    // which they share.
    const QPoint global = e->globalPosition().toPoint();
    if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
        _pressed = true;
        _dragging = false;
        _down = global;
    } else if (type == QEvent::MouseMove && _pressed) {
        // A move of 30 across and 10 down starts a drag (30 > 12 and 30 > 20); 30 across and 20
        // down does not, which leaves steep moves to vertical scrolling.
        const QPoint d = global - _down;
        if (_dragging) return true;
        // The row under the pointer sees this first move: no tap, no long press.
        if (std::abs(d.x()) > kSlop && std::abs(d.x()) > 2 * std::abs(d.y())) _dragging = true;
    } else if (type == QEvent::MouseButtonRelease && _pressed) {
        _pressed = false;
        if (_dragging) {
            _dragging = false;
            const int dx = global.x() - _down.x();
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // At width 400 the drag must exceed 80 pixels; a shorter one turns no page, yet its
            // release is still swallowed below.
            if (std::abs(dx) > width() / 5) {
                const int step = ((dx < 0) != rtl) ? 1 : -1;
                // On the first or last page the clamp gives back the current index, and
                // animateToPage() then returns without a report.
                animateToPage(std::clamp(currentIndex() + step, 0, count() - 1));
            }
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

}  // namespace quillory
