#include "features/goal/ui/island/island_surface.h"

#include <QPaintDevice>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace quillory {

struct IslandSurface::Layer {
    QImage image;
    std::unique_ptr<QPainter> painter;
    QPainter *parent = nullptr;
    double opacity = 1;
    Blend mode = QPainter::CompositionMode_SourceOver;
    bool fromBuffer = false;
};

IslandSurface::IslandSurface(QPainter &painter) : _p(&painter) {
    _p->setRenderHint(QPainter::Antialiasing, true);
    _p->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

IslandSurface::~IslandSurface() {
    // Layers left open still end their painters before their images go.
    while (!_stack.empty()) restore();
}

namespace {

// std::lround for 0 <= x < 2^31, without the call: the integer part is
// exact, and so is what is left of x past it.
inline int roundUp(double x) {
    const int whole = int(x);
    return x - whole >= 0.5 ? whole + 1 : whole;
}

// The surface's opacity as the 0..255 constant alpha Qt blends with.
inline uint constantAlpha(double a) {
    return (255u * uint(roundUp(a * 256))) >> 8;
}

}  // namespace

void IslandSurface::setAlpha(double a) {
    _alpha = std::isnan(a) ? 0.0 : std::clamp(a, 0.0, 1.0);
}

void IslandSurface::save() {
    _p->save();
    _stack.push_back({_alpha, blend, nullptr, _pixels});
}

namespace {

// The device rectangle a clip path covers, when it is one.
std::optional<QRectF> rectangleOf(const QPainterPath &path) {
    const QPolygonF polygon = path.toFillPolygon();
    if (polygon.size() < 4 || polygon.size() > 5) return std::nullopt;
    const QRectF box = polygon.boundingRect();
    for (const QPointF &p : polygon) {
        const bool onX = qFuzzyCompare(p.x(), box.left()) || qFuzzyCompare(p.x(), box.right());
        const bool onY = qFuzzyCompare(p.y(), box.top()) || qFuzzyCompare(p.y(), box.bottom());
        if (!onX || !onY) return std::nullopt;
    }
    return box;
}

}  // namespace

void IslandSurface::saveLayer(double opacity, Blend mode) {
    auto layer = std::make_unique<Layer>();
    layer->parent = _p;
    layer->opacity = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    layer->mode = mode;
    QPaintDevice *device = _p->device();
    const qreal dpr = device->devicePixelRatioF();
    // An image's size is in pixels already; a widget's is not.
    const QSize pixels = device->devType() == QInternal::Image
                             ? static_cast<QImage *>(device)->size()
                             : QSize(int(std::ceil(device->width() * dpr)), int(std::ceil(device->height() * dpr)));
    const QSize size = pixels.expandedTo(QSize(1, 1));
    if (layerBuffer && !_bufferTaken) {
        layer->fromBuffer = true;
        _bufferTaken = true;
        if (layerBuffer->size() == size && layerBuffer->format() == QImage::Format_ARGB32_Premultiplied)
            layer->image = std::move(*layerBuffer);
    }
    if (layer->image.isNull()) layer->image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    layer->image.setDevicePixelRatio(dpr);
    layer->image.fill(Qt::transparent);
    const QTransform transform = _p->worldTransform();
    const bool clipped = _p->hasClipping();
    const QPainterPath clip = clipped ? transform.map(_p->clipPath()) : QPainterPath();
    _p->save();
    layer->painter = std::make_unique<QPainter>(&layer->image);
    QPainter &lp = *layer->painter;
    lp.setRenderHints(_p->renderHints());
    if (clipped) lp.setClipPath(clip);
    lp.setWorldTransform(transform);
    Pixels direct;
    const std::optional<QRectF> clipBox = clipped ? rectangleOf(clip) : std::nullopt;
    if (!clipped || clipBox) {
        direct.bits = layer->image.bits();
        direct.stride = layer->image.bytesPerLine();
        direct.clip = layer->image.rect();
        if (clipped) direct.clip &= QTransform::fromScale(dpr, dpr).mapRect(*clipBox).toAlignedRect();
    }
    _stack.push_back({_alpha, blend, std::move(layer), _pixels});
    _pixels = direct;
    _p = &lp;
}

void IslandSurface::restore() {
    if (_stack.empty()) return;
    Saved saved = std::move(_stack.back());
    _stack.pop_back();
    if (saved.layer) {
        Layer &layer = *saved.layer;
        layer.painter->end();
        _p = layer.parent;
        _p->resetTransform();
        _p->setOpacity(layer.opacity);
        _p->setCompositionMode(layer.mode);
        // Pixel for pixel, the smooth hint changes nothing but Qt's path:
        // with it, Qt blends through its generic code split over its worker
        // threads instead of its plain blit.
        _p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        _p->drawImage(QPointF(0, 0), layer.image);
        _p->restore();
        if (layer.fromBuffer) {
            *layerBuffer = std::move(layer.image);
            _bufferTaken = false;
        }
    } else {
        _p->restore();
    }
    _alpha = saved.alpha;
    blend = saved.blend;
    _pixels = saved.pixels;
}

void IslandSurface::rotate(double radians) {
    _p->rotate(radians * 180.0 / M_PI);
}

void IslandSurface::setUpFill(const IslandInk &ink) {
    if (!smoothImageEdges) _p->setRenderHint(QPainter::Antialiasing, true);
    _p->setCompositionMode(blend);
    _p->setPen(Qt::NoPen);
    if (ink.shader) {
        _p->setOpacity(_alpha);
        _p->setBrush(*ink.shader);
        return;
    }
    QColor c = ink.color.value_or(QColor(Qt::black));
    c.setAlphaF(float(c.alphaF() * _alpha));
    _p->setOpacity(1.0);
    _brush.setStyle(Qt::SolidPattern);
    _brush.setColor(c);
    _p->setBrush(_brush);
}

void IslandSurface::setUpStroke(const IslandInk &ink, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    if (!smoothImageEdges) _p->setRenderHint(QPainter::Antialiasing, true);
    _p->setCompositionMode(blend);
    _p->setBrush(Qt::NoBrush);
    if (ink.shader) {
        _p->setOpacity(_alpha);
        _pen.setBrush(*ink.shader);
    } else {
        QColor c = ink.color.value_or(QColor(Qt::black));
        c.setAlphaF(float(c.alphaF() * _alpha));
        _p->setOpacity(1.0);
        _brush.setStyle(Qt::SolidPattern);
        _brush.setColor(c);
        _pen.setBrush(_brush);
    }
    _pen.setWidthF(width);
    _pen.setCapStyle(cap);
    _pen.setJoinStyle(join);
    _pen.setStyle(Qt::SolidLine);
    _p->setPen(_pen);
}

bool IslandSurface::setUpImage() {
    if (_alpha <= 0) return false;
    _p->setCompositionMode(blend);
    _p->setOpacity(_alpha);
    _p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!smoothImageEdges) _p->setRenderHint(QPainter::Antialiasing, false);
    return true;
}

void IslandSurface::fillRect(const QRectF &rect, const IslandInk &ink) {
    if (!ink.shader && fillSmallRect(rect, ink.color.value_or(QColor(Qt::black)))) return;
    setUpFill(ink);
    _p->drawRect(rect);
}

void IslandSurface::fillTurnedRect(QPointF at, double radians, const QRectF &rect, const QColor &color) {
    // The transform the painter would make of the two steps, without saving
    // and restoring its state: for the bridges' planks that costs more than
    // their pixels. Only where the painter's device transform is its world
    // transform, so that the product is the one Qt makes.
    if (_pixels.bits && !smoothImageEdges) {
        QTransform world = _p->worldTransform();
        if (_p->deviceTransform() == world) {
            world.translate(at.x(), at.y());
            world.rotate(radians * 180.0 / M_PI);
            if (fillSmallRect(rect, color, world)) return;
        }
    }
    save();
    translate(at.x(), at.y());
    rotate(radians);
    fillRect(rect, color);
    restore();
}

bool IslandSurface::fillSmallRect(const QRectF &rect, const QColor &color) {
    if (!_pixels.bits || smoothImageEdges) return false;
    return fillSmallRect(rect, color, _p->deviceTransform());
}

bool IslandSurface::fillSmallRect(const QRectF &rect, const QColor &color, const QTransform &t) {
    const bool plus = blend == QPainter::CompositionMode_Plus;
    if (!plus && blend != QPainter::CompositionMode_SourceOver) return false;
    // Turned and scaled alike on both axes, unmirrored: the rectangle stays a
    // rectangle whose sides are the device's distances.
    if (t.type() > QTransform::TxRotate || std::abs(t.m11() - t.m22()) > 1e-9 || std::abs(t.m12() + t.m21()) > 1e-9)
        return false;
    const double s = std::hypot(t.m11(), t.m12());
    if (!(s > 0) || !(t.m11() * t.m22() - t.m12() * t.m21() > 0)) return false;
    const QPointF c = t.map(rect.center());
    const double ux = t.m11() / s, uy = t.m12() / s;  // the rectangle's x axis on the device
    const double hw = std::abs(rect.width()) * s / 2, hh = std::abs(rect.height()) * s / 2;
    const double ex = std::abs(ux) * hw + std::abs(uy) * hh, ey = std::abs(uy) * hw + std::abs(ux) * hh;
    // Small ones only, as the bridges' planks: Qt's set-up costs more than
    // their pixels.
    if (!(ex * ey <= 256) || !(std::abs(c.x()) < 1e8) || !(std::abs(c.y()) < 1e8)) return false;
    QColor ink = color;
    ink.setAlphaF(float(ink.alphaF() * _alpha));
    const QRgb rgba = qPremultiply(ink.rgba());
    if (qAlpha(rgba) == 0) return true;
    const int x0 = std::max(int(std::floor(c.x() - ex)), _pixels.clip.left());
    const int x1 = std::min(int(std::ceil(c.x() + ex)), _pixels.clip.right() + 1);
    const int y0 = std::max(int(std::floor(c.y() - ey)), _pixels.clip.top());
    const int y1 = std::min(int(std::ceil(c.y() + ey)), _pixels.clip.bottom() + 1);
    // How much of a pixel's width along one side lies within the rectangle.
    const auto overlap = [](double d, double h) {
        return std::clamp(std::min(d + 0.5, h) - std::max(d - 0.5, -h), 0.0, 1.0);
    };
    // Four channels times a / 255, two at a time, rounded as Qt rounds them.
    const auto byteMul = [](uint x, uint a) {
        uint rb = (x & 0xff00ff) * a + 0x800080;
        rb = ((rb + ((rb >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
        uint ag = ((x >> 8) & 0xff00ff) * a + 0x800080;
        ag = (ag + ((ag >> 8) & 0xff00ff)) & 0xff00ff00;
        return rb | ag;
    };
    for (int y = y0; y < y1; ++y) {
        auto *row = reinterpret_cast<uint *>(_pixels.bits + y * _pixels.stride);
        const double dy = y + 0.5 - c.y();
        for (int x = x0; x < x1; ++x) {
            const double dx = x + 0.5 - c.x();
            const double along = dx * ux + dy * uy, across = dy * ux - dx * uy;
            if (std::abs(along) >= hw + 0.5 || std::abs(across) >= hh + 0.5) continue;
            const uint a = uint(overlap(along, hw) * overlap(across, hh) * 255 + 0.5);
            if (a == 0) continue;
            const uint src = byteMul(rgba, a);
            uint &d = row[x];
            if (plus) {
#ifdef __SSE2__
                d = uint(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(int(d)), _mm_cvtsi32_si128(int(src)))));
#else
                uint out = 0;
                for (int i = 0; i < 32; i += 8) out |= std::min(255u, ((d >> i) & 0xff) + ((src >> i) & 0xff)) << i;
                d = out;
#endif
            } else {
                d = src + byteMul(d, 255 - qAlpha(src));
            }
        }
    }
    return true;
}

void IslandSurface::fillCircle(double x, double y, double r, const IslandInk &ink) {
    setUpFill(ink);
    _p->drawEllipse(QPointF(x, y), r, r);
}

void IslandSurface::fillEllipse(double cx, double cy, double rx, double ry, const IslandInk &ink, double rot) {
    setUpFill(ink);
    if (rot == 0) {
        _p->drawEllipse(QPointF(cx, cy), rx, ry);
        return;
    }
    _p->save();
    _p->translate(cx, cy);
    _p->rotate(rot * 180.0 / M_PI);
    _p->drawEllipse(QPointF(0, 0), rx, ry);
    _p->restore();
}

void IslandSurface::fillPath(const QPainterPath &path, const IslandInk &ink) {
    setUpFill(ink);
    _p->drawPath(path);
}

void IslandSurface::strokePath(const QPainterPath &path, double width, const IslandInk &ink, Qt::PenCapStyle cap,
                               Qt::PenJoinStyle join) {
    setUpStroke(ink, width, cap, join);
    _p->drawPath(path);
}

void IslandSurface::strokeLine(QPointF p1, QPointF p2, const QColor &color, double width, Qt::PenCapStyle cap) {
    setUpStroke(IslandInk(color), width, cap, Qt::MiterJoin);
    _p->drawLine(p1, p2);
}

void IslandSurface::image(const QImage &img, const QRectF &src, const QRectF &dst) {
    if (_alpha <= 0) return;
    if (canBlendDirect(img)) {
        const QTransform t = _p->deviceTransform();
        // Only small draws: Qt's set-up costs as much as some hundreds of
        // pixels, and its vector code resamples faster past that. Draws
        // mirrored left to right (flipped chunks) are kept here too: Qt
        // hands each of those to its worker threads.
        if (t.type() <= QTransform::TxScale && t.m11() != 0 && t.m22() > 0 && dst.width() > 0 && dst.height() > 0 &&
            src.width() > 0 && src.height() > 0) {
            const bool mirrored = t.m11() < 0;
            const QRectF box = t.mapRect(dst);
            if (box.width() * box.height() <= 256 && src.width() <= 8192 * box.width() &&
                src.height() <= 8192 * box.height()) {
                blendDirect(img, src, box, mirrored);
                return;
            }
            if (!box.intersects(QRectF(_pixels.clip))) return;
            const QSize size(int(std::lround(box.width())), int(std::lround(box.height())));
            if (const auto *scaled = scaledImages ? scaledImages->get(img, src, size, mirrored) : nullptr) {
                blendAligned(scaled->image, &scaled->runs, int(std::floor(box.left() + 0.5)),
                             int(std::floor(box.top() + 0.5)));
                return;
            }
        }
    }
    setUpImage();
    _p->drawImage(dst, img, src);
}

// Draws an image the way Qt's raster engine draws it without edge
// antialiasing: pixel centres inside the rectangle, bilinear samples in
// 8-bit steps, the opacity as a constant alpha.
#ifdef __SSE2__
namespace {

bool hasAvx2();

#if defined(__GNUC__) && defined(__x86_64__)
#define ISLAND_RESAMPLE_AVX2 __attribute__((target("avx2")))

ISLAND_RESAMPLE_AVX2 inline __m256i byteMulWide(__m256i x, __m256i a) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// Pixels k + 0..3 of a row as the pairs of source pixels at sx[k + 0..3].
ISLAND_RESAMPLE_AVX2 inline __m256i sourcePairs(const uint *row, const int *sx) {
    const auto at = [row, sx](int k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + sx[k])); };
    return _mm256_set_m128i(_mm_unpacklo_epi64(at(2), at(3)), _mm_unpacklo_epi64(at(0), at(1)));
}

// Two pixels, one in each half, each from its left and right source pixel
// above and below: down, then across, as blendDirect mixes one.
ISLAND_RESAMPLE_AVX2 inline __m256i mixPairs(__m256i up, __m256i down, __m256i wy, __m256i iwy, const quint16 *wa,
                                             const quint16 *wb) {
    const __m256i w = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i *>(wb)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(wa)));
    const __m256i v = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(up, iwy), _mm256_mullo_epi16(down, wy)), 8);
    const __m256i h = _mm256_mullo_epi16(v, w);
    return _mm256_srli_epi16(_mm256_add_epi16(h, _mm256_srli_si256(h, 8)), 8);
}

// Four device pixels of a row at a time, each from two source pixels side by
// side in the rows above and below it (at `sx`, with `wx` their weights
// across): the same sums blendDirect makes for one, in 16-bit lanes. The
// tables run to a multiple of four; the last step writes only the pixels
// below n.
template <bool Plus>
ISLAND_RESAMPLE_AVX2 void resampleWide(const uint *upper, const uint *lower, const int *sx, const quint16 (*wx)[8],
                                       uint *out, int n, uint disty, uint alpha) {
    const __m256i wy = _mm256_set1_epi16(short(disty)), iwy = _mm256_set1_epi16(short(256 - disty));
    const __m256i ca = _mm256_set1_epi16(short(alpha)), full = _mm256_set1_epi16(255);
    const __m256i zero = _mm256_setzero_si256();
    for (int i = 0; i < n; i += 4) {
        const __m256i u = sourcePairs(upper, sx + i), d = sourcePairs(lower, sx + i);
        const __m256i any = _mm256_or_si256(u, d);
        if (_mm256_testz_si256(any, any)) continue;
        // The low halves hold pixels 0 and 2, the high ones 1 and 3.
        const __m256i lo =
            mixPairs(_mm256_unpacklo_epi8(u, zero), _mm256_unpacklo_epi8(d, zero), wy, iwy, wx[i], wx[i + 2]);
        const __m256i hi =
            mixPairs(_mm256_unpackhi_epi8(u, zero), _mm256_unpackhi_epi8(d, zero), wy, iwy, wx[i + 1], wx[i + 3]);
        const __m256i s = _mm256_unpacklo_epi64(lo, hi);  // pixels 0, 1 | 2, 3
        auto *o = reinterpret_cast<__m128i *>(out + i);
        const bool whole = i + 4 <= n;
        const __m128i mask = _mm_cmpgt_epi32(_mm_set1_epi32(n - i), _mm_setr_epi32(0, 1, 2, 3));
        const __m128i old = whole ? _mm_loadu_si128(o) : _mm_maskload_epi32(reinterpret_cast<const int *>(o), mask);
        const __m256i dst = _mm256_cvtepu8_epi16(old);
        __m256i r;
        if constexpr (Plus) {
            const __m256i sum = _mm256_min_epi16(_mm256_add_epi16(dst, s), full);
            r = alpha == 255 ? sum : _mm256_add_epi16(dst, byteMulWide(_mm256_sub_epi16(sum, dst), ca));
        } else {
            const __m256i c = alpha == 255 ? s : byteMulWide(s, ca);
            const __m256i ia = _mm256_sub_epi16(full, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xff), 0xff));
            r = _mm256_add_epi16(c, byteMulWide(dst, ia));
        }
        const __m128i packed = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(r, r), 0x08));
        if (whole)
            _mm_storeu_si128(o, packed);
        else
            _mm_maskstore_epi32(reinterpret_cast<int *>(o), mask, packed);
    }
}
// The source column and the weights across of device columns 0..n-1 (and
// on to a multiple of four), four at a time: column i samples at
// fx0 + i * fdx, 16.16. A column whose pair would leave the bounds bx1..bx2
// shows the edge pixel alone, as a pair at the edge weighed wholly on it.
ISLAND_RESAMPLE_AVX2 void columnsWide(int fx0, int fdx, int n, int bx1, int bx2, int *columns, quint16 (*weights)[8]) {
    const __m128i lo = _mm_set1_epi32(bx1), hi = _mm_set1_epi32(bx2 - 1), step = _mm_set1_epi32(4 * fdx);
    const __m128i whole = _mm_set1_epi32(256);
    __m128i fx = _mm_add_epi32(_mm_set1_epi32(fx0), _mm_mullo_epi32(_mm_set1_epi32(fdx), _mm_setr_epi32(0, 1, 2, 3)));
    // Each column's weights, its left one four times and then its right one.
    const __m128i spread[4] = {_mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3),
                               _mm_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7),
                               _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11),
                               _mm_setr_epi8(12, 13, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15)};
    for (int i = 0; i < n; i += 4, fx = _mm_add_epi32(fx, step)) {
        __m128i sx = _mm_srai_epi32(fx, 16);
        __m128i w = _mm_srli_epi32(_mm_and_si128(fx, _mm_set1_epi32(0xffff)), 8);
        const __m128i before = _mm_cmpgt_epi32(lo, sx), after = _mm_cmpgt_epi32(sx, hi);
        sx = _mm_blendv_epi8(_mm_blendv_epi8(sx, lo, before), hi, after);
        w = _mm_blendv_epi8(_mm_andnot_si128(before, w), whole, after);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(columns + i), sx);
        const __m128i pairs = _mm_or_si128(_mm_sub_epi32(whole, w), _mm_slli_epi32(w, 16));
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(weights[i + k]), _mm_shuffle_epi8(pairs, spread[k]));
    }
}

// The rows of one resampled draw: per row its two source rows and their
// weight, as blendDirect finds them, then resampleWide. One call per draw:
// most draws are small lights of a few rows.
struct ResampleRows {
    const uint *src;
    qsizetype srcStride;
    int by1, by2;
    double m22, dy;
    int y0, y1;
    uchar *out;
    qsizetype outStride;
    int x0, n;
    const int *columns;
    const quint16 (*weights)[8];
    uint alpha;
};

template <bool Plus>
ISLAND_RESAMPLE_AVX2 void resampleRowsWide(const ResampleRows &r) {
    for (int y = r.y0; y < r.y1; ++y) {
        const int fy = int((r.m22 * (y + 0.5) + r.dy) * 65536) - 32768;
        const int sy1 = fy >> 16;
        const uint disty = uint(fy & 0xffff) >> 8;
        const uint *upper = r.src + std::clamp(sy1, r.by1, r.by2) * r.srcStride;
        const uint *lower = r.src + std::clamp(sy1 + 1, r.by1, r.by2) * r.srcStride;
        auto *out = reinterpret_cast<uint *>(r.out + y * r.outStride) + r.x0;
        resampleWide<Plus>(upper, lower, r.columns, r.weights, out, r.n, disty, r.alpha);
    }
}
#undef ISLAND_RESAMPLE_AVX2
#endif

}  // namespace

bool IslandSurface::canBlendDirect(const QImage &img) const {
    // Sizes whose 16.16 coordinates fit an int.
    return _pixels.bits && !smoothImageEdges && img.format() == QImage::Format_ARGB32_Premultiplied &&
           img.width() <= 16384 && img.height() <= 16384 &&
           (blend == QPainter::CompositionMode_SourceOver || blend == QPainter::CompositionMode_Plus);
}

namespace {

// Where blendDirect draws: a layer's pixels, its clip, the opacity and the
// blend.
struct DirectTarget {
    uchar *bits;
    qsizetype stride;
    QRect clip;
    double alpha;
    bool plus;
};

// blendDirect's body, compiled twice: where the processor has AVX2 its
// floors and ceilings are single instructions instead of calls, and the
// column table and rows are inlined.
__attribute__((always_inline)) inline void blendDirectBody(const DirectTarget &to, const QImage &img, const QRectF &src,
                                                           const QRectF &box, bool mirrored) {
    if (!(src.width() > 0) || !(src.height() > 0) || !(box.width() > 0) || !(box.height() > 0)) return;
    // A pixel whose centre lies on an edge belongs to the right or lower side.
    // Clamped while still floating, so that no far-off place overflows.
    const double left = std::max(std::floor(box.left() + 0.5), double(to.clip.left()));
    const double right = std::min(std::floor(box.right() + 0.5), double(to.clip.right() + 1));
    const double top = std::max(std::floor(box.top() + 0.5), double(to.clip.top()));
    const double bottom = std::min(std::floor(box.bottom() + 0.5), double(to.clip.bottom() + 1));
    if (!(left < right) || !(top < bottom)) return;
    const int x0 = int(left), x1 = int(right), y0 = int(top), y1 = int(bottom);
    // The source's whole pixels within the image, as toAlignedRect and an
    // intersection with the image's rectangle give them.
    const int bx1 = std::max(int(std::floor(src.left())), 0);
    const int bx2 = std::min(int(std::ceil(src.right())), img.width()) - 1;
    const int by1 = std::max(int(std::floor(src.top())), 0);
    const int by2 = std::min(int(std::ceil(src.bottom())), img.height()) - 1;
    if (bx1 > bx2 || by1 > by2) return;
    // Device pixel centre to image pixel, in 16.16 fixed point as Qt has it.
    // Mirrored, the box's right edge shows the source's left.
    const double m11 = (mirrored ? -1 : 1) * src.width() / box.width(), m22 = src.height() / box.height();
    const double dx = src.left() - (mirrored ? box.right() : box.left()) * m11, dy = src.top() - box.top() * m22;
    const int fdx = int(m11 * 65536);
    const uint alpha = constantAlpha(to.alpha);
    const bool plus = to.plus;
    const qsizetype srcStride = img.bytesPerLine() / 4;
    const auto *srcBits = reinterpret_cast<const uint *>(img.constBits());
    const int fx0 = int((m11 * (x0 + 0.5) + dx) * 65536) - 32768;
    // The columns are the same in every row, so their sources and weights
    // are found once, and four columns at a time are resampled together
    // where the processor has AVX2.
    constexpr int kColumns = 512;
    int columns[kColumns + 3];
    quint16 weights[kColumns + 3][8];
    const bool wide = x1 - x0 <= kColumns && bx2 > bx1 && hasAvx2();
    if (wide) {
        const int n = x1 - x0;
#if defined(__GNUC__) && defined(__x86_64__)
        columnsWide(fx0, fdx, n, bx1, bx2, columns, weights);
        const ResampleRows rows{srcBits, srcStride, by1, by2, m22,     dy,      y0,   y1,
                                to.bits, to.stride, x0,  n,   columns, weights, alpha};
        (plus ? resampleRowsWide<true> : resampleRowsWide<false>)(rows);
        return;
#endif
    }
    for (int y = y0; y < y1; ++y) {
        const int fy = int((m22 * (y + 0.5) + dy) * 65536) - 32768;
        int sy1 = fy >> 16;
        const uint disty = uint(fy & 0xffff) >> 8;
        int sy2 = sy1 + 1;
        sy1 = std::clamp(sy1, by1, by2);
        sy2 = std::clamp(sy2, by1, by2);
        const uint *upper = srcBits + sy1 * srcStride;
        const uint *lower = srcBits + sy2 * srcStride;
        auto *out = reinterpret_cast<uint *>(to.bits + y * to.stride);
        const __m128i zero = _mm_setzero_si128();
        const __m128i wy = _mm_set1_epi16(short(disty)), iwy = _mm_set1_epi16(short(256 - disty));
        const __m128i ca = _mm_set1_epi16(short(alpha)), half = _mm_set1_epi16(0x80);
        const auto pixels = [&](int from, int to) {
            int fx = fx0 + (from - x0) * fdx;
            for (int x = from; x < to; ++x, fx += fdx) {
                int sx1 = fx >> 16;
                const uint distx = uint(fx & 0xffff) >> 8;
                int sx2 = sx1 + 1;
                sx1 = std::clamp(sx1, bx1, bx2);
                sx2 = std::clamp(sx2, bx1, bx2);
                const uint tl = upper[sx1], tr = upper[sx2], bl = lower[sx1], br = lower[sx2];
                if ((tl | tr | bl | br) == 0) continue;
                // Four channels in 16-bit lanes: the two columns interpolated
                // down, then across, then the opacity and the blend.
                const __m128i up =
                    _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tl)), _mm_cvtsi32_si128(int(tr))), zero);
                const __m128i down =
                    _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(bl)), _mm_cvtsi32_si128(int(br))), zero);
                const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(up, iwy), _mm_mullo_epi16(down, wy)), 8);
                const short wx = short(distx), iwx = short(256 - distx);
                __m128i h = _mm_mullo_epi16(v, _mm_set_epi16(wx, wx, wx, wx, iwx, iwx, iwx, iwx));
                h = _mm_srli_epi16(_mm_add_epi16(h, _mm_srli_si128(h, 8)), 8);
                const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(out[x])), zero);
                __m128i r;
                if (plus) {
                    const __m128i sum = _mm_unpacklo_epi8(_mm_packus_epi16(_mm_add_epi16(d, h), zero), zero);
                    if (alpha == 255) {
                        r = sum;
                    } else {
                        // Qt's constant alpha: part of the way from the old pixel to the sum.
                        __m128i t = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(sum, d), ca), half);
                        t = _mm_mulhi_epu16(t, _mm_set1_epi16(257));
                        r = _mm_add_epi16(d, t);
                    }
                } else {
                    __m128i c = h;
                    if (alpha != 255) {
                        c = _mm_add_epi16(_mm_mullo_epi16(c, ca), half);
                        c = _mm_mulhi_epu16(c, _mm_set1_epi16(257));
                    }
                    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflelo_epi16(c, 0xff));
                    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, ia), half);
                    t = _mm_mulhi_epu16(t, _mm_set1_epi16(257));
                    r = _mm_add_epi16(c, t);
                }
                out[x] = uint(_mm_cvtsi128_si32(_mm_packus_epi16(r, zero)));
            }
        };
        pixels(x0, x1);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) void blendDirectWide(const DirectTarget &target, const QImage &img, const QRectF &src,
                                                     const QRectF &box, bool mirrored) {
    blendDirectBody(target, img, src, box, mirrored);
}
#endif

void blendDirectPlain(const DirectTarget &target, const QImage &img, const QRectF &src, const QRectF &box,
                      bool mirrored) {
    blendDirectBody(target, img, src, box, mirrored);
}

}  // namespace

void IslandSurface::blendDirect(const QImage &img, const QRectF &src, const QRectF &box, bool mirrored) {
    const DirectTarget target{_pixels.bits, _pixels.stride, _pixels.clip, _alpha,
                              blend == QPainter::CompositionMode_Plus};
#if defined(__GNUC__) && defined(__x86_64__)
    if (hasAvx2()) {
        blendDirectWide(target, img, src, box, mirrored);
        return;
    }
#endif
    blendDirectPlain(target, img, src, box, mirrored);
}

namespace {

// x · a / 255 in 16-bit lanes, rounded as Qt rounds it.
// (t + (t >> 8)) >> 8 is (t · 257) >> 16 for any 16-bit t: one multiply for
// two shifts and an add.
inline __m128i byteMul(__m128i x, __m128i a) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// Four pixels of s onto d at the constant alpha, as blendDirect blends one.
template <bool Plus, bool Opaque>
inline __m128i blendFour(__m128i s, __m128i d, __m128i ca) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (Plus) {
        if constexpr (Opaque) return _mm_adds_epu8(s, d);
        // Part of the way from d to the saturated sum: of min(s, 255 - d).
        const __m128i room = _mm_min_epu8(s, _mm_xor_si128(d, _mm_set1_epi8(char(0xff))));
        const __m128i tl = byteMul(_mm_unpacklo_epi8(room, zero), ca);
        const __m128i th = byteMul(_mm_unpackhi_epi8(room, zero), ca);
        return _mm_adds_epu8(d, _mm_packus_epi16(tl, th));
    } else {
        __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        if constexpr (!Opaque) {
            sl = byteMul(sl, ca);
            sh = byteMul(sh, ca);
        }
        const __m128i full = _mm_set1_epi16(255);
        const __m128i il = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xff), 0xff));
        const __m128i ih = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xff), 0xff));
        const __m128i dl = byteMul(_mm_unpacklo_epi8(d, zero), il);
        const __m128i dh = byteMul(_mm_unpackhi_epi8(d, zero), ih);
        return _mm_packus_epi16(_mm_add_epi16(sl, dl), _mm_add_epi16(sh, dh));
    }
}

// n pixels of s onto d.
template <bool Plus, bool Opaque>
inline void blendSpan(const uint *s, uint *d, int n, __m128i ca) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        auto *out = reinterpret_cast<__m128i *>(d + i);
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        _mm_storeu_si128(out, blendFour<Plus, Opaque>(sv, _mm_loadu_si128(out), ca));
    }
    for (; i < n; ++i)
        d[i] = uint(
            _mm_cvtsi128_si32(blendFour<Plus, Opaque>(_mm_cvtsi32_si128(int(s[i])), _mm_cvtsi32_si128(int(d[i])), ca)));
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same eight pixels at a time where the processor has AVX2: most of
// the frame's pixels are blended here.
#define ISLAND_AVX2 __attribute__((target("avx2")))

ISLAND_AVX2 inline __m256i byteMul8(__m256i x, __m256i a) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// x · a / 255 for each channel of eight pixels, rounded as byteMul8; `a`
// holds each pixel's factor in both of its 16-bit lanes. The red and blue
// channels and the alpha and green ones are two registers of 16-bit lanes
// as they lie, with no unpacking into halves and packing back.
ISLAND_AVX2 inline __m256i byteMulPixels(__m256i x, __m256i a) {
    const __m256i half = _mm256_set1_epi16(0x80), k = _mm256_set1_epi16(257);
    const __m256i rb = _mm256_and_si256(x, _mm256_set1_epi32(0x00ff00ff));
    const __m256i ag = _mm256_srli_epi16(x, 8);
    const __m256i mrb = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(rb, a), half), k);
    const __m256i mag = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(ag, a), half), k);
    return _mm256_or_si256(mrb, _mm256_slli_epi16(mag, 8));
}

// 255 minus each pixel's alpha, in both of its 16-bit lanes.
ISLAND_AVX2 inline __m256i inverseAlphas(__m256i s) {
    const __m256i pick = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7,
                                          -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    return _mm256_xor_si256(_mm256_shuffle_epi8(s, pick), _mm256_set1_epi32(0x00ff00ff));
}

// The same sums as blendFour, eight pixels at a time.
template <bool Plus, bool Opaque>
ISLAND_AVX2 inline __m256i blendEight(__m256i s, __m256i d, __m256i ca) {
    if constexpr (Plus) {
        if constexpr (Opaque) return _mm256_adds_epu8(s, d);
        // Unpacked into halves: for the sum one multiply per half is
        // cheaper than splitting the channels.
        const __m256i zero = _mm256_setzero_si256();
        const __m256i room = _mm256_min_epu8(s, _mm256_xor_si256(d, _mm256_set1_epi8(char(0xff))));
        const __m256i tl = byteMul8(_mm256_unpacklo_epi8(room, zero), ca);
        const __m256i th = byteMul8(_mm256_unpackhi_epi8(room, zero), ca);
        return _mm256_adds_epu8(d, _mm256_packus_epi16(tl, th));
    } else {
        if constexpr (!Opaque) s = byteMulPixels(s, ca);
        // Over clear pixels (most of the night sky) the source is the result.
        if (_mm256_testz_si256(d, d)) return s;
        return _mm256_adds_epu8(s, byteMulPixels(d, inverseAlphas(s)));
    }
}

template <bool Plus, bool Opaque>
ISLAND_AVX2 inline void blendSpanWide(const uint *s, uint *d, int n, __m128i ca) {
    const __m256i wide = _mm256_broadcastsi128_si256(ca);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto *out = reinterpret_cast<__m256i *>(d + i);
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        _mm256_storeu_si256(out, blendEight<Plus, Opaque>(sv, _mm256_loadu_si256(out), wide));
    }
    if (i == n) return;
    // The last few pixels in one masked step: most spans are short, and
    // their ends cost more one pixel at a time than their insides.
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int *>(s + i), mask);
    const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int *>(d + i), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int *>(d + i), mask, blendEight<Plus, Opaque>(sv, dv, wide));
}

// Eight pixels mixed from two rows, `wb` of 256 parts of b, as mixRows
// mixes them.
ISLAND_AVX2 inline __m256i mixEight(__m256i a, __m256i b, __m256i wa, __m256i wb) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), wa),
                                                          _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wb)),
                                         8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), wa),
                                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wb)),
                                         8);
    return _mm256_packus_epi16(lo, hi);
}

// n pixels of the mix of a and b (or of a alone, unmixed) onto d.
template <bool Plus, bool Opaque>
ISLAND_AVX2 inline void mixBlendSpanWide(const uint *a, const uint *b, bool mixed, __m256i wa, __m256i wb, uint *d,
                                         int n, __m256i ca) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto *out = reinterpret_cast<__m256i *>(d + i);
        const __m256i av = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
        const __m256i sv =
            mixed ? mixEight(av, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i)), wa, wb) : av;
        _mm256_storeu_si256(out, blendEight<Plus, Opaque>(sv, _mm256_loadu_si256(out), ca));
    }
    if (i == n) return;
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i av = _mm256_maskload_epi32(reinterpret_cast<const int *>(a + i), mask);
    const __m256i sv =
        mixed ? mixEight(av, _mm256_maskload_epi32(reinterpret_cast<const int *>(b + i), mask), wa, wb) : av;
    const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int *>(d + i), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int *>(d + i), mask, blendEight<Plus, Opaque>(sv, dv, ca));
}

// One row of tileRows where the processor has AVX2: the tile's rows are
// mixed as they are blended, not first into a row of their own, and the
// spans' blends are inlined here; the edge spans are a pixel or two each.
template <bool Plus>
ISLAND_AVX2 void tileRowWide(const uint *a, const uint *b, uint w, uint *d, const IslandCoverage::Span *span,
                             const IslandCoverage::Span *last, int left, int right, uint alpha) {
    const bool mixed = w > 0 && w < 256;
    if (w == 256) a = b;
    const __m256i wa = _mm256_set1_epi16(short(256 - w)), wb = _mm256_set1_epi16(short(w));
    for (; span < last; ++span) {
        const int from = std::max(span->from, left), to = std::min(span->to, right);
        if (from >= to) continue;
        const uint ca = span->cover >= 255 ? alpha : (alpha * span->cover + 127) / 255;
        if (ca == 0) continue;
        const __m256i wide = _mm256_set1_epi16(short(ca));
        if (ca == 255)
            mixBlendSpanWide<Plus, true>(a + from, b + from, mixed, wa, wb, d + from, to - from, wide);
        else
            mixBlendSpanWide<Plus, false>(a + from, b + from, mixed, wa, wb, d + from, to - from, wide);
    }
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
template <bool Plus, bool Opaque>
void blendSpanWide(const uint *s, uint *d, int n, __m128i ca) {
    blendSpan<Plus, Opaque>(s, d, n, ca);
}
bool hasAvx2() {
    return false;
}
#endif

// The image's rows onto dst, skipping what the runs say is clear. One
// body per instruction set, so that the spans are inlined into the loop:
// a star or a soft light is a few dozen short rows, and a call per span
// cost as much as its pixels.
#define ISLAND_BLEND_ROWS(SPAN)                                                                   \
    const __m128i zero = _mm_setzero_si128(), ca = _mm_set1_epi16(short(alpha));                  \
    const int x0 = part.left(), x1 = part.right() + 1;                                            \
    const qsizetype srcStride = img.bytesPerLine();                                               \
    const uchar *bits = img.constBits();                                                          \
    for (int y = part.top(); y <= part.bottom(); ++y) {                                           \
        const auto *s = reinterpret_cast<const uint *>(bits + y * srcStride);                     \
        auto *d = reinterpret_cast<uint *>(dst + (y - part.top()) * dstStride) - x0;              \
        if (runs) {                                                                               \
            const IslandPixelRuns::Run *run = runs->runs.data() + runs->rowStart[size_t(y)];      \
            const IslandPixelRuns::Run *last = runs->runs.data() + runs->rowStart[size_t(y) + 1]; \
            for (; run < last; ++run) {                                                           \
                const int from = std::max(run->from, x0), to = std::min(run->to, x1);             \
                if (from >= to) continue;                                                         \
                if (!Plus && Opaque && run->opaque)                                               \
                    std::memcpy(d + from, s + from, size_t(to - from) * 4);                       \
                else                                                                              \
                    SPAN<Plus, Opaque>(s + from, d + from, to - from, ca);                        \
            }                                                                                     \
            continue;                                                                             \
        }                                                                                         \
        int i = x0;                                                                               \
        for (; i + 4 <= x1; i += 4) {                                                             \
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));         \
            /* Soft lights are mostly clear at their edges: nothing to do there. */               \
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xffff) continue;                 \
            auto *out = reinterpret_cast<__m128i *>(d + i);                                       \
            _mm_storeu_si128(out, blendFour<Plus, Opaque>(sv, _mm_loadu_si128(out), ca));         \
        }                                                                                         \
        if (i < x1) blendSpan<Plus, Opaque>(s + i, d + i, x1 - i, ca);                            \
    }

template <bool Plus, bool Opaque>
void blendRowsNarrow(const QImage &img, const IslandPixelRuns *runs, QRect part, uchar *dst, qsizetype dstStride,
                     uint alpha) {
    ISLAND_BLEND_ROWS(blendSpan)
}

#if defined(__GNUC__) && defined(__x86_64__)
template <bool Plus, bool Opaque>
ISLAND_AVX2 void blendRowsWide(const QImage &img, const IslandPixelRuns *runs, QRect part, uchar *dst,
                               qsizetype dstStride, uint alpha) {
    ISLAND_BLEND_ROWS(blendSpanWide)
}
#else
template <bool Plus, bool Opaque>
void blendRowsWide(const QImage &img, const IslandPixelRuns *runs, QRect part, uchar *dst, qsizetype dstStride,
                   uint alpha) {
    blendRowsNarrow<Plus, Opaque>(img, runs, part, dst, dstStride, alpha);
}
#endif
#undef ISLAND_BLEND_ROWS

template <bool Plus, bool Opaque>
void blendRows(const QImage &img, const IslandPixelRuns *runs, QRect part, uchar *dst, qsizetype dstStride,
               uint alpha) {
    (hasAvx2() ? blendRowsWide<Plus, Opaque> : blendRowsNarrow<Plus, Opaque>)(img, runs, part, dst, dstStride, alpha);
}

}  // namespace

void IslandSurface::blendAligned(const QImage &img, const IslandPixelRuns *runs, int x, int y) {
    const QRect box = QRect(x, y, img.width(), img.height()) & _pixels.clip;
    if (box.isEmpty()) return;
    const uint alpha = constantAlpha(_alpha);
    if (alpha == 0) return;
    if (runs && runs->rowStart.size() != size_t(img.height()) + 1) runs = nullptr;
    // The part of the image that lands in the clip, in the image's pixels.
    const QRect part = box.translated(-x, -y);
    uchar *dst = _pixels.bits + box.top() * _pixels.stride + 4 * qsizetype(box.left());
    const qsizetype ds = _pixels.stride;
    if (blend == QPainter::CompositionMode_Plus)
        alpha == 255 ? blendRows<true, true>(img, runs, part, dst, ds, alpha)
                     : blendRows<true, false>(img, runs, part, dst, ds, alpha);
    else
        alpha == 255 ? blendRows<false, true>(img, runs, part, dst, ds, alpha)
                     : blendRows<false, false>(img, runs, part, dst, ds, alpha);
}

namespace {

// Two rows mixed, `w` of 256 parts of b, as Qt mixes two rows of a sample.
void mixRows(const uint *a, const uint *b, uint *out, int from, int to, uint w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(short(w)), wa = _mm_set1_epi16(short(256 - w));
    int i = from;
    for (; i + 4 <= to; i += 4) {
        const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(av, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(bv, zero), wb)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(av, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(bv, zero), wb)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < to; ++i) {
        uint r = 0;
        for (int shift = 0; shift < 32; shift += 8)
            r |= ((((a[i] >> shift) & 0xff) * (256 - w) + ((b[i] >> shift) & 0xff) * w) >> 8) << shift;
        out[i] = r;
    }
}

void blendSpanAt(bool plus, uint alpha, const uint *s, uint *d, int n) {
    const __m128i ca = _mm_set1_epi16(short(alpha));
    const bool wide = hasAvx2();
    if (plus)
        alpha == 255 ? (wide ? blendSpanWide<true, true> : blendSpan<true, true>)(s, d, n, ca)
                     : (wide ? blendSpanWide<true, false> : blendSpan<true, false>)(s, d, n, ca);
    else
        alpha == 255 ? (wide ? blendSpanWide<false, true> : blendSpan<false, true>)(s, d, n, ca)
                     : (wide ? blendSpanWide<false, false> : blendSpan<false, false>)(s, d, n, ca);
}

}  // namespace

void IslandSurface::tileRows(const QImage &tile, double row, double step, const IslandCoverage &cover, QPoint at) {
    if (_alpha <= 0 || !_pixels.bits || tile.isNull() || tile.format() != QImage::Format_ARGB32_Premultiplied ||
        tile.width() < cover.width || !std::isfinite(row) || !std::isfinite(step))
        return;
    const bool plus = blend == QPainter::CompositionMode_Plus;
    if (!plus && blend != QPainter::CompositionMode_SourceOver) return;
    const uint alpha = constantAlpha(_alpha);
    if (alpha == 0) return;
    const QRect &clip = _pixels.clip;
    const int left = std::max(0, clip.left() - at.x()), right = std::min(cover.width, clip.right() + 1 - at.x());
    if (left >= right) return;
    const long long n = tile.height();
    const bool wide = hasAvx2();
    std::vector<uint> mixed;
    for (int j = std::max(0, clip.top() - at.y()); j < cover.height() && at.y() + j <= clip.bottom(); ++j) {
        const int first = cover.rowStart[size_t(j)], last = cover.rowStart[size_t(j) + 1];
        if (first == last) continue;
        const double r = row + j * step;
        const double whole = std::floor(r);
        if (std::abs(whole) > 1e15) return;
        long long a = static_cast<long long>(whole) % n;
        if (a < 0) a += n;
        const long long b = a + 1 == n ? 0 : a + 1;
        const uint w = uint(roundUp((r - whole) * 256));
        const auto *upper = reinterpret_cast<const uint *>(tile.constScanLine(int(a)));
        const auto *lower = reinterpret_cast<const uint *>(tile.constScanLine(int(b)));
        auto *d = reinterpret_cast<uint *>(_pixels.bits + (at.y() + j) * _pixels.stride) + at.x();
#if defined(__GNUC__) && defined(__x86_64__)
        if (wide) {
            const IslandCoverage::Span *spans = cover.spans.data();
            (plus ? tileRowWide<true> : tileRowWide<false>)(upper, lower, w, d, spans + first, spans + last, left,
                                                            right, alpha);
            continue;
        }
#endif
        if (mixed.empty()) mixed.resize(size_t(cover.width));
        const uint *src = upper;
        if (w == 256) {
            src = lower;
        } else if (w > 0) {
            mixRows(upper, lower, mixed.data(), std::max(cover.spans[size_t(first)].from, left),
                    std::min(cover.spans[size_t(last) - 1].to, right), w);
            src = mixed.data();
        }
        for (int k = first; k < last; ++k) {
            const IslandCoverage::Span &span = cover.spans[size_t(k)];
            const int from = std::max(span.from, left), to = std::min(span.to, right);
            if (from >= to) continue;
            const uint ca = span.cover >= 255 ? alpha : (alpha * span.cover + 127) / 255;
            if (ca) blendSpanAt(plus, ca, src + from, d + from, to - from);
        }
    }
}

#else
// Without SSE2 every image goes to Qt.
bool IslandSurface::canBlendDirect(const QImage &) const {
    return false;
}

void IslandSurface::blendDirect(const QImage &, const QRectF &, const QRectF &, bool) {}
void IslandSurface::blendAligned(const QImage &, const IslandPixelRuns *, int, int) {}
void IslandSurface::tileRows(const QImage &, double, double, const IslandCoverage &, QPoint) {}
#endif

std::optional<QPoint> IslandSurface::alignedPixel(QPointF p, double scale, double extent) const {
#ifdef __SSE2__
    if (!_pixels.bits || smoothImageEdges) return std::nullopt;
    const QTransform t = _p->deviceTransform();
    if (t.type() > QTransform::TxScale || !(t.m11() > 0) || !(t.m22() > 0)) return std::nullopt;
    if (std::abs(t.m11() - scale) * extent > 1 || std::abs(t.m22() - scale) * extent > 1) return std::nullopt;
    const QPointF at = t.map(p);
    if (!(std::abs(at.x()) < 1e8) || !(std::abs(at.y()) < 1e8)) return std::nullopt;
    return QPoint(int(std::round(at.x())), int(std::round(at.y())));
#else
    Q_UNUSED(p);
    Q_UNUSED(scale);
    Q_UNUSED(extent);
    return std::nullopt;
#endif
}

void IslandSurface::imageAt(const QImage &img, double x, double y, double w, double h) {
    image(img, QRectF(0, 0, img.width(), img.height()), QRectF(x, y, w, h));
}

void IslandSurface::pixelImageAt(const QImage &img, double x, double y) {
    if (_alpha <= 0) return;
    // In device pixels, which on a high-density canvas are not the
    // painter's own units.
    const QPointF at = _p->deviceTransform().map(QPointF(x, y));
    if (canBlendDirect(img) && std::abs(at.x()) < 1e8 && std::abs(at.y()) < 1e8) {
        blendAligned(img, scaledImages ? scaledImages->runsOf(img) : nullptr, int(std::round(at.x())),
                     int(std::round(at.y())));
        return;
    }
    // Qt's own copy at one to one is cheaper than resampling here.
    setUpImage();
    const qreal dpr = _p->device()->devicePixelRatioF();
    const QTransform transform = _p->worldTransform();
    _p->setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    _p->drawImage(QPointF(std::round(at.x()), std::round(at.y())), img);
    _p->setWorldTransform(transform);
}

void IslandSurface::imageAtDeviceScale(const QImage &img, double x, double y, double w, double h) {
    const QTransform t = _p->deviceTransform();
    const bool unscaled = t.type() <= QTransform::TxScale && std::abs(t.m11() * w - img.width()) <= 1 &&
                          std::abs(t.m22() * h - img.height()) <= 1;
    if (unscaled)
        pixelImageAt(img, x, y);
    else
        imageAt(img, x, y, w, h);
}

void IslandSurface::glow(const QImage &img, double x, double y, double r, double a) {
    if (a <= 0.003) return;
    setAlpha(a);
    imageAt(img, x - r, y - r, 2 * r, 2 * r);
}

namespace {

#ifdef __SSE2__
inline __m128i four(const uint *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
inline bool fourClear(const uint *p) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(four(p), _mm_setzero_si128())) == 0xffff;
}
inline bool fourSet(const uint *p) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(four(p), _mm_setzero_si128())) == 0;
}
inline bool noneOpaque(const uint *p) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(four(p), 24), _mm_set1_epi32(255))) == 0;
}
#else
inline bool fourClear(const uint *p) {
    return (p[0] | p[1] | p[2] | p[3]) == 0;
}
inline bool fourSet(const uint *p) {
    return p[0] && p[1] && p[2] && p[3];
}
inline bool noneOpaque(const uint *p) {
    return qAlpha(p[0]) != 255 && qAlpha(p[1]) != 255 && qAlpha(p[2]) != 255 && qAlpha(p[3]) != 255;
}
#endif

}  // namespace

IslandPixelRuns IslandPixelRuns::of(const QImage &img) {
    // Clear gaps shorter than this stay inside a run, and opaque stretches
    // shorter than this are blended: neither is worth a run of its own.
    constexpr int kGap = 8, kOpaque = 16;
    IslandPixelRuns out;
    const int w = img.width(), h = img.height();
    out.rowStart.reserve(size_t(h) + 1);
    const bool argb = img.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < h; ++y) {
        out.rowStart.push_back(int(out.runs.size()));
        if (!argb) continue;
        const auto *p = reinterpret_cast<const uint *>(img.constScanLine(y));
        int x = 0;
        while (x < w) {
            while (x + 4 <= w && fourClear(p + x)) x += 4;
            while (x < w && p[x] == 0) ++x;
            if (x == w) break;
            int end = x, gap = 0;
            for (int i = x; i < w; ++i) {
                // Four set pixels at once: a soft light's rows are long stretches of them.
                if (gap == 0 && i + 4 <= w && fourSet(p + i)) {
                    end = i + 4;
                    i += 3;
                    continue;
                }
                if (p[i]) {
                    end = i + 1;
                    gap = 0;
                } else if (++gap >= kGap) {
                    break;
                }
            }
            int from = x;
            for (int j = x; j < end;) {
                if (j + 4 <= end && noneOpaque(p + j)) {
                    j += 4;
                    continue;
                }
                if (qAlpha(p[j]) != 255) {
                    ++j;
                    continue;
                }
                int k = j;
                while (k < end && qAlpha(p[k]) == 255) ++k;
                if (k - j >= kOpaque) {
                    if (j > from) out.runs.push_back({from, j, false});
                    out.runs.push_back({j, k, true});
                    from = k;
                }
                j = k;
            }
            if (end > from) out.runs.push_back({from, end, false});
            x = end;
        }
    }
    out.rowStart.push_back(int(out.runs.size()));
    return out;
}

IslandCoverage IslandCoverage::of(const QImage &mask) {
    IslandCoverage out;
    const QImage img = mask.format() == QImage::Format_ARGB32_Premultiplied
                           ? mask
                           : mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.width = img.width();
    out.rowStart.reserve(size_t(img.height()) + 1);
    for (int y = 0; y < img.height(); ++y) {
        out.rowStart.push_back(int(out.spans.size()));
        const auto *p = reinterpret_cast<const uint *>(img.constScanLine(y));
        for (int x = 0; x < out.width;) {
            const uint a = qAlpha(p[x]);
            int end = x + 1;
            while (end < out.width && qAlpha(p[end]) == a) ++end;
            if (a) out.spans.push_back({x, end, a});
            x = end;
        }
    }
    out.rowStart.push_back(int(out.spans.size()));
    return out;
}

const IslandScaledImages::Scaled *IslandScaledImages::find(const Key &key) {
    const auto it = _index.constFind(key);
    if (it == _index.cend()) return nullptr;
    _entries.splice(_entries.begin(), _entries, *it);
    return &_entries.front().scaled;
}

const IslandScaledImages::Scaled *IslandScaledImages::insert(const Key &key, Scaled scaled, qsizetype bytes) {
    _entries.push_front({key, std::move(scaled), bytes});
    _index.insert(key, _entries.begin());
    _bytes += bytes;
    while (_bytes > _maxBytes && _entries.size() > 1) {
        _bytes -= _entries.back().bytes;
        _index.remove(_entries.back().key);
        _entries.pop_back();
    }
    return &_entries.front().scaled;
}

const IslandScaledImages::Scaled *IslandScaledImages::get(const QImage &img, const QRectF &src, QSize size,
                                                          bool mirrored) {
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 16384 || size.height() > 16384 ||
        bytes > _maxBytes / 2)
        return nullptr;
    const Key key{img.cacheKey(), src.x(), src.y(), src.width(), src.height(), size.width(), size.height(), mirrored};
    if (const Scaled *found = find(key)) return found;
    Scaled scaled;
    scaled.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    scaled.image.fill(Qt::transparent);
    {
        QPainter p(&scaled.image);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), img, src);
    }
    if (mirrored) scaled.image = scaled.image.mirrored(true, false);
    scaled.runs = IslandPixelRuns::of(scaled.image);
    const qsizetype total = bytes + scaled.runs.bytes();
    return insert(key, std::move(scaled), total);
}

const IslandPixelRuns *IslandScaledImages::runsOf(const QImage &img) {
    // Only the runs are kept, not the image: a large picture drawn at its
    // own size costs the bound little, so it does not push out the
    // resampled ones drawn in the same frame.
    if (img.isNull() || img.width() > 16384 || img.height() > 16384) return nullptr;
    const Key key{img.cacheKey(), 0, 0, 0, 0, 0, 0, false};
    if (const Scaled *found = find(key)) return &found->runs;
    Scaled entry;
    entry.runs = IslandPixelRuns::of(img);
    const qsizetype bytes = entry.runs.bytes();
    return &insert(key, std::move(entry), bytes)->runs;
}

void IslandScaledImages::clear() {
    _entries.clear();
    _index.clear();
    _bytes = 0;
}

QImage islandRecord(const std::function<void(IslandSurface &)> &draw, double width, double height) {
    const int w = qMax(1, int(std::ceil(width)));
    const int h = qMax(1, int(std::ceil(height)));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    {
        IslandSurface g(painter);
        draw(g);
    }
    painter.end();
    return image;
}

QList<QPointF> islandCatmull(const QList<QPointF> &points) {
    QList<QPointF> out;
    const qsizetype n = points.size();
    if (n == 0) return out;
    out.reserve(41);
    if (n == 1) {
        for (int i = 0; i <= 40; ++i) out.append(points[0]);
        return out;
    }
    for (int i = 0; i <= 40; ++i) {
        const double s = i / 40.0 * double(n - 1);
        const qsizetype k = std::min<qsizetype>(qsizetype(std::floor(s)), n - 2);
        const double t = s - double(k);
        const QPointF p1 = points[k];
        const QPointF p2 = points[k + 1];
        const QPointF p0 = k == 0 ? points[0] : points[k - 1];
        const QPointF p3 = k + 2 >= n ? points[n - 1] : points[k + 2];
        const double t2 = t * t, t3 = t2 * t;
        out.append(0.5 *
                   (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3));
    }
    return out;
}

}  // namespace quillory
