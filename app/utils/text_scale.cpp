/*
 * A set override wins over the widget's DPI, and no widget counts as 96 DPI. At 120 DPI the factor
 * is 1.25, which capped() with a `max` of 1.2 cuts to 1.2.
 */
#include "utils/text_scale.h"

#include <QWidget>

namespace quillory::TextScale {

namespace {
std::optional<qreal> &overrideValue() {
    static std::optional<qreal> value;
    return value;
}
}  // namespace

qreal factor(const QWidget *widget) {
    if (overrideValue()) return *overrideValue();
    const int dpi = widget ? widget->logicalDpiY() : 96;
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

qreal capped(const QWidget *widget, qreal max) {
    return qMin(factor(widget), max);
}

void setOverride(std::optional<qreal> factor) {
    overrideValue() = factor;
}

}  // namespace quillory::TextScale
