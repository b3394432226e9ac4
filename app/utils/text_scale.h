#pragma once

#include <QtGlobal>
#include <optional>

class QWidget;

namespace quillory {

// How much larger than standard the desktop wants text. Qt has no text
// scale setting of its own; the font DPI (Xft.dpi, QT_FONT_DPI) is what a
// Linux desktop changes for "large text", so 96 DPI counts as 1.0.
namespace TextScale {

qreal factor(const QWidget *widget);
// The factor limited to `max` (screens that must keep their shape).
qreal capped(const QWidget *widget, qreal max);
// Tests: a fixed factor instead of the desktop's (nullopt restores it).
void setOverride(std::optional<qreal> factor);

}  // namespace TextScale

}  // namespace quillory
