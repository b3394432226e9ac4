#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "features/goal/island/island_data.h"
#include "features/goal/island/island_layout.h"
#include "features/goal/island/island_look.h"
#include "features/goal/island/island_model.h"
#include "features/goal/island/island_state.h"
#include "features/goal/ui/island/island_surface.h"

namespace quillory {

class IslandImages;
class IslandSprites;

// One islet with its decorations, recorded once; lights flicker at paint time.
struct IsletLayer {
    struct Light {
        int pi = 0;  // the part that owns it
        double r = 0, x = 0, y = 0;
        bool teal = false;
    };
    QImage image;
    double anchorX = 0, anchorY = 120;
    double w = 0, h = 0;  // scene units
    QList<Light> lights;
};

// A path measured once along its length, so that its pieces by length are
// found each frame without measuring its curves again.
class IslandPathRuler {
public:
    IslandPathRuler() = default;
    explicit IslandPathRuler(const QPainterPath &path);
    // Pieces `dash` long with `gap` between them, the pattern moved back by
    // `phase`, on each contour; each piece a polyline through points at most
    // 2 apart, so that it follows the curve.
    QPainterPath dashed(double dash, double gap, double phase) const;

private:
    struct Contour {
        std::vector<QPointF> points;
        std::vector<double> at;  // the length from the start to each point
    };
    static QPointF pointAt(const Contour &c, double d);
    std::vector<Contour> _contours;
};

// What a part count at a pixel scale makes: the state, its layout and the
// recorded pictures. Pictures are shared between caches whose inputs match,
// so a picture lives while any cache holds it.
struct IslandCaches {
    int parts = 0;
    IslandState state;
    IslandLayout layout;
    double scale = 0;
    QMap<QString, QString> keys;
    std::shared_ptr<const IslandLayer> island;
    QMap<QString, std::shared_ptr<const IsletLayer>> islets;  // "A", "B"; null when absent
    QList<IslandPathRuler> streams;                           // the layout's streams, measured

    // Drops every picture the kept caches do not hold too.
    void disposeExcept(const IslandCaches *keep);
};

// A fall's still parts at one size and pixel scale, in device pixels: its
// body to draw over, its rims and foam to add, and the body's coverage with
// the streaks sized to fill it, so that a frame only scrolls the streaks.
struct IslandFallArt {
    QImage body, light, streaks;
    IslandCoverage cover;
    // The scene units from the images' top left to the fall's top (x, top).
    double left = 0, top = 0;
};

struct IslandSpark {
    double a = 0, life = 0, s = 0, spin = 0, v = 0;
};

// The reveal of one newly earned part: flare, flight, landing, growth.
struct IslandReveal {
    int index = 0;
    IslandPart part;
    std::shared_ptr<IslandCaches> from;
    QString layer;
    bool small = false;
    double start = 0;
    double fromGrow = 0.5, toGrow = 0.5;
    IslandTarget target;
    double glow = 0, flight = 0, fade = 0, progress = 0;
    bool landed = false;
    QList<IslandSpark> sparks;
};

struct IslandStarSprite {
    QImage img;
    double size = 0;
};

struct IslandStarSprites {
    QList<IslandStarSprite> sky;
    QMap<int, IslandStarSprite> parts;
    IslandStarSprite guide;
    QString lookName;
    double ratio = 0;
};

struct IslandStarStyle {
    std::optional<QColor> core;
    double glow = 0, intensity = 1, spikes = 0;
};

// Paints the goal island: the sky, the islets and bridges, the island with
// its living details and the reveal of a newly earned part. One per look;
// everything that moves is a function of the scene time, so frames at any
// rate show the same picture for the same time.
class IslandRenderer {
public:
    static constexpr int kMaxParts = 300;
    static constexpr int kBonsaiCacheSize = 4;
    // Falls at their sizes: the islets' falls stretch with their bob, a
    // size per device pixel of it.
    static constexpr int kFallArtCacheSize = 24;

    struct Frame {
        QSizeF size;
        QRectF viewRect{0, 0, 1920, 1080};
        std::optional<double> revealClock;
        bool reducedMotion = false;
        double pixelRatio = 1;
        double dt = 0;
        double t = 14.0;
    };
    // Pictures recorded so far, by what they show.
    struct Recordings {
        int island = 0;
        QMap<QString, int> islets;
        int trees = 0;
        int moons = 0;
        int starSets = 0;
        int falls = 0;
    };

    IslandRenderer(std::shared_ptr<const IslandData> data, std::shared_ptr<const IslandImages> images,
                   std::shared_ptr<const IslandSprites> sprites, const IslandLook &look, int parts);
    ~IslandRenderer();
    IslandRenderer(const IslandRenderer &) = delete;
    IslandRenderer &operator=(const IslandRenderer &) = delete;

    // Never throws: a picture that cannot be built is logged once and the
    // frame draws nothing.
    void paint(QPainter &canvas, const Frame &frame);
    void dispose();

    bool dimLights = false;
    std::function<void()> onLanded;
    std::function<void()> onRevealDone;

    int parts() const { return _parts; }
    // Jumps without animation; a running reveal is dropped without callbacks.
    void setParts(int n);
    bool requestGoal();
    bool startGoal(double clock);

    const IslandLook &look() const { return _look; }
    const IslandGeometry &geometry() const { return _geometry; }
    const IslandCaches *caches() const { return _caches.get(); }
    const IslandReveal *reveal() const { return _reveal ? &*_reveal : nullptr; }
    const IslandStarSprites *starSprites() const { return _starSprites.get(); }
    bool goalRequested() const { return _goalRequested; }
    QPointF camera() const { return {_camX, _camY}; }
    // The ratio and pixel scale of the last frame drawn.
    double pixelRatio() const { return _ratio; }
    double pixelScale() const { return _pixelScale; }
    const Recordings &recordings() const { return _recordings; }
    bool failed() const { return _failed; }
    // The presence of part i: the reveal's progress for the revealed part,
    // 1 for earned parts, else 0.
    double revealOf(int i) const;

    // The frame's pixel ratio for a width (capped at 2 and 2600 pixels).
    static double frameRatio(double width, double pixelRatio);

    // Drawing pieces, public for the tests that check them.
    static int pathStoneCount(int parts, int fullCount);
    static int bridgePlankCount(double length);
    static int moteCount(int parts);
    static double greening(int patches);
    struct FlockPose {
        bool shown = false;
        int birds = 0;
        bool leftToRight = true;
        double leaderX = 0;
    };
    static FlockPose flockPose(int flock, double t);
    static bool starHasSpikes(double size) { return size > 0.82; }
    static bool fallShows(const FallPlace &place, double opacity) {
        return opacity > 0 && place.bottom - place.top >= 20;
    }
    static double flicker(double v, double t);
    static QPainterPath starPath(double r);
    static QPainterPath moonLitPath(double inset, double lit);
    static QPainterPath smoothPath(const QList<QPointF> &points);
    static QPainterPath dashed(const QPainterPath &path, double dash, double gap, double phase);
    static std::pair<QImage, double> softStarSprite(const QColor &colour, const IslandStarStyle &style, double radius);

private:
    struct Tree;
    struct Ctx;

    // Caches and reveal.
    std::shared_ptr<IslandCaches> _buildCaches(int count, const IslandCaches *old, double scale);
    std::shared_ptr<const IsletLayer> _buildIslet(const QString &id, const IslandState &state, double scale);
    void _retire(const std::shared_ptr<IslandCaches> &old);
    void _updateGoal(bool reducedMotion, double clock);
    void _finishReveal();
    void _endReveal();
    double _revealPart(const QString &kind, const QString &id) const;

    // The base picture.
    IslandLayer _buildIsland(const IslandState &state, const IslandLayout &layout, double scale);
    void _drawItem(IslandSurface &g, const PlacedItem &item, std::optional<double> opacity = std::nullopt);
    void _drawSprite(IslandSurface &g, const QString &name, bool flip, double x, double y, double size,
                     bool hanging = false, std::optional<double> opacity = std::nullopt);
    void _drawPathLight(IslandSurface &g, std::optional<double> opacity, double x, double y, double size);
    void _drawTree(IslandSurface &g, const IslandLayout &layout);
    QImage _bonsaiImage(int stage, const QStringList &clumps, const std::optional<LeaderPose> &pose, bool noPose);
    void _drawBird(IslandSurface &g, bool flip, bool perched, double x, double y, double size, double phase);
    void _drawRoots(IslandSurface &g, int strands, int index, double x, double y, double size);
    void _drawPathStones(IslandSurface &g, const IslandState &state, double G);
    void _drawStreamBed(IslandSurface &g, const StreamPlace &stream, double G);
    void _drawPond(IslandSurface &g, const PondPlace &pond);

    // The frame.
    void _paintScene(QPainter &canvas, const Frame &frame, double s, double r);
    QPointF _camera(double dt, double t);
    static QPointF _islandBob(double t);
    void _drawHalo(IslandSurface &g, const QImage &image, double x, double y, double w, double a, double t,
                   double phase);
    void _drawComet(IslandSurface &g, const IslandReveal &reveal, QPointF cam, double clock, QPointF off, double scale);

    // Features.
    QPointF _isletPos(const QString &id, QPointF cam, double t) const;
    void _drawIslets(IslandSurface &g, Ctx &c);
    void _drawBridges(IslandSurface &g, Ctx &c);
    void _drawBridge(IslandSurface &g, QPointF a, QPointF b, int stage, std::optional<int> part, double t);
    void _drawFall(IslandSurface &g, const FallPlace &place, const IslandState &state, double t, double opacity);
    void _drawFlock(IslandSurface &g, const IslandState &state, double t);
    void _drawFallBody(IslandSurface &g, double x0, double y0, double w, double y1);
    void _drawFallLight(IslandSurface &g, double x0, double y0, double w, double y1, double b);
    std::shared_ptr<const IslandFallArt> _fallArtFor(double w, int height, double k);

    // Living details.
    void _drawIslandBody(IslandSurface &g, Ctx &c);
    void _drawChunk(IslandSurface &g, const QString &name, bool flip, const QString &anchor, double x, double y,
                    double width);
    void _drawStreamsLive(IslandSurface &g, const IslandCaches &caches, double t);
    void _drawIslandLights(IslandSurface &g, const IslandLayout &layout, double t);
    void _drawFireflies(IslandSurface &g, const IslandLayout &layout, double t);
    void _drawButterflies(IslandSurface &g, const IslandLayout &layout, double t);
    void _drawMotes(IslandSurface &g, const IslandState &state, double t);

    // The sky.
    const IslandStarSprites &_starSpritesFor(double r);
    void _drawStars(IslandSurface &g, const IslandState &state, const IslandStarSprites &sprites, double t, double k);
    void _drawMoon(IslandSurface &g, const IslandState &state, double k);
    const IslandLayer &_moonImage(int level, double k);
    void _drawGuidingStar(IslandSurface &g, const IslandStarSprites &sprites, double t, double flare, double k);

    const QImage &_img(const QString &name) const;

    std::shared_ptr<const IslandData> _data;
    IslandGeometry _geometry;
    std::shared_ptr<const IslandImages> _images;
    std::shared_ptr<const IslandSprites> _sprites;
    const IslandLook &_look;
    int _parts = 0;
    std::shared_ptr<IslandCaches> _caches;
    std::optional<IslandReveal> _reveal;
    std::unique_ptr<IslandStarSprites> _starSprites;
    QMap<QString, IslandLayer> _moonLayers;
    // Most recent first.
    std::list<std::pair<QString, QImage>> _bonsaiImages;
    struct FallArtKey {
        double width = 0;
        int height = 0;  // device pixels
        double scale = 0;
        bool operator==(const FallArtKey &) const = default;
    };
    // Most recent first.
    std::list<std::pair<FallArtKey, std::shared_ptr<const IslandFallArt>>> _fallArt;
    // Kept between frames: the lights and halos at their drawn sizes, and
    // the scene layer's pixels.
    IslandScaledImages _scaledImages;
    QImage _sceneBuffer;
    double _camX = 0, _camY = 0;
    bool _goalRequested = false;
    double _ratio = 1, _pixelScale = 0;
    Recordings _recordings;
    bool _failed = false;
    bool _disposed = false;
};

}  // namespace quillory
