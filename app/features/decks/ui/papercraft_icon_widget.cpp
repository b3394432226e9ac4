/*
 * Paints a picture chosen by icon name into a fixed 24 by 24 box; pictureFor() maps the name to an
 * SVG resource at each paint.
 */
#include "features/decks/ui/papercraft_icon_widget.h"

#include <QPainter>

#include "widgets/common/menu_icons.h"

namespace quillory {

PapercraftIconWidget::PapercraftIconWidget(QString icon, QWidget *parent) : QWidget(parent), _icon(std::move(icon)) {
    setFixedSize(24, 24);
    setAttribute(Qt::WA_TranslucentBackground);
}

QString PapercraftIconWidget::pictureFor(const QString &icon) {
    // Names are compared exactly, case included. Any other name, even an empty one, gets the star,
    // so there is always a path to draw.
    const char *name = icon == QLatin1String("add")        ? "horse"
                       : icon == QLatin1String("style")    ? "kangaroo"
                       : icon == QLatin1String("settings") ? "butterfly"
                                                           : "star";
    return QStringLiteral(":/images/theme/papercraft/%1.svg").arg(QLatin1String(name));
}

void PapercraftIconWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The tint replaces the picture's own colours.
    MenuIcons::draw(p, pictureFor(_icon), QRectF(rect()).center(), 24, QColor::fromRgba(kTint));
}

}  // namespace quillory
