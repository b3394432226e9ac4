// Draws the hourglass pictures of the minimal view on the 796 × 1666 grid of
// glass units: the glass (a pale, mostly clear body with bright edges and
// streaks, transparent around it), its line art, and a small square sand
// texture that repeats seamlessly. The glass follows the sand model's own
// profile (compiled in), so the art and the sand agree by construction. All
// variation comes from a Mulberry32 generator with a fixed seed: a second
// run writes the same files.
//
//   hourglass_art <out dir>   (writes hg_glass.webp, hg_glass_lines.webp, sand_tile.webp)
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "features/focus/ui/minimal/hourglass_model.h"

namespace {

using namespace quillory;

constexpr int kW = 796;
constexpr int kH = 1666;
constexpr int kTile = 128;

struct Mulberry32 {
    uint32_t s;
    explicit Mulberry32(uint32_t seed) : s(seed) {}
    double operator()() {
        s += 0x6D2B79F5u;
        uint32_t t = s;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return double(t ^ (t >> 14)) / 4294967296.0;
    }
    double in(double a, double b) { return a + (b - a) * (*this)(); }
};

// The closed outline of the glass at `inset` units inside its outer wall.
QPainterPath bodyPath(double inset) {
    QPainterPath path;
    bool started = false;
    for (double y = 8.0; y <= kHgHeight - 8.0; y += 1.0) {
        const double r = std::max(0.0, hgROut(y) - inset);
        const QPointF p(kHgAxisX + r, y);
        if (!started) {
            path.moveTo(kHgAxisX, y);
            started = true;
        }
        path.lineTo(p);
    }
    for (double y = kHgHeight - 8.0; y >= 8.0; y -= 1.0) path.lineTo(kHgAxisX - std::max(0.0, hgROut(y) - inset), y);
    path.closeSubpath();
    return path;
}

// One side of a wall as an open line, from top to bottom.
QPainterPath wallLine(double side, double inset, bool inner) {
    QPainterPath path;
    bool started = false;
    for (double y = inner ? kHgChamberTop : 9.0; y <= (inner ? kHgFloorY : kHgHeight - 9.0); y += 1.0) {
        const double r = inner ? hgRIn(y) : std::max(0.0, hgROut(y) - inset);
        if (r <= 0.5 && !started) continue;
        const QPointF p(kHgAxisX + side * r, y);
        if (!started) {
            path.moveTo(p);
            started = true;
        } else {
            path.lineTo(p);
        }
    }
    return path;
}

// The glass: clear in the middle, whiter towards the walls (more glass in the
// line of sight), a thick neck, streaks of light down the left and a fainter
// one on the right, and bright rims at both ends.
QImage drawGlass() {
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // Per pixel: the thickness of glass a horizontal line of sight crosses.
    for (int y = 0; y < kH; ++y) {
        const double yc = y + 0.5;
        const double ro = hgROut(yc);
        if (ro <= 0) continue;
        const double ri = std::max(0.0, hgRIn(yc));
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kW; ++x) {
            const double dx = std::abs(x + 0.5 - kHgAxisX);
            if (dx >= ro) continue;
            const double outer = std::sqrt(ro * ro - dx * dx);
            const double inner = dx < ri ? std::sqrt(ri * ri - dx * dx) : 0;
            const double glass = 2 * (outer - inner);
            const double edge = std::clamp(1.0 - (ro - dx) / 3.0, 0.0, 1.0);  // soft outer edge
            double a = 0.02 + 0.6 * (1 - std::exp(-glass / 160.0));
            a *= 1 - edge;
            const double v = std::clamp(a, 0.0, 1.0);
            const int c = int(std::lround(255 * v));
            const int b = int(std::lround(255 * std::min(1.0, v * 1.04)));
            line[x] = qRgba(std::min(c, b), std::min(c, b), b, c);
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(bodyPath(0));
    // Long streaks of light, following the wall at a fixed share of its radius.
    const auto streak = [&](double share, double width, double alpha) {
        QPainterPath path;
        for (double y = 20; y <= kHgHeight - 20; y += 2) {
            const QPointF pt(kHgAxisX + share * hgROut(y), y);
            if (y == 20)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        QLinearGradient fade(0, 0, 0, kHgHeight);
        const QColor on = QColor::fromRgbF(1, 1, 1, float(alpha));
        const QColor off = QColor::fromRgbF(1, 1, 1, 0);
        fade.setColorAt(0.0, off);
        fade.setColorAt(0.08, on);
        fade.setColorAt(0.42, on);
        fade.setColorAt(0.5, off);
        fade.setColorAt(0.58, on);
        fade.setColorAt(0.92, on);
        fade.setColorAt(1.0, off);
        p.setPen(QPen(QBrush(fade), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    };
    streak(-0.8, 16, 0.22);
    streak(-0.72, 5, 0.5);
    streak(-0.62, 2.5, 0.3);
    streak(0.78, 7, 0.12);
    // Rims at both ends: a band of brighter glass.
    for (const double y : {14.0, kHgHeight - 14.0}) {
        const double r = hgROut(y < kHgNeckY ? 30.0 : kHgHeight - 30.0);
        QLinearGradient band(kHgAxisX - r, 0, kHgAxisX + r, 0);
        band.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.05f));
        band.setColorAt(0.25, QColor::fromRgbF(1, 1, 1, 0.45f));
        band.setColorAt(0.6, QColor::fromRgbF(1, 1, 1, 0.15f));
        band.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.3f));
        p.fillRect(QRectF(kHgAxisX - r, y - 8, 2 * r, 16), band);
    }
    p.end();
    return img;
}

// The line art: outer and inner walls, the end rims and short strokes of the
// streaks; only the alpha counts (the app tints it).
QImage drawLines() {
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 48, 60);
    for (const double side : {-1.0, 1.0}) {
        p.setPen(QPen(ink, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(wallLine(side, 1.8, false));
        QColor soft = ink;
        soft.setAlphaF(0.55f);
        p.setPen(QPen(soft, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(wallLine(side, 0, true));
    }
    for (const double y : {10.0, kHgHeight - 10.0}) {
        const double r = hgROut(y < kHgNeckY ? 12.0 : kHgHeight - 12.0);
        p.setPen(QPen(ink, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(kHgAxisX - r, y), QPointF(kHgAxisX + r, y));
    }
    // Dashes of the left streak, as a draughtsman marks a shine.
    QColor shine = ink;
    shine.setAlphaF(0.7f);
    p.setPen(QPen(shine, 2.2, Qt::SolidLine, Qt::RoundCap));
    for (const auto &[from, to] : {std::pair{180.0, 330.0}, {360.0, 410.0}, {1260.0, 1440.0}, {1470.0, 1510.0}}) {
        QPainterPath dash;
        for (double y = from; y <= to; y += 2) {
            const QPointF pt(kHgAxisX - 0.72 * hgROut(y), y);
            if (y == from)
                dash.moveTo(pt);
            else
                dash.lineTo(pt);
        }
        p.drawPath(dash);
    }
    p.end();
    return img;
}

// Sand: a warm base with grains of every size and tone, a few bright ones for
// the glints, all wrapping around the edges so the tile repeats seamlessly.
QImage drawSandTile() {
    Mulberry32 rng(0x5A4D0017u);
    std::vector<double> r(kTile * kTile, 0), g(kTile * kTile, 0), b(kTile * kTile, 0);
    for (int i = 0; i < kTile * kTile; ++i) {
        const double n = rng.in(-1, 1);
        r[i] = 176 + 14 * n;
        g[i] = 130 + 12 * n;
        b[i] = 80 + 9 * n;
    }
    const auto dab = [&](double cx, double cy, double rad, double dr, double dg, double db, bool add) {
        const int lo = int(std::floor(-rad - 1)), hi = int(std::ceil(rad + 1));
        for (int oy = lo; oy <= hi; ++oy)
            for (int ox = lo; ox <= hi; ++ox) {
                const double d = std::hypot(ox + 0.5 - std::fmod(cx, 1.0), oy + 0.5 - std::fmod(cy, 1.0));
                const double w = std::clamp(rad + 0.5 - d, 0.0, 1.0);
                if (w <= 0) continue;
                const int x = ((int(std::floor(cx)) + ox) % kTile + kTile) % kTile;
                const int y = ((int(std::floor(cy)) + oy) % kTile + kTile) % kTile;
                const int i = y * kTile + x;
                if (add) {
                    r[i] += dr * w;
                    g[i] += dg * w;
                    b[i] += db * w;
                } else {
                    r[i] = r[i] * (1 - w) + dr * w;
                    g[i] = g[i] * (1 - w) + dg * w;
                    b[i] = b[i] * (1 - w) + db * w;
                }
            }
    };
    // Many grains, darker and lighter, some reddish, some grey.
    for (int k = 0; k < 2600; ++k) {
        const double x = rng.in(0, kTile), y = rng.in(0, kTile);
        const double rad = 0.5 + 1.3 * std::pow(rng(), 2.0);
        const double tone = rng.in(-1, 1);
        const double warm = rng.in(-1, 1);
        dab(x, y, rad, 190 + 46 * tone + 14 * warm, 140 + 40 * tone, 86 + 30 * tone - 12 * warm, false);
    }
    // Bright quartz grains: the glints.
    for (int k = 0; k < 90; ++k) {
        const double x = rng.in(0, kTile), y = rng.in(0, kTile);
        dab(x, y, rng.in(0.4, 0.9), 252, 238, 204, false);
    }
    // A little shade between grains.
    for (int k = 0; k < 700; ++k) {
        const double x = rng.in(0, kTile), y = rng.in(0, kTile);
        dab(x, y, 0.5, -26, -22, -16, true);
    }
    QImage img(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const int i = y * kTile + x;
            const auto c = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
            img.setPixel(x, y, qRgb(c(r[i]), c(g[i]), c(b[i])));
        }
    return img;
}

bool save(const QImage &img, const QString &path, int quality) {
    if (!img.save(path, "webp", quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: hourglass_art <out dir>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    bool ok = save(drawGlass(), dir + "hg_glass.webp", 90);
    ok &= save(drawLines(), dir + "hg_glass_lines.webp", 92);
    // Lossless: the glints are single bright pixels.
    ok &= save(drawSandTile(), dir + "sand_tile.webp", 100);
    return ok ? 0 : 1;
}
