#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "features/focus/focus_timer.model.h"

namespace quillory {

class AnimationController;
class IdlePausableLoops;

// How one frame of the calm ring is drawn.
struct FocusCalmRingPainter {
    FocusState state = FocusState::idle;
    bool still = true;
    qreal breath = 0;  // the breath animation's value, 0..1
    QColor ring;
    QColor track;

    static qreal strokeWidth(qreal size);
    // The ring's radius in a painted area; 0 or less: nothing is drawn.
    static qreal radius(const QSizeF &area, qreal strokeWidth);
    qreal strength() const;
    // The strength in the whole steps it is drawn in (0..kSteps).
    static constexpr int kSteps = 64;
    int step() const;
    void paint(QPainter &painter, const QSizeF &area, qreal strokeWidth) const;
};

// The round ring of a timer's state: a track when idle, a glowing ring that
// breathes while it runs, a muted ring while paused.
class FocusCalmRing : public QWidget {
public:
    FocusCalmRing(qreal size, QWidget *parent = nullptr);
    ~FocusCalmRing() override;

    void setRing(FocusState state, const QColor &ring, const QColor &track);
    void setBreathe(bool breathe);
    void setRingSize(qreal size);
    // Placed centred over the ring.
    void setChild(QWidget *child);
    QWidget *child() const { return _child; }

    bool breathing() const { return _breathing; }
    FocusCalmRingPainter painter() const;
    int paintCount() const { return _paints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _syncBreath();

    qreal _size;
    FocusState _state = FocusState::idle;
    QColor _ring, _track;
    bool _breathe = false;
    bool _breathing = false;
    AnimationController *_breath = nullptr;
    IdlePausableLoops *_loops;
    QPointer<QWidget> _child;
    int _paints = 0;
    int _paintedStep = -1;
};

}  // namespace quillory
