#include "features/productivity/focus/ui/minimal/hourglass_painter.h"

#include "features/productivity/focus/ui/minimal/hourglass_art.h"

namespace quillory {

HgRevision &hgMaskRevision() {
    static HgRevision revision;
    return revision;
}

void hgClearCaches() {
    // Nothing is cached while no art is drawn.
}

void HourglassPainter::paint(QPainter &, const QRectF &, const HgFrame &, qreal) {
    if (!HourglassArt::current()) return;
}

}  // namespace quillory
