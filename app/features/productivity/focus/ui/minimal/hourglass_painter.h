#pragma once

#include <QRectF>

class QPainter;

namespace quillory {

class HgRevision;
struct HgFrame;

// Raised whenever a new thin mask is installed.
HgRevision &hgMaskRevision();
// Drops the painter's cached bitmaps and masks.
void hgClearCaches();

// Paints one frame of the hourglass into `bounds`; nothing while no art is
// loaded.
class HourglassPainter {
public:
    static void paint(QPainter &painter, const QRectF &bounds, const HgFrame &frame, qreal devicePixelRatio);
};

}  // namespace quillory
