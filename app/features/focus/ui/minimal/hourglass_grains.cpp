/*
 * Turns the flow's start, stop and current time into falling, bouncing and fading sand grains,
 * then paints them. A collecting pass walks the emission numbers still alive, looks up each one's
 * fixed random traits, solves its path against the pile's outline and sorts it into one of three
 * sprite lists. The drawing pass runs that collection itself, then blends the lists in order into
 * one layer and puts the layer on the canvas. Trait tables, lists and layer are function-local
 * statics without locks, so collecting and drawing belong on one thread, and each collection
 * overwrites the lists of the one before.
 */
#include "features/focus/ui/minimal/hourglass_grains.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "features/focus/ui/minimal/hourglass_layers.h"
#include "features/focus/ui/minimal/hourglass_model.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"

namespace quillory {

namespace {

constexpr double kGrainsPi = std::numbers::pi;
// Grains are born at this height; y grows downwards, so falling adds to it.
constexpr double kGrainTop = 825.73;
constexpr double kGrainRate = 1500;
// At 1500 grains a second, 4.2 s spans about 6300 numbers. That must stay below the 8192 slots, or
// two living grains would share one slot and move alike.
constexpr double kGrainLife = 4.2;

// Floor rather than truncation keeps negative input in range: -0.25 gives 0.75.
double grainFract(double x) {
    return x - std::floor(x);
}

// A sine hash instead of a random generator: the same input gives the same value, so a grain looks
// and moves alike in each frame. Changing a constant reshuffles the whole stream.
double grainHash(double x) {
    return grainFract(std::sin(x * 127.1 + 311.7) * 43758.5453);
}

// `i` is the grain's slot and `k` the trait drawn for it; two traits given the same `k` would be
// fully correlated.
double grainRnd(int i, int k) {
    return grainHash(7.13 * i + 101.7 * k);
}

// Three uniform draws summed and centred make a bell-like spread between -1.725 and 1.725. It uses
// up `k`, `k + 1` and `k + 2`, so the next free trait number is `k + 3`.
double grainGauss(int i, int k) {
    return (grainRnd(i, k) + grainRnd(i, k + 1) + grainRnd(i, k + 2) - 1.5) * 1.15;
}

HgGrains &grainTables() {
    static HgGrains tables;
    return tables;
}

bool &grainTablesReady() {
    static bool ready = false;
    return ready;
}

// The pile's silhouette for one frame, read as hgInterpY reads it.
struct GrainPileLine {
    // The outline holds x, y pairs, so four values are the two points a line needs; with fewer,
    // `pts` stays null and callers must not use `at`. The data is borrowed: the pile has to
    // outlive this object and keep its outline unchanged.
    explicit GrainPileLine(const HgPile *pile) {
        if (!pile || pile->outline.size() < 4) return;
        pts = pile->outline.data();
        n = int(pile->outline.size() / 2);
        x0 = pts[0];
        x1 = pts[2 * (n - 1)];
        span = x1 - x0;
    }
    // hgInterpY of the outline at x clamped to it.
    double at(double x) const {
        x = std::clamp(x, x0, x1);
        // Without width there is nothing to divide by, so the first height stands for the whole
        // line.
        if (span <= 0.000001) return pts[1];
        // Points are taken as evenly spaced in x, which gives the index without a search. With 11
        // points from 100 to 200, x = 135 gives u = 3.5, halfway between points 3 and 4. At the
        // right end `k` stops at n - 2, so the pair read still exists.
        const double u = std::clamp((x - x0) / span, 0.0, 1.0) * (n - 1);
        const int k = std::min(int(std::floor(u)), n - 2);
        const double y0 = pts[2 * k + 1], y1 = pts[2 * k + 3];
        return y0 + (y1 - y0) * (u - k);
    }
    const double *pts = nullptr;
    int n = 0;
    double x0 = 0, x1 = 0, span = 0;
};

// The height where a grain comes to the ground: the floor without a pile, otherwise 0.6 below the
// outline, so that grains sink slightly into the sand.
double grainLand(const GrainPileLine &line, double x) {
    if (!line.pts) return kHgFloorY;
    return line.at(x) + 0.6;
}

// Zero counts as positive, so a hop has a direction even with no offset.
double grainSign(double v) {
    return v < 0 ? -1 : 1;
}

}  // namespace

void HgGrains::ensure() {
    if (grainTablesReady()) return;
    HgGrains &g = grainTables();
    for (int i = 0; i < kSlots; ++i) {
        // About one grain in nine is loose: it starts and drifts wider than the core stream.
        // Starting offsets reach about 7.6 units for the core and 15.5 for loose grains.
        const bool loose = grainRnd(i, 1) < 0.11;
        g.loose[i] = loose;
        g.x0[i] = float(grainGauss(i, 2) * (loose ? 9 : 4.4));
        // Trait numbers 2 to 4 went to `x0` and 5 to 7 go here, which is why `vy` continues with
        // 8.
        g.vx[i] = float(grainGauss(i, 5) * (loose ? 17 : 6.5));
        g.vy[i] = float(30 + 24 * grainRnd(i, 8));
        g.sz[i] = float((loose ? 0.95 : 1.1) + 0.6 * grainRnd(i, 9));
        g.tone[i] = float(0.8 + 0.34 * grainRnd(i, 10));
        g.glint[i] = grainRnd(i, 11) < 0.07;
        g.keep[i] = float(grainRnd(i, 12));
        g.bounce[i] = grainRnd(i, 13) < 0.36;
        // The power pushes most values towards 0, so short hops are common and long ones rare.
        // Width and height share `u`, so a wide hop tends to be a high one too: 6 to 98 units
        // across, 2 to 60 up.
        const double u = std::pow(grainRnd(i, 14), 2.2);
        const double hop = 92 * u * (0.6 + 0.4 * grainRnd(i, 20)) + 6;
        g.hx[i] = float(grainRnd(i, 15) >= 0.5 ? hop : -hop);
        g.hy[i] = float(58 * u * (0.5 + 0.5 * grainRnd(i, 16)) + 2);
        g.roll[i] = float(0.3 + 0.7 * grainRnd(i, 17));
        g.dec[i] = float(90 + 110 * grainRnd(i, 18));
        g.phase[i] = float(6.283 * grainRnd(i, 19));
    }
    // Set last, so the tables count as ready only when every slot is filled.
    grainTablesReady() = true;
}

const HgGrains &HgGrains::tables() {
    ensure();
    return grainTables();
}

HgSprites::HgSprites() : xys(3 * 2048), colors(2048) {}

void HgSprites::add(quint32 argb, double x, double y, double side) {
    // Both arrays double together, which keeps three doubles for each colour; `capacity` looks at
    // the colours alone.
    if (count == capacity()) {
        colors.resize(colors.size() * 2);
        xys.resize(xys.size() * 2);
    }
    xys[3 * count] = x;
    xys[3 * count + 1] = y;
    xys[3 * count + 2] = side;
    colors[count] = argb;
    ++count;
}

std::array<HgSprites, 3> &hgGrainLists() {
    static std::array<HgSprites, 3> lists;
    return lists;
}

int hgCollectGrains(const HgState &state, const HgFrame &frame, double unit, bool papercraft) {
    auto &lists = hgGrainLists();
    for (HgSprites &list : lists) list.clear();
    const HgGrains &g = HgGrains::tables();
    const double t = frame.tMs / 1000;
    const double t0 = frame.flowStartMs / 1000;
    // Once the flow has stopped no new numbers are emitted, but grains already under way finish
    // their course.
    const double tEnd = std::min(frame.tMs, frame.flowStopMs) / 1000;
    const HgPile *pile = state.pile();
    const GrainPileLine line(pile);
    const double sway =
        0.7 * std::sin(2 * kGrainsPi * frame.tMs / 5300) + 0.35 * std::sin(2 * kGrainsPi * frame.tMs / 2900 + 1.3);
    const quint32 glintColor = papercraft ? 0xFFFFECBE : 0xFFFFF6DE;
    const auto &buckets = hgBucketArgb();

    // hgNoise1 with its two lattice values kept: neighbouring grains share
    // them, and they cost two sines each.
    double lattice = std::numeric_limits<double>::quiet_NaN(), h0 = 0, h1 = 0;
    const auto density = [&](double x) {
        const double i = std::floor(x);
        if (i != lattice) {
            lattice = i;
            h0 = grainFract(std::sin(127.1 * i + 311.7) * 43758.5453);
            h1 = grainFract(std::sin(127.1 * (i + 1) + 311.7) * 43758.5453);
        }
        const double f = x - i;
        return h0 + f * f * (3 - 2 * f) * (h1 - h0);
    };
    // Nothing emitted before the flow began exists, and nothing older than the life span is
    // visited. If the start lies past the end, the loop does not run.
    const double first = std::max(std::ceil(kGrainRate * t0), std::floor(kGrainRate * (t - kGrainLife)));
    const double last = std::floor(kGrainRate * tEnd);
    for (double nd = first; nd <= last; nd += 1) {
        const auto n = qint64(nd);
        // The second modulo keeps the slot non-negative: number -1 goes to slot 8191.
        const int s = int(((n % HgGrains::kSlots) + HgGrains::kSlots) % HgGrains::kSlots);
        // The cheap tests first: most numbers of the window end here.
        const double age = t - nd / kGrainRate;
        // With a downward speed of at least 30, 1.75 s covers a fall of about 849 units, past the
        // foot of the art's grid, so a grain that does not bounce has landed by then.
        if (age < 0 || (age > 1.75 && !g.bounce[s])) continue;
        // Thins the stream in waves: the threshold moves between 0.62 and 1. It depends on the
        // emission number, not the current time, so a grain is kept or dropped for its whole life
        // and cannot flicker. One lattice cell covers 625 grains.
        if (g.keep[s] > 0.62 + 0.38 * density(2.4 * nd / kGrainRate + 5.3)) continue;
        const double vx = g.vx[s], vy = g.vy[s];
        double x = kHgAxisX + g.x0[s];
        // Landing time and landing height depend on each other. A first height is guessed at 1.2 s
        // of drift, its fall time gives a better x, and the height there is used for the final
        // time `T`.
        const double yGuess = grainLand(line, x + 1.2 * vx);
        const double tau1 = (std::sqrt((yGuess - kGrainTop) * 1040 + vy * vy) - vy) / 520;
        const double yL = grainLand(line, x + vx * tau1);
        const double H = std::max(1.0, yL - kGrainTop);
        // Positive root of 260·T² + vy·T = H, with gravity 520. H is at least 1, so `T` stays
        // above 0 even when the pile reaches the top.
        const double T = (std::sqrt(vy * vy + 1040 * H) - vy) / 520;
        double y = 0, opacity = 1, tone = g.tone[s];
        if (age < T) {
            y = kGrainTop + vy * age + 260 * age * age;
            const double q = std::clamp((y - kHgNeckY) / kHgChamberDepth, 0.0, 1.0);
            // The sway grows with the depth to the power 1.5: nothing at the neck, at most about
            // 1.05 units at full depth.
            x = x + vx * age + q * std::sqrt(q) * sway;
            opacity = y >= 838.73 ? 1 : 0.85;
        } else {
            // The fall is over: a grain that does not bounce, or has no pile to bounce on, merges
            // into the sand.
            if (!g.bounce[s] || !pile) continue;
            const double xL = x + vx * T;
            const double off = xL - kHgAxisX;
            // Hops lead away from the axis, down the slope; within 2 units of it the grain's own
            // random sign decides.
            const double d = std::abs(off) > 2 ? grainSign(off) : grainSign(g.hx[s]);
            const double E = std::sqrt(1040.0 * g.hy[s]);
            const double C = std::abs(double(g.hx[s]));
            // `E` is the launch speed that rises exactly `hy`. The hop ends 0.649 × `C` below its
            // start, as the slope falls away. For C = 40 and hy = 15, E is about 125, Th about
            // 0.64 s and the sideways speed about 63.
            const double Th = (E + std::sqrt(E * E + 0.649 * 1040 * C)) / 520;
            const double vh = d * C / Th;
            const double s1 = age - T;
            if (s1 < Th) {
                x = xL + vh * s1;
                // The smaller y is the higher one, so an arc that would dip into the pile follows
                // its surface instead.
                y = std::min(yL - E * s1 + 260 * s1 * s1, grainLand(line, x));
            } else {
                const double r = s1 - Th;
                const double vr = (0.5 * std::abs(vh) + 12) * g.roll[s];
                const double a = g.dec[s];
                const double Tr = vr / a;
                // The grain then slides, braking evenly, and stays at vr² / 2a once stopped. A
                // start of 21.7 with a deceleration of 100 stops after 0.22 s and 2.35 units.
                const double D = r >= Tr ? vr * vr / (2 * a) : vr * r - a * r * r / 2;
                x = xL + d * C + d * D / hgSq;
                y = grainLand(line, x) - 0.5;
                if (r >= Tr) {
                    // Fades out over 0.45 s after coming to rest.
                    opacity = 1 - (r - Tr) / 0.45;
                    if (opacity <= 0) continue;
                }
                tone *= 0.95;
            }
        }
        if (g.glint[s]) {
            // The tenth power narrows the sine to short flashes, about 0.11 s out of every 0.66 s.
            // The flash replaces the grain's ordinary sprite, hence the `continue`.
            const double gl = std::pow(std::max(0.0, std::sin(9.5 * age + g.phase[s])), 10);
            if (gl > 0.25) {
                lists[2].add(glintColor, x, y, g.sz[s] * 0.5 * 1.2 * unit);
                continue;
            }
        }
        // Tones from 0.8 to 1.14 map to buckets 0 to 6: tone 1.0 gives 3.53, so bucket 4. A
        // settled grain can fall below 0.8, which the clamp catches.
        const int b = std::clamp(int(std::round((tone - 0.8) / 0.34 * 6)), 0, 6);
        const quint32 color = buckets[b];
        const double side = g.sz[s] * 0.5 * unit;
        if (opacity >= 0.999)
            lists[0].add(color, x, y, side);
        else
            lists[1].add((color & 0x00FFFFFF) | (quint32(std::clamp(int(std::round(255 * opacity)), 0, 255)) << 24), x,
                         y, side);
    }

    if (frame.flowing && pile) {
        const quint32 sparkle = papercraft ? 0xF2FFF0CD : 0xF2FFF7E2;
        for (int j = 0; j < 34; ++j) {
            // Each sparkle has its own period, 0.55 to 1.45 s, and shines only in the first 28% of
            // it. Its place is hashed from the cycle number `c`, so it holds still while lit and
            // moves while dark.
            const double rate = 0.9 * grainHash(3.7 * j) + 0.55;
            const double p = t / rate + grainHash(9.1 * j);
            const double c = std::floor(p);
            const double f = std::clamp(grainFract(p) / 0.28, 0.0, 1.0);
            const double gl = std::max(0.0, std::sin(kGrainsPi * f));
            if (gl < 0.2) continue;
            const double a = grainHash(13.3 * j + 7.7 * c), b = grainHash(5.9 * j + 3.1 * c),
                         e = grainHash(2.3 * j + 11.9 * c);
            // Squaring `b` gathers sparkles near the axis; they reach about 76 units to the left
            // and 56 to the right.
            const double x = kHgAxisX + (2 * a - 1) * (56 * b * b + 10) * (a >= 0.5 ? 0.85 : 1.15);
            const double top = hgInterpY(pile->outline, x);
            // Keeps the sparkle on the visible front of the pile, between its top line and front
            // rim, at most 18 units deep.
            const double depth = std::clamp(hgInterpY(pile->rimFront, x) - top - 2, 0.0, 18.0);
            lists[2].add(sparkle, x, top + 0.8 + e * depth, (0.7 * gl + 0.9) * 1.4 / 3 * unit);
        }
    }
    return lists[0].count + lists[1].count + lists[2].count;
}

namespace {

// The layer the grains are blended into: one image, grown when a frame needs
// more room, never shrunk.
QImage &grainLayer() {
    static QImage layer;
    return layer;
}

// Blends a square of side `side` centred on (cx, cy) (device pixels) into the
// layer, each pixel by the share of it that the square covers.
void grainSplat(uchar *bits, qsizetype stride, const QRect &area, double cx, double cy, double side, quint32 argb) {
    const double half = side / 2;
    const double x0 = cx - half, x1 = cx + half, y0 = cy - half, y1 = cy + half;
    const int ix0 = std::max(area.left(), int(std::floor(x0))), ix1 = std::min(area.right(), int(std::floor(x1)));
    const int iy0 = std::max(area.top(), int(std::floor(y0))), iy1 = std::min(area.bottom(), int(std::floor(y1)));
    const double ca = qAlpha(argb) / 255.0;
    // The layer is premultiplied, so colours are scaled by alpha before mixing.
    const double cr = qRed(argb) / 255.0 * ca, cg = qGreen(argb) / 255.0 * ca, cb = qBlue(argb) / 255.0 * ca;
    for (int y = iy0; y <= iy1; ++y) {
        const double wy = std::min(y1, y + 1.0) - std::max(y0, double(y));
        // A square ending exactly on a pixel border still lists the next row, with no coverage.
        if (wy <= 0) continue;
        auto *row = reinterpret_cast<quint32 *>(bits + qsizetype(y - area.top()) * stride);
        for (int x = ix0; x <= ix1; ++x) {
            const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, double(x)));
            if (w <= 0) continue;
            quint32 &d = row[x - area.left()];
            const double keep = 1 - ca * w;
            const auto mix = [&](int shift, double src) {
                const double v = src * w * 255 + ((d >> shift) & 0xFF) * keep;
                return quint32(std::clamp(int(v + 0.5), 0, 255)) << shift;
            };
            d = mix(24, ca) | mix(16, cr) | mix(8, cg) | mix(0, cb);
        }
    }
}

// The chamber's inner radius by whole rows, which is close enough to keep
// the grains inside the glass without a clip path on every frame.
bool grainInChamber(double x, double y) {
    static const std::vector<float> radii = [] {
        std::vector<float> r(size_t(std::ceil(kHgFloorY)) + 1);
        for (size_t i = 0; i < r.size(); ++i) r[i] = float(hgRIn(double(i)));
        return r;
    }();
    // Written as a negation so that NaN is rejected before it becomes an index.
    if (!(y >= kHgChamberTop && y <= kHgFloorY)) return false;
    const auto row = size_t(y);
    // The narrower of the two neighbouring rows counts, so rounding y down does not let a grain
    // out where the glass tapers.
    return std::abs(x - kHgAxisX) < std::min(radii[row], radii[std::min(row + 1, radii.size() - 1)]);
}

}  // namespace

void hgDrawGrains(QPainter &p, const HgState &state, const HgFrame &frame, const HgLayout &layout, bool papercraft) {
    if (frame.noAnimation) return;
    const int n = hgCollectGrains(state, frame, layout.pt / layout.scale, papercraft);
    if (n == 0) return;
    const auto &lists = hgGrainLists();
    const QTransform t = p.deviceTransform();
    // Splatting needs axis-parallel squares, so rotation, shear or perspective go through the
    // painter instead.
    if (t.type() > QTransform::TxScale) {
        // Not met by the painter; kept so that a turned canvas still shows
        // the grains.
        p.save();
        p.setPen(Qt::NoPen);
        for (const HgSprites &list : lists)
            for (int i = 0; i < list.count; ++i) {
                const double x = list.xys[3 * i], y = list.xys[3 * i + 1], side = list.xys[3 * i + 2];
                if (!grainInChamber(x, y)) continue;
                p.fillRect(QRectF(x - side / 2, y - side / 2, side, side), QColor::fromRgba(list.colors[i]));
            }
        p.restore();
        return;
    }
    // Only the part of the device the grains cover this frame is cleared and
    // drawn: a few thousand pixels, where the whole lower chamber was
    // hundreds of thousands.
    const double sx = t.m11(), sy = t.m22();
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (const HgSprites &list : lists)
        for (int i = 0; i < list.count; ++i) {
            const double x = list.xys[3 * i], y = list.xys[3 * i + 1], half = list.xys[3 * i + 2] / 2;
            minX = std::min(minX, x - half);
            maxX = std::max(maxX, x + half);
            minY = std::min(minY, y - half);
            maxY = std::max(maxY, y + half);
        }
    // The bounds start inverted and stay so when no sprite widened them.
    if (!(maxX >= minX)) return;
    // The one-pixel margin leaves room for partly covered edge pixels.
    QRect area =
        t.mapRect(QRectF(QPointF(minX, std::max(minY, kGrainTop - 2)), QPointF(maxX, std::min(maxY, kHgFloorY + 2))))
            .toAlignedRect()
            .adjusted(-1, -1, 1, 1);
    if (QPaintDevice *device = p.device()) {
        const double dpr = device->devicePixelRatioF();
        // `area` is in device pixels while the device reports logical ones, hence the ratio.
        area &= QRect(0, 0, int(std::ceil(device->width() * dpr)), int(std::ceil(device->height() * dpr)));
    }
    if (area.isEmpty()) return;
    QImage &layer = grainLayer();
    // Each dimension keeps its largest size so far, so alternating wide and tall frames do not
    // reallocate every time.
    if (layer.width() < area.width() || layer.height() < area.height())
        layer = QImage(std::max(layer.width(), area.width()), std::max(layer.height(), area.height()),
                       QImage::Format_ARGB32_Premultiplied);
    uchar *bits = layer.bits();
    const qsizetype stride = layer.bytesPerLine();
    // Pixels outside `area` may hold old grains; they do no harm because only this part is drawn
    // below.
    for (int y = 0; y < area.height(); ++y) std::memset(bits + y * stride, 0, size_t(area.width()) * 4);
    for (const HgSprites &list : lists)
        for (int i = 0; i < list.count; ++i) {
            const double x = list.xys[3 * i], y = list.xys[3 * i + 1];
            if (!grainInChamber(x, y)) continue;
            grainSplat(bits, stride, area, x * sx + t.dx(), y * sy + t.dy(), list.xys[3 * i + 2] * std::abs(sx),
                       list.colors[i]);
        }
    p.save();
    p.resetTransform();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    // With the transform reset the painter still counts in logical pixels, so the target is
    // divided by the ratio: at 1.5, device column 300 becomes 200. Layer pixels then map one to
    // one to device pixels, and smoothing would gain nothing.
    p.drawImage(QRectF(QPointF(area.topLeft()) / dpr, QSizeF(area.size()) / dpr), layer,
                QRectF(0, 0, area.width(), area.height()));
    p.restore();
}

}  // namespace quillory
