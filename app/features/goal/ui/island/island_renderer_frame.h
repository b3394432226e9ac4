#pragma once

// The values one frame of the renderer hands its drawing pieces; private to
// the renderer's sources.
#include "features/goal/ui/island/island_renderer.h"

namespace quillory {

struct IslandRenderer::Ctx {
    double t = 0;
    double clock = 0;
    QPointF cam;
    QPointF bob;
    QPointF off;   // the island's offset: the camera at 0.45 and the float
    double g = 1;  // the island's scale about the scene centre
    double k = 1;  // image pixels per scene unit
    double r = 1;  // pixel ratio
    double dim = 1;
    const IslandState *state = nullptr;
    const IslandLayout *layout = nullptr;
    const IslandReveal *reveal = nullptr;
    const IslandCaches *from = nullptr;
    double fade = 1, progress = 1;
    QString kind, id;
    int n = 0;
    QMap<QString, QPointF> isletAt;  // this frame's islet positions, for the bridges

    void islandT(IslandSurface &s, const std::function<void()> &draw) const { about(s, off, draw); }
    void haloT(IslandSurface &s, const std::function<void()> &draw) const {
        about(s, QPointF(0.45 * cam.x(), 0.45 * cam.y()), draw);
    }
    QPointF isl2w(QPointF p) const { return {960 + (p.x() - 960) * g + off.x(), 540 + (p.y() - 540) * g + off.y()}; }
    bool revealing(const char *k) const { return reveal && kind == QLatin1String(k); }

private:
    void about(IslandSurface &s, QPointF by, const std::function<void()> &draw) const {
        s.save();
        s.translate(960 + by.x(), 540 + by.y());
        s.scale(g, g);
        s.translate(-960, -540);
        draw();
        s.restore();
    }
};

}  // namespace quillory
