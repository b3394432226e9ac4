#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <cmath>

namespace quillory {

// The whole pixels a line of text needs. QFontMetrics rounds its advance to
// the nearest pixel, so a box that wide can be a fraction short, and
// elidedText then cuts the last letters of a text sized to fit.
inline int textWidth(const QFont &font, const QString &text) {
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

}  // namespace quillory
