#include "tray_art.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

#include "config/look.h"

namespace quillory::runner {

namespace {

// Our brand mark: a round clock face with a quill stroke for its hand.
void drawBrand(QPainter &p, const QRectF &box, const QColor &ink) {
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

// A stopwatch face with its hand up: running.
void drawRunning(QPainter &p, const QRectF &box, const QColor &ink) {
    const QRectF face = box.adjusted(3.5, 4.5, -3.5, -2.5);
    p.setPen(QPen(ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(face);
    p.drawLine(QPointF(face.center().x(), face.top() - 2.2), QPointF(face.center().x(), face.top()));
    p.drawLine(QPointF(face.center().x() - 1.6, face.top() - 2.2), QPointF(face.center().x() + 1.6, face.top() - 2.2));
    p.drawLine(face.center(), QPointF(face.center().x() + 2.6, face.center().y() - 2.6));
}

// Two bars in a ring: paused.
void drawPaused(QPainter &p, const QRectF &box, const QColor &ink) {
    const QRectF face = box.adjusted(3, 3, -3, -3);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(face);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const QPointF c = face.center();
    p.drawRoundedRect(QRectF(c.x() - 3.0, c.y() - 3.5, 2.2, 7.0), 0.6, 0.6);
    p.drawRoundedRect(QRectF(c.x() + 0.8, c.y() - 3.5, 2.2, 7.0), 0.6, 0.6);
}

}  // namespace

std::optional<QColor> TrayArt::parseColor(const QString &text) {
    QString s = text.trimmed();
    if (s.startsWith(u'#')) s.remove(0, 1);
    if (s.size() != 6) return std::nullopt;
    bool ok = false;
    const uint rgb = s.toUInt(&ok, 16);
    // toUInt would take a leading sign or white space; only digits count.
    for (QChar c : s)
        if (!c.isDigit() && !QStringView(u"abcdefABCDEF").contains(c)) return std::nullopt;
    if (!ok) return std::nullopt;
    return QColor::fromRgb((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

const QImage &TrayArt::tagDot(const QColor &color) {
    const QRgb key = color.rgba();
    auto it = _dots.find(key);
    if (it != _dots.end()) return *it;
    QImage dot(20, 20, QImage::Format_ARGB32_Premultiplied);
    dot.setDevicePixelRatio(2.0);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0.5, 0.5, 9.0, 9.0));
    p.end();
    return *_dots.insert(key, dot);
}

QImage TrayArt::render(const TrayLook &look, const QColor &ink, qreal dpr) {
    const QFont font = quillory::font(13, QFont::Medium);
    QFont digits = font;
    digits.setStyleHint(QFont::Monospace);
    const QFontMetricsF metrics(digits);
    const qreal textWidth = look.title.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(look.title)) + 4;
    const qreal width = kHeight + textWidth;
    QImage out(QSize(qCeil(width * dpr), qCeil(kHeight * dpr)), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The mark leads: on the right in a right-to-left layout.
    const QRectF markBox(look.rightToLeft ? width - kHeight : 0, 0, kHeight, kHeight);
    const QRectF textBox(look.rightToLeft ? 0 : kHeight, 0, textWidth, kHeight);
    switch (look.mark) {
        case TrayLook::Mark::brand:
            drawBrand(p, markBox, ink);
            break;
        case TrayLook::Mark::running:
            drawRunning(p, markBox, ink);
            break;
        case TrayLook::Mark::paused:
            drawPaused(p, markBox, ink);
            break;
        case TrayLook::Mark::tag:
            p.drawImage(QRectF(markBox.center() - QPointF(5, 5), QSizeF(10, 10)), tagDot(look.tagColor));
            break;
    }
    if (!look.title.isEmpty()) {
        p.setPen(ink);
        p.setFont(digits);
        p.drawText(textBox, Qt::AlignVCenter | (look.rightToLeft ? Qt::AlignRight : Qt::AlignLeft), look.title);
    }
    p.end();
    return out;
}

QImage TrayArt::note(const QColor &ink, qreal dpr) {
    QImage out(QSize(qCeil(kHeight * dpr), qCeil(kHeight * dpr)), QImage::Format_ARGB32_Premultiplied);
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
