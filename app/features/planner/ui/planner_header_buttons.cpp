/*
 * Paints the planner header's icons and its two kinds of button by hand with QPainter. Both
 * buttons share one box painter and one icon painter, and both answer a click with a haptic tick
 * followed by the stored callback, if there is one. The label button derives its size hints, text
 * box and elided text from the same set of paddings, so those figures have to change together. The
 * square button keeps a target state apart from a blend value that an animation moves between 0
 * and 1: fill and outline follow the blend, the icon colour follows the target.
 */
#include "features/planner/ui/planner_header_buttons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "features/common/ui/focus_palette.h"
#include "features/focus/ui/focus_icons.h"
#include "ui/haptics.h"

namespace quillory {

namespace {

// Moves each channel, alpha included, in a straight line from a to b: alpha 0.2 towards 0.6 at t =
// 0.5 gives 0.4. A t at or beyond either end returns that end colour untouched.
QColor mix(const QColor &a, const QColor &b, qreal t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

void paintBox(QPainter &p, const QRectF &box, const QColor &fill, const QColor &outline) {
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the 1 px outline whole inside the box: a 40 px box gives a path
    // from 0.5 to 39.5, so the stroke covers exactly 0 to 40.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace

void paintPlannerIcon(QPainter &p, PlannerIcon icon, const QRectF &box, const QColor &color) {
    // Two glyphs are borrowed from the focus icons and return before the painter's state is saved;
    // the other two are drawn below.
    switch (icon) {
        case PlannerIcon::tune:
            paintFocusIcon(p, FocusIcon::tune, box, color);
            return;
        case PlannerIcon::insights:
            paintFocusIcon(p, FocusIcon::insights, box, color);
            return;
        default:
            break;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    // The largest square that fits, centred in the box. Glyph points are fractions of it: in a 20
    // px box starting at 10, an x of 0.5 lands on 20.
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    QPen pen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (icon == PlannerIcon::checklist) {
        // Two ticked lines and their rules.
        for (const qreal y : {0.3, 0.68}) {
            p.drawPolyline(QList<QPointF>{at(0.12, y), at(0.2, y + 0.08), at(0.34, y - 0.08)});
            p.drawLine(at(0.48, y), at(0.88, y));
        }
    } else {
        // A window with a panel down its start side.
        p.drawRoundedRect(QRectF(at(0.12, 0.18), at(0.88, 0.82)), s * 0.08, s * 0.08);
        // The side comes from the painter, not from a widget, so a caller has to set the painter's
        // layout direction first, as both paint events here do.
        const bool rtl = p.layoutDirection() == Qt::RightToLeft;
        const qreal x = rtl ? 0.62 : 0.38;
        p.drawLine(at(x, 0.18), at(x, 0.82));
    }
    p.restore();
}

// ---- PlannerLabelButton -------------------------------------------------------

PlannerLabelButton::PlannerLabelButton(const TodoPalette &palette, PlannerIcon icon, QString text,
                                       std::function<void()> onTap, std::optional<QString> semanticLabel,
                                       QWidget *parent)
    : QAbstractButton(parent), _palette(palette), _icon(icon), _text(std::move(text)) {
    setCursor(Qt::PointingHandCursor);
    setText(_text);
    _font.setFamilies({palette.fontFamily});
    _font.setPixelSize(13);
    _font.setWeight(QFont::DemiBold);
    setMinimumHeight(40);
    // Maximum lets a layout shrink the button below its size hint but not grow it; the text then
    // elides, down to the room minimumSizeHint() keeps for the ellipsis alone.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(semanticLabel.value_or(_text));
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        Haptics::selectionClick();
        if (onTap) onTap();
    });
}

QSize PlannerLabelButton::sizeHint() const {
    // A little slack: shaped scripts may measure a pixel wider when elided.
    return {12 + 19 + 8 + QFontMetrics(_font).horizontalAdvance(_text) + 4 + 14, 40};
}

QSize PlannerLabelButton::minimumSizeHint() const {
    return {12 + 19 + 8 + QFontMetrics(_font).horizontalAdvance(QStringLiteral("…")) + 14, 40};
}

QRectF PlannerLabelButton::_textBox() const {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // What the paddings, icon and gap leave for the text, never below 0. A 60 px text asks for 117
    // px in sizeHint(), which leaves 117 - 53 = 64 here, so the 4 px of slack goes to the text.
    const qreal w = std::max(0, width() - (12 + 19 + 8 + 14));
    // Right to left, the icon sits at the right edge, so the text starts after the 14 px end
    // padding instead of after the icon.
    return {rtl ? 14.0 : 12.0 + 19 + 8, 0, w, qreal(height())};
}

QString PlannerLabelButton::shownText() const {
    return QFontMetrics(_font).elidedText(_text, Qt::ElideRight, int(_textBox().width()));
}

void PlannerLabelButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(layoutDirection());
    QColor fill = _palette.field();
    if (isDown()) fill = focusAlpha(_palette.text(), 0.12);
    paintBox(p, QRectF(rect()), fill, _palette.tileBorder());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal iconX = rtl ? width() - 12 - 19 : 12;
    paintPlannerIcon(p, _icon, QRectF(iconX, (height() - 19) / 2.0, 19, 19), focusAlpha(_palette.text(), 0.85));
    p.setFont(_font);
    p.setPen(_palette.text());
    // The side is already chosen from the layout direction. AlignAbsolute stops Qt from mirroring
    // it a second time.
    p.drawText(_textBox(), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter, shownText());
}

// ---- PlannerSquareButton ------------------------------------------------------

PlannerSquareButton::PlannerSquareButton(const TodoPalette &palette, PlannerIcon icon, QString tooltip,
                                         std::function<void()> onTap, bool active, QWidget *parent)
    : QAbstractButton(parent), _palette(palette), _icon(icon), _active(active), _shown(active ? 1 : 0) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    _change = new QVariantAnimation(this);
    _change->setDuration(kChangeMs);
    connect(_change, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _shown = v.toReal();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        Haptics::selectionClick();
        if (onTap) onTap();
    });
}

void PlannerSquareButton::setActive(bool active) {
    // Setting the same state again must not restart a running fade.
    if (active == _active) return;
    _active = active;
    _change->stop();
    // Starts from the blend on screen, not from an end, so a change in mid-fade does not jump:
    // reversed at 0.4, it runs from 0.4 to 0.
    _change->setStartValue(_shown);
    _change->setEndValue(active ? 1.0 : 0.0);
    _change->start();
}

QColor PlannerSquareButton::fillColor() const {
    const QColor on = focusAlpha(_palette.brand(), _palette.papercraft ? 0.16 : 0.22);
    return mix(_palette.field(), on, _shown);
}

QColor PlannerSquareButton::outlineColor() const {
    return mix(_palette.tileBorder(), focusAlpha(_palette.brand(), 0.6), _shown);
}

QColor PlannerSquareButton::iconColor() const {
    // Follows the target at once, while fill and outline are still fading.
    return _active ? _palette.text() : _palette.dim();
}

void PlannerSquareButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(layoutDirection());
    paintBox(p, QRectF(rect()), fillColor(), outlineColor());
    paintPlannerIcon(p, _icon, QRectF(10, 10, 20, 20), iconColor());
}

}  // namespace quillory
