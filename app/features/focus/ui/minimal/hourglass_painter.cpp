/*
 * Draws the hourglass in three layers: a cached bitmap of floor and sand, the live stream and
 * grains, and a cached bitmap of the glass in front. HourglassPainter::paint first lets
 * HgStaticCache bring both bitmaps up to date, then blits one, draws the moving part and blits the
 * other; a turning glass bypasses the cache. While composing the sand, the cache asks HgThinMasks
 * for a mask, which is installed on a later turn of the event loop and raises a revision that
 * makes the cache stale. Both caches are shared by the process, so paints with another size or
 * pixel ratio replace each other's bitmaps.
 */
#include "features/focus/ui/minimal/hourglass_painter.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "features/focus/ui/minimal/hourglass_art.h"
#include "features/focus/ui/minimal/hourglass_grains.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"

namespace quillory {

namespace {
// The live layers stay this long after the stream stops, while its tail and
// last grains fall.
constexpr double kLiveAfterStopMs = 4000;
// A mask is made only while the state's topCrater is below this; exactly 40 gives none.
constexpr double kThinCrater = 40;
}  // namespace

HgRevision &hgMaskRevision() {
    static HgRevision revision;
    return revision;
}

void hgClearCaches() {
    HgStaticCache::instance().clear();
    HgThinMasks::instance().clear();
    hgClearTints();
}

// ---- Static cache -----------------------------------------------------------------------

HgStaticCache &HgStaticCache::instance() {
    static HgStaticCache cache;
    return cache;
}

void HgStaticCache::_disposeStill() {
    _stillFloor = _stillGlass = _stillGlassOverSand = QImage();
}

// The size, ratio and papercraft keys may stay as they are: a null _under alone makes the next
// stale() answer true. The build counters keep counting, because paint() compares them before and
// after an update.
void HgStaticCache::clear() {
    _under = _over = QImage();
    _disposeStill();
    _state.reset();
    _rect.reset();
    _artKey = 0;
    _progressKey = -1;
}

// Two kinds of change count. A different art, size, ratio or papercraft look always needs a
// rebuild, while progress and masks go through the thresholds below. update() relies on the same
// answer, so changesAll() can predict what paint() will do.
bool HgStaticCache::stale(const HourglassArt &art, const HgLayout &layout, const HgFrame &frame, double ratio) const {
    const bool same = art.sandLitImage.cacheKey() == _artKey && layout.size == _sizeKey && ratio == _dprKey &&
                      frame.papercraft == _papercraftKey && !_under.isNull();
    if (!same) return true;
    // The sand's travel in device pixels, taking the full chamber depth as the whole way. At scale
    // 0.2 and ratio 1 a full run is about 157 pixels, so 0.2 pixels is a progress step of about
    // 0.0013.
    const double moved = std::abs(frame.progress - _progressKey) * kHgChamberDepth * layout.scale * ratio;
    const bool maskChanged = HgThinMasks::instance().revision() != _maskRevisionKey;
    if (moved <= 0.2 && !maskChanged) return false;
    // In an animated view, small moves are gathered for 100 ms before a rebuild, unless they reach
    // 2 pixels. A new mask does not wait, and neither do frames without animation.
    if (!frame.noAnimation && frame.tMs - _timeKey < 100 && moved < 2 && !maskChanged) return false;
    return true;
}

void HgStaticCache::update(const HourglassArt &art, const HgLayout &layout, const HgFrame &frame, double ratio) {
    HgThinMasks &masks = HgThinMasks::instance();
    const qint64 artKey = art.sandLitImage.cacheKey();
    // Worked out apart from stale() because it decides more: when it holds, only the sand has
    // changed and the still images can be reused.
    const bool same = artKey == _artKey && layout.size == _sizeKey && ratio == _dprKey &&
                      frame.papercraft == _papercraftKey && !_under.isNull();
    if (!stale(art, layout, frame, ratio)) return;

    const QRectF box = layout.box;
    // Snapping outwards keeps partly covered edge pixels and gives the bitmap a whole pixel size.
    // At ratio 1.5 a left edge of 10.3 is 15.45 pixels, becomes 15 and maps back to 10; a right
    // edge of 20.1 becomes pixel 31, so the width is 16.
    const double left = std::floor(box.left() * ratio) / ratio, top = std::floor(box.top() * ratio) / ratio;
    const double right = std::ceil(box.right() * ratio) / ratio, bottom = std::ceil(box.bottom() * ratio) / ratio;
    const int pw = int(std::round((right - left) * ratio)), ph = int(std::round((bottom - top) * ratio));
    // Leaves before any key is written, so an empty box keeps the former bitmaps, state and rect
    // together.
    if (pw <= 0 || ph <= 0) return;

    // Each step draws in glass units. The shift by left and top puts the snapped corner on pixel
    // 0, 0, and opacity stays full here because paint() applies the fade when it blits; a fade
    // therefore needs no rebuild.
    const auto render = [&](const std::function<void(QPainter &, const HgDraw &)> &step) {
        QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter q(&image);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(ratio, ratio);
        q.translate(-left, -top);
        layout.apply(q);
        const HgDraw draw(art, layout, frame.papercraft);
        step(q, draw);
        return image;
    };
    // A still image is made on the same pixel grid: drawn back one to one.
    const auto still = [](QPainter &q, const QImage &image) {
        // Resetting the transform drops the glass units but not a clip set earlier, which the
        // glass composition below depends on.
        q.save();
        q.resetTransform();
        q.setOpacity(1);
        q.setCompositionMode(QPainter::CompositionMode_SourceOver);
        q.setRenderHint(QPainter::SmoothPixmapTransform, false);
        q.drawImage(QPointF(0, 0), image);
        q.restore();
    };

    // These three depend on art, size, ratio and look but not on progress, so moving sand only
    // recomposes them.
    if (!same || _stillFloor.isNull()) {
        _disposeStill();
        _stillFloor = render([](QPainter &q, const HgDraw &d) { d.floorStill(q, 1); });
        _stillGlass = render([](QPainter &q, const HgDraw &d) { d.glass(q, 1); });
        _stillGlassOverSand = render([](QPainter &q, const HgDraw &d) {
            q.setClipPath(hgChamberClip(), Qt::IntersectClip);
            d.glassOverSand(q);
        });
        ++_stillBuilds;
    }

    HgStatePtr state = hgSandState(frame.progress);
    _artKey = artKey;
    _sizeKey = layout.size;
    _dprKey = ratio;
    _papercraftKey = frame.papercraft;
    _progressKey = frame.progress;
    _timeKey = frame.tMs;
    _state = state;
    _rect = QRectF(QPointF(left, top), QPointF(right, bottom));

    const std::optional<HgMask> mask = masks.maskFor(*state);
    // Taken after maskFor(), which only schedules a new mask. When that mask is installed the
    // revision differs from this key and the next stale() sees it.
    _maskRevisionKey = masks.revision();

    QImage under = render([&](QPainter &q, const HgDraw &d) {
        still(q, _stillFloor);
        d.floorWarm(q, *state, 1);
        d.sand(q, *state, 1, mask ? &*mask : nullptr);
    });
    QImage over = render([&](QPainter &q, const HgDraw &) {
        if (!state->anySand()) {
            still(q, _stillGlass);
            return;
        }
        q.save();
        // The glass looks different over sand, so two finished images are joined along the sand's
        // edge: the plain one outside it, the other within. Neither has to be shaded again when
        // the edge moves.
        q.setClipPath(state->outSand(), Qt::IntersectClip);
        still(q, _stillGlass);
        q.restore();
        q.save();
        q.setClipPath(state->inSand(), Qt::IntersectClip);
        still(q, _stillGlassOverSand);
        q.restore();
    });
    _under = std::move(under);
    _over = std::move(over);
    ++_rebuilds;
}

// ---- Thin masks -------------------------------------------------------------------------

HgThinMasks &HgThinMasks::instance() {
    static HgThinMasks masks;
    return masks;
}

std::optional<int> HgThinMasks::installedKey() const {
    if (!_mask) return std::nullopt;
    return _mask->key;
}

std::optional<HgMask> HgThinMasks::maskFor(const HgState &state) {
    const HgTopBody *body = state.top();
    if (!body || state.topCrater >= kThinCrater) return std::nullopt;
    // The same step of 1/2,000,000 that hgSandState() uses, so progress 0.97 gives key 1,940,000
    // and frames within one step share a mask.
    const int key = int(std::llround(state.progress * 2'000'000));
    const double c = hgRIn(body->rimY);
    // The mask's box leaves 3 units beside the rim, 6 above it and about 3 below the neck. With c
    // = 20 the left edge is 374 and the width 47, which reaches 421 and covers the right margin at
    // 420.8.
    const int left = int(std::floor(kHgAxisX - (c + 3)));
    const int top = int(std::floor(body->rimY - 6));
    const int width = int(std::ceil(2 * (c + 3))) + 1;
    const int height = int(std::ceil(835.73 - top));
    // Repeated frames of one state must not queue the work again, whether its mask is installed or
    // still pending.
    if (installedKey() != key && _pendingKey != key && width > 0 && height > 0) {
        _pendingKey = key;
        QByteArray bytes = hgThinMask(left, top, width, height, state.topCrater);
        // Passing this object as context ties the call to its lifetime and its thread. Until it
        // runs, maskFor() goes on returning the mask installed before, or none.
        QTimer::singleShot(0, this, [this, bytes = std::move(bytes), key, left, top, width, height] {
            QImage image = HourglassArt::rgbaImage(bytes, width, height);
            // A newer request, or a clear, superseded this one.
            if (_pendingKey != key || image.isNull()) return;
            _pendingKey.reset();
            _mask = Installed{std::move(image), key, left, top, width, height};
            ++_revision;
            hgMaskRevision().bump();
        });
    }
    if (!_mask) return std::nullopt;
    return HgMask{_mask->image, QRectF(_mask->left, _mask->top, _mask->width, _mask->height)};
}

void HgThinMasks::clear() {
    _pendingKey.reset();
    _mask.reset();
    // Counts as a change too, so a cache composed with the dropped mask becomes stale.
    ++_revision;
}

namespace {

// What the stream and the grains of the frame just drawn cover on the canvas:
// the stream's column from the neck to the floor and every grain.
QRectF movingRect(const HgLayout &layout, const HgFrame &frame) {
    double minX = kHgAxisX - 10, maxX = kHgAxisX + 10, minY = kHgNeckY - 10, maxY = kHgFloorY + 2;
    if (!frame.noAnimation)
        for (const HgSprites &list : hgGrainLists())
            for (int i = 0; i < list.count; ++i) {
                // Grains lie in groups of three: centre x, centre y and full size, hence the half.
                // The lists hold the last drawn frame, so this must run after moving().
                const double x = list.xys[3 * i], y = list.xys[3 * i + 1], half = list.xys[3 * i + 2] / 2;
                minX = std::min(minX, x - half);
                maxX = std::max(maxX, x + half);
                minY = std::min(minY, y - half);
                maxY = std::max(maxY, y + half);
            }
    // Glass units to canvas units, with the axis at mid-width: for width 400 and scale 0.2, x
    // 407.8 lands at 202.
    const auto cx = [&](double x) { return layout.width / 2 + (x - kHgAxisX) * layout.scale; };
    const auto cy = [&](double y) { return layout.artTop + y * layout.scale; };
    return QRectF(QPointF(cx(minX), cy(minY)), QPointF(cx(maxX), cy(maxY))) & layout.box;
}

}  // namespace

// ---- Painter ----------------------------------------------------------------------------

bool HourglassPainter::changesAll(const QSizeF &bounds, const HgFrame &frame, qreal ratio) {
    const HourglassArt *art = HourglassArt::current();
    if (!art || frame.flip) return true;
    return HgStaticCache::instance().stale(*art, HgLayout(bounds), frame, ratio);
}

HourglassPainter::Painted HourglassPainter::paint(QPainter &p, const QRectF &bounds, const HgFrame &frame,
                                                  qreal ratio) {
    Painted painted;
    const HourglassArt *art = HourglassArt::current();
    // Written as a negated comparison so that NaN sizes are turned away along with zero and
    // negative ones.
    if (!art || !(bounds.width() > 0) || !(bounds.height() > 0)) return painted;
    const HgLayout layout(bounds.size());
    const double base = p.opacity();
    p.save();
    p.translate(bounds.topLeft());

    if (frame.flip) {
        // Drawn live in one layer, so that the glass's screen blending looks
        // as it does in the cached bitmaps.
        HgLayer layer(p, QRectF(QPointF(0, 0), bounds.size()));
        QPainter &q = layer.painter();
        q.setRenderHint(QPainter::Antialiasing);
        layout.apply(q);
        HgDraw(*art, layout, frame.papercraft).flip(q, *frame.flip);
        layer.end(base);
        p.restore();
        painted.drawn = painted.flip = true;
        return painted;
    }

    HgStaticCache &cache = HgStaticCache::instance();
    // update() reports nothing itself; a changed count shows that it rebuilt.
    const int rebuilds = cache.rebuilds();
    cache.update(*art, layout, frame, ratio);
    painted.rebuilt = cache.rebuilds() != rebuilds;
    // Happens when update() found an empty box and nothing had been cached before.
    if (!cache.state() || !cache.rect()) {
        p.restore();
        return painted;
    }
    painted.drawn = true;
    const QRectF rect = *cache.rect();
    painted.box = rect.translated(bounds.topLeft());
    const auto blit = [&](const QImage &image) {
        if (image.isNull()) return;
        p.save();
        p.setOpacity(base);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The bitmap already has device resolution, so smoothing could only blur it.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawImage(rect, image, QRectF(image.rect()));
        p.restore();
    };
    blit(cache.under());
    // With flowStopMs at 10,000 the live layer is drawn up to, but not including, 14,000.
    if (frame.flowing || frame.tMs < frame.flowStopMs + kLiveAfterStopMs) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        layout.apply(p);
        // Drawn straight onto the target, so the caller's opacity goes in here instead of through
        // a blit. It must come between the two blits to lie over the sand and behind the front
        // glass.
        HgDraw(*art, layout, frame.papercraft, base).moving(p, *cache.state(), frame);
        p.restore();
        painted.live = true;
        painted.moving = movingRect(layout, frame).translated(bounds.topLeft());
    }
    blit(cache.over());
    p.restore();
    return painted;
}

}  // namespace quillory
