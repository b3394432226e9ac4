#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace quillory {

class AnimationController;

// A ring chart drawn from sections, each with its own ring thickness, a title
// halfway across the ring and an optional small marker at a fraction of its
// outer radius. Changes of thickness animate over 150 ms; presses report the
// section under the pointer.
class RingChart : public QWidget {
    Q_OBJECT
public:
    struct Section {
        double value = 0;  // its share of the circle, against the sum of all
        QColor color;
        qreal thickness = 0;  // from the hole outwards
        QString title;
        QFont titleFont;
        QColor titleColor;
        bool marker = false;
        qreal markerAt = 0.98;  // fraction of the outer radius
    };
    enum class Touch { TapDown, LongPressStart, TapUp, Move, Exit, LongPressEnd };
    using TouchCallback = std::function<void(Touch, std::optional<int> section)>;

    explicit RingChart(QWidget *parent = nullptr);

    void setSections(QList<Section> sections);
    const QList<Section> &sections() const { return _sections; }
    void setHoleRadius(qreal radius);
    qreal holeRadius() const { return _hole; }
    // Degrees, 0 pointing right, growing clockwise.
    void setStartAngle(qreal degrees);
    qreal startAngle() const { return _startAngle; }
    // A disc drawn over the middle of the hole (none when the diameter is 0).
    void setCentreDisc(const QColor &color, qreal diameter);
    void setTouchCallback(TouchCallback callback) { _onTouch = std::move(callback); }

    // The section under a point of the widget, if any.
    std::optional<int> sectionAt(const QPointF &point) const;
    // Thickness as drawn now (mid-animation included).
    qreal shownThickness(int index) const;
    // Where a section's title and marker are drawn.
    QPointF titleCentre(int index) const;
    QPointF markerCentre(int index) const;
    // Degrees where a section starts and how far it sweeps (clockwise).
    qreal sectionStart(int index) const;
    qreal sectionSweep(int index) const;

    static constexpr int kChangeMs = 150;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void report(Touch touch, const QPointF &at);
    qreal total() const;

    QList<Section> _sections;
    QList<qreal> _from;  // thickness each section animates from
    AnimationController *_change;
    qreal _hole = 0;
    qreal _startAngle = -90;
    TouchCallback _onTouch;
    QColor _discColor;
    qreal _discDiameter = 0;
};

}  // namespace quillory
