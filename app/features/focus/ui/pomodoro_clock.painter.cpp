/*
 * Draws a tomato-shaped clock from vector shapes and serves it to a widget as a cached pixmap. A
 * widget repaint asks cached() for a picture keyed by look, side and pixel ratio. On a miss,
 * paint() fits a 100-unit square into a new pixmap and _draw() lays the shapes down from back to
 * front. The pixmap table is static, so all icons share it.
 */
#include "features/focus/ui/pomodoro_clock.painter.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "ui/soft_paint.h"

namespace quillory {

namespace {

QColor clockArgb(quint32 v, double opacity = 1.0) {
    QColor c = QColor::fromRgba(v);
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QColor black(double a) {
    return QColor(0, 0, 0, int(std::round(a * 255)));
}
QColor white(double a) {
    return QColor(255, 255, 255, int(std::round(a * 255)));
}

QRectF around(QPointF c, double w, double h) {
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

// Radians clockwise from +x, to Qt's sixteenths of a degree counter-clockwise.
int qtAngle(double radians) {
    // The sign flips because Qt counts angles counter-clockwise: M_PI / 2, a quarter turn
    // clockwise, becomes -1440.
    return int(std::lround(-radians * 180.0 / M_PI * 16));
}

// A radial gradient whose centre lies at (ax, ay) of `box` in half-box units.
QRadialGradient boxGradient(const QRectF &box, double ax, double ay, double radius) {
    // For the body's 84 by 78 box around (50, 57), offsets (-0.35, -0.45) put the centre at (35.3,
    // 39.45), up and to the left; 0.95 then gives a radius of 37.05, taken from the shorter side.
    const QPointF centre(box.center().x() + ax * box.width() / 2, box.center().y() + ay * box.height() / 2);
    return QRadialGradient(centre, radius * std::min(box.width(), box.height()) / 2);
}

}  // namespace

void PomodoroClockPainter::paint(QPainter &p, const QSizeF &size) const {
    const double s = std::min(size.width(), size.height());
    if (s <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The shift comes before the scale, so it counts in the caller's units: in a 200 by 100 area
    // the drawing moves 50 to the right.
    p.translate((size.width() - s) / 2, (size.height() - s) / 2);
    p.scale(s / 100.0, s / 100.0);
    _draw(p);
    p.restore();
}

void PomodoroClockPainter::_draw(QPainter &p) const {
    const QPointF c(50, 57);
    // The filled shapes rely on having no outline, so a step that sets a pen for lines puts NoPen
    // back before the next fill.
    p.setPen(Qt::NoPen);
    // 1. Shadow.
    {
        QPainterPath shadow;
        shadow.addEllipse(around(QPointF(50, 95), 62, 7));
        soft::drawBlurredFill(p, shadow, black(paper ? 0.10 : 0.22), 3);
    }
    // 2. Body.
    {
        const QRectF box = around(c, 84, 78);
        QRadialGradient g = boxGradient(box, -0.35, -0.45, 0.95);
        const quint32 stops[2][3] = {{0xFFF2876B, 0xFFE4572E, 0xFFB9432A}, {0xFFFF9A7E, 0xFFFF6B57, 0xFFD94C3D}};
        const auto &st = stops[paper ? 0 : 1];
        g.setColorAt(0, clockArgb(st[0]));
        g.setColorAt(0.55, clockArgb(st[1]));
        g.setColorAt(1, clockArgb(st[2]));
        p.setBrush(g);
        p.drawEllipse(box);
    }
    // 3. Ribs.
    {
        QPen pen(white(paper ? 0.18 : 0.14), 1.6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Both arcs sweep a quarter turn clockwise: this one from 111.6 to 201.6 degrees along the
        // left side, the next from -21.6 to 68.4 along the right.
        p.drawArc(around(QPointF(33, 57), 40, 66), qtAngle(0.62 * M_PI), qtAngle(M_PI / 2));
        p.drawArc(around(QPointF(67, 57), 40, 66), qtAngle(-0.12 * M_PI), qtAngle(M_PI / 2));
        p.setPen(Qt::NoPen);
    }
    // 4. Rim.
    p.setBrush(black(paper ? 0.08 : 0.14));
    p.drawEllipse(c, 27.2, 27.2);
    // 5. Face.
    {
        const QRectF box = around(c, 50, 50);
        QRadialGradient g = boxGradient(box, -0.3, -0.35, 1.0);
        g.setColorAt(0, clockArgb(0xFFFFFCF6));
        g.setColorAt(1, clockArgb(0xFFFBEBDD));
        p.setBrush(g);
        p.drawEllipse(c, 25, 25);
    }
    // 6. Elapsed wedge.
    p.setBrush(clockArgb(paper ? 0xFFE4572E : 0xFFFF6B57, 0.22));
    // Starts at twelve o'clock and sweeps 150 degrees clockwise, which ends at M_PI / 3, the angle
    // of the hand below. Change the two together.
    p.drawPie(around(c, 43, 43), qtAngle(-M_PI / 2), qtAngle(5 * M_PI / 6));
    // 7. Hour marks.
    const quint32 hand = paper ? 0xFF8A3A2C : 0xFF7C2F27;
    {
        p.setPen(QPen(clockArgb(hand, 0.45), 2.4, Qt::SolidLine, Qt::RoundCap));
        for (const double a : {-M_PI / 2, 0.0, M_PI / 2, M_PI})
            p.drawLine(QPointF(c.x() + 18.5 * std::cos(a), c.y() + 18.5 * std::sin(a)),
                       QPointF(c.x() + 22 * std::cos(a), c.y() + 22 * std::sin(a)));
    }
    // 8. Hand and centre dot.
    p.setPen(QPen(clockArgb(hand, 0.85), 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x() + 17.5 * std::cos(M_PI / 3), c.y() + 17.5 * std::sin(M_PI / 3)));
    p.setPen(Qt::NoPen);
    p.setBrush(clockArgb(hand, 0.90));
    p.drawEllipse(c, 3.4, 3.4);
    // 9. Leaves.
    const QPointF stem(50, 21.5);
    const QColor leafTop = clockArgb(paper ? 0xFF6CC48A : 0xFF8BE3A8);
    const QColor leafDark = clockArgb(paper ? 0xFF2F8C55 : 0xFF3DAA68);
    {
        QLinearGradient g(QPointF(stem.x(), stem.y() - 16), QPointF(stem.x(), stem.y() + 16));
        g.setColorAt(0, leafTop);
        g.setColorAt(1, leafDark);
        const double angles[] = {-168, -128, -52, -12, 90};
        for (int i = 0; i < 5; ++i) {
            const double L = i < 4 ? 15 : 8;
            p.save();
            p.translate(stem);
            p.rotate(angles[i]);
            QPainterPath leaf(QPointF(0, -3.2));
            leaf.quadTo(QPointF(0.55 * L, -5.4), QPointF(L, 0));
            leaf.quadTo(QPointF(0.55 * L, 5.4), QPointF(0, 3.2));
            leaf.closeSubpath();
            // The gradient stays upright in the design square.
            QBrush brush(g);
            // The brush also passes through the painter's transform, so this undoes it: a point is
            // moved by -stem, then turned by -angle. Qt applies the last call first, hence rotate
            // before translate. Without it the gradient would turn with each leaf instead of
            // running from y 5.5 down to 37.5.
            QTransform t;
            t.rotate(-angles[i]);
            t.translate(-stem.x(), -stem.y());
            brush.setTransform(t);
            p.fillPath(leaf, brush);
            p.restore();
        }
    }
    // 10. Stem.
    p.setBrush(leafDark);
    p.drawEllipse(stem, 3.6, 3.6);
    p.setPen(QPen(leafDark, 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(stem, QPointF(51.2, 12.5));
    p.setPen(Qt::NoPen);
    // 11. Gloss.
    p.save();
    p.translate(28, 38);
    p.rotate(-0.6 * 180 / M_PI);
    p.setBrush(white(0.32));
    p.drawEllipse(around(QPointF(0, 0), 15, 8));
    p.restore();
}

QPixmap PomodoroClockPainter::cached(bool paper, int side, qreal dpr) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(paper).arg(side).arg(dpr);
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    // The pixmap is sized in device pixels, 64 for side 32 at ratio 2; setting the ratio before
    // painting lets paint() work in logical units.
    QPixmap pm(QSize(side, side) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        PomodoroClockPainter(paper).paint(p, QSizeF(side, side));
    }
    // The check runs before the insert, so the table can reach 65 pictures, and the next miss
    // empties it whole. Pixmaps are returned by value, so copies already handed out stay valid.
    if (cache.size() > 64) cache.clear();
    cache.insert(key, pm);
    return pm;
}

PomodoroClockIcon::PomodoroClockIcon(qreal size, bool paper, QWidget *parent) : QWidget(parent), _paper(paper) {
    setObjectName(QStringLiteral("pomodoroClockIcon"));
    // Rounds up, so 31.2 gives 32; the fixed square is what lets paintEvent() pass width() as the
    // side.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
}

void PomodoroClockIcon::setPaper(bool paper) {
    if (paper == _paper) return;
    _paper = paper;
    update();
}

void PomodoroClockIcon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.drawPixmap(0, 0, PomodoroClockPainter::cached(_paper, width(), devicePixelRatioF()));
}

}  // namespace quillory
