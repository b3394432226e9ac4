#pragma once

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <bit>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace quillory {

// What a fill or stroke paints with: a shader (a gradient or pattern brush)
// wins over a colour; with neither it paints black.
struct IslandInk {
    IslandInk() = default;
    IslandInk(const QColor &c) : color(c) {}              // NOLINT: a colour is an ink
    IslandInk(const QBrush &b) : shader(b) {}             // NOLINT: so is a gradient brush
    IslandInk(const QGradient &g) : shader(QBrush(g)) {}  // NOLINT
    std::optional<QColor> color;
    std::optional<QBrush> shader;
};

// Where an image's pixels are not clear, row by row, and which of those
// stretches are opaque: a blend then skips the clear parts and copies the
// opaque ones.
struct IslandPixelRuns {
    struct Run {
        int from = 0, to = 0;
        bool opaque = false;
    };
    std::vector<Run> runs;
    std::vector<int> rowStart;  // one per row and one past the last, into runs
    static IslandPixelRuns of(const QImage &img);
    qsizetype bytes() const { return qsizetype(runs.size() * sizeof(Run) + rowStart.size() * sizeof(int)); }
};

// How much of each device pixel a shape covers, row by row as stretches of
// one coverage: a picture filled into the shape then blends its inside
// whole, and only its edge pixels at their own opacity.
struct IslandCoverage {
    struct Span {
        int from = 0, to = 0;
        uint cover = 0;  // 1..255
    };
    std::vector<Span> spans;
    std::vector<int> rowStart;  // one per row and one past the last, into spans
    int width = 0;
    // From the alpha of an ARGB32 premultiplied mask.
    static IslandCoverage of(const QImage &mask);
    int height() const { return rowStart.empty() ? 0 : int(rowStart.size()) - 1; }
};

// Pictures resampled once to a whole-pixel size, most recently used first:
// a soft light drawn every frame at about the same size is then blended
// pixel for pixel instead of filtered each time. Also the runs of pictures
// drawn at their own size. Bounded by bytes.
class IslandScaledImages {
public:
    struct Scaled {
        QImage image;
        IslandPixelRuns runs;
    };
    explicit IslandScaledImages(qsizetype maxBytes = 32 << 20) : _maxBytes(maxBytes) {}
    // The src part of img resampled to size (and mirrored left to right);
    // null when larger than half of the bound, which the caller then
    // resamples itself.
    const Scaled *get(const QImage &img, const QRectF &src, QSize size, bool mirrored = false);
    // The runs of img as it is; null as for get.
    const IslandPixelRuns *runsOf(const QImage &img);
    void clear();
    int count() const { return int(_entries.size()); }
    qsizetype bytes() const { return _bytes; }

private:
    struct Key {
        qint64 image;
        double sx, sy, sw, sh;
        int w, h;  // 0 × 0 for the runs of the image as it is
        bool mirrored;
        bool operator==(const Key &o) const = default;
    };
    // Every field's bits stirred through one multiply-xorshift mix: the
    // keys of one picture differ by a few pixels of size only, and a hash
    // that kept them close made long probes in the table.
    friend size_t qHash(const Key &k, size_t seed) {
        const auto stir = [](quint64 h, quint64 v) {
            h = (h ^ v) * 0x9e3779b97f4a7c15ull;
            return h ^ (h >> 29);
        };
        quint64 h = stir(quint64(seed), quint64(k.image));
        for (const double d : {k.sx, k.sy, k.sw, k.sh}) h = stir(h, std::bit_cast<quint64>(d == 0 ? 0.0 : d));
        h = stir(h, (quint64(quint32(k.w)) << 32) | (quint64(quint32(k.h)) << 1) | quint64(k.mirrored));
        return size_t(h ^ (h >> 32));
    }
    struct Entry {
        Key key;
        Scaled scaled;
        qsizetype bytes;
    };
    using Entries = std::list<Entry>;
    const Scaled *find(const Key &key);
    const Scaled *insert(const Key &key, Scaled scaled, qsizetype bytes);
    Entries _entries;
    QHash<Key, Entries::iterator> _index;
    qsizetype _bytes = 0;
    qsizetype _maxBytes;
};

// The island's drawing surface over a QPainter: a current opacity and blend
// mode that every fill, stroke and image honours, saved and restored with
// the painter's state, and layers with an opacity and a blend mode, which
// QPainter lacks. Made for one drawing; the painter belongs to the caller.
class IslandSurface {
public:
    using Blend = QPainter::CompositionMode;

    explicit IslandSurface(QPainter &painter);
    ~IslandSurface();
    IslandSurface(const IslandSurface &) = delete;
    IslandSurface &operator=(const IslandSurface &) = delete;

    // The painter drawn on now (a layer's while one is open).
    QPainter &canvas() { return *_p; }

    double alpha() const { return _alpha; }
    // Replaces the opacity, clamped to 0..1 (NaN reads as 0).
    void setAlpha(double a);
    Blend blend = QPainter::CompositionMode_SourceOver;
    // Whether images get antialiased edges. Without, an image draw is one
    // span per row: cheaper, and small enough that Qt keeps it on this
    // thread instead of handing it to its worker threads and waiting. Right
    // for images whose border is transparent, as the frame's all are.
    bool smoothImageEdges = true;
    // Where images drawn larger than a few hundred device pixels are kept
    // resampled, so that they are blended at whole pixels without a filter
    // (their placement then moves by under a pixel); null resamples each.
    IslandScaledImages *scaledImages = nullptr;
    // A picture a layer of the painter's whole device may draw into, kept by
    // the caller between drawings so that each layer does not allocate one.
    QImage *layerBuffer = nullptr;

    void save();
    // Opens an offscreen layer at device pixels under the current transform
    // and clip; its matching restore composites it with `opacity` and `mode`.
    void saveLayer(double opacity, Blend mode = QPainter::CompositionMode_SourceOver);
    void restore();
    int depth() const { return int(_stack.size()); }

    void translate(double dx, double dy) { _p->translate(dx, dy); }
    void scale(double sx, double sy) { _p->scale(sx, sy); }
    // Radians.
    void rotate(double radians);
    void clipRect(const QRectF &rect) {
        _pixels = {};
        _p->setClipRect(rect, Qt::IntersectClip);
    }
    void clipPath(const QPainterPath &path) {
        _pixels = {};
        _p->setClipPath(path, Qt::IntersectClip);
    }

    void fillRect(const QRectF &rect, const IslandInk &ink = {});
    // As save, translate to `at`, rotate by `radians`, fillRect and restore.
    void fillTurnedRect(QPointF at, double radians, const QRectF &rect, const QColor &color);
    void fillCircle(double x, double y, double r, const IslandInk &ink = {});
    // `rot` (radians) turns the ellipse about its centre; a shader is then
    // read in the turned frame.
    void fillEllipse(double cx, double cy, double rx, double ry, const IslandInk &ink = {}, double rot = 0);
    void fillPath(const QPainterPath &path, const IslandInk &ink = {});
    void strokePath(const QPainterPath &path, double width, const IslandInk &ink = {},
                    Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin);
    void strokeLine(QPointF p1, QPointF p2, const QColor &color, double width, Qt::PenCapStyle cap = Qt::FlatCap);

    // The src rectangle of the image (image pixels) into dst.
    void image(const QImage &img, const QRectF &src, const QRectF &dst);
    void imageAt(const QImage &img, double x, double y, double w, double h);
    // The image at its own pixel size, its top left at the device pixel
    // nearest to (x, y): for a picture recorded at the device's scale that
    // hardly moves, the same look as imageAt without resampling it.
    void pixelImageAt(const QImage &img, double x, double y);
    // As imageAt; but where the image's pixels are the device's at that
    // size (within a pixel across it), as for a picture recorded at the
    // frame's scale, they are copied to the nearest device pixel instead of
    // resampled: a large picture then costs a copy, not a filter.
    void imageAtDeviceScale(const QImage &img, double x, double y, double w, double h);
    // The device pixel nearest to p, when the painter maps units to device
    // pixels at `scale` (within a pixel across `extent` units), unturned and
    // unmirrored, and blends here are done pixel for pixel; else nothing.
    std::optional<QPoint> alignedPixel(QPointF p, double scale, double extent) const;
    // The device y of p.
    double deviceY(QPointF p) const { return _p->deviceTransform().map(p).y(); }
    // Rows of `tile`, repeating downwards, filled into `cover` with its top
    // left at device pixel `at`: the cover's row j shows the tile at row
    // `row + j * step` (a fraction mixes two rows), at the current opacity and
    // blend. For a pattern that scrolls through a still shape; the tile is as
    // wide as the cover. Needs alignedPixel's conditions.
    void tileRows(const QImage &tile, double row, double step, const IslandCoverage &cover, QPoint at);
    // A soft light: at opacity `a` into the square of half-side r about
    // (x, y). Nothing at a ≤ 0.003; otherwise the opacity stays at a.
    void glow(const QImage &img, double x, double y, double r, double a);

private:
    struct Layer;
    // A layer's pixels while the clip is known to be a device rectangle:
    // small images are then blended straight into them.
    struct Pixels {
        uchar *bits = nullptr;
        qsizetype stride = 0;
        QRect clip;
    };
    struct Saved {
        double alpha;
        Blend blend;
        std::unique_ptr<Layer> layer;
        Pixels pixels;
    };
    bool canBlendDirect(const QImage &img) const;
    // A small solid rectangle blended here, covered by area; false leaves it
    // to Qt.
    bool fillSmallRect(const QRectF &rect, const QColor &color);
    bool fillSmallRect(const QRectF &rect, const QColor &color, const QTransform &deviceTransform);
    // `box` in device pixels; mirrored, the source runs right to left.
    void blendDirect(const QImage &img, const QRectF &src, const QRectF &box, bool mirrored = false);
    // The image pixel for pixel with its top left at device pixel (x, y);
    // `runs`, when given, are the image's.
    void blendAligned(const QImage &img, const IslandPixelRuns *runs, int x, int y);
    void setUpFill(const IslandInk &ink);
    void setUpStroke(const IslandInk &ink, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join);
    bool setUpImage();

    QPainter *_p;
    double _alpha = 1.0;
    std::vector<Saved> _stack;
    Pixels _pixels;
    bool _bufferTaken = false;
    // Reused by every operation; each rewrites the fields it needs.
    QPen _pen;
    QBrush _brush;
};

// A recorded picture placed in the drawing it was recorded for: the image
// covers `rect`, at the device scale it was recorded at.
struct IslandLayer {
    QImage image;
    QRectF rect;
};

// Draws once into a fresh transparent image of ceil(width) × ceil(height)
// pixels (at least 1 × 1); `draw` works in the image's pixels.
QImage islandRecord(const std::function<void(IslandSurface &)> &draw, double width, double height);

// A uniform Catmull-Rom curve through the points: 41 samples from the first
// point to the last.
QList<QPointF> islandCatmull(const QList<QPointF> &points);

}  // namespace quillory
