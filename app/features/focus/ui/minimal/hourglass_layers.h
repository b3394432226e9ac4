#pragma once

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

class QPainterPath;

namespace quillory {

class HourglassArt;
class HgState;
struct HgFrame;
struct HgTopBody;

// Where the glass sits on a canvas: 1649 glass units take 57 % of the
// height, the art's middle row at 47 % of it.
struct HgLayout {
    explicit HgLayout(QSizeF size);

    QSizeF size;
    double width;
    double scale;  // canvas pixels per glass unit
    double pt;     // the canvas height against a reference of 844
    double artTop;
    double neckY;
    // The art with a margin each side and the floor band below, on the
    // canvas.
    QRectF box;

    // Makes the painter draw in glass units.
    void apply(QPainter &painter) const;
    // The extra scale that keeps the turning glass inside the canvas width.
    double turnScale(double angle) const;
    // A canvas rectangle in glass units.
    QRectF toGlass(const QRectF &canvas) const;
};

// A translucency mask and the glass-unit rectangle it covers.
struct HgMask {
    QImage image;
    QRectF rect;
};

// The layers of the hourglass, drawn on a painter that draws in glass units
// (after HgLayout::apply). Made anew for every drawing.
class HgDraw {
public:
    // Every draw is made at `baseOpacity` times its own opacity.
    HgDraw(const HourglassArt &art, const HgLayout &layout, bool papercraft, double baseOpacity = 1)
        : _art(art), _layout(layout), _papercraft(papercraft), _base(baseOpacity) {}

    const HourglassArt &art() const { return _art; }
    const HgLayout &layout() const { return _layout; }
    bool papercraft() const { return _papercraft; }

    void floorStill(QPainter &p, double opacity) const;
    void floorWarm(QPainter &p, const HgState &state, double opacity) const;
    void floor(QPainter &p, const HgState &state, double opacity) const;
    void glass(QPainter &p, double opacity) const;
    void glassOverSand(QPainter &p) const;
    // A mask is used for a thin upper sand (a crater below 40 units).
    void sand(QPainter &p, const HgState &state, double alpha = 1, const HgMask *mask = nullptr) const;
    // The falling stream.
    void stream(QPainter &p, const HgState &state, const HgFrame &frame) const;
    // The stream, then the grains unless animations are off.
    void moving(QPainter &p, const HgState &state, const HgFrame &frame) const;
    void grains(QPainter &p, const HgState &state, const HgFrame &frame) const;
    // The half-turn at `progress` 0..1.
    void flip(QPainter &p, double progress) const;

    // The gravity depth at which the sand of a full lower chamber comes to
    // rest once the glass is turned by `angle`.
    static double settleLevel(double angle);

private:
    void _topThin(QPainter &p, const HgTopBody &body, const HgMask &mask) const;
    void _softEllipse(QPainter &p, QRgb rgb, double centreY, double halfWidth, double halfHeight, double alpha,
                      double middle) const;
    // A draw at opacity `a` in blend mode `mode`, images filtered.
    void _alpha(QPainter &p, QPainter::CompositionMode mode, double a) const;
    void _stroke(QPainter &p, const QPainterPath &path, double width, const QColor &color,
                 QPainter::CompositionMode mode) const;
    void _fill(QPainter &p, const QRectF &rect, const QBrush &brush, QPainter::CompositionMode mode,
               double alpha) const;

    const HourglassArt &_art;
    const HgLayout &_layout;
    bool _papercraft;
    double _base;
};

// An image drawn through a source-in colour filter of `color`, made once per
// image and colour.
const QImage &hgTinted(const QImage &image, QRgb color);
void hgClearTints();

// An offscreen layer under the painter's transform over `rect` (user
// coordinates), composited back with an opacity and a blend mode under the
// painter's clip when it ends.
class HgLayer {
public:
    HgLayer(QPainter &painter, const QRectF &rect);
    ~HgLayer();
    HgLayer(const HgLayer &) = delete;
    HgLayer &operator=(const HgLayer &) = delete;

    QPainter &painter() { return _q; }
    void end(double opacity = 1, QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

private:
    QPainter &_p;
    QImage _image;
    QPainter _q;
    QPointF _origin;
    bool _ended = false;
};

}  // namespace quillory
