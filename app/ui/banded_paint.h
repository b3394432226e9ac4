#pragma once

#include <QPainter>
#include <QRectF>
#include <functional>

namespace quillory {

// The raster engine hands a fill of 96 or more row segments to the global
// thread pool, which wakes and parks its threads for every such fill: at 60
// frames a second that costs more than the drawing. A draw made through this
// in bands of `kBandRows` device rows stays on the painting thread; the
// pixels are the same, each band being cut on whole device rows.
inline constexpr int kBandRows = 24;

// Runs `draw` once per band of `rect` (in the painter's coordinates) under a
// clip to that band.
void paintInBands(QPainter &painter, const QRectF &rect, const std::function<void()> &draw);

}  // namespace quillory
