/*
 * Follows a list's scroll and wheel events and answers true on the one that completes a pull.
 * Touch and wheel keep separate state, and both must see the events in order to measure a gesture.
 */
#include "widgets/common/list_pull.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QScrollEvent>
#include <QWheelEvent>

namespace quillory {

bool ListPull::pulled(QEvent *event, const QScrollArea &list) {
    if (event->type() == QEvent::Scroll) {
        auto *scroll = static_cast<QScrollEvent *>(event);
        if (scroll->scrollState() == QScrollEvent::ScrollStarted) _touchPulled = false;
        // Overshoot past the top is negative, so -70 or lower counts; the flag then holds until
        // the next ScrollStarted.
        if (!_touchPulled && scroll->overshootDistance().y() <= -kTouchDistance) {
            _touchPulled = true;
            return true;
        }
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Three notches of 120 reach 360; scrolling down or leaving the top starts the sum over.
        if (list.verticalScrollBar()->value() == 0 && wheel->angleDelta().y() > 0) {
            _overscroll += wheel->angleDelta().y();
            if (_overscroll >= kWheelDistance) {
                _overscroll = 0;
                return true;
            }
        } else {
            _overscroll = 0;
        }
    }
    return false;
}

QLabel *ListPull::indicator(int height, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("refreshIndicator"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(height);
    label->hide();
    return label;
}

}  // namespace quillory
