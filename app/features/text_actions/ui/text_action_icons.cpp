/*
 * Draws the text-action icons as vector strokes, either straight onto a painter or into a pixmap
 * for buttons and labels. Icons that the settings rows share are passed on to their painter; the
 * others are drawn here on a 24 by 24 grid that is scaled to the wanted box.
 */
#include "features/text_actions/ui/text_action_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "features/settings/ui/settings_kit.h"

namespace quillory {

// The match is exact and case-sensitive, so an empty or unknown name gives the error mark.
TextActionIcon textActionIconOf(const QString &action) {
    if (action == QLatin1String("explain")) return TextActionIcon::explain;
    if (action == QLatin1String("translate")) return TextActionIcon::translate;
    if (action == QLatin1String("makeCards")) return TextActionIcon::makeCards;
    if (action == QLatin1String("makeCard")) return TextActionIcon::makeCard;
    return TextActionIcon::error;
}

void paintTextActionIcon(QPainter &p, TextActionIcon icon, const QRectF &box, const QColor &color) {
    // The settings rows already draw these.
    switch (icon) {
        case TextActionIcon::translate:
            return paintSettingsIcon(p, SettingsIcon::translate, box, color);
        case TextActionIcon::makeCards:
            return paintSettingsIcon(p, SettingsIcon::cards, box, color);
        case TextActionIcon::makeCard:
            return paintSettingsIcon(p, SettingsIcon::addCard, box, color);
        case TextActionIcon::settings:
            return paintSettingsIcon(p, SettingsIcon::gear, box, color);
        case TextActionIcon::check:
            return paintSettingsIcon(p, SettingsIcon::check, box, color);
        case TextActionIcon::person:
            return paintSettingsIcon(p, SettingsIcon::person, box, color);
        case TextActionIcon::box:
            return paintSettingsIcon(p, SettingsIcon::box, box, color);
        default:
            break;
    }
    // Coordinates below are grid units, and the pen scales with them: in a 48 pixel box the factor
    // is 2 and the 1.8 stroke becomes 3.6 pixels wide. A box that is not square stretches the
    // icon.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (icon) {
        case TextActionIcon::explain:
            path.moveTo(9, 17);
            path.cubicTo(9, 14.5, 5.5, 13, 5.5, 9);
            path.cubicTo(5.5, 5.4, 8.4, 3, 12, 3);
            path.cubicTo(15.6, 3, 18.5, 5.4, 18.5, 9);
            path.cubicTo(18.5, 13, 15, 14.5, 15, 17);
            path.closeSubpath();
            p.drawPath(path);
            p.drawLine(QPointF(9.5, 20), QPointF(14.5, 20));
            break;
        case TextActionIcon::copy:
            p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
            // The rear sheet is left open where the front one covers it, since nothing is filled
            // that could hide a crossing line.
            path.moveTo(5, 16);
            path.lineTo(5, 5);
            path.quadTo(5, 3, 7, 3);
            path.lineTo(15, 3);
            p.drawPath(path);
            break;
        case TextActionIcon::close:
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        case TextActionIcon::hourglass:
            path.moveTo(6, 3);
            path.lineTo(18, 3);
            path.moveTo(6, 21);
            path.lineTo(18, 21);
            path.moveTo(7, 3);
            path.cubicTo(7, 9, 12, 10, 12, 12);
            path.cubicTo(12, 14, 7, 15, 7, 21);
            path.moveTo(17, 3);
            path.cubicTo(17, 9, 12, 10, 12, 12);
            path.cubicTo(12, 14, 17, 15, 17, 21);
            p.drawPath(path);
            break;
        case TextActionIcon::offline:
            path.moveTo(2.5, 9);
            path.quadTo(12, 1, 21.5, 9);
            path.moveTo(6, 12.5);
            path.quadTo(12, 7.5, 18, 12.5);
            path.moveTo(9.5, 16);
            path.quadTo(12, 14, 14.5, 16);
            p.drawPath(path);
            // With a round cap a point comes out as a dot as wide as the pen.
            p.drawPoint(QPointF(12, 19.5));
            p.drawLine(QPointF(4, 3), QPointF(20, 21));
            break;
        // The icons handed on above have already returned, so only the error mark gets here.
        default:  // error
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
            p.drawPoint(QPointF(12, 16.5));
            break;
    }
    p.restore();
}

QIcon textActionQIcon(TextActionIcon icon, int size, const QColor &color, qreal dpr) {
    // The pixmap is made in device pixels but painted in logical ones: size 24 at ratio 2 gives 48
    // by 48 pixels, while the box below stays 24 wide.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, so it is cleared before the strokes go on.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintTextActionIcon(p, icon, QRectF(0, 0, size, size), color);
    p.end();
    return QIcon(pixmap);
}

}  // namespace quillory
