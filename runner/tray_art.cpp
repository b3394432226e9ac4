/*
 * Paints the tray's images and reads tag colours from text, keeping no state: each result depends
 * on the arguments alone. The ring is laid out on a 22-unit grid and scaled to the asked size,
 * painted from the bottom up as halo, track, progress arc and centre mark. The brand mark leaves
 * that path early and shows no progress.
 */
#include "tray_art.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace quillory::runner {

namespace {

// Our brand mark: a round clock face with a quill stroke for its hand.
void drawBrand(QPainter &p, const QRectF &box, const QColor &ink) {
    // The inset leaves a circle 17 units wide; its pen reaches 0.9 outwards, so 1.6 units stay
    // free at the edge.
    const QRectF face = box.adjusted(2.5, 2.5, -2.5, -2.5);
    p.setPen(QPen(ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(face);
    QPainterPath quill;
    const QPointF c = face.center();
    quill.moveTo(c + QPointF(-1.2, 1.2));
    quill.cubicTo(c + QPointF(0.5, -2.5), c + QPointF(2.5, -4.5), c + QPointF(4.2, -5.4));
    quill.cubicTo(c + QPointF(3.2, -2.8), c + QPointF(1.8, -0.6), c + QPointF(-1.2, 1.2));
    p.setPen(QPen(ink, 1.0));
    p.setBrush(ink);
    p.drawPath(quill);
    p.drawEllipse(c, 1.3, 1.3);
}

}  // namespace

std::optional<QColor> TrayArt::parseColor(const QString &text) {
    QString s = text.trimmed();
    if (s.startsWith(u'#')) s.remove(0, 1);
    // Exactly six characters may remain, so the short form "#abc" gives nothing, as does a form
    // with alpha.
    if (s.size() != 6) return std::nullopt;
    bool ok = false;
    const uint rgb = s.toUInt(&ok, 16);
    // toUInt would take a leading sign or white space; only digits count.
    for (QChar c : s)
        if (!c.isDigit() && !QStringView(u"abcdefABCDEF").contains(c)) return std::nullopt;
    // isDigit also accepts digits of other scripts, so the conversion's own verdict still counts.
    if (!ok) return std::nullopt;
    return QColor::fromRgb((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

QImage TrayArt::ring(const TrayLook &look, const QColor &ink, int size) {
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 22.0;
    if (look.mark == TrayLook::Mark::brand) {
        p.scale(unit, unit);
        drawBrand(p, QRectF(0, 0, 22, 22), ink);
        return out;
    }
    // A halo of the opposite lightness under every stroke.
    const QColor halo = ink.lightness() > 127 ? QColor(0, 0, 0, 110) : QColor(255, 255, 255, 150);
    const QColor fill = look.mark == TrayLook::Mark::tag ? look.tagColor : ink;
    const qreal width = 3.2 * unit;
    // The halo's pen is 5.2 units wide and reaches 2.6 beyond the box; the inset of 3.2 keeps it
    // from being cut off.
    const QRectF box = QRectF(0, 0, size, size).adjusted(width, width, -width, -width);
    QColor track = ink;
    track.setAlphaF(0.35);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(halo, width + 2 * unit, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(box);
    p.setPen(QPen(track, width, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(box);
    // Snaps to sixtieths: 0.508 becomes 30/60, while 0.005 rounds to 0 and draws no arc. The clamp
    // catches progress outside 0 to 1.
    const double done = std::clamp(std::round(look.progress * kRingSteps) / kRingSteps, 0.0, 1.0);
    if (done > 0) {
        // Clockwise from the top; the other way round in a right-to-left layout.
        const int span = int(std::round(done * 360 * 16)) * (look.rightToLeft ? 1 : -1);
        // Round caps would have no ends to soften on a full circle, so it gets flat ones.
        p.setPen(QPen(fill, width, Qt::SolidLine, done < 1 ? Qt::RoundCap : Qt::FlatCap));
        // Qt counts sixteenths of a degree, anticlockwise when positive: a quarter done is a span
        // of -1440 from the top at 1440.
        p.drawArc(box, 90 * 16, span);
    }
    const QPointF c = box.center();
    if (look.mark == TrayLook::Mark::paused) {
        // Two bars inside: paused.
        p.setPen(QPen(halo, unit));
        p.setBrush(ink);
        const qreal h = 7.0 * unit, w = 2.2 * unit, gap = 1.0 * unit;
        p.drawRoundedRect(QRectF(c.x() - gap - w, c.y() - h / 2, w, h), 0.6 * unit, 0.6 * unit);
        p.drawRoundedRect(QRectF(c.x() + gap, c.y() - h / 2, w, h), 0.6 * unit, 0.6 * unit);
    } else {
        // A dot inside: running (in the tag's colour when it has one).
        p.setPen(QPen(halo, unit));
        p.setBrush(fill);
        p.drawEllipse(c, 2.2 * unit, 2.2 * unit);
    }
    return out;
}

QList<QImage> TrayArt::ringSizes(const TrayLook &look, const QColor &ink) {
    QList<QImage> out;
    // Each size is painted afresh, not scaled from another, so strokes stay sharp.
    for (int size : {16, 22, 24, 32, 48, 64}) out << ring(look, ink, size);
    return out;
}

QImage TrayArt::note(const QColor &ink, qreal dpr) {
    QImage out(QSize(qCeil(kHeight * dpr), qCeil(kHeight * dpr)), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so the drawing below stays in 22-unit coordinates; a ratio of
    // 1.25 gives 28 pixels, rounded up from 27.5.
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.8));
    p.setBrush(ink);
    p.drawEllipse(QPointF(8, 16), 3.0, 2.4);
    p.drawLine(QPointF(10.8, 16), QPointF(10.8, 4.5));
    p.drawLine(QPointF(10.8, 4.5), QPointF(16, 7.5));
    return out;
}

}  // namespace quillory::runner
