/*
 * Holds the lookups and colours that planner views share through PlannerCtx, plus the painting of
 * empty drop boxes. The lookups read only the maps and frame placed in the context, and a missing
 * entry gives none or a fallback colour.
 */
#include "features/planner/ui/planner_ctx.h"

#include <QPainter>
#include <QPainterPath>

#include "features/common/day_keys.h"
#include "features/focus/ui/focus_style.h"

namespace quillory {

QColor plannerDropTint(const TodoPalette &palette) {
    QColor tint = palette.brand();
    tint.setAlphaF(palette.papercraft ? 0.12f : 0.16f);
    return tint;
}

void DashedPainter::paint(QPainter &painter, const QSizeF &size) const {
    QPainterPath outline;
    // Inset by half the 1.2 pen width, so the stroke stays inside `size` and is not clipped.
    outline.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.6, 0.6, -0.6, -0.6), radius, radius);
    QPen pen(color, 1.2);
    // Dashes of 5 every 9 units, in pen widths.
    pen.setDashPattern({5 / 1.2, 4 / 1.2});
    // Other caps would lengthen each dash by a pen width and narrow the gaps.
    pen.setCapStyle(Qt::FlatCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

std::optional<FocusLabel> PlannerCtx::labelOf(const TodoItem &todo) const {
    if (!todo.labelUgid) return std::nullopt;
    const auto hit = focusLabels.constFind(*todo.labelUgid);
    if (hit == focusLabels.constEnd()) return std::nullopt;
    return *hit;
}

std::optional<QColor> PlannerCtx::labelColor(const TodoItem &todo) const {
    const auto label = labelOf(todo);
    if (!label) return std::nullopt;
    return parseFocusColor(label->color);
}

QColor PlannerCtx::calendarColor(const QString &subUgid) const {
    const auto hit = calendars.constFind(subUgid);
    if (hit == calendars.constEnd()) return QColor::fromRgba(kUnknownCalendarColor);
    // A known calendar with an unreadable colour gets the same fallback as an unknown one.
    return parseFocusColor(hit->color).value_or(QColor::fromRgba(kUnknownCalendarColor));
}

QString PlannerCtx::number(qint64 value) const {
    return focusLocalNumber(value, language);
}

bool PlannerCtx::redDay(const QString &day) const {
    // Weekdays count from Sunday as 0, so 5 is Friday.
    return language == QLatin1String("fa") && days::weekdayOf(day) == 5;
}

std::optional<QString> PlannerCtx::secondLabel(const QString &day) const {
    // Checked first, so labels left in the frame stay hidden when no separate second calendar is
    // shown.
    if (!settings.shownSecond()) return std::nullopt;
    const auto hit = frame.text.secondLabels.constFind(day);
    if (hit == frame.text.secondLabels.constEnd()) return std::nullopt;
    return *hit;
}

}  // namespace quillory
