#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>

#include "ui/velocity_tracker.h"

namespace quillory {

// Wraps the answer's scroll area: a finger dragging the content scrolls it,
// and once it is at its top a further pull down hands over to the panel.
// The wheel only scrolls; it never moves the panel.
class AnswerPullHandoff : public QWidget {
    Q_OBJECT
public:
    AnswerPullHandoff(QScrollArea *content, std::function<void(double)> onPull, std::function<void(double)> onRelease,
                      QWidget *parent = nullptr);
    QScrollArea *content() const { return _content; }
    bool isPulling() const { return _pulling; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QScrollArea> _content;
    std::function<void(double)> _onPull;
    std::function<void(double)> _onRelease;
    bool _pressed = false;
    bool _pulling = false;
    double _lastY = 0;
    VelocityTracker _tracker;
};

}  // namespace quillory
