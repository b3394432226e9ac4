/*
 * Draws a ring of wedges sized by value and reports which wedge lies under the pointer.
 * setSections stores the new sections with the thicknesses to animate from, and shownThickness
 * blends the two by the progress of _change. Painting, title and marker positions and hit testing
 * all use shownThickness, sectionStart and sectionSweep, so what is pressed matches what is drawn,
 * even during an animation. Angles are in degrees, clockwise from 3 o'clock, until paintEvent
 * converts them for Qt.
 */
#include "features/decks/ui/ring_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <cmath>

#include "ui/animation_controller.h"

namespace quillory {

RingChart::RingChart(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    _change = new AnimationController(kChangeMs, this);
    connect(_change, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

// Sections are matched by index. If index 0 goes from 70 to 80 and is replaced halfway, it shows
// 75, and the next animation starts at 75 without a jump. An index that did not exist before
// starts at its full thickness, so a first call does not animate.
void RingChart::setSections(QList<Section> sections) {
    // Each section grows or shrinks from what is drawn now.
    QList<qreal> from;
    // Has to run before _sections and _from are replaced, because shownThickness reads both.
    for (int i = 0; i < sections.size(); ++i)
        from << (i < _sections.size() ? shownThickness(i) : sections[i].thickness);
    bool changed = false;
    for (int i = 0; i < sections.size(); ++i)
        changed = changed || !qFuzzyCompare(from[i] + 1, sections[i].thickness + 1);
    _sections = std::move(sections);
    _from = from;
    if (changed) {
        _change->setValue(0);
        _change->animateTo(1, kChangeMs);
    } else {
        // Progress 1 makes shownThickness return the target itself.
        _change->setValue(1);
    }
    update();
}

void RingChart::setHoleRadius(qreal radius) {
    _hole = radius;
    update();
}

void RingChart::setStartAngle(qreal degrees) {
    _startAngle = degrees;
    update();
}

void RingChart::setCentreDisc(const QColor &color, qreal diameter) {
    _discColor = color;
    _discDiameter = diameter;
    update();
}

// Negative values count as 0 here and in the angles, so the sweeps still add up to the full
// circle.
qreal RingChart::total() const {
    qreal sum = 0;
    for (const Section &s : _sections) sum += std::max(0.0, s.value);
    return sum;
}

qreal RingChart::shownThickness(int index) const {
    if (index < 0 || index >= _sections.size()) return 0;
    const qreal to = _sections[index].thickness;
    const qreal from = index < _from.size() ? _from[index] : to;
    return from + (to - from) * _change->value();
}

// Adds the sweeps of the sections before this one. With values 1 and 3 and a start of -90, section
// 1 starts at 0 (3 o'clock) and sweeps 270.
qreal RingChart::sectionStart(int index) const {
    const qreal sum = total();
    qreal angle = _startAngle;
    for (int i = 0; i < index && i < _sections.size(); ++i)
        angle += sum > 0 ? 360.0 * std::max(0.0, _sections[i].value) / sum : 0;
    return angle;
}

qreal RingChart::sectionSweep(int index) const {
    const qreal sum = total();
    if (index < 0 || index >= _sections.size() || sum <= 0) return 0;
    return 360.0 * std::max(0.0, _sections[index].value) / sum;
}

// The point halfway through both the sweep and the ring: a hole of 35 and a thickness of 70 put it
// 70 from the centre. As screen y grows downwards, cos and sin run clockwise here.
QPointF RingChart::titleCentre(int index) const {
    const QPointF c = QRectF(rect()).center();
    const qreal r = _hole + shownThickness(index) / 2;
    const qreal a = qDegreesToRadians(sectionStart(index) + sectionSweep(index) / 2);
    return {c.x() + r * std::cos(a), c.y() + r * std::sin(a)};
}

QPointF RingChart::markerCentre(int index) const {
    const QPointF c = QRectF(rect()).center();
    const qreal r = (_hole + shownThickness(index)) * _sections.value(index).markerAt;
    const qreal a = qDegreesToRadians(sectionStart(index) + sectionSweep(index) / 2);
    return {c.x() + r * std::cos(a), c.y() + r * std::sin(a)};
}

// Finds the wedge by angle first, then checks the distance against that wedge's own outer edge, so
// a thicker wedge can be hit further out than its neighbours. Points in the hole belong to no
// section.
std::optional<int> RingChart::sectionAt(const QPointF &point) const {
    if (_sections.isEmpty() || total() <= 0) return std::nullopt;
    const QPointF c = QRectF(rect()).center();
    const QPointF v = point - c;
    const qreal d = std::hypot(v.x(), v.y());
    if (d < _hole) return std::nullopt;
    // Clockwise from the start angle (screen y grows downwards).
    qreal angle = qRadiansToDegrees(std::atan2(v.y(), v.x())) - _startAngle;
    // fmod keeps the sign, hence the added turn: -450 becomes -90, then 270. The start angle can
    // be any number of degrees.
    angle = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    qreal at = 0;
    for (int i = 0; i < _sections.size(); ++i) {
        const qreal sweep = sectionSweep(i);
        // The end is excluded, so a point on a shared edge belongs to the later section and an
        // empty sweep matches nothing.
        if (angle >= at && angle < at + sweep) {
            if (d <= _hole + shownThickness(i)) return i;
            return std::nullopt;
        }
        at += sweep;
    }
    return std::nullopt;
}

void RingChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const bool single = _sections.size() == 1;
    for (int i = 0; i < _sections.size(); ++i) {
        const Section &s = _sections[i];
        const qreal sweep = sectionSweep(i);
        if (sweep <= 0) continue;
        const qreal outer = _hole + shownThickness(i);
        QPainterPath wedge;
        const QRectF outerBox(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
        const QRectF innerBox(c.x() - _hole, c.y() - _hole, 2 * _hole, 2 * _hole);
        // A lone section is a full circle, drawn as two ellipses without a radial seam; the
        // odd-even rule leaves the inner one open as the hole.
        if (single) {
            wedge.addEllipse(outerBox);
            if (_hole > 0) wedge.addEllipse(innerBox);
            wedge.setFillRule(Qt::OddEvenFill);
        } else {
            // Qt's angles run anticlockwise from 3 o'clock.
            const qreal start = -sectionStart(i);
            // The angles are negated for Qt: -90 becomes 90, still 12 o'clock. The outer arc runs
            // clockwise, the inner one runs back, and arcTo and closeSubpath add the straight
            // sides.
            wedge.arcMoveTo(outerBox, start);
            wedge.arcTo(outerBox, start, -sweep);
            if (_hole > 0)
                wedge.arcTo(innerBox, start - sweep, sweep);
            else
                wedge.lineTo(c);
            wedge.closeSubpath();
        }
        p.setPen(Qt::NoPen);
        p.setBrush(s.color);
        p.drawPath(wedge);
    }
    if (_discDiameter > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(_discColor);
        p.drawEllipse(c, _discDiameter / 2, _discDiameter / 2);
    }
    // A second pass, so that a later wedge or the centre disc cannot cover a title or a marker
    // near the rim.
    for (int i = 0; i < _sections.size(); ++i) {
        const Section &s = _sections[i];
        if (sectionSweep(i) <= 0) continue;
        if (!s.title.isEmpty()) {
            p.setFont(s.titleFont);
            p.setPen(s.titleColor);
            const QPointF at = titleCentre(i);
            p.drawText(QRectF(at.x() - 40, at.y() - 14, 80, 28), Qt::AlignCenter, s.title);
        }
        if (s.marker) {
            // A white dot, 8 across, with a soft glow.
            const QPointF at = markerCentre(i);
            QRadialGradient glow(at, 9);
            glow.setColorAt(0, QColor(255, 255, 255, 150));
            glow.setColorAt(1, QColor(255, 255, 255, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(at, 9, 9);
            p.setBrush(QColor(255, 255, 255, 204));
            p.drawEllipse(at, 4, 4);
        }
    }
}

void RingChart::report(Touch touch, const QPointF &at) {
    if (_onTouch) _onTouch(touch, sectionAt(at));
}

void RingChart::mousePressEvent(QMouseEvent *event) {
    report(Touch::TapDown, event->position());
}

void RingChart::mouseReleaseEvent(QMouseEvent *event) {
    report(Touch::TapUp, event->position());
}

void RingChart::mouseMoveEvent(QMouseEvent *event) {
    report(Touch::Move, event->position());
}

void RingChart::leaveEvent(QEvent *) {
    // There is no point to test once the pointer has left, so this bypasses report().
    if (_onTouch) _onTouch(Touch::Exit, std::nullopt);
}

}  // namespace quillory
