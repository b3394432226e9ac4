/*
 * Flies small stars up from a point and removes them when they land. The whole flight is a pure
 * function of progress, start and correctness; the animation only advances the progress, and both
 * placing and painting work out the frame from it. The overlay keeps its child widget underneath,
 * adds one star for each request and drops it when that star reports its end.
 */
#include "features/study/ui/flying_star_widget.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/animation_controller.h"

namespace quillory {

// Ten points 36 degrees apart alternate between the outer radius and 0.55 of it, the first
// pointing straight up. A width of 30 gives radii of 15 and 8.25. Only the width sets the radii,
// so the size should be square.
QPainterPath RoundedStarPainter::starPath(QSizeF size) {
    const QPointF c(size.width() / 2, size.height() / 2);
    const double outer = size.width() / 2, inner = 0.55 * outer;
    QPointF points[10];
    for (int k = 0; k < 10; ++k) {
        const double theta = k * std::numbers::pi / 5 - std::numbers::pi / 2;
        const double rho = k % 2 == 0 ? outer : inner;
        points[k] = c + rho * QPointF(std::cos(theta), std::sin(theta));
    }
    QPainterPath path;
    path.moveTo(points[0]);
    for (int k = 0; k < 10; ++k) {
        const QPointF control = points[(k + 1) % 10];
        // Each curve bends towards one point and ends halfway to the next. The following curve
        // sets off along the same edge, so they join without a kink.
        const QPointF end = (points[(k + 1) % 10] + points[(k + 2) % 10]) / 2;
        path.quadTo(control, end);
    }
    path.closeSubpath();
    return path;
}

void RoundedStarPainter::paint(QPainter &p, QSizeF size) const {
    const QPointF c(size.width() / 2, size.height() / 2);
    const double outer = size.width() / 2;
    const QPainterPath path = starPath(size);
    QRadialGradient fill(c, outer);
    fill.setColorAt(0, QColor(255, 255, 255, 230));
    // A list with fewer than three colours is allowed; yellow takes the missing places.
    for (int i = 0; i < 3; ++i) fill.setColorAt(i == 0 ? 0.3 : i == 1 ? 0.6 : 1.0, _colors.value(i, Qt::yellow));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, fill);
    p.setPen(QPen(QColor(255, 255, 255, 178), 1.5));
    p.drawPath(path);
    // A soft highlight: rings fading out stand in for a blur of sigma 4.
    const QPointF spot(c.x() - 3, c.y() - 3);
    // The radius of 12 equals that of the ellipse drawn below, so the highlight is fully
    // transparent where the ellipse ends.
    QRadialGradient glow(spot, 4 + 2 * 4);
    glow.setColorAt(0, QColor(255, 255, 255, 204));
    glow.setColorAt(0.33, QColor(255, 255, 255, 150));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(spot, 12, 12);
    p.restore();
}

// Gives the star's state at progress t from 0 to 1, clamped outside that. A correct star starting
// at (100, 200) ends 80 up and 8 to the right, so its top left is (93, 105), turned 90 degrees at
// scale 0.7 and transparent. A wrong one mirrors the sideways move and the turn, ending at (77,
// 105).
StarFrame FlyingStarWidget::frameAt(double t, bool isCorrect, QPointF start) {
    t = std::clamp(t, 0.0, 1.0);
    const double s = isCorrect ? 1 : -1;
    const double vertical = start.y() - 80 * Curves::easeOutCubic().valueForProgress(t);
    const double u = Curves::easeInOut().valueForProgress(t);
    // Swings 15 pixels out by the eased midpoint, then drifts back to 8.
    const double horizontal = u < 0.5 ? 15 * s * (u / 0.5) : 15 * s + (8 * s - 15 * s) * ((u - 0.5) / 0.5);
    const double rotation = s * std::numbers::pi / 2 * Curves::easeOutCubic().valueForProgress(t);
    const double e = Curves::easeOut().valueForProgress(t);
    // Grows from 0.5 to 1.1 in the first 30 % of the eased progress, then shrinks to 0.7.
    const double scale = e < 0.3 ? 0.5 + 0.6 * (e / 0.3) : 1.1 - 0.4 * ((e - 0.3) / 0.7);
    // Uses the plain progress: fades in until 0.2, stays full until 0.7 and fades out by the end.
    const double opacity = std::clamp(t < 0.2 ? t / 0.2 : t < 0.7 ? 1.0 : 1 - (t - 0.7) / 0.3, 0.0, 1.0);
    return {QPointF(start.x() + horizontal - 15, vertical - 15), rotation, scale, opacity};
}

FlyingStarWidget::FlyingStarWidget(int id, bool isCorrect, QPointF startPosition, QWidget *parent)
    : QWidget(parent), _id(id), _isCorrect(isCorrect), _start(startPosition) {
    setObjectName(QStringLiteral("flyingStar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _controller = new QVariantAnimation(this);
    _controller->setStartValue(0.0);
    _controller->setEndValue(1.0);
    _controller->setDuration(kFlightMs);
    connect(_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _t = v.toDouble();
        place();
    });
    connect(_controller, &QVariantAnimation::finished, this, [this] { Q_EMIT completed(_id); });
    // Places the star before the animation starts, so it never shows at a default position.
    place();
    _controller->start();
}

// Freezes the star at one moment. Stopping early does not emit finished(), so completed() is not
// sent and the overlay keeps the star.
void FlyingStarWidget::holdAt(double t) {
    _controller->stop();
    _t = t;
    place();
}

void FlyingStarWidget::place() {
    // A box around the 30-px body with room for its glow, its turn and its
    // largest scale.
    const StarFrame f = frameAt(_t, _isCorrect, _start);
    setGeometry(QRect(QPoint(int(f.topLeft.x()) - 15, int(f.topLeft.y()) - 15), QSize(60, 60)));
    update();
}

void FlyingStarWidget::paintEvent(QPaintEvent *) {
    const StarFrame f = frameAt(_t, _isCorrect, _start);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(f.opacity);
    // Widget positions are whole pixels, so the fraction cut off in place() is put back here. A
    // left edge of 93.7 gives a widget at 78 and an origin of 15.7, which keeps the motion smooth.
    const QPointF origin = f.topLeft - QPointF(geometry().topLeft());
    // Moves to the centre of the body before turning and scaling, and back after, so both happen
    // about that centre and not a corner.
    p.translate(origin + QPointF(15, 15));
    p.rotate(f.rotation * 180 / std::numbers::pi);
    p.scale(f.scale, f.scale);
    p.translate(-15, -15);
    const QList<QColor> colours =
        _isCorrect ? QList<QColor>{QColor(0x00, 0xE6, 0x76), QColor(0x00, 0xC8, 0x53), QColor(0x1D, 0xE9, 0xB6)}
                   : QList<QColor>{QColor(0xFF, 0x57, 0x22), QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0x6D, 0x00)};
    // The glow: spread 3, blur 12, the first colour at 60 %.
    QRadialGradient glow(QPointF(15, 15), 15 + 3 + 12);
    QColor g = colours[0];
    g.setAlphaF(0.6);
    glow.setColorAt(0, g);
    glow.setColorAt(0.55, g);
    g.setAlphaF(0);
    glow.setColorAt(1, g);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(15, 15), 30, 30);
    RoundedStarPainter(colours).paint(p, QSizeF(30, 30));
}

FlyingStarOverlay::FlyingStarOverlay(QWidget *child, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("flyingStarOverlay"));
    setChild(child);
}

void FlyingStarOverlay::setChild(QWidget *child) {
    if (_child == child) return;
    _child = child;
    if (_child) {
        _child->setParent(this);
        _child->setGeometry(rect());
        _child->show();
        // Stars are children of the overlay too, so the content has to go to the bottom of the
        // stack to stay beneath them.
        _child->lower();
    }
}

void FlyingStarOverlay::resizeEvent(QResizeEvent *) {
    if (_child) _child->setGeometry(rect());
}

void FlyingStarOverlay::showStar(bool isCorrect, QPointF position) {
    // The position is a global point and is mapped into the overlay; while the overlay has no size
    // it is taken as it stands.
    const QPointF local = size().isEmpty() ? position : QPointF(mapFromGlobal(position.toPoint()));
    const int id = _nextId++;
    auto *star = new FlyingStarWidget(id, isCorrect, local, this);
    connect(star, &FlyingStarWidget::completed, this, &FlyingStarOverlay::removeStar);
    _stars.append(star);
    star->show();
    star->raise();
}

QList<FlyingStarWidget *> FlyingStarOverlay::stars() const {
    QList<FlyingStarWidget *> out;
    for (const auto &s : _stars)
        if (s) out.append(s);
    return out;
}

void FlyingStarOverlay::removeStar(int id) {
    // Runs backwards so that removing an entry does not shift those still to be checked. Entries
    // whose star is already gone are cleared on the way.
    for (int i = _stars.size() - 1; i >= 0; --i) {
        if (!_stars[i] || _stars[i]->id() == id) {
            // This runs from the star's own completed() signal, so deletion waits for the event
            // loop; deleting at once would destroy the sender in the middle of its signal.
            if (_stars[i]) _stars[i]->deleteLater();
            _stars.removeAt(i);
        }
    }
}

}  // namespace quillory
