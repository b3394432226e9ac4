/*
 * Draws the hourglass as separate layers: floor shadow, glass, sand, falling stream and a
 * half-turn. HgLayout::apply first moves the painter into glass units, and the drawing methods
 * then work in those units. Sand shapes come from an HgState, whose outlines serve as clip paths
 * over prepared images and shading gradients. Blend mode and opacity go through _alpha, which
 * leaves its settings on the painter, so drawing methods bracket their work with save and restore.
 * Tinted images share one static cache, and HgLayer lends an offscreen image where a blend must
 * not touch what is already drawn.
 */
#include "features/focus/ui/minimal/hourglass_layers.h"

#include <QConicalGradient>
#include <QHash>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "features/focus/ui/minimal/hourglass_art.h"
#include "features/focus/ui/minimal/hourglass_grains.h"
#include "features/focus/ui/minimal/hourglass_model.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"

namespace quillory {

namespace {

constexpr double kLayersPi = std::numbers::pi;
constexpr QRgb kHgInk = 0xFF465468;
constexpr QRgb kHgLinesOverSand = 0xFFE8F0FF;
// Where the stream leaves the upper chamber, 7 units above the neck.
constexpr double kStreamTop = 825.73;

QColor hgRgbA(int r, int g, int b, double a) {
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(std::clamp(a, 0.0, 1.0)));
}

// The alpha byte inside rgb is ignored; only a counts.
QColor hgOfRgb(QRgb rgb, double a) {
    return hgRgbA(qRed(rgb), qGreen(rgb), qBlue(rgb), a);
}

double hgFix3(double x) {
    return std::round(x * 1000) / 1000;
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------

HgLayout::HgLayout(QSizeF s)
    : size(s),
      width(s.width()),
      scale(s.height() * 0.57 / 1649),
      pt(s.height() / 844),
      artTop(0.47 * s.height() - 832.5 * scale),
      neckY(0.47 * s.height() + (kHgNeckY - 832.5) * scale) {
    // The glass axis, not the middle of the image, lands on the canvas centre. On a canvas 844
    // high the scale is 481.08 / 1649 = 0.2917 and artTop about 153.8. The initialisers above rely
    // on the declaration order in the header, since artTop and neckY read scale.
    const double left = width / 2 + (-26.2 - kHgAxisX) * scale;
    const double right = width / 2 + (821.8 - kHgAxisX) * scale;
    box = QRectF(QPointF(left, artTop), QPointF(right, artTop + 1891 * scale));
}

// The translation comes first so that it counts in canvas pixels; after the scale it would be
// shrunk as well. It adds to the transform already on the painter, which the caller has to save
// and restore.
void HgLayout::apply(QPainter &p) const {
    p.translate(width / 2 - kHgAxisX * scale, artTop);
    p.scale(scale, scale);
}

// Compares the width of a turned 1649 by 744 box with 372/390 of the canvas width. On a 390 by 844
// canvas the upright glass needs 217 pixels and keeps scale 1; at 90 degrees it needs 481 and gets
// 372 / 481 = 0.77.
double HgLayout::turnScale(double angle) const {
    const double need = (std::abs(std::sin(angle)) * 1649 + std::abs(std::cos(angle)) * 744) * scale;
    // Written as a negation so that NaN is caught along with the zero need of a canvas without
    // height.
    if (!(need > 0)) return 1;
    return std::min(1.0, width * 372 / 390 / need);
}

// The inverse of apply: the translation is undone, then the scale. It needs a scale other than
// zero.
QRectF HgLayout::toGlass(const QRectF &c) const {
    const auto gx = [&](double x) { return (x - width / 2 + kHgAxisX * scale) / scale; };
    const auto gy = [&](double y) { return (y - artTop) / scale; };
    return QRectF(QPointF(gx(c.left()), gy(c.top())), QPointF(gx(c.right()), gy(c.bottom())));
}

// ---- Tints and layers ---------------------------------------------------------------

namespace {
// Built on first use and not locked, so tinting belongs on one thread.
QHash<QPair<qint64, QRgb>, QImage> &hgTintCache() {
    static QHash<QPair<qint64, QRgb>, QImage> cache;
    return cache;
}
}  // namespace

// The reference points into the hash, so a later call that inserts or clears can invalidate it;
// use it at once. QImage::cacheKey changes with the pixels, so an altered image gets a new tint.
const QImage &hgTinted(const QImage &image, QRgb color) {
    auto &cache = hgTintCache();
    const QPair<qint64, QRgb> key(image.cacheKey(), color);
    if (auto it = cache.find(key); it != cache.end()) return *it;
    // Emptied, not evicted: the same two or three tints come back each time.
    if (cache.size() >= 8) cache.clear();
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends the painter before the image is moved into the cache; a paint
        // device must not move under an active painter.
        QPainter p(&tinted);
        // Source-in keeps the image's alpha and replaces its colours, so only the shape of the art
        // survives.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), QColor::fromRgba(color));
    }
    return *cache.insert(key, std::move(tinted));
}

void hgClearTints() {
    hgTintCache().clear();
}

// Maps rect to device pixels, allocates an image of that size and gives its painter the same
// transform, shifted by the layer's origin. Callers keep drawing in the coordinates they use on
// the target, which must stay active until end().
HgLayer::HgLayer(QPainter &painter, const QRectF &rect) : _p(painter) {
    QPaintDevice *device = painter.device();
    const double dpr = device ? device->devicePixelRatioF() : 1.0;
    QRect pixels = painter.deviceTransform().mapRect(rect).toAlignedRect();
    // Cropping to the device keeps a large rect from allocating pixels nobody sees. The extra 1
    // covers a fractional edge: 101 wide at ratio 1.25 is 126.25 pixels, and the bound becomes
    // 127.
    if (device) pixels &= QRect(0, 0, device->width() * dpr + 1, device->height() * dpr + 1);
    // An image of size zero is null and cannot be painted on, so a layer wholly off the device
    // still gets one pixel.
    if (pixels.isEmpty()) pixels = QRect(0, 0, 1, 1);
    _image = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    _image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels until it is filled.
    _image.fill(Qt::transparent);
    // Back to logical units, in which drawImage places the layer: pixel 300 at ratio 2 becomes
    // 150.
    _origin = QPointF(pixels.topLeft()) / dpr;
    _q.begin(&_image);
    _q.setRenderHints(painter.renderHints());
    _q.setWorldTransform(painter.worldTransform() * QTransform::fromTranslate(-_origin.x(), -_origin.y()));
}

// Composites with the default opacity and mode unless end() has already run, so an early return
// cannot lose the layer.
HgLayer::~HgLayer() {
    end();
}

// The first call wins and later ones do nothing. The layer's painter has to finish before its
// image is read. The transform is reset because the image already sits on device pixels, which
// also makes filtering needless; the target's clip stays in force.
void HgLayer::end(double opacity, QPainter::CompositionMode mode) {
    if (_ended) return;
    _ended = true;
    _q.end();
    _p.save();
    _p.resetTransform();
    _p.setOpacity(opacity);
    _p.setCompositionMode(mode);
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(_origin, _image);
    _p.restore();
}

// ---- Paints ------------------------------------------------------------------------

void HgDraw::_alpha(QPainter &p, QPainter::CompositionMode mode, double a) const {
    p.setCompositionMode(mode);
    // setOpacity replaces the painter's opacity instead of multiplying it, so the base opacity has
    // to be worked in on each call.
    p.setOpacity(_base * std::clamp(a, 0.0, 1.0));
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// Opacity travels in the colour's alpha, as _alpha is given 1. The pen is switched off again so
// that shapes filled later get no outline.
void HgDraw::_stroke(QPainter &p, const QPainterPath &path, double width, const QColor &color,
                     QPainter::CompositionMode mode) const {
    _alpha(p, mode, 1);
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
}

// The brush is laid out in the painter's coordinates, so gradient points are given in glass units.
// Callers pass a generous rect and let the clip cut the shape.
void HgDraw::_fill(QPainter &p, const QRectF &rect, const QBrush &brush, QPainter::CompositionMode mode,
                   double alpha) const {
    _alpha(p, mode, alpha);
    p.fillRect(rect, brush);
}

// ---- Floor ----------------------------------------------------------------------------

void HgDraw::_softEllipse(QPainter &p, QRgb rgb, double centreY, double halfWidth, double halfHeight, double alpha,
                          double middle) const {
    // An alpha of 0.003 is less than one step of an 8-bit channel. The height test also guards the
    // division by halfHeight below.
    if (alpha <= 0.003 || halfHeight <= 0) return;
    p.save();
    p.translate(kHgAxisX, centreY);
    // A round gradient is stretched sideways into the ellipse: for 360 by 26, a circle of radius
    // 26 is widened 360 / 26 = 13.8 times.
    p.scale(halfWidth / halfHeight, 1);
    QRadialGradient g(QPointF(0, 0), halfHeight);
    g.setColorAt(0, hgOfRgb(rgb, hgFix3(alpha)));
    g.setColorAt(0.5, hgOfRgb(rgb, hgFix3(alpha * middle)));
    g.setColorAt(1, hgOfRgb(rgb, 0));
    _fill(p, QRectF(-halfHeight, -halfHeight, 2 * halfHeight, 2 * halfHeight), g, QPainter::CompositionMode_SourceOver,
          1);
    p.restore();
}

// The part of the floor that does not depend on the sand, kept apart from floorWarm so that it can
// be drawn without a state. Papercraft gets two soft shadows and no reflection.
void HgDraw::floorStill(QPainter &p, double opacity) const {
    if (opacity <= 0.003) return;
    if (_papercraft) {
        _softEllipse(p, qRgb(74, 58, 44), 1659, 360, 26, 0.12 * opacity, 0.5);
        _softEllipse(p, qRgb(74, 58, 44), 1656, 300, 8, 0.2 * opacity, 0.6);
        return;
    }
    _softEllipse(p, qRgb(0, 8, 30), 1660, 420, 34, 0.5 * opacity, 0.5);
    p.save();
    _alpha(p, QPainter::CompositionMode_Screen, 0.34 * opacity);
    p.drawImage(QPointF(0, 1658), _art.reflectionImage);
    p.restore();
}

void HgDraw::floorWarm(QPainter &p, const HgState &state, double opacity) const {
    if (opacity <= 0.003 || _papercraft || state.progress <= 0.002) return;
    // Fades the glow in over the first 5 % of the run, so it does not pop up: progress 0.025 gives
    // 0.5.
    const double w = hgSmoothstep(0, 0.05, state.progress);
    const auto &a = hgAlbedo();
    _softEllipse(p, qRgb(int(std::round(a[0])), int(std::round(a[1])), int(std::round(a[2]))), 1669,
                 hgRIn(1611.5) * 1.05, 16, 0.1 * w * opacity, 0.5);
}

void HgDraw::floor(QPainter &p, const HgState &state, double opacity) const {
    floorStill(p, opacity);
    floorWarm(p, state, opacity);
}

// ---- Glass ----------------------------------------------------------------------------

void HgDraw::glass(QPainter &p, double opacity) const {
    if (opacity <= 0.002) return;
    p.save();
    if (!_papercraft) {
        _alpha(p, QPainter::CompositionMode_Screen, 0.96 * opacity);
        p.drawImage(QPointF(0, 0), _art.glassTintedImage);
        // A wide faint stroke under a narrow stronger one gives the edge a soft falloff.
        _stroke(p, hgGlassOutline(), 7, hgRgbA(170, 200, 255, 0.05 * opacity), QPainter::CompositionMode_Screen);
        _stroke(p, hgGlassOutline(), 2, hgRgbA(205, 224, 255, 0.12 * opacity), QPainter::CompositionMode_Screen);
    } else {
        _alpha(p, QPainter::CompositionMode_SourceOver, 0.55 * opacity);
        p.drawImage(QPointF(0, 0), hgTinted(_art.glassLinesImage, kHgInk));
        _stroke(p, hgGlassOutline(), 1.8, hgRgbA(60, 74, 96, 0.22 * opacity), QPainter::CompositionMode_SourceOver);
        _alpha(p, QPainter::CompositionMode_Screen, opacity);
        p.drawImage(QPointF(0, 0), _art.glassImage);
    }
    p.restore();
}

void HgDraw::glassOverSand(QPainter &p) const {
    p.save();
    if (!_papercraft) {
        _alpha(p, QPainter::CompositionMode_Screen, 0.16);
        p.drawImage(QPointF(0, 0), _art.glassTintedImage);
        _alpha(p, QPainter::CompositionMode_Screen, 0.2);
        p.drawImage(QPointF(0, 0), hgTinted(_art.glassLinesImage, kHgLinesOverSand));
    } else {
        _alpha(p, QPainter::CompositionMode_SourceOver, 0.35);
        p.drawImage(QPointF(0, 0), hgTinted(_art.glassLinesImage, kHgInk));
    }
    p.restore();
}

// ---- Sand -----------------------------------------------------------------------------

void HgDraw::_topThin(QPainter &p, const HgTopBody &body, const HgMask &mask) const {
    // The mask is applied with destination-in, which erases wherever the mask is empty. On the
    // target itself that would also erase the layers beneath, hence the offscreen layer.
    HgLayer layer(p, mask.rect);
    QPainter &q = layer.painter();
    q.save();
    q.setClipPath(body.path, Qt::IntersectClip);
    q.drawImage(QPointF(0, 0), _art.sandLitImage);
    q.restore();
    // Keeps the sand's colour and multiplies its coverage by the mask: a mask alpha of 0.5 leaves
    // half the sand.
    q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    q.setRenderHint(QPainter::SmoothPixmapTransform, false);
    q.drawImage(mask.rect, mask.image, QRectF(mask.image.rect()));
    layer.end();
}

void HgDraw::sand(QPainter &p, const HgState &state, double alpha, const HgMask *mask) const {
    p.save();
    p.setPen(Qt::NoPen);
    // Intersecting matters here: flip() has already set a clip at the sand's level, and replacing
    // it would bring back the hidden sand.
    p.setClipPath(hgChamberClip(), Qt::IntersectClip);
    if (const HgTopBody *top = state.top()) {
        if (state.topCrater >= 40 || !mask) {
            p.save();
            p.setClipPath(top->path, Qt::IntersectClip);
            _alpha(p, QPainter::CompositionMode_SourceOver, alpha);
            p.drawImage(QPointF(0, 0), _art.sandLitImage);
            p.restore();
        } else {
            _topThin(p, *top, *mask);
        }
        p.save();
        p.setClipPath(top->path, Qt::IntersectClip);
        // The band starts above the rim by 4 % of its radius, 12 units for a radius of 300,
        // because the far edge of the rim is seen curving upwards.
        const double ys = top->rimY - hgRIn(top->rimY) * 0.04;
        QLinearGradient shine(0, ys, 0, ys + 40);
        shine.setColorAt(0, QColor::fromRgba(0x33FFECC4));
        shine.setColorAt(1, QColor::fromRgba(0x00FFECC4));
        _fill(p,
              QRectF(QPointF(kHgAxisX - top->rimRadius - 4, ys - 4), QPointF(kHgAxisX + top->rimRadius + 4, ys + 42)),
              shine, QPainter::CompositionMode_Screen, alpha);
        p.restore();
    }
    if (const HgPile *pile = state.pile()) {
        // Glass y grows downwards, so the peak A is the smaller value and the rim B the larger.
        const double A = pile->peakY, R = pile->radius, B = pile->rimY;
        p.save();
        p.setClipPath(pile->path, Qt::IntersectClip);
        _alpha(p, QPainter::CompositionMode_SourceOver, alpha);
        p.drawImage(QPointF(0, 0), _art.sandFlatImage);
        // Opaque shades darken the flat sand: a multiply of opaque colours.
        const auto shade = QPainter::CompositionMode_Multiply;
        const double x0 = kHgAxisX - R - 4, x1 = kHgAxisX + R + 4;

        // The tilt is taken at half the pile's height, one value standing for the whole flank.
        QConicalGradient cone(QPointF(kHgAxisX, A - 2), 0);
        // The stops run clockwise from +x; Qt's run the other way round.
        for (const auto &[at, v] : hgConeStops(hgSinPhi(kHgFloorY - 0.5 * state.pilePeak)))
            cone.setColorAt(std::clamp(1 - at, 0.0, 1.0), QColor(v, v, v));
        _fill(p, QRectF(QPointF(x0, A - 6), QPointF(x1, 1637.5)), cone, shade, alpha);

        QLinearGradient apex(0, A, 0, B + 10);
        apex.setColorAt(0, Qt::white);
        apex.setColorAt(1, QColor::fromRgba(0xFFD4CEC6));
        _fill(p, QRectF(QPointF(x0, A - 6), QPointF(x1, B + 10)), apex, shade, alpha);

        // The foot's shadow starts at 60 % of the way to the front of the rim ellipse. With a tilt
        // of 0.0885 and a radius of 300 that is 16 units below the rim.
        const double yf = B + hgSinPhi(B) * R * 0.6;
        QLinearGradient foot(0, yf, 0, 1625.5);
        foot.setColorAt(0, Qt::white);
        foot.setColorAt(0.35, QColor::fromRgba(0xFFD6CEC4));
        foot.setColorAt(1, QColor::fromRgba(0xFF968A7C));
        _fill(p, QRectF(QPointF(x0, yf), QPointF(x1, 1637.5)), foot, shade, alpha);

        // Multiplying by white changes nothing, so only the outer tenths of the width darken
        // towards the walls.
        QLinearGradient side(kHgAxisX - R, 0, kHgAxisX + R, 0);
        side.setColorAt(0, QColor::fromRgba(0xFFBABABA));
        side.setColorAt(0.1, Qt::white);
        side.setColorAt(0.9, Qt::white);
        side.setColorAt(1, QColor::fromRgba(0xFFB0B0B0));
        _fill(p, QRectF(QPointF(x0, A - 6), QPointF(x1, 1637.5)), side, shade, alpha);

        // The lower bound keeps the highlight from shrinking to a dot: a radius of 50 would give
        // 22.5, and 30 is used.
        QRadialGradient light(QPointF(387.8, A + 10), std::max(30.0, 0.45 * R));
        light.setColorAt(0, hgRgbA(255, 226, 170, 0.3));
        light.setColorAt(1, hgRgbA(255, 226, 170, 0));
        _fill(p, QRectF(QPointF(x0, A - 6), QPointF(x1, A - 6 + std::max(60.0, R))), light,
              QPainter::CompositionMode_Screen, alpha);
        p.restore();
    }
    p.restore();
}

// ---- Stream and grains ----------------------------------------------------------------

void HgDraw::stream(QPainter &p, const HgState &state, const HgFrame &frame) const {
    const double t = frame.tMs / 1000;
    // Seconds since the flow began; e is the time since it stopped, or -1 while it still runs.
    const double a = t - frame.flowStartMs / 1000;
    const double e = frame.tMs >= frame.flowStopMs ? t - frame.flowStopMs / 1000 : -1;
    if (a < 0) return;
    const double land = hgLandAt(state.pile(), kHgAxisX);
    // Both ends fall by the same law, 42 units per second plus 260 per second squared: 302 units
    // after one second. Once the flow stops, the upper end lets go and follows the lower one down
    // to the landing point.
    const double y0 = e >= 0 ? kStreamTop + 42 * e + 260 * e * e : kStreamTop;
    const double y1 = std::min(land, kStreamTop + 42 * a + 260 * a * a);
    if (y1 - y0 < 2) return;

    QLinearGradient ramp(0, y0, 0, y1);
    std::array<double, 3> rgb{};
    for (int i = 0; i <= 24; ++i) {
        double l = 0.5;
        if (!frame.noAnimation) {
            // Subtracting 90 * t moves the noise pattern down the stream at 90 units per second.
            const double s = y0 + (y1 - y0) * i / 24 - 90 * t;
            l = 0.6 * hgNoise1(s / 7 + 2.7) + 0.4 * hgNoise1(s / 2.9 + 9.1);
        }
        hgSandRGB(rgb, 0.2 * l + 0.62);
        // Thins the upper end: at l = 0.5 the alpha is 0.27 there and 0.675 further down.
        const double k = i == 0 ? 0.4 : 1;
        const double alpha = std::round((0.25 * l + 0.55) * k * 1000) / 1000;
        ramp.setColorAt(i / 24.0, QColor(_u8(rgb[0]), _u8(rgb[1]), _u8(rgb[2]), _u8(alpha * 255)));
    }

    const int n = std::max(4, int(std::ceil((y1 - y0) / 6)));
    const double swayNow = 0.7 * std::sin(2 * kLayersPi * t / 5.3) + 0.35 * std::sin(2 * kLayersPi * t / 2.9 + 1.3);
    // The sway grows with depth from nothing at the neck, so the stream stays attached to the
    // opening. Clamping q also keeps pow away from a negative base above the neck. The half width
    // runs from 3.4 to 5.6 at full depth.
    const auto edge = [&](double y, double side) {
        const double q = std::clamp((y - kHgNeckY) / kHgChamberDepth, 0.0, 1.0);
        const double half = y < kHgNeckY + 4 ? 4 : 3.4 + 2.2 * q;
        return QPointF(kHgAxisX + std::pow(q, 1.5) * swayNow + side * half, y);
    };
    QPainterPath path;
    path.moveTo(edge(y0, -1));
    for (int j = 1; j <= n; ++j) path.lineTo(edge(y0 + (y1 - y0) * j / n, -1));
    for (int j = n; j >= 0; --j) path.lineTo(edge(y0 + (y1 - y0) * j / n, 1));
    path.closeSubpath();
    p.save();
    _alpha(p, QPainter::CompositionMode_SourceOver, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(ramp);
    p.drawPath(path);
    p.restore();
}

void HgDraw::grains(QPainter &p, const HgState &state, const HgFrame &frame) const {
    hgDrawGrains(p, state, frame, _layout, _papercraft);
}

void HgDraw::moving(QPainter &p, const HgState &state, const HgFrame &frame) const {
    stream(p, state, frame);
    if (frame.noAnimation) return;
    // The grains stay inside the chamber by themselves (see hgDrawGrains):
    // no clip path to set up on every frame.
    grains(p, state, frame);
}

// ---- Half-turn ------------------------------------------------------------------------

double HgDraw::settleLevel(double angle) {
    // Bisects for the level below which the turned chamber holds as much area as the settled sand.
    // A higher level value means a deeper line and less area, so too much area raises the lower
    // bound. Thirty halvings of 6000 units leave an error under 0.00001.
    const double c = std::cos(angle), s = std::sin(angle);
    double low = -3000, high = 3000;
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2;
        if (hgSettleArea(c, s, mid) > hgFullArea())
            low = mid;
        else
            high = mid;
    }
    return (low + high) / 2;
}

// Runs from the fallen sand to a fresh filling in overlapping stages. Between 0.1 and 0.32 the
// pile gives way to a flat, level body of sand; from 0.7 on the fresh state and its glass fade in,
// drawn upside down so that they stand upright when the turn ends.
void HgDraw::flip(QPainter &p, double progress) const {
    const double f = std::clamp(progress, 0.0, 1.0);
    const double theta = f * kLayersPi;
    const double deg = theta * 180 / kLayersPi;
    const double sinT = std::sin(theta), cosT = std::cos(theta);
    const double L = settleLevel(theta);
    const double k = hgSmoothstep(0.7, 1, f);
    const double m = hgSmoothstep(0.1, 0.32, f);
    const HgStatePtr fallen = hgSandState(1);
    const HgStatePtr fresh = hgSandState(0);
    // Distance from the neck along gravity once the glass is turned by theta.
    const auto depth = [&](double x, double y) { return (x - kHgAxisX) * sinT + (y - kHgNeckY) * cosT; };

    // P becomes the highest point of the pile and W the deepest point of the chamber, both along
    // gravity. Without a pile P stays infinite, and the fallen sand is skipped below.
    double P = std::numeric_limits<double>::infinity();
    if (const HgPile *pile = fallen->pile())
        for (size_t i = 0; i + 1 < pile->outline.size(); i += 2)
            P = std::min(P, depth(pile->outline[i], pile->outline[i + 1]));
    double W = -std::numeric_limits<double>::infinity();
    for (double y = kHgNeckY; y <= kHgFloorY; y += 8) {
        const double r = hgRIn(y);
        W = std::max({W, depth(kHgAxisX - r, y), depth(kHgAxisX + r, y)});
    }

    // The shadow fades as the glass leaves the upright: 0.086 at 45 degrees and nothing at 90.
    floor(p, k > 0.5 ? *fresh : *fallen, std::pow(1 - std::abs(sinT), 2));

    const auto turn = [&](double degrees) {
        p.translate(kHgAxisX, kHgNeckY);
        p.rotate(degrees);
        p.translate(-kHgAxisX, -kHgNeckY);
    };
    // Cancels the glass's rotation while the clip is set, so the cut is horizontal on the canvas
    // and keeps what lies deeper than level. The clip outlives the rotation put back afterwards,
    // so each use needs its own save and restore.
    const auto grav = [&](double level) {
        p.translate(kHgAxisX, kHgNeckY);
        p.rotate(-deg);
        p.setClipRect(QRectF(-3000, level, 6000, 6000), Qt::IntersectClip);
        p.rotate(deg);
        p.translate(-kHgAxisX, -kHgNeckY);
    };

    const double s = _layout.turnScale(theta);
    p.save();
    p.translate(kHgAxisX, kHgNeckY);
    p.rotate(deg);
    p.scale(s, s);
    p.translate(-kHgAxisX, -kHgNeckY);
    if (m < 1 && std::isfinite(P)) {
        p.save();
        // The cut starts 2 units above the pile, hiding nothing, and sinks to the settled level as
        // m reaches 1.
        grav(P - 2 + (L - (P - 2)) * m);
        sand(p, *fallen);
        p.restore();
    }
    if (m > 0) {
        p.save();
        p.setClipPath(hgChamberClip(), Qt::IntersectClip);
        p.setClipRect(QRectF(QPointF(0, 835.73), QPointF(796, 1640.5)), Qt::IntersectClip);
        // The flat sand starts 2 units below the deepest wall, out of sight, and rises to the same
        // level L, where the two bodies change over.
        grav(W + 2 + (L - (W + 2)) * m);
        _alpha(p, QPainter::CompositionMode_SourceOver, 1);
        p.drawImage(QPointF(0, 0), _art.sandLitImage);
        p.restore();
    }
    p.save();
    turn(180);
    if (k > 0.002) sand(p, *fresh, k);
    p.restore();
    glass(p, 1 - k);
    p.save();
    turn(180);
    glass(p, k);
    p.restore();
    p.restore();
}

}  // namespace quillory
