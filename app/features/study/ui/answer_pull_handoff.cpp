/*
 * Splits one left-button drag on the scroll area's viewport between scrolling the content and
 * pulling the panel. An event filter takes press, move and release: each move feeds the velocity
 * tracker and its vertical step goes to the scroll bar, to the pull callback, or to both in turn.
 * Once a pull has begun, it lasts until the button is released, when the release callback gets the
 * vertical velocity.
 */
#include "features/study/ui/answer_pull_handoff.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillory {

AnswerPullHandoff::AnswerPullHandoff(QScrollArea *content, std::function<void(double)> onPull,
                                     std::function<void(double)> onRelease, QWidget *parent)
    : QWidget(parent), _content(content), _onPull(std::move(onPull)), _onRelease(std::move(onRelease)) {
    setObjectName(QStringLiteral("answerPullHandoff"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) {
        content->setParent(this);
        layout->addWidget(content);
        // Mouse events of a scroll area arrive at its viewport, so the filter has to sit there and
        // not on the area itself.
        content->viewport()->installEventFilter(this);
    }
}

bool AnswerPullHandoff::eventFilter(QObject *watched, QEvent *event) {
    if (!_content || watched != _content->viewport()) return false;
    QScrollBar *bar = _content->verticalScrollBar();
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() != Qt::LeftButton) return false;
            _pressed = true;
            _pulling = false;
            // Positions are global because local ones would shift if this widget moved along with
            // the pull.
            _lastY = e->globalPosition().y();
            // A fresh tracker keeps samples of the previous drag out of this one's velocity.
            _tracker = VelocityTracker();
            _tracker.addPosition(qint64(e->timestamp()), e->globalPosition());
            return true;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (!_pressed) return false;
            _tracker.addPosition(qint64(e->timestamp()), e->globalPosition());
            const double y = e->globalPosition().y();
            double dy = y - _lastY;
            _lastY = y;
            // Down: scroll back to the top first, then pull the panel.
            if (dy > 0 && bar->value() > bar->minimum()) {
                // With 10 px left above and a step of 25, the bar takes 10 and the remaining 15
                // goes to the pull below in the same event.
                const int room = bar->value() - bar->minimum();
                const int used = std::min(room, int(dy));
                bar->setValue(bar->value() - used);
                dy -= used;
            }
            if (dy > 0 && bar->value() == bar->minimum()) {
                _pulling = true;
                if (_onPull) _onPull(dy);
            } else if (dy < 0) {
                if (_pulling) {
                    // Lifting the panel back while the pull lasts.
                    if (_onPull) _onPull(dy);
                } else {
                    bar->setValue(bar->value() - int(dy));
                }
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!_pressed) return false;
            _pressed = false;
            if (_pulling) {
                _pulling = false;
                // The tracker may have no estimate; the panel is then told of a release at zero
                // speed, so a pull still gets its end.
                const auto v = _tracker.estimate();
                if (_onRelease) _onRelease(v ? v->y() : 0.0);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace quillory
