/*
 * Works out the hourglass's geometry: the radii of the glass, the sand volumes above and below the
 * neck, and the outlines that the drawing code clips to. hgSandState turns a progress into sand
 * heights by bisecting the volume sums, so that what leaves the upper chamber arrives in the pile,
 * and keeps recent states in a small cache. An HgState builds its paths on first request and holds
 * on to them. The radius functions feed nearly everything else, while noise, colour ramp and cone
 * shading are pure functions of their input, with fixed tables built once in function statics.
 */
#include "features/focus/ui/minimal/hourglass_model.h"

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace quillory {

namespace {

constexpr double kPi = std::numbers::pi;
// Rise of the crater wall per unit of radius: 10 units above the crater's bottom the hollow is 16
// wide from the axis.
constexpr double kFunnelSlope = 0.625;
// The crater deepens 4 units for each unit the level has dropped, up to the cap: 5 units down
// gives 20, and from 20 units on it stays 80.
constexpr double kDipRate = 4;
constexpr double kDipCap = 80;
// Slope of the pile's flank far from the axis. Nearer in, kPileTop rounds the peak, which makes
// the profile a hyperbola instead of a sharp cone.
constexpr double kPileSlope = 0.649;
constexpr double kPileTop = 64;
constexpr double kPileTopSq = kPileTop * kPileTop;
// A larger distance flattens the ellipses in which the sand's rims are seen.
constexpr double kViewDistance = 9000;
constexpr int kKeySteps = 2'000'000;
// A frame asks for the state of the next few sand steps; older ones are never
// asked again while the sand flows one way, so a few cover a flip's jump back.
constexpr size_t kCacheCap = 8;

// The outer radius every 2 units from either end of the glass to the neck.
constexpr std::array<double, 418> kOuterProfile = {
    0.0,   0.0,   0.0,   0.0,   0.0,   70.8,  94.1,  113.8, 130.2, 143.8, 155.1, 164.4, 172.0, 178.3, 183.6, 188.1,
    192.1, 196.0, 199.9, 203.7, 207.5, 211.2, 214.8, 218.3, 221.7, 224.9, 227.9, 230.7, 233.3, 235.7, 237.8, 239.6,
    241.2, 242.7, 243.9, 245.1, 246.2, 247.2, 248.2, 249.2, 250.3, 251.4, 252.7, 254.1, 255.6, 257.4, 259.4, 261.7,
    264.2, 266.9, 269.6, 272.4, 275.3, 278.0, 280.7, 283.3, 285.8, 288.3, 290.7, 293.0, 295.2, 297.4, 299.5, 301.6,
    303.6, 305.6, 307.5, 309.3, 311.1, 312.9, 314.6, 316.3, 317.9, 319.5, 321.0, 322.5, 324.0, 325.4, 326.7, 328.1,
    329.4, 330.6, 331.9, 333.0, 334.2, 335.3, 336.4, 337.4, 338.5, 339.4, 340.4, 341.3, 342.2, 343.1, 344.0, 344.8,
    345.6, 346.4, 347.1, 347.8, 348.5, 349.2, 349.9, 350.5, 351.1, 351.7, 352.3, 352.9, 353.4, 354.0, 354.5, 355.0,
    355.5, 356.0, 356.5, 357.0, 357.4, 357.9, 358.3, 358.8, 359.2, 359.6, 360.0, 360.4, 360.8, 361.2, 361.6, 362.0,
    362.3, 362.7, 363.0, 363.4, 363.7, 364.0, 364.3, 364.6, 364.9, 365.1, 365.4, 365.7, 365.9, 366.1, 366.4, 366.6,
    366.8, 367.0, 367.2, 367.3, 367.5, 367.6, 367.8, 367.9, 368.0, 368.1, 368.2, 368.3, 368.4, 368.4, 368.5, 368.5,
    368.5, 368.5, 368.5, 368.5, 368.5, 368.5, 368.4, 368.3, 368.3, 368.2, 368.1, 367.9, 367.8, 367.7, 367.5, 367.4,
    367.2, 367.0, 366.8, 366.5, 366.3, 366.0, 365.8, 365.5, 365.2, 364.9, 364.6, 364.2, 363.9, 363.5, 363.1, 362.7,
    362.3, 361.9, 361.4, 361.0, 360.5, 360.0, 359.5, 359.0, 358.4, 357.9, 357.3, 356.7, 356.1, 355.5, 354.9, 354.2,
    353.5, 352.8, 352.1, 351.4, 350.7, 349.9, 349.1, 348.4, 347.6, 346.7, 345.9, 345.0, 344.1, 343.2, 342.3, 341.4,
    340.5, 339.5, 338.5, 337.5, 336.5, 335.5, 334.4, 333.4, 332.3, 331.2, 330.1, 328.9, 327.8, 326.6, 325.5, 324.3,
    323.1, 321.8, 320.6, 319.3, 318.1, 316.8, 315.4, 314.1, 312.8, 311.4, 310.1, 308.7, 307.3, 305.9, 304.4, 303.0,
    301.6, 300.1, 298.6, 297.1, 295.6, 294.0, 292.5, 290.9, 289.3, 287.8, 286.1, 284.5, 282.9, 281.2, 279.6, 277.9,
    276.2, 274.5, 272.8, 271.1, 269.4, 267.6, 265.9, 264.1, 262.3, 260.5, 258.8, 256.9, 255.1, 253.3, 251.5, 249.7,
    247.8, 246.0, 244.1, 242.3, 240.4, 238.5, 236.7, 234.8, 232.9, 231.0, 229.1, 227.2, 225.3, 223.4, 221.5, 219.6,
    217.7, 215.8, 213.9, 212.0, 210.1, 208.2, 206.3, 204.3, 202.4, 200.6, 198.7, 196.8, 194.8, 193.0, 191.1, 189.2,
    187.3, 185.4, 183.6, 181.7, 179.8, 177.9, 176.1, 174.2, 172.4, 170.5, 168.7, 166.8, 165.0, 163.2, 161.3, 159.5,
    157.7, 155.9, 154.1, 152.3, 150.5, 148.7, 146.9, 145.1, 143.3, 141.5, 139.8, 138.0, 136.2, 134.5, 132.7, 131.0,
    129.3, 127.5, 125.8, 124.1, 122.4, 120.6, 118.9, 117.2, 115.5, 113.9, 112.2, 110.5, 108.8, 107.2, 105.5, 103.9,
    102.2, 100.6, 99.0,  97.3,  95.7,  94.2,  92.6,  91.0,  89.5,  87.9,  86.4,  84.9,  83.5,  82.0,  80.6,  79.2,
    77.8,  76.5,  75.2,  73.9,  72.7,  71.4,  70.2,  69.1,  68.0,  66.9,  65.8,  64.8,  63.9,  63.0,  62.1,  61.2,
    60.4,  59.7,  59.0,  58.4,  57.8,  57.2,  56.7,  56.3,  55.9,  55.6,  55.3,  55.1,  54.9,  54.8,  54.8,  54.8,
    54.9,  55.0,
};

// Radii sampled once per unit of height, so that the volume sums, run dozens of times for one
// state, need not work out the glass profile again.
struct HgSlices {
    std::array<double, hgNH> rt{};  // inner radius i units above the neck
    std::array<double, hgNH> rb{};  // inner radius i units above the floor
};

const HgSlices &hgSlices() {
    static const HgSlices slices = [] {
        HgSlices s;
        for (int i = 0; i < hgNH; ++i) {
            // Heights count upwards while y grows downwards, hence the subtraction.
            s.rt[i] = hgRIn(kHgNeckY - i);
            s.rb[i] = hgRIn(kHgFloorY - i);
        }
        return s;
    }();
    return slices;
}

// Rounds to the nearest slice and clamps, so a height beyond the chamber reads its end slice.
int hgSliceIndex(double h) {
    return int(std::lround(std::clamp(h, 0.0, double(hgNH - 1))));
}

double hgRtAt(double h) {
    return hgSlices().rt[hgSliceIndex(h)];
}

double hgRbAt(double h) {
    return hgSlices().rb[hgSliceIndex(h)];
}

// Sums one-unit slices 0..floor(v), the last one weighted by its share.
template <typename Area>
double hgSliceSum(double height, Area area) {
    // A height of 2.5 counts slices 0 and 1 in full and slice 2 by 0.5001. The share makes the sum
    // grow smoothly between whole heights, which the bisection needs to land between slices.
    const double v = std::min(height, double(hgNH - 1));
    // The negated test returns zero for NaN as well as for a negative height.
    if (!(v >= 0)) return 0;
    const int last = int(std::floor(v));
    double sum = 0;
    for (int i = 0; i <= last; ++i) sum += area(i) * (i == last ? v - i + 0.0001 : 1.0);
    return sum;
}

double hgDipFor(double level) {
    return std::clamp((kHgFillLevel - level) * kDipRate, 0.0, kDipCap);
}

// Volume of the upper sand: each slice is a full disc less the disc hollowed out by the crater.
// The hollow is zero below the crater's bottom and never wider than the wall.
double hgVolTopD(double level, double dip) {
    const auto &rt = hgSlices().rt;
    return hgSliceSum(level, [&](int i) {
        const double w = rt[i];
        const double f = std::clamp((i - (level - dip)) / kFunnelSlope, 0.0, w);
        return kPi * (w * w - f * f);
    });
}

// Ties the crater to the level, leaving one unknown to solve for. A higher level means more sand
// and no deeper a crater, so the volume rises with it, as hgSolveUp requires.
double hgVolTop(double level) {
    return hgVolTopD(level, hgDipFor(level));
}

// The inverse of hgPileDrop: a drop of 6.49 gives s = 74 and a radius of 37.1. A negative drop,
// above the peak, gives zero.
double hgPileRadiusAt(double below) {
    const double s = below / kPileSlope + kPileTop;
    const double sq = s * s - kPileTopSq;
    return sq > 0 ? std::sqrt(sq) : 0;
}

// Volume of a pile with the given peak. Where the cone would pass through the glass, the wall's
// radius takes over.
double hgVolBot(double peak) {
    const auto &rb = hgSlices().rb;
    return hgSliceSum(peak, [&](int i) {
        const double r = std::min(hgPileRadiusAt(peak - i), rb[i]);
        return kPi * r * r;
    });
}

// Finds where f reaches target between 0 and hi by 36 halvings; a range of 800 shrinks to about
// 0.00000001. f must not fall as its argument grows. A target already met at 0 yields almost 0,
// one never met yields almost hi, and NaN counts as too high.
double hgSolveUp(const std::function<double(double)> &f, double target, double hi) {
    double lo = 0;
    for (int step = 0; step < 36; ++step) {
        const double mid = (lo + hi) / 2;
        const double v = f(mid);
        if (std::isnan(v) || v >= target)
            hi = mid;
        else
            lo = mid;
    }
    return (lo + hi) / 2;
}

// How far the pile's surface lies below its peak at radius rho.
double hgPileDrop(double rho) {
    return kPileSlope * (std::sqrt(rho * rho + kPileTopSq) - kPileTop);
}

// Roughens the sand's edge by at most 1.05 units either way. It depends on x alone, so the grain
// stays put from frame to frame.
double hgGrainEdge(double x) {
    return (hgNoise1(x / 1.5 + 11.7) - 0.5) * 1.3 + (hgNoise1(x / 4.1 + 3.1) - 0.5) * 0.8;
}

// Uses floor, so negative input also lands in 0..1: -0.25 gives 0.75.
double hgFract(double v) {
    return v - std::floor(v);
}

struct HgConeAngle {
    double sinB, cosB;
};

// The flank's angle from the horizontal, about 33 degrees for a slope of 0.649.
const HgConeAngle &hgConeAngle() {
    static const HgConeAngle angle{std::sin(std::atan(kPileSlope)), std::cos(std::atan(kPileSlope))};
    return angle;
}

// (angle a, level 0..1) for the 73 flank directions.
const std::vector<std::pair<double, double>> &hgBaseConeStops() {
    // The angle runs from the right flank (0) across the front to the left flank (pi). Light falls
    // from the left: before the grain, the level is about 0.44 on the right and 0.84 on the left.
    // The grain varies it by up to 5 %.
    static const std::vector<std::pair<double, double>> stops = [] {
        const auto [sinB, cosB] = hgConeAngle();
        std::vector<std::pair<double, double>> out;
        out.reserve(73);
        for (int i = 0; i <= 72; ++i) {
            const double a = i * kPi / 72;
            const double lambert =
                std::max(0.0, -0.551 * sinB * std::cos(a) + 0.421 * cosB + 0.721 * sinB * std::sin(a));
            const double grain = 1 + (hgNoise1(13 * a + 2.2) - 0.5) * 0.06 + (hgNoise1(37 * a + 7.9) - 0.5) * 0.04;
            out.emplace_back(a, std::clamp((lambert * 0.6 / 0.9 + 0.4) * grain, 0.0, 1.0));
        }
        return out;
    }();
    return stops;
}

}  // namespace

// The profile holds one half of the glass, so a y below the neck is mirrored first. Values between
// entries are interpolated: y = 11 lies midway between 70.8 and 94.1 and gives 82.45.
double hgROut(double y) {
    if (y > kHgNeckY) y = kHgHeight - y;
    if (y < 7.96) return 0;
    // Entry k + 1 is read as well, so k stops one short of the last index, 417.
    const int k = std::min(int(std::floor(y / 2)), 416);
    const double f = std::min(y / 2 - k, 1.0);
    return kOuterProfile[k] * (1 - f) + kOuterProfile[k + 1] * f;
}

// Takes the wall's thickness off the outer radius: 12 units in general, swelling to 52 at the
// neck, with 26.7 left at 48 units from it.
double hgRIn(double y) {
    const double d = std::abs(y - kHgNeckY);
    double r = hgROut(y) - (12 + 40 * std::exp(-(d / 48) * (d / 48)));
    // Keeps the passage open. At the neck an outer radius of 55 less 52 would leave 3, so 4 is
    // used.
    if (d < 90) return std::max(r, 4.0);
    const double farther = y > kHgNeckY ? y + 40 : y - 40;
    // Looks 40 units further towards the nearer end, so the chamber closes well before the outer
    // glass does and a thick base and cap remain.
    r = std::min(r, hgROut(farther) - 4);
    return std::max(r, 0.0);
}

// Sine of the angle at which a viewer level with the neck sees height y; negative above the neck,
// positive below. A horizontal circle appears as an ellipse whose half height is its radius times
// this: 800 units down it is 0.0885, so a radius of 300 shows as 26.6.
double hgSinPhi(double y) {
    const double dy = y - kHgNeckY;
    return dy / std::sqrt(dy * dy + kViewDistance * kViewDistance);
}

// The whole amount of sand: the upper chamber at its fill level, with no crater yet. Both chambers
// are solved against this one figure.
double hgVT() {
    static const double vt = hgVolTopD(kHgFillLevel, 0);
    return vt;
}

namespace {
// Newest first.
std::vector<std::pair<qint64, HgStatePtr>> &hgStateCache() {
    static std::vector<std::pair<qint64, HgStatePtr>> cache;
    return cache;
}
}  // namespace

// Shares the total volume out by progress, so 0.25 leaves three quarters above and puts one
// quarter in the pile. The returned pointer shares ownership, so a state stays valid for its
// holder after it drops out of the cache.
HgStatePtr hgSandState(double progress) {
    // A damaged record can hand over NaN; it reads as no sand run yet.
    if (std::isnan(progress)) progress = 0;
    // Has to follow the NaN test, as clamp lets NaN through and rounding it gives no defined key.
    progress = std::clamp(progress, 0.0, 1.0);
    // Progress values that round to the same step share one state, which keeps the exact progress
    // of the first request.
    const qint64 key = std::llround(progress * kKeySteps);
    auto &cache = hgStateCache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first != key) continue;
        // Moves the hit to the front and keeps the order of the rest, so pop_back drops the state
        // unused for longest.
        std::rotate(cache.begin(), it, it + 1);
        return cache.front().second;
    }

    const double vt = hgVT();
    // The two ends are set exactly, because bisection only comes close to zero and would leave a
    // trace of sand.
    const double level = progress == 1 ? 0 : hgSolveUp(hgVolTop, vt * (1 - progress), kHgChamberDepth);
    const double dip = hgDipFor(level);
    const double crater = level - dip;
    double topRim = 0;
    if (progress != 1) {
        // Decides whether the crater reaches the wall. A dip of 80 hollows out a radius of 128 at
        // the level: with a wall at 200 a flat ring remains and the rim is the level itself, with
        // a wall at 100 the slope meets the glass lower down and that height is solved for.
        if (crater + hgRtAt(level) * kFunnelSlope >= level)
            topRim = level;
        else
            topRim = hgSolveUp([crater](double h) { return h - (crater + hgRtAt(h) * kFunnelSlope); }, 0, level);
    }
    const double peak = progress == 0 ? 0 : hgSolveUp(hgVolBot, vt * progress, kHgChamberDepth);
    double pileRim = 0;
    // Height at which the pile's slope meets the glass. A pile too small to touch the wall solves
    // to almost zero, which pile() reads as standing free.
    if (peak != 0) pileRim = hgSolveUp([peak](double h) { return h - (peak - hgPileDrop(hgRbAt(h))); }, 0, peak);

    auto state = std::make_shared<const HgState>(progress, topRim, crater, peak, pileRim);
    if (cache.size() >= kCacheCap) cache.pop_back();
    cache.insert(cache.begin(), {key, state});
    return state;
}

int hgStateCacheSize() {
    return int(hgStateCache().size());
}

// Built on the first call and kept. The outer optional says whether that has happened, the inner
// one whether there is a pile at all, so an absent pile is not worked out again. The pointer is
// valid as long as the state lives.
const HgPile *HgState::pile() const {
    if (!_pile) {
        if (pilePeak < 0.6) {
            _pile.emplace(std::nullopt);
        } else {
            HgPile p;
            const double rimY = kHgFloorY - pileRim;
            const double tilt = hgSinPhi(rimY);
            const bool walled = pileRim > 0.01;
            // A pile against the glass is as wide as the wall at its rim; a free one gets its
            // width from the height of its peak.
            double radius = walled ? hgRIn(rimY) : hgPileRadiusAt(pilePeak);
            radius = std::max(radius, 1.5);
            p.outline.reserve(146);
            p.rimFront.reserve(146);
            for (int i = 0; i <= 72; ++i) {
                const double x = -radius + 2 * radius * i / 72;
                const double m = std::sqrt(std::max(radius * radius - x * x, 0.0));
                // For each column, looks for the highest visible point of the surface from the
                // back rim to the axis. The front half needs no search: its points have the same
                // heights as their mirror images behind but are seen lower on the screen.
                double silhouette = std::numeric_limits<double>::infinity();
                for (int j = 0; j <= 16; ++j) {
                    const double s = -m + j * m / 16;
                    const double rho = std::sqrt(s * s + x * x);
                    const double y = kHgFloorY - (pilePeak - hgPileDrop(rho));
                    silhouette = std::min(silhouette, y + s * hgSinPhi(y));
                }
                p.outline.push_back(kHgAxisX + x);
                p.outline.push_back(silhouette);
                // The near half of the rim ellipse, the same 73 columns as the outline.
                p.rimFront.push_back(kHgAxisX + x);
                p.rimFront.push_back(rimY + m * tilt);
            }
            QPainterPath &path = p.path;
            path.moveTo(p.outline[0], p.outline[1]);
            for (int i = 1; i <= 72; ++i) path.lineTo(p.outline[2 * i], p.outline[2 * i + 1]);
            constexpr double kBase = 1631.5;
            if (walled) {
                // Follows the glass in steps of 3 units down the right side, crosses the base and
                // climbs the left side, so the path fits the curved wall.
                for (double y = rimY; y < kBase; y += 3) path.lineTo(kHgAxisX + hgRIn(y), y);
                path.lineTo(kHgAxisX + hgRIn(kHgFloorY), kBase);
                path.lineTo(kHgAxisX - hgRIn(kHgFloorY), kBase);
                for (double y = kBase; y > rimY; y -= 3) path.lineTo(kHgAxisX - hgRIn(y), y);
            } else {
                path.lineTo(kHgAxisX + radius, kBase);
                path.lineTo(kHgAxisX - radius, kBase);
            }
            path.closeSubpath();
            p.radius = radius;
            p.rimY = rimY;
            // Taken from the projected outline, where the shading has to start, and not from
            // pilePeak.
            p.peakY = std::numeric_limits<double>::infinity();
            for (int i = 0; i <= 72; ++i) p.peakY = std::min(p.peakY, p.outline[2 * i + 1]);
            _pile.emplace(std::move(p));
        }
    }
    return *_pile ? &**_pile : nullptr;
}

// Kept in the same two-level optional as the pile. A rim lower than 0.35 units above the neck
// counts as no sand, and null is returned.
const HgTopBody *HgState::top() const {
    if (!_top) {
        if (topRim < 0.35) {
            _top.emplace(std::nullopt);
        } else {
            HgTopBody t;
            t.rimY = kHgNeckY - topRim;
            t.rimRadius = hgRIn(t.rimY);
            const double r = t.rimRadius;
            // Steps of about 1.25 units, fine enough to carry the grain of the edge: a radius of
            // 200 gives 320. Small rims still get 24.
            const int n = std::max(int(std::lround(1.6 * r)), 24);
            const double tilt = hgSinPhi(t.rimY);
            QPainterPath &path = t.path;
            for (int i = 0; i <= n; ++i) {
                const double x = kHgAxisX - r + 2 * r * i / n;
                const double dx = x - kHgAxisX;
                // Above the neck the tilt is negative, so the edge arches upwards in the middle.
                const double y = t.rimY + tilt * std::sqrt(std::max(r * r - dx * dx, 0.0)) + hgGrainEdge(x);
                if (i == 0)
                    path.moveTo(x, y);
                else
                    path.lineTo(x, y);
            }
            constexpr double kBase = 834.73;
            for (double y = t.rimY; y < kBase; y += 3) path.lineTo(kHgAxisX + hgRIn(y), y);
            path.lineTo(kHgAxisX + hgRIn(kBase), kBase);
            path.lineTo(kHgAxisX - hgRIn(kBase), kBase);
            for (double y = kBase; y > t.rimY; y -= 3) path.lineTo(kHgAxisX - hgRIn(y), y);
            path.closeSubpath();
            _top.emplace(std::move(t));
        }
    }
    return *_top ? &**_top : nullptr;
}

const QPainterPath &HgState::inSand() const {
    if (!_inSand) {
        QPainterPath path;
        if (const HgTopBody *t = top()) path.addPath(t->path);
        if (const HgPile *p = pile()) path.addPath(p->path);
        _inSand = path;
    }
    return *_inSand;
}

// Everything except the sand: under the odd-even rule, a point inside both the rectangle and a
// body is counted twice and falls outside. The rectangle must therefore enclose both bodies.
const QPainterPath &HgState::outSand() const {
    if (!_outSand) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        if (const HgTopBody *t = top()) path.addPath(t->path);
        if (const HgPile *p = pile()) path.addPath(p->path);
        path.addRect(QRectF(QPointF(-50, -50), QPointF(846, 1716)));
        _outSand = path;
    }
    return *_outSand;
}

// Reads flat x, y pairs whose x values are evenly spaced, so the segment is computed, not searched
// for. With (0, 10), (2, 20), (4, 40), x = 3 gives u = 1.5 and y = 30. An x beyond either end gets
// the end value.
double hgInterpY(std::span<const double> points, double x) {
    const int n = int(points.size() / 2);
    if (n == 0) return 0;
    const double x0 = points[0];
    const double span = points[2 * (n - 1)] - x0;
    // A single point, a span without width or a NaN position falls back to the first y, before the
    // division by span.
    if (n < 2 || span <= 0.000001 || std::isnan(x)) return points[1];
    const double u = std::clamp((x - x0) / span, 0.0, 1.0) * (n - 1);
    // At the right end u equals n - 1; the cap keeps the following point within the array.
    const int k = std::min(int(std::floor(u)), n - 2);
    const double y0 = points[2 * k + 1], y1 = points[2 * k + 3];
    return y0 + (y1 - y0) * (u - k);
}

double hgLandAt(const HgPile *pile, double x) {
    if (!pile) return kHgFloorY;
    const auto &o = pile->outline;
    // Beside the pile the height of its nearest end is used, not the floor.
    const double clamped = std::clamp(x, o.front(), o[o.size() - 2]);
    return hgInterpY(o, clamped) + 0.6;
}

// Smooth noise in 0..1: each whole number hashes to a fixed value, and the values between are
// eased. The same x always gives the same result, so no random state has to be carried between
// frames.
double hgNoise1(double x) {
    const double i = std::floor(x);
    const auto h = [](double n) { return hgFract(std::sin(127.1 * n + 311.7) * 43758.5453); };
    const double t = x - i;
    return h(i) + t * t * (3 - 2 * t) * (h(i + 1) - h(i));
}

// The edges must differ, as their distance is the divisor. Edges 0.7 and 1 with x = 0.85 give 0.5.
double hgSmoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Interpolates along the ramp into the caller's array and returns that same array. A brightness of
// 0.8 lies halfway between 0.6 and 1.0 and gives 185, 110, 35.
std::array<double, 3> &hgSandRGB(std::array<double, 3> &out, double brightness) {
    // Brightness, r, g, b. Local and constant: the worker calls this too.
    static constexpr double kRamp[7][4] = {
        {0.0, 30, 9, 1},      {0.3, 96, 38, 6},     {0.6, 160, 84, 20},   {1.0, 210, 136, 50},
        {1.38, 240, 184, 92}, {1.8, 255, 222, 150}, {2.4, 255, 244, 212},
    };
    // NaN fails the comparison too and gets the darkest colour.
    if (!(brightness > 0)) {
        out = {kRamp[0][1], kRamp[0][2], kRamp[0][3]};
        return out;
    }
    if (brightness > 2.4) {
        out = {kRamp[6][1], kRamp[6][2], kRamp[6][3]};
        return out;
    }
    int k = 0;
    while (k < 5 && brightness > kRamp[k + 1][0]) ++k;
    const double t = (brightness - kRamp[k][0]) / (kRamp[k + 1][0] - kRamp[k][0]);
    for (int c = 0; c < 3; ++c) out[c] = kRamp[k][c + 1] + (kRamp[k + 1][c + 1] - kRamp[k][c + 1]) * t;
    return out;
}

// Turns the flank directions into angles as seen under the given tilt, as fractions of a full
// circle clockwise from +x. Without tilt the right flank appears at 33 degrees, or 0.092.
std::vector<std::pair<double, int>> hgConeStops(double tilt) {
    const auto [sinB, cosB] = hgConeAngle();
    std::vector<std::pair<double, double>> turned;
    turned.reserve(73);
    for (const auto &[a, level] : hgBaseConeStops())
        turned.emplace_back(std::atan2(sinB + tilt * cosB * std::sin(a), cosB * std::cos(a)), level);
    // The tilt moves the angles, and gradient stops have to be in rising order.
    std::stable_sort(turned.begin(), turned.end(), [](const auto &l, const auto &r) { return l.first < r.first; });
    const auto byte = [](double level) { return int(std::lround(level * 255)); };
    std::vector<std::pair<double, int>> out;
    out.reserve(75);
    // The same level at 0 and at 1 closes the circle without a seam at +x.
    out.emplace_back(0.0, byte(turned.front().second));
    for (const auto &[angle, level] : turned) out.emplace_back(std::clamp(angle / (2 * kPi), 0.0, 1.0), byte(level));
    out.emplace_back(1.0, byte(turned.front().second));
    return out;
}

// Area of the lower chamber's section where a * dy + b * x is at least c, summed in strips 2 units
// high. With a = 1, b = 0 and c = 400 it counts the full strips from 400 units below the neck
// down.
double hgSettleArea(double a, double b, double c) {
    double area = 0;
    for (double y = kHgNeckY; y <= kHgFloorY; y += 2) {
        const double r = hgRIn(y);
        const double dy = y - kHgNeckY;
        double left = -r, right = r;
        // With b close to zero the bound on x would divide by almost nothing, so the whole strip
        // is taken or left.
        if (std::abs(b) < 0.000001) {
            if (a * dy < c) continue;
        } else if (b > 0) {
            left = std::max(left, (c - a * dy) / b);
        } else {
            right = std::min(right, (c - a * dy) / b);
        }
        if (right > left) area += (right - left) * 2;
    }
    return area;
}

// Section area from the neck down to the fill level, in the same 2-unit strips as hgSettleArea, so
// the two can be compared directly. Each strip adds twice the radius times 2.
double hgFullArea() {
    static const double full = [] {
        double area = 0;
        for (double y = kHgNeckY; y <= kHgFloorY; y += 2)
            if (y - kHgNeckY <= kHgFillLevel) area += 4 * hgRIn(y);
        return area;
    }();
    return full;
}

// Brightness 1.0 falls on a ramp point, giving 210, 136, 50.
const std::array<double, 3> &hgAlbedo() {
    static const std::array<double, 3> albedo = [] {
        std::array<double, 3> c{};
        return hgSandRGB(c, 1.0);
    }();
    return albedo;
}

// Seven opaque colours at even brightness steps from 0.72 to 1.58.
const std::array<quint32, 7> &hgBucketArgb() {
    static const std::array<quint32, 7> buckets = [] {
        std::array<quint32, 7> out{};
        std::array<double, 3> c{};
        for (int i = 0; i < 7; ++i) {
            hgSandRGB(c, 0.72 + 0.86 * i / 6);
            out[i] = 0xFF000000u | (quint32(std::lround(c[0])) << 16) | (quint32(std::lround(c[1])) << 8) |
                     quint32(std::lround(c[2]));
        }
        return out;
    }();
    return buckets;
}

// One outline around both chambers, down the right inner wall and up the left. They stay joined
// because hgRIn never falls below 4 near the neck.
const QPainterPath &hgChamberClip() {
    static const QPainterPath clip = [] {
        QPainterPath path;
        path.moveTo(kHgAxisX - hgRIn(kHgChamberTop), kHgChamberTop);
        for (double y = kHgChamberTop; y <= kHgFloorY; y += 2) path.lineTo(kHgAxisX + hgRIn(y), y);
        for (double y = kHgFloorY; y >= kHgChamberTop; y -= 2) path.lineTo(kHgAxisX - hgRIn(y), y);
        path.closeSubpath();
        return path;
    }();
    return clip;
}

// Two open lines, one for each side, 0.8 units inside the outer radius. Restarting with moveTo for
// each side avoids a stroke across the glass, and the path is never closed for the same reason.
const QPainterPath &hgGlassOutline() {
    static const QPainterPath outline = [] {
        QPainterPath path;
        for (const int side : {-1, 1}) {
            bool first = true;
            for (double y = 8.96; y <= 1656.5; y += 2) {
                const QPointF p(kHgAxisX + side * (hgROut(y) - 0.8), y);
                if (first)
                    path.moveTo(p);
                else
                    path.lineTo(p);
                first = false;
            }
        }
        return path;
    }();
    return outline;
}

}  // namespace quillory
