#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace quillory::runner {

// Draws one of the panel's own symbols ("play.fill", "ellipsis", …; one SVG
// each in assets/icons/panel/) tinted in `tint`, fitted and centred in
// `box`. An unknown name draws nothing.
void paintPanelSymbol(QPainter &painter, const QRectF &box, const QString &symbol, const QColor &tint);
bool hasPanelSymbol(const QString &symbol);

}  // namespace quillory::runner
