/*
 * Turns geometry and visibility events of a widget and its ancestors into reports of how much of
 * it shows. The event filter only queues a check; recheck() measures, compares with the last
 * fraction and calls the callback on a difference. The detector is a child of the watched widget
 * and is deleted with it.
 */
#include "ui/visibility_detector.h"

#include <QEvent>
#include <QTimer>

namespace quillory {

VisibilityDetector::VisibilityDetector(QWidget *watched, std::function<void(double)> onChange)
    : QObject(watched), _watched(watched), _onChange(std::move(onChange)) {
    watchAncestors();
    // The stored fraction starts at -1, so this first check calls onChange from inside the
    // constructor, even for a hidden widget (0).
    recheck();
}

double VisibilityDetector::visibleFraction(const QWidget *widget) {
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) return 0;
    const QWidget *window = widget->window();
    if (!window->isVisible() || window->isMinimized()) return 0;
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        shown &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    // A 100 x 100 widget with its lowest 25 rows clipped gives 7500 / 10000 = 0.75.
    const double area = double(widget->width()) * widget->height();
    return shown.isEmpty() ? 0 : double(shown.width()) * shown.height() / area;
}

void VisibilityDetector::recheck() {
    // Cleared before the callback runs, so that a layout change made there queues a new check.
    _queued = false;
    if (!_watched) return;
    const double now = visibleFraction(_watched);
    if (now == _fraction) return;
    _fraction = now;
    if (_onChange) _onChange(now);
}

void VisibilityDetector::watchAncestors() {
    for (QWidget *w = _watched; w; w = w->parentWidget()) w->installEventFilter(this);
}

bool VisibilityDetector::eventFilter(QObject *object, QEvent *event) {
    switch (event->type()) {
        case QEvent::ParentChange:
            // A new parent brings new ancestors, which need the filter too.
            if (object == _watched) watchAncestors();
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            // One check per turn of the event loop, after the layout settled.
            if (!_queued) {
                _queued = true;
                QTimer::singleShot(0, this, &VisibilityDetector::recheck);
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(object, event);
}

}  // namespace quillory
