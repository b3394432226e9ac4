#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace quillory {

// Reports the fraction (0..1) of a widget's area that shows inside its
// window, clipped by every ancestor (a scroll area's viewport, say), each
// time it changes. Follows moves, resizes, shows and hides of the widget and
// of its ancestors; costs nothing between them.
class VisibilityDetector : public QObject {
public:
    VisibilityDetector(QWidget *watched, std::function<void(double)> onChange);

    double fraction() const { return _fraction; }
    // Works the fraction out now (a report follows when it changed).
    void recheck();
    static double visibleFraction(const QWidget *widget);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void watchAncestors();

    QPointer<QWidget> _watched;
    std::function<void(double)> _onChange;
    double _fraction = -1;
    bool _queued = false;
};

}  // namespace quillory
