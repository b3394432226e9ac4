/*
 * Supplies the small hand-painted widgets of the notebook screens, plus two helpers that work on
 * whole widget or layout trees. Setters store a value and ask for a repaint, and the next paint
 * event reads the fields again. Line icons share one drawing function whose shapes are fractions
 * of a box, so one shape serves many sizes. The SVG icon, spinner and glyph view let mouse events
 * through, so a click on them reaches the tile they sit on.
 */
#include "features/notebooks/ui/note_widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>

#include "config/look.h"
#include "ui/animation_clock.h"
#include "ui/motion_prefs.h"

namespace quillory {

// The search covers all levels below the root but not the root itself, and only areas that exist
// now. Scroll areas added later need another call, as does a change of theme.
void styleNoteScrollBars(QWidget *root, const ThemeRoles &roles) {
    const QString sheet = Theme::scrollBarStyleSheet(roles);
    for (QScrollArea *area : root->findChildren<QScrollArea *>()) {
        area->verticalScrollBar()->setStyleSheet(sheet);
        area->horizontalScrollBar()->setStyleSheet(sheet);
    }
}

// Takes items from the front until none is left, since the rest move down after each removal.
// Widgets are deleted later because the call may come from a click on one of them; hiding them
// first keeps the old ones from showing beside new content until then.
void clearNoteLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // A nested layout must be emptied first, because destroying a layout does not delete the
        // widgets it manages. The layout is also its own layout item, so the delete below destroys
        // it at once and the pending deletion is dropped with it.
        if (QLayout *l = item->layout()) {
            clearNoteLayout(l);
            l->deleteLater();
        }
        delete item;
    }
}

// Strong focus lets the tile be reached with Tab as well as by clicking, so the base button's
// keyboard press works on it.
NoteTile::NoteTile(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void NoteTile::setColors(const QColor &fill, const QColor &border, qreal borderWidth) {
    _fill = fill;
    _border = border;
    _borderWidth = borderWidth;
    update();
}

void NoteTile::setRadius(qreal radius) {
    _radius = radius;
    update();
}

// A fully transparent colour turns the glow off.
void NoteTile::setGlow(const QColor &color) {
    _glow = color;
    update();
}

// A tile that is not tappable is disabled, so it emits no clicks and takes no focus; the arrow
// cursor shows this to the user.
void NoteTile::setTappable(bool tappable) {
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setEnabled(tappable);
}

// With a layout the tile follows its contents. A bare tile asks for 40 by 40 but, by the minimum
// below, may shrink to nothing.
QSize NoteTile::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize(40, 40);
}

QSize NoteTile::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void NoteTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Three pixels are kept free on each side for the glow, even when there is none, so switching
    // it on does not move or resize the box.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    if (_glow.alpha()) {
        // Three outlines of width 6, 4 and 2 lie over each other, each at a quarter of the glow's
        // alpha. The widest reaches 3 pixels out, just filling the margin. With an opaque glow the
        // coverage falls from about 58% beside the box to 44% and then 25% at the rim.
        for (int i = 3; i >= 1; --i) {
            QColor g = _glow;
            g.setAlphaF(g.alphaF() * 0.25f);
            p.setPen(QPen(g, i * 2.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, _radius, _radius);
        }
    }
    // A pen is centred on its path, so moving in by half its width keeps the border within the
    // box: a width of 2 moves it in by 1. Without a visible border the fill uses the full box.
    const qreal inset = _border.alpha() ? _borderWidth / 2 : 0;
    p.setPen(_border.alpha() ? QPen(_border, _borderWidth) : Qt::NoPen);
    p.setBrush(_fill);
    p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), _radius, _radius);
}

NotePanel::NotePanel(const QColor &fill, const QColor &border, qreal borderWidth, qreal radius, QWidget *parent)
    : QWidget(parent), _fill(fill), _border(border), _borderWidth(borderWidth), _radius(radius) {}

// Border width and radius stay as the constructor set them.
void NotePanel::setColors(const QColor &fill, const QColor &border) {
    _fill = fill;
    _border = border;
    update();
}

// Unlike the tile, a panel keeps no margin for a glow and fills its whole rectangle. A 6 by 6
// panel with radius 3 therefore comes out as a round dot.
void NotePanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal inset = _border.alpha() ? _borderWidth / 2 : 0;
    p.setPen(_border.alpha() ? QPen(_border, _borderWidth) : Qt::NoPen);
    p.setBrush(_fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), _radius, _radius);
}

NoteSvgIcon::NoteSvgIcon(const QString &resource, int size, QWidget *parent) : QWidget(parent), _resource(resource) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The resource is parsed again on each paint. One that cannot be read paints nothing, and the
// widget still takes up its fixed square.
void NoteSvgIcon::paintEvent(QPaintEvent *) {
    QSvgRenderer svg(_resource);
    if (!svg.isValid()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    svg.setAspectRatioMode(Qt::KeepAspectRatio);
    svg.render(&p, QRectF(rect()));
}

NoteSpinner::NoteSpinner(const AnimationClock &clock, int size, qreal stroke, const QColor &color, QWidget *parent)
    : QWidget(parent), _clock(clock), _stroke(stroke), _color(color) {
    setObjectName(QStringLiteral("noteSpinner"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    step();
}

// The angle keeps advancing while the spinner is hidden, and only the repaint is skipped, so it is
// already turning when shown again. Reduced motion ends the chain of ticks and leaves a still arc.
void NoteSpinner::step() {
    if (MotionPrefs::reduceMotion()) return;
    _clock.after(50, this, [this] {
        _angle = (_angle + 30) % 360;
        if (isVisible()) update();
        step();
    });
}

void NoteSpinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, _stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Half the stroke keeps the line inside the widget, and the extra half pixel leaves room for
    // its smoothed edge: a stroke of 2 gives a margin of 1.5.
    const qreal m = _stroke / 2 + 0.5;
    p.drawArc(QRectF(rect()).adjusted(m, m, -m, -m), -_angle * 16, 270 * 16);
}

// The painter's state is saved and restored, so the pen and brush set here do not leak into the
// caller's drawing. The stroke is given apart from the box and does not grow with it.
void paintNoteGlyph(QPainter &p, NoteGlyph glyph, const QRectF &b, const QColor &color, qreal stroke) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal w = b.width(), h = b.height();
    // Maps fractions to the box, with y growing downwards: in a 20 by 20 box at the origin, (0.25,
    // 0.75) becomes (5, 15).
    const auto at = [&](qreal x, qreal y) { return QPointF(b.left() + x * w, b.top() + y * h); };
    switch (glyph) {
        case NoteGlyph::Close:
            p.drawLine(at(0.25, 0.25), at(0.75, 0.75));
            p.drawLine(at(0.75, 0.25), at(0.25, 0.75));
            break;
        case NoteGlyph::Back:
            p.drawLine(at(0.2, 0.5), at(0.8, 0.5));
            p.drawPolyline(QPolygonF({at(0.45, 0.25), at(0.2, 0.5), at(0.45, 0.75)}));
            break;
        case NoteGlyph::Forward:
            p.drawPolyline(QPolygonF({at(0.4, 0.25), at(0.65, 0.5), at(0.4, 0.75)}));
            break;
        case NoteGlyph::Check:
            p.drawPolyline(QPolygonF({at(0.22, 0.52), at(0.42, 0.72), at(0.78, 0.3)}));
            break;
        case NoteGlyph::Upload:
            p.drawLine(at(0.5, 0.2), at(0.5, 0.65));
            p.drawPolyline(QPolygonF({at(0.3, 0.4), at(0.5, 0.2), at(0.7, 0.4)}));
            p.drawPolyline(QPolygonF({at(0.2, 0.65), at(0.2, 0.8), at(0.8, 0.8), at(0.8, 0.65)}));
            break;
        case NoteGlyph::Video:
            p.drawRoundedRect(QRectF(at(0.12, 0.28), at(0.66, 0.72)), 2, 2);
            p.drawPolygon(QPolygonF({at(0.66, 0.45), at(0.88, 0.3), at(0.88, 0.7), at(0.66, 0.55)}));
            break;
        case NoteGlyph::Cloud:
        case NoteGlyph::CloudDone: {
            // Three arcs run clockwise: the left lobe from bottom to top, the large middle one
            // over the top, and the right lobe from top to bottom. arcTo joins each to the last
            // with a straight line, and closing the path draws the flat base.
            QPainterPath c;
            c.moveTo(at(0.28, 0.75));
            c.arcTo(QRectF(at(0.08, 0.45), at(0.4, 0.75)), 270, -180);
            c.arcTo(QRectF(at(0.25, 0.25), at(0.7, 0.7)), 160, -160);
            c.arcTo(QRectF(at(0.6, 0.42), at(0.92, 0.75)), 90, -180);
            c.closeSubpath();
            p.drawPath(c);
            if (glyph == NoteGlyph::CloudDone)
                p.drawPolyline(QPolygonF({at(0.38, 0.58), at(0.48, 0.66), at(0.64, 0.5)}));
            break;
        }
        case NoteGlyph::File:
        case NoteGlyph::Pdf:
        case NoteGlyph::Audio:
        case NoteGlyph::Image: {
            // The four file kinds share this page with a cut corner. A plain file gets nothing
            // more, while the others add their mark inside it.
            p.drawPolygon(QPolygonF({at(0.25, 0.12), at(0.6, 0.12), at(0.78, 0.3), at(0.78, 0.88), at(0.25, 0.88)}));
            if (glyph == NoteGlyph::Pdf) {
                p.drawLine(at(0.36, 0.5), at(0.66, 0.5));
                p.drawLine(at(0.36, 0.64), at(0.66, 0.64));
            } else if (glyph == NoteGlyph::Audio) {
                p.drawEllipse(QRectF(at(0.36, 0.58), at(0.5, 0.72)));
                p.drawLine(at(0.5, 0.65), at(0.5, 0.4));
                p.drawLine(at(0.5, 0.4), at(0.64, 0.46));
            } else if (glyph == NoteGlyph::Image) {
                p.drawPolyline(
                    QPolygonF({at(0.3, 0.78), at(0.45, 0.58), at(0.55, 0.68), at(0.62, 0.6), at(0.74, 0.78)}));
                p.drawEllipse(QRectF(at(0.36, 0.36), at(0.46, 0.46)));
            }
            break;
        }
        case NoteGlyph::Play:
            p.drawEllipse(QRectF(at(0.12, 0.12), at(0.88, 0.88)));
            p.drawPolygon(QPolygonF({at(0.42, 0.34), at(0.66, 0.5), at(0.42, 0.66)}));
            break;
        case NoteGlyph::Trash:
            p.drawLine(at(0.2, 0.28), at(0.8, 0.28));
            p.drawLine(at(0.4, 0.28), at(0.42, 0.16));
            p.drawLine(at(0.42, 0.16), at(0.58, 0.16));
            p.drawLine(at(0.58, 0.16), at(0.6, 0.28));
            p.drawPolyline(QPolygonF({at(0.28, 0.28), at(0.32, 0.86), at(0.68, 0.86), at(0.72, 0.28)}));
            break;
        case NoteGlyph::Pencil:
            p.drawPolygon(QPolygonF({at(0.2, 0.8), at(0.24, 0.62), at(0.66, 0.2), at(0.8, 0.34), at(0.38, 0.76)}));
            break;
        case NoteGlyph::Sparkle: {
            QPainterPath s;
            // Each curve uses the centre as its control point, which pulls the sides inwards and
            // gives a star with four points. This glyph is also filled, unlike the outlined ones.
            s.moveTo(at(0.5, 0.1));
            s.quadTo(at(0.5, 0.5), at(0.9, 0.5));
            s.quadTo(at(0.5, 0.5), at(0.5, 0.9));
            s.quadTo(at(0.5, 0.5), at(0.1, 0.5));
            s.quadTo(at(0.5, 0.5), at(0.5, 0.1));
            p.setBrush(color);
            p.drawPath(s);
            break;
        }
        case NoteGlyph::Book:
            // The line goes round both pages from the top of the spine and ends by running down
            // the spine itself.
            p.drawPolyline(
                QPolygonF({at(0.5, 0.3), at(0.3, 0.22), at(0.12, 0.26), at(0.12, 0.8), at(0.3, 0.76), at(0.5, 0.84),
                           at(0.7, 0.76), at(0.88, 0.8), at(0.88, 0.26), at(0.7, 0.22), at(0.5, 0.3), at(0.5, 0.84)}));
            break;
        case NoteGlyph::Tree:
            p.drawEllipse(QRectF(at(0.4, 0.1), at(0.6, 0.3)));
            p.drawLine(at(0.5, 0.3), at(0.5, 0.5));
            p.drawLine(at(0.2, 0.5), at(0.8, 0.5));
            p.drawLine(at(0.2, 0.5), at(0.2, 0.68));
            p.drawLine(at(0.8, 0.5), at(0.8, 0.68));
            p.drawEllipse(QRectF(at(0.1, 0.68), at(0.3, 0.88)));
            p.drawEllipse(QRectF(at(0.7, 0.68), at(0.9, 0.88)));
            break;
        case NoteGlyph::Bulb:
            p.drawEllipse(QRectF(at(0.26, 0.1), at(0.74, 0.58)));
            p.drawLine(at(0.4, 0.58), at(0.4, 0.74));
            p.drawLine(at(0.6, 0.58), at(0.6, 0.74));
            p.drawLine(at(0.38, 0.74), at(0.62, 0.74));
            p.drawLine(at(0.42, 0.86), at(0.58, 0.86));
            break;
        case NoteGlyph::Error:
            p.drawEllipse(QRectF(at(0.1, 0.1), at(0.9, 0.9)));
            p.drawLine(at(0.5, 0.28), at(0.5, 0.56));
            // With the round cap, a point comes out as a dot as wide as the stroke.
            p.drawPoint(at(0.5, 0.72));
            break;
        case NoteGlyph::Apps:
            // Nine dots, at a quarter, half and three quarters of the box in both directions.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) p.drawPoint(at(0.25 + i * 0.25, 0.25 + j * 0.25));
            break;
        case NoteGlyph::Science:
            p.drawPolyline(QPolygonF(
                {at(0.4, 0.12), at(0.4, 0.42), at(0.16, 0.86), at(0.84, 0.86), at(0.6, 0.42), at(0.6, 0.12)}));
            p.drawLine(at(0.34, 0.12), at(0.66, 0.12));
            break;
        case NoteGlyph::Translate:
            p.drawLine(at(0.12, 0.24), at(0.52, 0.24));
            p.drawLine(at(0.32, 0.14), at(0.32, 0.24));
            p.drawArc(QRectF(at(0.14, 0.24), at(0.5, 0.6)), 0, -120 * 16);
            p.drawPolyline(QPolygonF({at(0.5, 0.88), at(0.68, 0.42), at(0.86, 0.88)}));
            p.drawLine(at(0.56, 0.72), at(0.8, 0.72));
            break;
        case NoteGlyph::Groups:
            p.drawEllipse(QRectF(at(0.38, 0.18), at(0.62, 0.42)));
            // Only the upper half of this ellipse is drawn, so the shoulders end at 0.74 although
            // the rectangle reaches 0.98.
            p.drawArc(QRectF(at(0.26, 0.5), at(0.74, 0.98)), 0, 180 * 16);
            p.drawEllipse(QRectF(at(0.1, 0.3), at(0.28, 0.48)));
            p.drawEllipse(QRectF(at(0.72, 0.3), at(0.9, 0.48)));
            break;
        case NoteGlyph::Palette:
            p.drawEllipse(QRectF(at(0.12, 0.12), at(0.88, 0.88)));
            p.drawPoint(at(0.35, 0.38));
            p.drawPoint(at(0.55, 0.3));
            p.drawPoint(at(0.7, 0.48));
            break;
    }
    p.restore();
}

NoteGlyphView::NoteGlyphView(NoteGlyph glyph, int size, const QColor &color, QWidget *parent)
    : QWidget(parent), _glyph(glyph), _color(color) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NoteGlyphView::setColor(const QColor &color) {
    _color = color;
    update();
}

void NoteGlyphView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Arrows point along the reading direction.
    const bool mirror =
        layoutDirection() == Qt::RightToLeft && (_glyph == NoteGlyph::Back || _glyph == NoteGlyph::Forward);
    // Flipping the x axis alone would draw to the left of the widget, so the origin first moves to
    // the right edge. In a 20 pixel view, x = 8 then lands on 12.
    if (mirror) {
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    // Views of 28 pixels or more get the thicker line, so large glyphs do not look thin.
    paintNoteGlyph(p, _glyph, QRectF(rect()), _color, width() >= 28 ? 2.2 : 1.6);
}

}  // namespace quillory
