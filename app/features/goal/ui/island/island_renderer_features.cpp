// The islets with their halos, lights and falls, the rope bridges, the
// waterfalls and the flock.
#include <QLinearGradient>
#include <cmath>
#include <tuple>

#include "features/goal/island/island_images.h"
#include "features/goal/ui/island/island_renderer.h"
#include "features/goal/ui/island/island_renderer_frame.h"

namespace quillory {

// The three sine amplitudes add up to 0.16, so the result stays between 0.68 and 1 and can scale
// an opacity without raising it. `v` shifts each wave by a different multiple, so lights with
// different `v` do not pulse in step.
double IslandRenderer::flicker(double v, double t) {
    return 0.84 + 0.08 * std::sin(7.3 * t + v) + 0.05 * std::sin(12.9 * t + 2 * v) + 0.03 * std::sin(23.1 * t + 3 * v);
}

// Counts planks, not gaps: a length of 100 rounds to 14 gaps and gives 13 planks. The floor of 8
// gaps leaves at least 7 planks on a very short bridge. _drawBridge adds the 1 back to space them.
int IslandRenderer::bridgePlankCount(double length) {
    return std::max(int(std::round(length / 7)), 8) - 1;
}

namespace {

// The nearest of sizes `step` apart in proportion. A soft light that swells
// slowly, or stretches with an islet's bob, was resampled afresh at each new
// whole pixel of its size; on these steps it reuses a few pictures, and a
// step of some per cent does not show on a blurred edge.
double onSizeLadder(double size, double step) {
    // Zero, negative and non-finite sizes go back unchanged, since the logarithm below has no
    // usable value for them.
    if (!(size > 0) || !std::isfinite(size)) return size;
    // Rounding the logarithm makes the steps equal in proportion rather than in pixels. With a
    // step of 0.03, a size of 100 lies at 155.8 rungs, rounds to 156 and comes back as about
    // 100.6.
    const double rung = std::log1p(step);
    return std::exp(std::round(std::log(size) / rung) * rung);
}

}  // namespace

// Works from `t` alone, with no stored state: each cycle lasts 41 and the flock shows during its
// first 16. At t = 90, K is 2, the phase 8 and u 0.5, which puts the leader at x = 960 in either
// direction. An empty flock or the rest of the cycle returns the default pose.
IslandRenderer::FlockPose IslandRenderer::flockPose(int flock, double t) {
    FlockPose out;
    if (flock <= 0) return out;
    const double K = std::floor(t / 41);
    const double phase = t - 41 * K;
    if (phase > 16) return out;
    const double u = phase / 16;
    out.shown = true;
    out.birds = std::min(flock, 9);
    // The direction hangs on the cycle number, so it cannot change in the middle of a crossing.
    out.leftToRight = sineHash(2.3 * K) > 0.4;
    out.leaderX = out.leftToRight ? 2160 * u - 120 : 2040 - 2160 * u;
    return out;
}

// The camera moves an islet by its own parallax on both axes, while the bob acts on y alone. An
// unknown id gives the point (0, 0).
QPointF IslandRenderer::_isletPos(const QString &id, QPointF cam, double t) const {
    const IsletSpec *s = isletSpecOf(id);
    if (!s) return {};
    return {s->x + cam.x() * s->parallax,
            s->y + s->bobAmplitude * std::sin(kIslandTau * t / s->bobPeriod + s->bobPhase) + cam.y() * s->parallax};
}

// Draws each islet from back to front: glow, upper halo, picture, lights, fall, lower halo. It
// also fills c.isletAt, which _drawBridges reads, so it has to run before the bridges in a frame.
void IslandRenderer::_drawIslets(IslandSurface &g, Ctx &c) {
    const double t = c.t;
    // B comes first, so A covers it wherever the two overlap.
    for (const QString &id : {QStringLiteral("B"), QStringLiteral("A")}) {
        const IsletSpec *spec = isletSpecOf(id);
        const QPointF P = _isletPos(id, c.cam, t);
        // Stored before the check that skips an islet without a picture, so the position is there
        // in either case.
        c.isletAt[id] = P;
        // The same place as P but without the bob. The tip T is taken from it, so the glow, the
        // halos and the foot of the fall hold still while the islet moves.
        const QPointF Q(spec->x + c.cam.x() * spec->parallax, spec->y + c.cam.y() * spec->parallax);
        const IsletLayer *N = _caches->islets.value(id).get();
        // The former picture, wanted only while an islet change is being revealed. With neither a
        // new nor an old picture there is nothing to draw.
        const IsletLayer *O =
            c.reveal && c.reveal->layer == QLatin1String("islet") && c.from ? c.from->islets.value(id).get() : nullptr;
        if (!N && !O) continue;
        double rise = 0, o = 1;
        // An islet being revealed starts 40 units below its place and comes up as it fades in. Its
        // lights and the top of its fall take the same `rise`, or they would come loose from the
        // picture.
        if (c.revealing("islet") && c.id == id) {
            rise = 40 * (1 - easeOut(c.progress));
            o = c.progress;
        }
        const QPointF T = _geometry.isletTip(id, Q);
        if (_look.isletGlow > 0) {
            g.blend = QPainter::CompositionMode_Plus;
            g.glow(_sprites->soft, T.x(), T.y() - 16, 0.75 * spec->width, _look.isletGlow * o);
            g.blend = QPainter::CompositionMode_SourceOver;
            g.setAlpha(1);
        }
        const QImage &haloSmall = _img(QStringLiteral("halo_small"));
        const bool isA = id == QLatin1String("A");
        _drawHalo(g, haloSmall, T.x(), T.y() - 22, 2 * spec->width, _look.isletHaloTop * o, t, isA ? 1 : 2);
        // The old picture goes underneath without a fade of its own and the new one fades in over
        // it. Fading both would let the sky show through halfway.
        if (O) g.imageAtDeviceScale(O->image, P.x() - O->anchorX, P.y() - 120, O->w, O->h);
        if (N) {
            g.setAlpha(O ? clampD(c.fade) : clampD(o));
            g.imageAtDeviceScale(N->image, P.x() - N->anchorX, P.y() - 120 + rise, N->w, N->h);
            g.setAlpha(1);
            for (const IsletLayer::Light &light : N->lights) {
                // Teal lights swell slowly between 0.3 and 0.7; warm ones flicker and drop to 0.6
                // of that when lights are dimmed. light.pi serves both as the phase and as the
                // index given to revealOf.
                const double l =
                    light.teal ? 0.5 + 0.2 * std::sin(t + light.pi) : flicker(light.pi, t) * (dimLights ? 0.6 : 1);
                g.blend = light.teal ? QPainter::CompositionMode_Plus : _look.lightBlend;
                g.glow(light.teal ? _sprites->teal : _sprites->warm, P.x() + light.x, P.y() + light.y + rise, light.r,
                       (light.teal ? _look.tealLight : _look.warmLight / 0.8) * 0.7 * l * o * revealOf(light.pi));
            }
            g.setAlpha(1);
            g.blend = QPainter::CompositionMode_SourceOver;
            const QString fallId = isA ? QStringLiteral("F4") : QStringLiteral("F3");
            const int L = c.state->falls.value(fallId);
            const FallSpec *fall = fallSpecOf(fallId);
            // The fall's level indexes its list of widths, so both ends are checked here: level 0
            // means no fall, and a level beyond the list is skipped.
            if (L >= 1 && fall && fall->rim && L < fall->widths.size()) {
                // The top of the fall follows the bobbing rim while its bottom stays 6 above the
                // still tip, so its length changes from frame to frame. This is why the sizes in
                // _drawFall are rounded to steps.
                const QPointF R = _geometry.isletRimPoint(id, QPointF(P.x(), P.y() + rise), *fall->rim);
                const FallPlace place{fallId, R.x(), R.y(), fall->widths[L], T.y() - 6};
                _drawFall(g, place, *c.state, t, 0.75 * _revealPart(QStringLiteral("fall"), fallId));
            }
        }
        // Drawn last, so this halo lies over the islet's picture and its fall.
        _drawHalo(g, haloSmall, T.x(), T.y() + 8, 1.35 * spec->width, o * _look.isletHaloBottom, t, isA ? 3 : 4);
    }
}

// Joins each islet to its anchor on the island. The islet end comes from this frame's bobbing
// position in c.isletAt, the island end from the layout through isl2w, so both ends follow their
// own ground.
void IslandRenderer::_drawBridges(IslandSurface &g, Ctx &c) {
    for (const QString &id : {QStringLiteral("A"), QStringLiteral("B")}) {
        const int stage = c.state->bridges.value(id);
        if (stage == 0 || !_caches->islets.value(id)) continue;
        const IsletSurface s = _geometry.isletSurface(id);
        const IslandRows &rows = s.art->surface;
        const bool isA = id == QLatin1String("A");
        const IslandRow &row = isA ? rows.first() : rows.last();
        const QPointF P = c.isletAt.value(id);
        // The rope is fixed 0.6 of the way from the row's second value to its third: with 20 and
        // 30 that is 26. Subtracting midX and midY before scaling places the point relative to the
        // islet's position.
        const QPointF J(P.x() + (row.value(0) + (isA ? 10 : -10) - s.midX) * s.scale,
                        P.y() + (row.value(1) + 0.6 * (row.value(2) - row.value(1)) - s.midY) * s.scale);
        const QPointF I = c.isl2w(isA ? c.layout->bridgeA : c.layout->bridgeB);
        // Without an entry for this bridge the part stays empty, and _drawBridge then takes its
        // newest stage as fully revealed.
        const auto latest = c.state->latest.constFind(QStringLiteral("bridge") + id);
        _drawBridge(g, I, J, stage, latest == c.state->latest.cend() ? std::nullopt : std::optional<int>(*latest), c.t);
    }
}

namespace {

// A quadratic curve passes only half as far from the chord as its control point, hence 2 * sag.
// Between (0, 0) and (100, 0) with a sag of 17, the control point is (50, 34) and the middle of
// the curve (50, 17).
QPointF bridgePoint(QPointF a, QPointF b, double sag, double u) {
    const QPointF ctl((a.x() + b.x()) / 2, (a.y() + b.y()) / 2 + 2 * sag);
    const double v = 1 - u;
    return a * (v * v) + ctl * (2 * v * u) + b * (u * u);
}

// Uses the same control point as bridgePoint. If one changes without the other, planks and hangers
// leave the ropes.
void drawRope(IslandSurface &g, QPointF a, QPointF b, const QColor &colour, double sag, double width) {
    QPainterPath rope;
    rope.moveTo(a);
    rope.quadTo(QPointF((a.x() + b.x()) / 2, (a.y() + b.y()) / 2 + 2 * sag), b);
    g.strokePath(rope, width, colour, Qt::RoundCap);
}

}  // namespace

// Stages 1 to 3 lay planks from both ends towards the middle and stage 4 adds the lanterns.
// Whatever belongs to the current stage appears with `e`, and earlier stages are drawn in full.
// Posts and ropes belong to stage 1, so from stage 2 on they are opaque.
void IslandRenderer::_drawBridge(IslandSurface &g, QPointF a, QPointF b, int stage, std::optional<int> part, double t) {
    if (stage <= 0) return;
    const double e = part ? revealOf(*part) : 1.0;
    const int q = part.value_or(0);
    const double D = std::hypot(b.x() - a.x(), b.y() - a.y());
    // The sag grows with the span: 300 units give 31.
    const double c = 0.07 * D + 10;
    g.save();
    g.setAlpha(stage >= 2 ? 1 : e);
    for (const QPointF end : {a, b}) {
        g.fillRect(QRectF(QPointF(end.x() - 2.4, end.y() - 24), QPointF(end.x() + 2.4, end.y() + 4)), _look.postColor);
        g.fillRect(QRectF(QPointF(end.x() + 0.8, end.y() - 24), QPointF(end.x() + 2, end.y())), _look.postLight);
    }
    drawRope(g, a + QPointF(0, -21), b + QPointF(0, -21), _look.ropeColors.value(0), c, 1.6);
    drawRope(g, a + QPointF(0, -1), b + QPointF(0, -1), _look.ropeColors.value(1), c, 1.4);
    const int n = bridgePlankCount(D) + 1;
    for (int i = 1; i <= n - 1; ++i) {
        const double f = double(i) / n;
        // The distance to the nearer end decides the stage a plank belongs to: f = 0.1 is stage 1,
        // f = 0.3 stage 2 and f = 0.5 stage 3. f = 0.9 mirrors 0.1.
        const double m = std::min(f, 1 - f);
        const int h = m < 0.15 ? 1 : (m < 0.34 ? 2 : 3);
        const double l = h < stage ? 1 : (h == stage ? e : 0);
        if (l <= 0) continue;
        const QPointF lowA = a + QPointF(0, -1), lowB = b + QPointF(0, -1);
        const QPointF S = bridgePoint(lowA, lowB, c, f);
        // A point half a gap further along gives the slope. Even for the last plank it stays short
        // of the far end, as f + 0.5 / n is 1 - 0.5 / n there.
        const QPointF ahead = bridgePoint(lowA, lowB, c, f + 0.5 / n);
        const double angle = std::atan2(ahead.y() - S.y(), ahead.x() - S.x());
        const double lc = clampD(l);
        g.setAlpha(lc);
        // A new plank starts 6 units low and rises to the rope as it fades in.
        const QPointF at(S.x(), S.y() + 6 * (1 - lc));
        // The colour hangs on the plank's number and the part, so it does not change between
        // frames.
        g.fillTurnedRect(at, angle, QRectF(QPointF(-2.6, -2.2), QPointF(2.6, 2.4)),
                         sineHash(3.1 * i + q) > 0.5 ? _look.plankColors.value(0) : _look.plankColors.value(1));
        g.fillTurnedRect(at, angle, QRectF(QPointF(-2.6, -2.2), QPointF(2.6, -1.2)), _look.plankEdge);
        // Each third plank gets a hanger from the upper rope, taken at the same f. It ends at S,
        // the plank's final place, and not at the moving one.
        if (i % 3 == 0) {
            QColor hanger = _look.hangerColor;
            g.strokeLine(bridgePoint(a + QPointF(0, -21), b + QPointF(0, -21), c, f), S, hanger, 0.8, Qt::RoundCap);
        }
    }
    const double u = stage >= 5 ? 1 : (stage == 4 ? e : 0);
    if (u > 0) {
        int j = 0;
        for (const QPointF end : {a, b}) {
            g.setAlpha(clampD(u));
            g.fillRect(QRectF(QPointF(end.x() - 3.2, end.y() - 31), QPointF(end.x() + 3.2, end.y() - 24)),
                       _look.lanternBody);
            g.fillRect(QRectF(QPointF(end.x() - 2, end.y() - 30), QPointF(end.x() + 2, end.y() - 25.5)),
                       _look.lanternWindow);
            g.blend = _look.lanternBlend;
            // `j` gives the two lanterns different phases, so they do not flicker together.
            g.glow(_sprites->warm, end.x(), end.y() - 28, 26,
                   _look.lanternGlow * u * flicker(2 * j + q, t) * (dimLights ? 0.6 : 1));
            g.blend = QPainter::CompositionMode_SourceOver;
            ++j;
        }
    }
    g.restore();
}

namespace {

// The water widens on its way down: for w = 20 it is 13.6 wide at the lip, 21.6 at 34 units below
// the top and 32 at the bottom. Pictures, coverage and direct drawing all use this outline, so
// they agree at the edges.
QPainterPath fallBodyPath(double x0, double y0, double w, double y1) {
    QPainterPath body;
    body.moveTo(x0 - 0.34 * w, y0 - 3);
    body.cubicTo(x0 - 0.42 * w, y0 + 3, x0 - 0.56 * w, y0 + 12, x0 - 0.54 * w, y0 + 34);
    body.lineTo(x0 - 0.8 * w, y1);
    body.lineTo(x0 + 0.8 * w, y1);
    body.lineTo(x0 + 0.54 * w, y0 + 34);
    body.cubicTo(x0 + 0.56 * w, y0 + 12, x0 + 0.42 * w, y0 + 3, x0 + 0.34 * w, y0 - 3);
    body.closeSubpath();
    return body;
}

// The scene units a fall's pictures reach left of and above its top: two
// device pixels clear of everything it draws.
std::pair<double, double> fallArtMargins(double w, double k) {
    const double pad = 2 / k + 1;
    // For w = 20 and k = 2 the pad is 2, the left margin 18 and the top one 8.4. The first term of
    // the maximum clears the foam, the 3 clears the lip of the body when the fall is narrow.
    return {0.8 * w + pad, std::max(0.22 * w + 2, 3.0) + pad};
}

// `offset` is a fraction of the streak period, `speed` a factor on the common scroll rate.
struct StreakLayer {
    double offset, speed, opacity;
};

}  // namespace

void IslandRenderer::_drawFallBody(IslandSurface &g, double x0, double y0, double w, double y1) {
    QLinearGradient water(QPointF(0, y0), QPointF(0, y1));
    const QList<double> stops{0, 0.25, 0.7, 1};
    // Stops at the shorter of the two lists, so a look with fewer than four colours is not read
    // past its end.
    for (int i = 0; i < 4 && i < _look.fallColors.size(); ++i) water.setColorAt(stops[i], _look.fallColors[i]);
    g.fillPath(fallBodyPath(x0, y0, w, y1), water);
    if (_look.fallEdge) {
        QPainterPath edge;
        edge.moveTo(x0 - 0.3 * w, y0 + 4);
        edge.cubicTo(x0 - 0.4 * w, y0 + 8, x0 - 0.5 * w, y0 + 16, x0 - 0.48 * w, y0 + 34);
        edge.lineTo(x0 - 0.7 * w, y1 - 20);
        g.strokePath(edge, std::max(0.12 * w, 1.0), *_look.fallEdge);
    }
}

// The rims and the foam, added to what is below.
void IslandRenderer::_drawFallLight(IslandSurface &g, double x0, double y0, double w, double y1, double b) {
    // Sets the opacity outright instead of multiplying what is there, so the fall's fade has to
    // arrive in `b`. The recorded picture is made with 1 and faded when it is drawn.
    g.setAlpha(clampD(0.5 * b));
    for (const double side : {-1.0, 1.0}) {
        QPainterPath rim;
        rim.moveTo(x0 + side * 0.34 * w, y0 - 2);
        rim.cubicTo(x0 + side * 0.42 * w, y0 + 3, x0 + side * 0.56 * w, y0 + 12, x0 + side * 0.54 * w, y0 + 34);
        rim.lineTo(x0 + side * 0.78 * w, y1 - 30);
        g.strokePath(rim, 1.1, IslandLook::rgb(_look.fallRim, 1));
    }
    g.setAlpha(_look.fallFoam * b);
    g.imageAt(_sprites->soft, x0 - 0.6 * w, y0 - 0.22 * w - 2, 1.2 * w, 0.44 * w + 4);
}

// Returns the pictures for one width, pixel height and scale, recording them on a miss. The list
// runs from the most to the least recently used. The caller gets shared ownership, so a picture
// dropped from the list lives on while it is being drawn.
std::shared_ptr<const IslandFallArt> IslandRenderer::_fallArtFor(double w, int height, double k) {
    const FallArtKey key{w, height, k};
    for (auto it = _fallArt.begin(); it != _fallArt.end(); ++it)
        if (it->first == key) {
            // Moving a list node keeps its iterator valid, so `it` can still be read afterwards.
            _fallArt.splice(_fallArt.begin(), _fallArt, it);
            return it->second;
        }
    auto art = std::make_shared<IslandFallArt>();
    // The height is turned back from whole pixels into scene units, so the picture's bottom meets
    // a pixel edge: 301 pixels at k = 2 give 150.5.
    const double pad = 2 / k + 1, h = height / k;
    // _drawFall takes its corner from the same margins; the two must agree or the picture shifts
    // against the streaks.
    std::tie(art->left, art->top) = fallArtMargins(w, k);
    const double width = 2 * art->left, tall = art->top + h + pad;
    const auto record = [&](const std::function<void(IslandSurface &)> &draw) {
        return islandRecord(
            [&](IslandSurface &s) {
                s.scale(k, k);
                s.translate(art->left, art->top);
                draw(s);
            },
            width * k, tall * k);
    };
    art->body = record([&](IslandSurface &s) { _drawFallBody(s, 0, 0, w, h); });
    // Kept apart from the body because the streaks go between the two.
    art->light = record([&](IslandSurface &s) {
        s.blend = QPainter::CompositionMode_Plus;
        _drawFallLight(s, 0, 0, w, h, 1);
    });
    art->cover =
        IslandCoverage::of(record([&](IslandSurface &s) { s.fillPath(fallBodyPath(0, 0, w, h), QColor(Qt::white)); }));
    // One period of the streaks, as wide as the body's pictures.
    const QImage &streak = _sprites->streak;
    if (!streak.isNull()) {
        // The period must be a whole number of rows to repeat without a seam. For w = 20 and k = 2
        // it is 176; the small rounding error is made up by `step` in _drawFall.
        const int rows = std::max(1, int(std::lround(4.4 * w * k)));
        art->streaks = islandRecord(
            [&](IslandSurface &s) {
                QBrush streaks(streak);
                streaks.setTransform(QTransform::fromTranslate((art->left - 0.8 * w) * k, 0)
                                         .scale(1.6 * w * k / streak.width(), double(rows) / streak.height()));
                s.fillRect(QRectF(0, 0, art->body.width(), rows), streaks);
            },
            art->body.width(), rows);
    }
    ++_recordings.falls;
    // New entries go in front, so trimming from the back drops the one unused for longest.
    _fallArt.emplace_front(key, art);
    while (int(_fallArt.size()) > kFallArtCacheSize) _fallArt.pop_back();
    return art;
}

// Layers the glow, body, streaks and light, then mist and spray at the foot. The body has two
// routes, kept pictures or direct drawing, which must look alike because a fall can change between
// them from frame to frame.
void IslandRenderer::_drawFall(IslandSurface &g, const FallPlace &place, const IslandState &state, double t, double b) {
    const double x0 = place.x, y0 = place.top, w = place.width, y1 = place.bottom;
    if (!fallShows(place, b)) return;
    g.save();
    g.setAlpha(b);
    if (_look.fallGlow > 0) {
        g.blend = QPainter::CompositionMode_Plus;
        g.setAlpha(_look.fallGlow * b);
        g.imageAt(_sprites->teal, x0 - 2.4 * w, y0 - 10, 4.8 * w, onSizeLadder(0.75 * (y1 - y0), 0.03));
        g.setAlpha(b);
        g.blend = QPainter::CompositionMode_SourceOver;
    }
    const double H = 4.4 * w;
    const double k = _pixelScale;
    const StreakLayer layers[] = {{0, 1, _look.fallStreaks.value(0)}, {0.37, 1.35, _look.fallStreaks.value(1)}};
    const auto streakTop = [&](const StreakLayer &layer) {
        // For w = 20 the streaks move 96 units per unit of time with a period H of 88, so at t = 1
        // the first layer starts at y0 - 80. For t from 0 on, the start lies at or above y0 and
        // the pattern covers the lip.
        const double z = (64 + 1.6 * w) * t * layer.speed;
        return y0 - H + std::fmod(z + layer.offset * H, H);
    };
    // Where the frame maps the scene to whole device pixels at the caches'
    // scale, the still parts are pictures kept per size and only the streaks
    // are blended each frame, scrolled through the body's coverage.
    const int height = k > 0 ? int(std::lround((y1 - y0) * k)) : 0;
    const auto [left, above] = fallArtMargins(w, k);
    const QPointF corner(x0 - left, y0 - above);
    const std::optional<QPoint> origin =
        height > 0 ? g.alignedPixel(corner, k, 2 * left + above + (y1 - y0)) : std::nullopt;
    if (origin) {
        const std::shared_ptr<const IslandFallArt> art = _fallArtFor(w, height, k);
        g.pixelImageAt(art->body, corner.x(), corner.y());
        g.blend = QPainter::CompositionMode_Plus;
        if (!art->streaks.isNull()) {
            for (const StreakLayer &layer : layers) {
                const double top = streakTop(layer);
                // Both ends of one period are measured on the device, so `step`, in picture rows
                // per device row, follows the frame's actual mapping.
                const double from = g.deviceY(QPointF(x0, top)), span = g.deviceY(QPointF(x0, top + H)) - from;
                // Also catches a span that is not a number, before the division by it.
                if (!(span > 0)) break;
                const double step = art->streaks.height() / span;
                g.setAlpha(clampD(layer.opacity * b));
                // Samples at pixel centres: with a step of 1, the picture's top at row 100 and the
                // period's start at 60, the first row read is 40.
                g.tileRows(art->streaks, (origin->y() + 0.5 - from) * step - 0.5, step, art->cover, *origin);
            }
        }
        g.setAlpha(b);
        g.pixelImageAt(art->light, corner.x(), corner.y());
    } else {
        _drawFallBody(g, x0, y0, w, y1);
        g.save();
        g.blend = QPainter::CompositionMode_Plus;
        const QImage &streak = _sprites->streak;
        for (const StreakLayer &layer : layers) {
            if (streak.isNull()) break;
            // The streaks tile down the body: filling the body with them as
            // a pattern costs one fill, where clipping to it and drawing each
            // tile cost a clip every frame.
            QBrush streaks(streak);
            // Same width, period and start as the kept streaks, here in scene units.
            streaks.setTransform(QTransform::fromTranslate(x0 - 0.8 * w, streakTop(layer))
                                     .scale(1.6 * w / streak.width(), H / streak.height()));
            g.setAlpha(clampD(layer.opacity * b));
            g.fillPath(fallBodyPath(x0, y0, w, y1), streaks);
        }
        g.restore();
        g.blend = QPainter::CompositionMode_Plus;
        _drawFallLight(g, x0, y0, w, y1, b);
    }
    g.blend = QPainter::CompositionMode_Plus;
    for (int i = 0; i < 6; ++i) {
        const double Y = (0.18 + 0.035 * i) * t + 1.9 * i;
        // Each puff is 0.25 w larger than the one before and swells between 0.7 and 1 of its size.
        // A mist level of 2 doubles them all.
        const double radius =
            onSizeLadder((1.4 + 0.25 * i) * w * (1 + 0.5 * state.mistLevel) * (0.85 + 0.15 * std::sin(1.3 * Y)), 0.02);
        g.glow(_sprites->mist, x0 + std::sin(Y) * w * (0.8 + 0.25 * i),
               y1 - 10 - 9 * (i % 3) - 10 * std::abs(std::sin(0.7 * Y)), radius, (_look.fallMist - 0.03 * i) * b);
    }
    const int drops = 10 + 6 * state.mistLevel;
    for (int i = 0; i < drops; ++i) {
        // Each drop repeats its arc every 2.5 units of time, staggered by 0.137. It is highest at
        // m = 0.5, moves outward throughout and has faded to nothing when m wraps to 0. Its angle
        // comes from its number, so it keeps its direction.
        const double m = std::fmod(0.137 * i + 0.4 * t, 1.0);
        const double angle = kIslandTau * sineHash(7.7 * i);
        g.glow(_sprites->soft, x0 + std::cos(angle) * w * (0.5 + 1.3 * m), y1 - 6 - std::sin(M_PI * m) * (0.6 * w + 12),
               0.05 * w + 1.8, (1 - m) * _look.fallSpray * b);
    }
    g.restore();
}

void IslandRenderer::_drawFlock(IslandSurface &g, const IslandState &state, double t) {
    const FlockPose pose = flockPose(state.flock, t);
    if (!pose.shown) return;
    // Repeats the 41 and 16 of flockPose; the pairs must match, or height and wave no longer fit
    // the crossing.
    const double K = std::floor(t / 41);
    const double u = (t - 41 * K) / 16;
    const double y0 = 170 + 170 * sineHash(5.1 * K);
    const double wave = std::sin(4 * M_PI * u);
    for (int i = 0; i < pose.birds; ++i) {
        // Pairs the birds behind the leader: 0 gives 0, 1 and 2 give 1, 3 and 4 give 2. Bird 3
        // thus flies 52 behind and 28 below the leader's line, bird 4 the same above it.
        const int e = (i + 1) / 2;
        const double x = pose.leaderX - (pose.leftToRight ? 1 : -1) * e * 26;
        const double y = y0 + (i % 2 ? 1 : -1) * e * 14 + 4 * std::sin(1.3 * t + i) + 10 * wave;
        _drawBird(g, !pose.leftToRight, false, x, y, 6.5 + 2.5 * sineHash(3.3 * i), 1.3 * i + 9 * t);
    }
}

}  // namespace quillory
