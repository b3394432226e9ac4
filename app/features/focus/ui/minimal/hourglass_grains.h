#pragma once

#include <QImage>
#include <QtGlobal>
#include <array>
#include <vector>

class QPainter;

namespace quillory {

class HgState;
struct HgFrame;
struct HgLayout;

// Per-grain parameters in 8192 slots, filled once. A grain's behaviour is a
// pure function of its number (its emission time) and the frame, so nothing
// is kept between frames.
struct HgGrains {
    static constexpr int kSlots = 8192;
    static void ensure();
    static const HgGrains &tables();

    std::array<quint8, kSlots> loose, glint, bounce;
    std::array<float, kSlots> x0, vx, vy, sz, tone, keep, hx, hy, roll, dec, phase;
};

// A growable list of square sprites: (x, y, side) triples and colours.
// Starts with room for 2048 and doubles when full; never shrinks.
struct HgSprites {
    std::vector<double> xys;
    std::vector<quint32> colors;
    int count = 0;

    HgSprites();
    void clear() { count = 0; }
    void add(quint32 argb, double x, double y, double side);
    int capacity() const { return int(colors.size()); }
};

// The frame's sprites, in drawing order: opaque grains, translucent grains,
// glints and sparkles. Reused by every frame.
std::array<HgSprites, 3> &hgGrainLists();

// Fills the lists for a frame (positions and sides in glass units) and
// returns how many sprites it holds. `unit` is one reference pixel in glass
// units.
int hgCollectGrains(const HgState &state, const HgFrame &frame, double unit, bool papercraft);

// Collects and draws the frame's grains in one pass: small soft squares
// blended straight into a reused layer image, then that image drawn once.
// Grains outside the chamber are left out.
void hgDrawGrains(QPainter &painter, const HgState &state, const HgFrame &frame, const HgLayout &layout,
                  bool papercraft);

}  // namespace quillory
