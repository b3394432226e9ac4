#pragma once

#include <QPointer>
#include <QStackedWidget>

class QParallelAnimationGroup;

namespace quillory {

// Full-width pages side by side, one shown at a time. animateToPage() slides
// over in 300 ms and reports every page it passes; while swiping is enabled
// a sideways drag anywhere on the pages turns to the next or previous one.
class PageSlider : public QStackedWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;
    static constexpr int kSlop = 12;

    explicit PageSlider(QWidget *parent = nullptr);

    void setSwipeEnabled(bool enabled);
    bool swipeEnabled() const { return _swipe; }
    // Emits pageChanged for each page from the current one to `index`.
    void animateToPage(int index);
    // Jumps without a slide or a report.
    void jumpToPage(int index);
    // From the first page reported until the slide has ended.
    bool isSliding() const;

Q_SIGNALS:
    void pageChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void slide(int from, int to);
    bool owns(QObject *object) const;

    bool _swipe = false;
    bool _pressed = false;
    bool _dragging = false;
    bool _turning = false;  // reporting the pages of a turn
    QPoint _down;
    QPointer<QParallelAnimationGroup> _animation;
};

}  // namespace quillory
