/*
 * Paints a small picture of either the hourglass or the timer view, in a paper or a dark
 * colouring. The setters store what to show and ask for a repaint; paintEvent() clips to the
 * rounded card and hands over to one of two painting methods, which both start with paintGround().
 * Those methods work from the size passed in and measure from the painter's origin, with lengths
 * taken as shares of that size so the picture scales with the card.
 */
#include "features/focus/ui/minimal/minimal_view_preview.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

#include "config/look.h"

namespace quillory {

namespace {

// The previews' own drawing colours: they picture the art, not the screen.
QColor argb(quint32 v) {
    // fromRgba() keeps the top byte as alpha; building a QColor directly from the number would
    // make it opaque.
    return QColor::fromRgba(v);
}

// Replaces the alpha instead of multiplying it, so a colour that was already translucent loses its
// former value.
QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

}  // namespace

FocusMinimalViewPreview::FocusMinimalViewPreview(FocusMinimalView view, bool papercraft, QWidget *parent)
    : QWidget(parent), _view(view), _papercraft(papercraft) {
    setObjectName(QStringLiteral("focusMinimalViewPreview"));
    // Clicks and hovering pass through to the widget beneath, so the picture does not block the
    // card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A picture only: the card around it carries the name.
    setAccessibleName(QString());
}

void FocusMinimalViewPreview::setView(FocusMinimalView view) {
    if (view == _view) return;
    _view = view;
    update();
}

void FocusMinimalViewPreview::setPapercraft(bool papercraft) {
    if (papercraft == _papercraft) return;
    _papercraft = papercraft;
    update();
}

void FocusMinimalViewPreview::setCornerRadius(qreal radius) {
    _radius = radius;
    update();
}

// Leaves the painter with no pen and the glow as its brush, so whoever draws next must set both as
// needed.
void FocusMinimalViewPreview::paintGround(QPainter &p, const QSizeF &size, bool paper) {
    const double W = size.width(), H = size.height();
    if (W <= 0 || H <= 0) return;
    QLinearGradient fill(W / 2, 0, W / 2, H);
    fill.setColorAt(0, argb(paper ? 0xFFF6F1E9 : 0xFF021944));
    fill.setColorAt(1, argb(paper ? 0xFFF0ECE4 : 0xFF052B64));
    p.fillRect(QRectF(0, 0, W, H), fill);
    const QPointF c(W / 2, H / 2);
    // Follows the height alone. At height 100 the radius is 62, so the circle runs past the top
    // and bottom edges and only its sides can fade out fully.
    const double r = 0.62 * H;
    const QColor glow = paper ? withAlpha(argb(0xFF60A5FA), 0.14) : withAlpha(argb(0xFF8CB8FA), 0.2);
    QRadialGradient light(c, r);
    light.setColorAt(0, glow);
    light.setColorAt(1, withAlpha(glow, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(c, r, r);
}

void FocusMinimalViewPreview::paintHourglass(QPainter &p, const QSizeF &size, bool paper) {
    const double W = size.width(), H = size.height();
    if (W <= 0 || H <= 0) return;
    paintGround(p, size, paper);
    const double cx = W / 2, cy = H / 2;
    // At height 100 the glass is 74 tall and about 40 wide, and the neck, twice g, is about 6.8
    // wide.
    const double h = 0.74 * H, w = 0.54 * h;
    const double left = cx - w / 2, right = cx + w / 2, top = cy - h / 2, bottom = cy + h / 2;
    const double f = 0.3 * h, g = 0.085 * w, k = 0.08 * h;
    const QColor ink = paper ? argb(0xFF5D4037) : QColor(Qt::white);

    QPainterPath glass;
    glass.moveTo(left, top);
    glass.lineTo(right, top);
    // The control points sit straight below the rim and straight above the neck, so the wall is
    // vertical at both ends and joins the lower curve without a kink. The other three curves
    // mirror this one.
    glass.cubicTo(right, top + f, cx + g, cy - k, cx + g, cy);
    glass.cubicTo(cx + g, cy + k, right, bottom - f, right, bottom);
    glass.lineTo(left, bottom);
    glass.cubicTo(left, bottom - f, cx - g, cy + k, cx - g, cy);
    glass.cubicTo(cx - g, cy - k, left, top + f, left, top);
    glass.closeSubpath();

    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.fillPath(glass, withAlpha(ink, paper ? 0.05 : 0.08));

    QLinearGradient sand(0, top, 0, bottom);
    sand.setColorAt(0, argb(0xFFF6D894));
    sand.setColorAt(1, argb(0xFFD6A14A));
    p.save();
    // The sand is drawn as wide as the glass and the clip cuts it to the walls. Intersecting keeps
    // the rounded card clip from paintEvent() in force.
    p.setClipPath(glass, Qt::IntersectClip);
    p.fillRect(QRectF(QPointF(left, top + 0.2 * h), QPointF(right, cy + 0.02 * h)), sand);
    QPainterPath pile;
    pile.moveTo(left, bottom);
    // Control points near the floor make the flanks hollow, rising steeply to a peak 0.27 h above
    // it.
    pile.quadTo(cx - 0.18 * w, bottom - 0.04 * h, cx, bottom - 0.27 * h);
    pile.quadTo(cx + 0.18 * w, bottom - 0.04 * h, right, bottom);
    pile.closeSubpath();
    p.fillPath(pile, sand);
    p.restore();

    p.setPen(QPen(argb(0xFFE8BE70), std::max(0.8, 0.014 * h), Qt::SolidLine, Qt::RoundCap));
    // Ends at the pile's peak, so the 0.27 here and in the pile must change together.
    p.drawLine(QPointF(cx, cy), QPointF(cx, bottom - 0.27 * h));

    // The limits keep lines visible on small cards and slim on large ones: h = 74 asks for 2.07
    // and gets 1.7, h = 22 asks for 0.62 and gets 0.9.
    QPen outline(withAlpha(ink, paper ? 0.55 : 0.6), std::clamp(0.028 * h, 0.9, 1.7));
    outline.setJoinStyle(Qt::RoundJoin);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(glass);

    p.setPen(QPen(withAlpha(ink, paper ? 0.65 : 0.72), std::clamp(0.05 * h, 1.4, 3.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(left, top), QPointF(right, top));
    p.drawLine(QPointF(left, bottom), QPointF(right, bottom));
}

void FocusMinimalViewPreview::paintTimer(QPainter &p, const QSizeF &size, bool paper) {
    const double W = size.width(), H = size.height();
    if (W <= 0 || H <= 0) return;
    paintGround(p, size, paper);
    const QPointF c(W / 2, H / 2);
    const double r = 0.35 * std::min(W, H);
    const QColor ring = argb(paper ? 0xFF2563EB : 0xFF8CB8FA);
    p.setRenderHint(QPainter::Antialiasing);
    // Without this the ring would be filled with the glow brush left by paintGround().
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(ring, 0.12), 0.2 * r));
    p.drawEllipse(c, r, r);
    const double lw = std::max(0.9, 0.05 * r);
    p.setPen(QPen(withAlpha(ring, 0.85), lw));
    // The two thin ellipses are deliberately unequal: they meet at the left and lie 0.04 r apart
    // at the right, both inside the faint band that spans 0.9 r to 1.1 r.
    p.drawEllipse(c, 0.98 * r, 1.02 * r);
    p.setPen(QPen(withAlpha(ring, 0.35), 0.7 * lw));
    p.drawEllipse(c + QPointF(0.02 * r, 0), r, 0.97 * r);

    // Clock digits read left to right in every language.
    const QFont digits = quillory::font(0.62 * r, QFont::DemiBold, QStringLiteral("LexendDeca"));
    const QString text = QStringLiteral("25:00");
    const QFontMetricsF m(digits);
    const double tw = m.horizontalAdvance(text);
    // pixelSize() is -1 for a font sized in points, so the requested size stands in.
    const double lineHeight = digits.pixelSize() > 0 ? digits.pixelSize() : 0.62 * r;
    p.save();
    p.setLayoutDirection(Qt::LeftToRight);
    p.setFont(digits);
    p.setPen(paper ? argb(0xFF4E342E) : withAlpha(QColor(Qt::white), 0.94));
    // One line of height 1.0: its box is the font size tall, the glyphs
    // centred in it as the metrics place them.
    const double baseline = c.y() - lineHeight / 2 + (lineHeight + m.ascent() - m.descent()) / 2;
    // The text is placed by its baseline. With the centre at 50, a line height of 24, ascent 20
    // and descent 5, that is 38 + 19.5 = 57.5.
    p.drawText(QPointF(c.x() - tw / 2, baseline), text);
    p.restore();
}

void FocusMinimalViewPreview::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QSizeF s = size();
    // A radius of zero or less leaves the corners square. The clip is set before painting so that
    // ground and glow are cut as well.
    if (_radius > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath round;
        round.addRoundedRect(QRectF(QPointF(0, 0), s), _radius, _radius);
        p.setClipPath(round);
    }
    if (_view == FocusMinimalView::timer)
        paintTimer(p, s, _papercraft);
    else
        paintHourglass(p, s, _papercraft);
}

}  // namespace quillory
