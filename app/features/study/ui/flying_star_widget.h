#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace quillory {

// The rounded five-pointed star, filled with a radial gradient of the first
// three colours, a white rim and a soft highlight.
class RoundedStarPainter {
public:
    explicit RoundedStarPainter(QList<QColor> colors) : _colors(std::move(colors)) {}
    static QPainterPath starPath(QSizeF size);
    void paint(QPainter &p, QSizeF size) const;

private:
    QList<QColor> _colors;
};

// Where a star is at a point t (0..1) of its flight from (x0, y0).
struct StarFrame {
    QPointF topLeft;  // of its 30-px body
    double rotation;  // radians
    double scale;
    double opacity;
};

class FlyingStarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFlightMs = 750;
    FlyingStarWidget(int id, bool isCorrect, QPointF startPosition, QWidget *parent);

    static StarFrame frameAt(double t, bool isCorrect, QPointF start);
    int id() const { return _id; }
    bool isCorrect() const { return _isCorrect; }
    QPointF startPosition() const { return _start; }
    // Shows the flight at t, stopped (the look pictures).
    void holdAt(double t);

Q_SIGNALS:
    void completed(int id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    int _id;
    bool _isCorrect;
    QPointF _start;
    double _t = 0;
    QVariantAnimation *_controller;
};

// Covers its child with the stars of the answers: each one pops up where it
// was started and drifts off within 750 ms.
class FlyingStarOverlay : public QWidget {
    Q_OBJECT
public:
    explicit FlyingStarOverlay(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }
    void setChild(QWidget *child);
    // `position` is global.
    void showStar(bool isCorrect, QPointF position);
    QList<FlyingStarWidget *> stars() const;
    int nextId() const { return _nextId; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void removeStar(int id);
    QPointer<QWidget> _child;
    QList<QPointer<FlyingStarWidget>> _stars;
    int _nextId = 0;
};

}  // namespace quillory
