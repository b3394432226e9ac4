#pragma once

#include <QPainterPath>
#include <QtGlobal>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quillory {

// The sand of the hourglass as geometry in glass units (the pixel grid of the
// hourglass art): x to the right, y down, the glass symmetric about its neck
// (y 832.73) and its axis (x 397.8). Heights in the upper bulb are measured up
// from the neck, in the lower bulb up from the floor. Pure and memoised.

inline constexpr double kHgHeight = 1665.46;
inline constexpr double kHgNeckY = 832.73;
inline constexpr double kHgAxisX = 397.8;
inline constexpr double kHgChamberTop = 47.96;
inline constexpr double kHgFloorY = 1617.5;
inline constexpr double kHgChamberDepth = 784.77;
inline constexpr double kHgFillLevel = 392.73;
inline constexpr int hgNH = 786;
// Slant length per unit of run on the pile's flank: sqrt(1 + 0.649²).
inline constexpr double hgSq = 1.192141350679524;

double hgROut(double y);
double hgRIn(double y);
// Perspective of an ellipse drawn at y, eye level with the neck: its vertical
// half-axis is r × hgSinPhi(y), negative above the neck.
double hgSinPhi(double y);

// The upper sand.
struct HgTopBody {
    QPainterPath path;
    double rimY = 0;
    double rimRadius = 0;
};

// The lower sand. `outline` and `rimFront` hold 73 points as x, y pairs.
struct HgPile {
    QPainterPath path;
    std::vector<double> outline;
    std::vector<double> rimFront;
    double radius = 1.5;
    double rimY = kHgFloorY;
    double peakY = kHgFloorY;
};

// The sand for one progress. Immutable; its shapes are built on first use.
class HgState {
public:
    HgState(double progress, double topRim, double topCrater, double pilePeak, double pileRim)
        : progress(progress), topRim(topRim), topCrater(topCrater), pilePeak(pilePeak), pileRim(pileRim) {}
    HgState(const HgState &) = delete;
    HgState &operator=(const HgState &) = delete;

    const double progress;
    const double topRim;
    const double topCrater;
    const double pilePeak;
    const double pileRim;

    // None while the rim is below 0.35 units.
    const HgTopBody *top() const;
    // None while the peak is below 0.6 units.
    const HgPile *pile() const;
    double vBW() const { return kHgFloorY - pileRim; }
    const QPainterPath &inSand() const;
    // The frame without the sand (even-odd).
    const QPainterPath &outSand() const;
    bool anySand() const { return top() || pile(); }

private:
    mutable std::optional<std::optional<HgTopBody>> _top;
    mutable std::optional<std::optional<HgPile>> _pile;
    mutable std::optional<QPainterPath> _inSand;
    mutable std::optional<QPainterPath> _outSand;
};

using HgStatePtr = std::shared_ptr<const HgState>;

// Progress is clamped to 0..1; values within one key step (1/2,000,000) share
// one state object.
HgStatePtr hgSandState(double progress);
// States held by the memo: the 8 asked for last.
int hgStateCacheSize();

// Where a grain falling at x comes to rest.
double hgLandAt(const HgPile *pile, double x);
// y on an interleaved polyline whose x values are equally spaced.
double hgInterpY(std::span<const double> points, double x);
// Smooth value noise in [0, 1).
double hgNoise1(double x);
// Both touch no shared state: the art's worker calls them.
double hgSmoothstep(double edge0, double edge1, double x);
std::array<double, 3> &hgSandRGB(std::array<double, 3> &out, double brightness);

// Shading stops (position 0..1, level 0..255) of the pile's flank for a sweep
// gradient: 75 of them.
std::vector<std::pair<double, int>> hgConeStops(double tilt);
// Area of the lower bulb's cross-section where a·(y − neck) + b·x ≥ c.
double hgSettleArea(double a, double b, double c);

double hgVT();
// The sand colour at brightness 1: 210, 136, 50.
const std::array<double, 3> &hgAlbedo();
const std::array<quint32, 7> &hgBucketArgb();
const QPainterPath &hgChamberClip();
const QPainterPath &hgGlassOutline();
double hgFullArea();

}  // namespace quillory
