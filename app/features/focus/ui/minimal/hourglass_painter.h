#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

#include "features/focus/ui/minimal/hourglass_layers.h"
#include "features/focus/ui/minimal/hourglass_model.h"

class QPainter;

namespace quillory {

class HgRevision;
class HourglassArt;
struct HgFrame;

// Raised whenever a new thin mask is installed.
HgRevision &hgMaskRevision();
// Drops the painter's cached bitmaps and masks.
void hgClearCaches();

// What does not move, kept in two bitmaps at device resolution: the floor,
// the sand and the glass behind the stream (`under`) and the glass in front
// of it (`over`). Rebuilt when the sand moved enough; one for the process.
class HgStaticCache {
public:
    static HgStaticCache &instance();

    void update(const HourglassArt &art, const HgLayout &layout, const HgFrame &frame, double devicePixelRatio);
    // Whether update() would make the bitmaps anew for this frame.
    bool stale(const HourglassArt &art, const HgLayout &layout, const HgFrame &frame, double devicePixelRatio) const;
    void clear();

    const QImage &under() const { return _under; }
    const QImage &over() const { return _over; }
    const HgStatePtr &state() const { return _state; }
    // Where the bitmaps go: the layout's box snapped out to device pixels.
    const std::optional<QRectF> &rect() const { return _rect; }
    // How often the bitmaps and the still images were made.
    int rebuilds() const { return _rebuilds; }
    int stillBuilds() const { return _stillBuilds; }

private:
    void _disposeStill();

    QImage _under, _over;
    HgStatePtr _state;
    std::optional<QRectF> _rect;
    QSizeF _sizeKey;
    double _dprKey = 0;
    bool _papercraftKey = false;
    qint64 _artKey = 0;
    double _progressKey = -1;
    double _timeKey = -1e9;
    int _maskRevisionKey = -1;
    QImage _stillFloor, _stillGlass, _stillGlassOverSand;
    int _rebuilds = 0, _stillBuilds = 0;
};

// The translucency masks of a nearly empty upper chamber, made one at a time:
// the bytes at once, the image on the next turn of the event loop, where a
// newer request wins over an older one.
class HgThinMasks : public QObject {
public:
    static HgThinMasks &instance();

    // The newest installed mask (whatever state it was made for), or none
    // when the state needs no mask; asks for the state's own mask when it
    // is neither installed nor on its way.
    std::optional<HgMask> maskFor(const HgState &state);
    void clear();
    int revision() const { return _revision; }
    std::optional<int> pendingKey() const { return _pendingKey; }
    std::optional<int> installedKey() const;

private:
    struct Installed {
        QImage image;
        int key;
        int left, top, width, height;
    };
    int _revision = 0;
    std::optional<Installed> _mask;
    std::optional<int> _pendingKey;
};

// Paints one frame of the hourglass into `bounds`; nothing while no art is
// loaded. The painter's opacity fades the whole glass.
class HourglassPainter {
public:
    // What a paint drew: anything, the turning glass, the live stream and
    // grains.
    struct Painted {
        bool drawn = false;
        bool flip = false;
        bool live = false;
        // The cached bitmaps were made anew: all of `box` changed.
        bool rebuilt = false;
        // Where the bitmaps go and where the stream and grains were drawn,
        // in the painter's coordinates (empty when none).
        QRectF box;
        QRectF moving;
    };
    static Painted paint(QPainter &painter, const QRectF &bounds, const HgFrame &frame, qreal devicePixelRatio);
    // Whether the next paint of `frame` changes more than its moving part:
    // the bitmaps are made anew, the glass turns or no art is loaded.
    static bool changesAll(const QSizeF &bounds, const HgFrame &frame, qreal devicePixelRatio);
};

}  // namespace quillory
