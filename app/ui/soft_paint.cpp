/*
 * Draws blurred shapes by two routes. A disc takes its falloff from blurredDiscProfile, which
 * profileFor samples into gradient stops; these are painted into a sprite that is scaled into
 * place. Paths and strokes go through drawThroughLayer, which paints them white into a reduced
 * image, has blurAlphaInto blur the alpha and put the colour in, then scales the image back up.
 * The profile and sprite caches are thread_local, so they need no lock, but each thread fills its
 * own. The two outline builders paint nothing and only return paths to fill.
 */
#include "ui/soft_paint.h"

#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillory::soft {

namespace {

// e^-x · I0(x), the exponentially scaled modified Bessel function of order 0
// (polynomial fits good to about 1e-7).
qreal scaledBesselI0(qreal x) {
    x = std::abs(x);
    if (x < 3.75) {
        const qreal t = (x / 3.75) * (x / 3.75);
        const qreal i0 =
            1.0 +
            t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
        return i0 * std::exp(-x);
    }
    // This fit is for the already scaled function, so no e^x is ever formed; that would overflow a
    // double once x passes about 709.
    const qreal t = 3.75 / x;
    const qreal poly =
        0.39894228 +
        t * (0.01328592 +
             t * (0.00225319 +
                  t * (-0.00157565 +
                       t * (0.00916281 + t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))));
    return poly / std::sqrt(x);
}

constexpr int kProfileStops = 24;
constexpr qreal kReach = 3.0;  // the profile is drawn out to 3 sigma past the edge

struct Profile {
    std::array<qreal, kProfileStops + 1> position{};  // 0..1 of the gradient radius
    std::array<qreal, kProfileStops + 1> intensity{};
};

// Profiles by disc radius in sigmas, in steps of 1/32.
const Profile &profileFor(qreal k) {
    // The returned reference points into this map and holds until a later call clears it, so
    // callers must use it at once and not keep it.
    thread_local std::unordered_map<int, Profile> cache;
    const int key = int(std::lround(k * 32));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // The profile is computed for the rounded radius, not for k itself, so an entry doesn't depend
    // on which caller filled it first.
    const qreal kq = key / 32.0;
    Profile profile;
    const qreal outer = kq + kReach;
    const qreal from = std::max<qreal>(0, kq - kReach);  // inside this the disc is solid
    profile.position[0] = 0;
    profile.intensity[0] = blurredDiscProfile(kq, 0);
    // The stops are spent on the soft edge alone. For kq = 5, outer is 8 and from is 2, so
    // position[1] is 2 / 8 = 0.25 and the other stops run evenly from there to 1. The last
    // intensity is forced to 0, as the true value 3 sigmas out is still about 0.001 and would end
    // in a faint rim.
    for (int i = 0; i < kProfileStops; ++i) {
        const qreal u = from + (outer - from) * i / (kProfileStops - 1);
        profile.position[i + 1] = u / outer;
        profile.intensity[i + 1] = i == kProfileStops - 1 ? 0 : blurredDiscProfile(kq, u);
    }
    if (cache.size() > 4096) cache.clear();
    return cache.emplace(key, profile).first->second;
}

// Box widths whose three passes approximate a Gaussian of `sigma`.
std::array<int, 3> boxesForGauss(qreal sigma) {
    constexpr int n = 3;
    // A box of width w has variance (w² - 1) / 12 and variances add up over the passes, which
    // gives this ideal width. It is seldom a whole odd number, so the passes mix the odd widths on
    // either side of it; odd ones keep the blur centred. For sigma 2 the ideal is 4.12, lower is
    // 3, upper is 5, mIdeal is 1.5 and m is 2, so the widths are 3, 3 and 5.
    const qreal ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const qreal mIdeal = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i) sizes[i] = i < m ? lower : upper;
    return sizes;
}

// One box pass of radius r along a row, from src to dst; outside the row
// counts as transparent.
void boxPassRow(const uint8_t *src, uint8_t *dst, int count, int r) {
    // Keeps a running sum of the window i - r to i + r, so the cost doesn't grow with r. src and
    // dst must not overlap, because the sum later subtracts src values at places where dst is
    // already written.
    const int width = 2 * r + 1;
    // The sum is at most 255 * width, so sum * scale stays within 255 * 2^24 and even with the
    // rounding half added it fits in 32 bits.
    const uint32_t scale = (1u << 24) / uint32_t(width);  // divide by multiplying
    uint32_t sum = 0;
    // The window around pixel 0 holds pixels 0 to r; the bound on count covers rows shorter than
    // the radius.
    for (int i = 0; i <= std::min(r, count - 1); ++i) sum += src[i];
    for (int i = 0; i < count; ++i) {
        dst[i] = uint8_t(std::min<uint32_t>(255, (sum * scale + (1u << 23)) >> 24));
        const int add = i + r + 1;
        const int drop = i - r;
        if (add < count) sum += src[add];
        if (drop >= 0) sum -= src[drop];
    }
}

// The same down the columns of a w × h plane, a row at a time so that memory
// is read in order.
void boxPassColumns(const uint8_t *src, uint8_t *dst, int w, int h, int r, std::vector<uint32_t> &sums) {
    const int width = 2 * r + 1;
    const uint32_t scale = (1u << 24) / uint32_t(width);
    // One running sum for each column. The caller's vector is reused between passes to save
    // allocations, so it must be zeroed here.
    sums.assign(size_t(w), 0);
    for (int y = 0; y <= std::min(r, h - 1); ++y) {
        const uint8_t *row = src + size_t(y) * w;
        for (int x = 0; x < w; ++x) sums[size_t(x)] += row[x];
    }
    for (int y = 0; y < h; ++y) {
        uint8_t *out = dst + size_t(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = uint8_t(std::min<uint32_t>(255, (sums[size_t(x)] * scale + (1u << 23)) >> 24));
        const int add = y + r + 1;
        const int drop = y - r;
        if (add < h) {
            const uint8_t *row = src + size_t(add) * w;
            for (int x = 0; x < w; ++x) sums[size_t(x)] += row[x];
        }
        if (drop >= 0) {
            const uint8_t *row = src + size_t(drop) * w;
            for (int x = 0; x < w; ++x) sums[size_t(x)] -= row[x];
        }
    }
}

// Draws `shape` (painted by `draw` in the painter's user space) through a
// blurred offscreen layer.
template <typename Draw>
void drawThroughLayer(QPainter &painter, QRectF bounds, qreal sigma, const QColor &color, Draw draw) {
    if (color.alpha() == 0 || bounds.isEmpty()) return;
    if (sigma <= 0) {
        draw(painter, color);
        return;
    }
    const QTransform world = painter.worldTransform();
    // The square root of the determinant is the mean scale of the transform. The blur is round in
    // the layer, so under uneven scaling it is an average of both directions. A transform of
    // determinant 0 counts as scale 1.
    const qreal linear = std::sqrt(std::abs(world.m11() * world.m22() - world.m12() * world.m21()));
    const qreal sigmaWorld = sigma * (linear > 0 ? linear : 1);
    // The rectangle is grown in user space before mapping, so the margin of 3 sigmas turns and
    // scales along with the shape.
    const QRectF target =
        world.mapRect(bounds.adjusted(-kReach * sigma, -kReach * sigma, kReach * sigma, kReach * sigma));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The blur hides detail below a few pixels, so the layer needs no more.
    qreal resolution = dpr * std::min<qreal>(1.0, 2.0 / std::max<qreal>(sigmaWorld * dpr, 1e-6));
    const qreal longest = std::max(target.width(), target.height()) * resolution;
    // For sigma 10 without scaling on a screen of ratio 2, resolution is 2 * 2 / 20 = 0.2: a
    // target 400 wide becomes 80 pixels, blurred by 2 pixels. The cap matters for large shapes
    // with a small sigma, and costs them sharpness instead of memory.
    if (longest > 1024) resolution *= 1024 / longest;
    const int w = std::max(1, int(std::ceil(target.width() * resolution)));
    const int h = std::max(1, int(std::ceil(target.height() * resolution)));
    QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the blur touches the layer's pixels.
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.scale(resolution, resolution);
        lp.translate(-target.topLeft());
        // Qt applies the latest transform first, so a point goes through world, then the shift to
        // the layer's corner, then the scale.
        lp.setTransform(world, true);
        draw(lp, QColor(255, 255, 255));
    }
    blurAlphaInto(layer, sigmaWorld * resolution, color);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // target is already in mapped coordinates, so the world transform must not apply a second
    // time.
    painter.setWorldTransform(QTransform());
    // w and h were rounded up, so the rectangle is derived from them and not from target's size;
    // otherwise the shape would shrink slightly.
    painter.drawImage(QRectF(target.topLeft(), QSizeF(w / resolution, h / resolution)), layer);
    painter.restore();
}

}  // namespace

qreal sigmaForBlurRadius(qreal blurRadius) {
    // Without the test a radius of 0 would still blur by 0.5. A radius of 10 gives about 6.27.
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

qreal blurredDiscProfile(qreal k, qreal u) {
    if (k <= 0) return 0;
    u = std::abs(u);
    // Radial integral of the Gaussian over the disc; the part more than 7
    // sigmas away contributes nothing visible.
    const qreal lo = std::max<qreal>(0, u - 7);
    // A point more than 7 sigmas outside the disc leaves an empty range and returns 0 below.
    const qreal hi = std::min<qreal>(k, u + 7);
    if (hi <= lo) return 0;
    constexpr int n = 64;
    const qreal step = (hi - lo) / n;
    // Integrating the Gaussian around a ring of radius v leaves a Bessel factor I0(u * v). Its
    // growth is moved into the exponential, which turns into (u - v)² and stays bounded for large
    // discs.
    auto f = [u](qreal v) { return v * std::exp(-0.5 * (u - v) * (u - v)) * scaledBesselI0(u * v); };
    // Simpson's rule, with weights 1, 4, 2, ..., 4, 1, which needs n to be even. At the centre of
    // a disc with k = 2 the result is 1 - e^-2, about 0.865.
    qreal sum = f(lo) + f(hi);
    for (int i = 1; i < n; ++i) sum += f(lo + i * step) * (i % 2 ? 4 : 2);
    return std::clamp<qreal>(sum * step / 3, 0, 1);
}

void drawBlurredDisc(QPainter &painter, const QPointF &centre, qreal radius, const QColor &color, qreal sigma) {
    if (radius <= 0 || color.alpha() == 0) return;
    if (sigma <= 0) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(centre, radius, radius);
        painter.restore();
        return;
    }
    // Radial gradients are slow to fill, so each profile is drawn once into a
    // sprite of a size near the one needed and then scaled into place.
    const qreal outer = radius + kReach * sigma;
    const QTransform &world = painter.worldTransform();
    const qreal linear = std::sqrt(std::abs(world.m11() * world.m22() - world.m12() * world.m21()));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal diameter = 2 * outer * (linear > 0 ? linear : 1) * dpr;
    // Sides are powers of two so that discs of similar size share a sprite. Radius 10 and sigma 4
    // at ratio 2 give outer 22, diameter 88 and side 128. Above 512 the sprite is stretched, which
    // a soft falloff hides.
    int side = 8;
    while (side < diameter && side < 512) side *= 2;
    // Profiles a sixteenth of a sigma apart look the same.
    const qint64 kStep = std::lround(radius / sigma * 16);
    const qreal k = kStep / 16.0;
    // side is at most 512 and fits in the 16 bits between the colour and the step. The colour's
    // alpha is left out of the key, so a disc that fades reuses one sprite.
    const quint64 key = (quint64(kStep) << 40) | (quint64(side) << 24) | (color.rgb() & 0xFFFFFF);
    thread_local std::unordered_map<quint64, QImage> sprites;
    auto it = sprites.find(key);
    if (it == sprites.end()) {
        if (sprites.size() > 1024) sprites.clear();
        QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        const Profile &profile = profileFor(k);
        const QPointF mid(side / 2.0, side / 2.0);
        QRadialGradient gradient(mid, side / 2.0);
        QGradientStops stops;
        for (int i = 0; i <= kProfileStops; ++i) {
            QColor c = color;
            // The profile replaces the colour's own alpha, which comes back as painter opacity
            // when the sprite is drawn.
            c.setAlphaF(float(profile.intensity[i]));
            stops.append({profile.position[i], c});
        }
        gradient.setStops(stops);
        QPainter sp(&sprite);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(Qt::NoPen);
        sp.setBrush(gradient);
        sp.drawEllipse(mid, side / 2.0, side / 2.0);
        // The painter has to let go of the image before the image is moved into the cache.
        sp.end();
        it = sprites.emplace(key, std::move(sprite)).first;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The sprite's half side stands for k + 3 sigmas, the same share of the disc as outer, so the
    // solid part lands on radius.
    painter.drawImage(QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer), it->second);
    painter.restore();
}

namespace {
// Unit tangents by central differences (around the loop when `closed`).
std::vector<QPointF> unitTangents(const QList<QPointF> &points, bool closed) {
    const qsizetype n = points.size();
    std::vector<QPointF> tangent(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        // Closed loops wrap around at both ends; open lines use the end point itself in place of
        // the missing neighbour.
        const QPointF d = closed ? points[(i + 1) % n] - points[(i + n - 1) % n]
                                 : points[std::min(i + 1, n - 1)] - points[std::max<qsizetype>(i - 1, 0)];
        const qreal len = std::hypot(d.x(), d.y());
        // Where the neighbours coincide there is no direction, so the previous tangent carries on,
        // or (1, 0) at the first point.
        tangent[size_t(i)] = len > 0 ? d / len : (i > 0 ? tangent[size_t(i - 1)] : QPointF(1, 0));
    }
    return tangent;
}
}  // namespace

QPainterPath strokeOutline(const QList<QPointF> &points, qreal width) {
    QPainterPath outline;
    const qsizetype n = points.size();
    if (n == 0 || width <= 0) return outline;
    const qreal h = width / 2;
    if (n == 1) {
        outline.addEllipse(points[0], h, h);
        return outline;
    }
    // Normals point to the left.
    const std::vector<QPointF> tangent = unitTangents(points, false);
    auto normal = [&](qsizetype i) { return QPointF(-tangent[size_t(i)].y(), tangent[size_t(i)].x()); };
    constexpr int capSteps = 8;
    // A half circle from the side just drawn to the opposite one. Its two end points are left out,
    // as the sides supply them; direction -1 turns it backwards for the start of the line.
    auto cap = [&](qsizetype i, qreal direction) {
        const QPointF t = tangent[size_t(i)] * direction, nrm = normal(i) * direction;
        for (int j = 1; j < capSteps; ++j) {
            const qreal phi = std::numbers::pi * j / capSteps;
            outline.lineTo(points[i] + h * (nrm * std::cos(phi) + t * std::sin(phi)));
        }
    };
    // One closed run: out along one side, round the end, back along the other side, round the
    // start. For (0, 0) to (10, 0) and width 4 it passes (0, 2), (10, 2), (12, 0), (10, -2), (0,
    // -2) and (-2, 0).
    outline.moveTo(points[0] + h * normal(0));
    for (qsizetype i = 1; i < n; ++i) outline.lineTo(points[i] + h * normal(i));
    cap(n - 1, 1);
    for (qsizetype i = n - 1; i >= 0; --i) outline.lineTo(points[i] - h * normal(i));
    cap(0, -1);
    outline.closeSubpath();
    // With the winding rule a line that crosses itself stays filled at the crossing, where
    // even-odd would leave a hole.
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

QPainterPath loopOutline(const QList<QPointF> &loop, qreal width) {
    QPainterPath outline;
    const qsizetype n = loop.size();
    if (n < 3 || width <= 0) return outline;
    const qreal h = width / 2;
    const std::vector<QPointF> tangent = unitTangents(loop, true);
    // Both sides as loops of their own; the even-odd rule fills between them.
    QPolygonF side(n);
    for (const qreal offset : {h, -h}) {
        for (qsizetype i = 0; i < n; ++i)
            side[i] = loop[i] + offset * QPointF(-tangent[size_t(i)].y(), tangent[size_t(i)].x());
        outline.addPolygon(side);
        outline.closeSubpath();
    }
    // Both loops run the same way round, so the winding rule would fill the middle as well.
    outline.setFillRule(Qt::OddEvenFill);
    return outline;
}

void drawBlurredFill(QPainter &painter, const QPainterPath &path, const QColor &color, qreal sigma) {
    drawThroughLayer(painter, path.boundingRect(), sigma, color,
                     [&path](QPainter &p, const QColor &c) { p.fillPath(path, c); });
}

void drawBlurredStroke(QPainter &painter, const QPainterPath &path, const QPen &pen, qreal sigma) {
    // The extra unit leaves room for antialiasing and keeps a straight horizontal or vertical line
    // from having empty bounds, which drawThroughLayer would skip.
    const qreal half = pen.widthF() / 2 + 1;
    drawThroughLayer(painter, path.controlPointRect().adjusted(-half, -half, half, half), sigma, pen.color(),
                     [&path, &pen](QPainter &p, const QColor &c) {
                         // The pen's colour must give way to the one passed in, which is white
                         // when painting into a layer.
                         QPen own = pen;
                         own.setColor(c);
                         p.strokePath(path, own);
                     });
}

void blurAlphaInto(QImage &image, qreal sigmaPixels, const QColor &color) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    if (w == 0 || h == 0) return;
    std::vector<uint8_t> a(size_t(w) * h), b(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = uint8_t(qAlpha(line[x]));
    }
    // Each round goes from a to b along the rows and back to a down the columns, so the result is
    // in a however many rounds are skipped. Sigma 0.3 gives widths 1, 1 and 3; those of 1 change
    // nothing. At 0.2 or less only the colour is applied.
    if (sigmaPixels > 0.2) {
        std::vector<uint32_t> sums;
        for (int box : boxesForGauss(sigmaPixels)) {
            const int r = (box - 1) / 2;
            if (r <= 0) continue;
            for (int y = 0; y < h; ++y) boxPassRow(&a[size_t(y) * w], &b[size_t(y) * w], w, r);
            boxPassColumns(b.data(), a.data(), w, h, r, sums);
        }
    }
    const int cr = color.red(), cg = color.green(), cb = color.blue(), ca = color.alpha();
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha = (a[size_t(y) * w + x] * ca + 127) / 255;
            // The format is premultiplied, so each channel is scaled by the final alpha and can't
            // exceed it. Blurred alpha 128 with a colour alpha of 128 gives 64, and a full red
            // channel is then also 64.
            line[x] = qRgba((cr * alpha + 127) / 255, (cg * alpha + 127) / 255, (cb * alpha + 127) / 255, alpha);
        }
    }
}

}  // namespace quillory::soft
