/*
 * Paints a centred row of six stars, filled up to the highest section that holds cards. The fill
 * count and the theme are read afresh in paintEvent, so new sections or a theme change need just a
 * repaint. paintEvent places the boxes and _buildStar draws one star in the style of the theme: an
 * image for papercraft, a ball for anime and a star outline otherwise.
 */
#include "features/decks/ui/stars.box.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "config/app_themes.h"
#include "core/core.h"
#include "providers/theme.provider.h"
#include "utils/field_box_theme_utils.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

// Ten points, 36 degrees apart from the top, alternate between the outer and inner radius. In a
// box 32 wide these are 15.36 and about 7.07. The edges are straight; the round joins come from
// the pen in _buildStar.
QPainterPath roundedStar(const QRectF &box) {
    QPainterPath path;
    const QPointF c = box.center();
    const qreal outer = box.width() * 0.48, inner = outer * 0.46;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? inner : outer;
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

}  // namespace

StarsBox::StarsBox(Core &context, Json sections, QWidget *parent)
    : QWidget(parent), _context(context), _sections(std::move(sections)) {
    setObjectName(QStringLiteral("starsBox"));
    setFixedHeight(40);
    connect(&context.themeProvider(), &ThemeProvider::changed, this, qOverload<>(&QWidget::update));
}

void StarsBox::setSections(Json sections) {
    _sections = std::move(sections);
    update();
}

// Searches from the top and stops at the first section with cards, so gaps below do not matter:
// with cards in section_one and section_4 alone, i is 2 and the result 4.
int StarsBox::_calculateFilledStars(const Json &sections) {
    if (!sections.is_object()) return 0;
    const auto positive = [&](const char *key) {
        const auto it = sections.find(key);
        return it != sections.end() && FieldBoxThemeUtils::safeParseInt(*it) > 0;
    };
    static const char *keys[] = {"section_6", "section_5", "section_4", "section_3", "section_2"};
    for (int i = 0; i < 5; ++i)
        if (positive(keys[i])) return 6 - i;
    return positive("section_one") ? 1 : 0;
}

void StarsBox::_buildStar(QPainter &p, const QRectF &box, bool filled, bool anime, bool papercraft) const {
    if (papercraft) {
        // The painter is shared by the six stars, so the opacity must be undone before the next
        // one.
        p.save();
        p.setOpacity(filled ? 1.0 : 0.3);
        // The darker copy, slightly offset, goes first so that it lies behind the star as a
        // shadow.
        if (filled)
            MenuIcons::draw(p, QStringLiteral(":/images/theme/papercraft/star.svg"), box.center() + QPointF(1, 1.5),
                            box.width(), QColor(0x5D, 0x40, 0x37, 70));
        MenuIcons::draw(p, QStringLiteral(":/images/theme/papercraft/star.svg"), box.center(), box.width(),
                        QColor(0xC0, 0x8A, 0x3E));
        p.restore();
        return;
    }
    const QPainterPath shape = anime ? [&] {
        QPainterPath ball;
        ball.addEllipse(box.adjusted(3, 3, -3, -3));
        return ball;
    }()
                                     : roundedStar(box);
    if (filled) {
        QLinearGradient shade(box.topLeft(), box.bottomRight());
        shade.setColorAt(0, QColor(0xFF, 0x98, 0x00));
        shade.setColorAt(0.5, QColor(0xFF, 0xC1, 0x07));
        shade.setColorAt(1, QColor(0xFF, 0xD7, 0x00));
        p.fillPath(shape, shade);
        if (anime) {
            p.setPen(QPen(QColor(255, 255, 255, 160), 1.6));
            p.drawLine(QPointF(box.left() + 3, box.center().y()), QPointF(box.right() - 3, box.center().y()));
            // No brush is set on the painter, so this draws a ring and leaves the ball's shading
            // visible inside it.
            p.drawEllipse(box.center(), 4, 4);
        }
        return;
    }
    QColor violet(0xB3, 0x9D, 0xDB);
    violet.setAlphaF(anime ? 0.3 : 0.5);
    QPen pen(violet, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(shape, pen);
}

void StarsBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString theme = _context.themeProvider().themeName();
    const bool anime = theme == AppThemes::kAnime, paper = theme == AppThemes::kPapercraft;
    const int filled = filledStars();
    const qreal gap = 6, star = 32;
    const qreal total = 6 * star + 5 * gap;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The row is 6 * 32 + 5 * 6 = 222 wide; in a width of 300 it starts at 39.
    const qreal left = (width() - total) / 2;
    for (int i = 0; i < 6; ++i) {
        // Right to left, star 0 takes slot 5, so the filled stars grow from the right edge of the
        // row.
        const int slot = rtl ? 5 - i : i;
        const QRectF box(left + slot * (star + gap), (height() - star) / 2, star, star);
        _buildStar(p, box, i < filled, anime, paper);
    }
}

}  // namespace quillory
