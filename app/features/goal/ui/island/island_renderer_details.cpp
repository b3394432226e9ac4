// What moves on the island every frame: debris, stepping stones, the island
// picture's reveal, streams, lights, fireflies or butterflies, and motes.
#include <QLineF>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "features/goal/island/island_images.h"
#include "features/goal/ui/island/island_renderer.h"
#include "features/goal/ui/island/island_renderer_frame.h"

namespace quillory {

namespace {

// _drawButterflies picks one by hash with the factor 4 and the limit 3 written out, so a change in
// the number of colours must be made there too.
constexpr QRgb kWings[] = {0xFFFFFAF0, 0xFFFFF1A8, 0xFFD8EBFF, 0xFFFFE1EA};

// A swarm member's path (shared by fireflies and butterflies).
struct Swarm {
    // Home position, then per axis a speed, a phase and a reach. They are derived from v alone, so
    // a swarm needs no stored state and can be built afresh each frame.
    double x, y, fx, fy, px, py, ax, ay;
    int v;
    // The step of 11 keeps homes apart: home 3 gives its members 33, 34 and so on, and home 4
    // starts at 44. Offsets 0 to 5 are used here, and the draw methods take 6 to 8 for blinking
    // and wings.
    Swarm(const FireflyHome &home, int j) : x(home.x), y(home.y), v(home.index * 11 + j) {
        fx = 0.21 + 0.3 * sineHash(v);
        fy = 0.33 + 0.4 * sineHash(v + 1);
        px = kIslandTau * sineHash(v + 2);
        py = kIslandTau * sineHash(v + 3);
        ax = 26 + 34 * sineHash(v + 4);
        ay = 14 + 22 * sineHash(v + 5);
    }
    // A slow wide swing plus a smaller, quicker one on each axis, so the path does not look like a
    // plain loop. It depends only on tau, which lets callers ask for past positions to draw a tail
    // or find the heading.
    QPointF at(double tau) const {
        return {x + ax * std::sin(fx * tau + px) + 8 * std::sin(1.7 * fy * tau + py),
                y + 0.7 * ay * std::sin(fy * tau + py) + 6 * std::cos(1.3 * fx * tau + px)};
    }
};

}  // namespace

// One mote for each full nine parts beyond 60: 68 parts give none, 69 give one, 100 give four, and
// from 276 on it stays at 24.
int IslandRenderer::moteCount(int parts) {
    return std::clamp(int(std::floor((parts - 60) / 9.0)), 0, 24);
}

// Turns a Catmull-Rom curve through the points into cubics. The end points serve as their own
// missing neighbours: for x = 0, 6, 12 the first piece has its controls at 1 and 4. One point
// gives only a move.
QPainterPath IslandRenderer::smoothPath(const QList<QPointF> &p) {
    QPainterPath out;
    if (p.isEmpty()) return out;
    out.moveTo(p[0]);
    const qsizetype n = p.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF a = p[std::max<qsizetype>(i - 1, 0)], b = p[i], c = p[i + 1];
        const QPointF d = p[std::min<qsizetype>(i + 2, n - 1)];
        out.cubicTo(b + (c - a) / 6, c - (d - b) / 6, c);
    }
    return out;
}

// Flattens the path into contours of points with the running distance to each, so that dashes can
// later be cut at any phase without measuring the curve again.
IslandPathRuler::IslandPathRuler(const QPainterPath &path) {
    auto add = [this](QPointF p) {
        Contour &c = _contours.back();
        // The distance must be stored before the point, because back() still has to be the
        // previous point here.
        c.at.push_back(c.points.empty() ? 0.0 : c.at.back() + QLineF(c.points.back(), p).length());
        c.points.push_back(p);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A path that does not begin with a move starts at the origin, and its element is then
        // handled below. Each contour thus has at least one point, which pointAt relies on.
        if (e.isMoveTo() || _contours.empty()) {
            _contours.emplace_back();
            add(e.isMoveTo() ? QPointF(e.x, e.y) : QPointF(0, 0));
            if (e.isMoveTo()) continue;
        }
        if (e.isLineTo()) {
            add(QPointF(e.x, e.y));
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
            const QPointF p0 = _contours.back().points.back(), p1(e.x, e.y);
            const QPainterPath::Element e2 = path.elementAt(i + 1), e3 = path.elementAt(i + 2);
            const QPointF p2(e2.x, e2.y), p3(e3.x, e3.y);
            // Chords about a unit long measure the curve to well under a
            // hundredth of a unit.
            const double hull = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
            // The control polygon is never shorter than the curve, so up to the limit of 4096 the
            // chords average at most one unit. Short curves still get eight.
            const int n = std::clamp(int(std::ceil(hull)), 8, 4096);
            for (int k = 1; k <= n; ++k) {
                const double u = double(k) / n, v = 1 - u;
                add(p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u));
            }
            // A cubic takes up three elements; the loop's own step passes the third.
            i += 2;
        }
    }
}

// Finds the two points around distance d and interpolates: with distances 0, 10, 30 and d = 15 it
// lands a quarter of the way along the second chord. Distances outside the contour give its first
// or last point.
QPointF IslandPathRuler::pointAt(const Contour &c, double d) {
    const auto it = std::upper_bound(c.at.begin(), c.at.end(), d);
    if (it == c.at.begin()) return c.points.front();
    if (it == c.at.end()) return c.points.back();
    const size_t j = size_t(it - c.at.begin());
    const double span = c.at[j] - c.at[j - 1];
    const double f = span > 0 ? (d - c.at[j - 1]) / span : 0;
    return c.points[j - 1] + (c.points[j] - c.points[j - 1]) * f;
}

// Returns the dashes as a path of short lines, starting the pattern anew on each contour. A
// falling phase moves them towards the contour's end, which is how the streams flow.
QPainterPath IslandPathRuler::dashed(double dash, double gap, double phase) const {
    QPainterPath out;
    const double period = dash + gap;
    if (!(period > 0) || !(dash > 0)) return out;
    double ph = std::fmod(phase, period);
    // fmod keeps the sign, so a negative phase is lifted into one period: dash 5, gap 17 and phase
    // -33 give -11, then 11. The loop begins at -11, where that dash lies wholly before the start,
    // and the first one shown runs from 11 to 16.
    if (ph < 0) ph += period;
    for (const Contour &contour : _contours) {
        const double L = contour.at.back();
        if (!(L > 0)) continue;
        for (double d = -ph; d < L; d += period) {
            const double from = std::max(0.0, d), to = std::min(d + dash, L);
            if (to <= from) continue;
            // Pieces of at most 2 units let a dash bend with the curve.
            const int steps = std::max(2, int(std::ceil((to - from) / 2)));
            out.moveTo(pointAt(contour, from));
            for (int s = 1; s <= steps; ++s) out.lineTo(pointAt(contour, from + (to - from) * s / steps));
        }
    }
    return out;
}

// Measures the path on each call; _drawStreamsLive uses the rulers held in the caches instead.
QPainterPath IslandRenderer::dashed(const QPainterPath &path, double dash, double gap, double phase) {
    return IslandPathRuler(path).dashed(dash, gap, phase);
}

// Paints the debris, stones, island picture and live lights in that order, so the island covers
// what floats behind it. Blocks that change alpha or blend put them back, since the next one
// counts on alpha 1 and normal blending.
void IslandRenderer::_drawIslandBody(IslandSurface &g, Ctx &c) {
    const double t = c.t;
    const IslandLayout &layout = *c.layout;
    // 1. Debris.
    for (const DebrisPlace &piece : layout.debrisPlaces) {
        const int i = piece.ref.index;
        const double d = revealOf(i);
        if (d == 0 || !piece.ref.part) continue;
        g.setAlpha(clampD(d));
        // While it is being revealed, a piece rises from 30 units below its place. Using i as the
        // phase keeps the pieces from moving in step.
        _drawChunk(g, piece.ref.part->s(QStringLiteral("v")).value_or(QString()),
                   piece.ref.part->isTrue(QStringLiteral("f")), QStringLiteral("center"),
                   piece.x + 2 * std::sin(0.37 * t + i), piece.y + 4 * std::sin(0.6 * t + i) + 30 * (1 - d),
                   piece.size);
        g.setAlpha(1);
    }
    // 2. Stepping stones, which keep still while the island bobs.
    const QList<StoneSpec> &stoneSlots = stoneSpecs();
    for (int i = 0; i < c.state->stones && i < stoneSlots.size(); ++i) {
        const StoneSpec &slot = stoneSlots[i];
        const double sway = std::sin(0.7 * t + 1.7 * i);
        // Only the newest stone fades in; with c.n = 3 that is the one at i = 2, and the others
        // stay at full strength.
        const double f = c.revealing("stone") && c.n == i + 1 ? c.progress : 1;
        // Subtracting the bob cancels the island's vertical movement, leaving the stone just its
        // own sway of 3 units.
        const double y = slot.y + 3 * sway - c.bob.y();
        g.setAlpha(clampD(f));
        // The number steps through 1, 3, 5 and back to 1, and odd stones are mirrored, so six pass
        // before a picture repeats the same way round.
        _drawChunk(g, QStringLiteral("c") + QString::number((2 * i + 1) % 6), i % 2 == 1, QStringLiteral("top"), slot.x,
                   y, 220 * slot.size);
        g.blend = _look.stoneBlend;
        g.glow(_sprites->warm, slot.x, y - 5, 14, _look.stoneGlow * f * flicker(5 * i, t) * c.dim);
        g.glow(_sprites->white, slot.x, y - 5, 2.6, _look.stoneCore * f);
        g.blend = QPainter::CompositionMode_SourceOver;
        g.setAlpha(1);
    }
    // 3. The island picture, cross-faded or with its new item popping in.
    const IslandLayer &now = *_caches->island;
    const IslandReveal *rv = c.reveal;
    const bool rockGrowth = rv && c.kind == QLatin1String("grow") && rv->part.c() == QLatin1String("rock");
    // Larger changes fade the new picture in over the old one, which stays at full strength so
    // that the rock never turns see-through. Growth of the rock is kept out of this branch.
    if (rv && rv->from && rv->from->island && rv->layer == QLatin1String("island") && !rv->small && !rockGrowth) {
        g.imageAt(rv->from->island->image, now.rect.x(), now.rect.y(), now.rect.width(), now.rect.height());
        g.setAlpha(clampD(c.fade));
        g.imageAt(now.image, now.rect.x(), now.rect.y(), now.rect.width(), now.rect.height());
        g.setAlpha(1);
    } else if (rv && rv->from && rv->from->island && rv->small && c.progress < 1) {
        const IslandLayer &was = *rv->from->island;
        g.imageAt(was.image, was.rect.x(), was.rect.y(), was.rect.width(), was.rect.height());
        for (const PlacedItem &item : layout.items) {
            if (item.ref.index != rv->index) continue;
            const double q = c.progress - 1;
            // The scale starts at 0.25, overshoots and settles at 1; at progress 0.5 it is 0.25 +
            // 0.75 × 1.0625, about 1.05. The opacity is already full at about 0.45.
            const double grow = 0.25 + 0.75 * (1 + 2.5 * q * q * q + 1.5 * q * q);
            g.save();
            g.translate(item.x, item.y);
            g.scale(grow, grow);
            g.translate(-item.x, -item.y);
            _drawItem(g, item, std::min(1.0, 2.2 * c.progress));
            g.restore();
            break;
        }
    } else {
        g.imageAtDeviceScale(now.image, now.rect.x(), now.rect.y(), now.rect.width(), now.rect.height());
    }
    // 4–6. Streams, lights, the island's own falls.
    _drawStreamsLive(g, *_caches, t);
    _drawIslandLights(g, layout, t);
    for (const FallPlace &fall : layout.falls)
        _drawFall(g, fall, *c.state, t, _revealPart(QStringLiteral("fall"), fall.id));
}

// The chunk is centred on x, and anchor decides where y falls: "edge" is its top, "top" lies 12%
// down, anything else is the middle. A 200 by 100 source at width 220 has k = 1.1, so "top" starts
// 13.2 above y.
void IslandRenderer::_drawChunk(IslandSurface &g, const QString &name, bool flip, const QString &anchor, double x,
                                double y, double width) {
    auto it = _data->chunks.constFind(name);
    if (it == _data->chunks.cend() || it->size() < 4)
        throw IslandAssetError(QStringLiteral("[Island] no chunk ") + name);
    const double sx = (*it)[0], sy = (*it)[1], sw = (*it)[2], sh = (*it)[3];
    if (sw <= 0) return;
    const double k = width / sw;
    g.save();
    g.translate(x, y);
    if (flip) g.scale(-1, 1);
    const double top =
        anchor == QLatin1String("top") ? -0.12 * sh * k : (anchor == QLatin1String("edge") ? 0 : -sh * k / 2);
    g.image(_img(QStringLiteral("chunks")), QRectF(sx, sy, sw, sh), QRectF(-sw * k / 2, top, sw * k, sh * k));
    g.restore();
}

void IslandRenderer::_drawStreamsLive(IslandSurface &g, const IslandCaches &caches, double t) {
    const IslandLayout &layout = caches.layout;
    // Leaves before touching the surface when there is no water to animate.
    if (caches.streams.isEmpty() && !layout.pond) return;
    g.save();
    g.blend = QPainter::CompositionMode_Plus;
    for (const IslandPathRuler &stream : caches.streams) {
        // Two trains of dashes at different speeds: 5 long every 22 units moving 11 per unit of t,
        // and 2 long every 33 moving 17. The shift of 9 keeps them from starting together.
        g.strokePath(stream.dashed(5, 17, -11 * t), 1.6, _look.streamDashes.value(0), Qt::RoundCap);
        g.strokePath(stream.dashed(2, 31, 9 - 17 * t), 1.2, _look.streamDashes.value(1), Qt::RoundCap);
    }
    if (layout.pond) {
        const PondPlace &pond = *layout.pond;
        // As m runs from 0 to 1 the ring grows from 0.12 to 0.42 of the pond's radii and its alpha
        // falls from 0.35 to 0, so the jump back to 0 comes when it cannot be seen.
        const double m = std::fmod(0.45 * t, 1.0);
        QPainterPath ripple;
        ripple.addEllipse(QPointF(pond.x - 0.2 * pond.rx, pond.y), 0.3 * (0.4 + m) * pond.rx,
                          0.3 * (0.4 + m) * pond.ry);
        g.strokePath(ripple, 1, IslandLook::rgb(_look.rippleRgb, 0.35 * (1 - m)), Qt::RoundCap);
        g.glow(_sprites->teal, pond.x, pond.y, 1.6 * pond.rx, _look.pondGlow);
    }
    g.restore();
    g.setAlpha(1);
}

// Lights are drawn live over the still picture, each scaled by its part's reveal and skipped at 0.
// The blend changes between groups, so a new kind of light belongs in the group whose blend it
// needs.
void IslandRenderer::_drawIslandLights(IslandSurface &g, const IslandLayout &layout, double t) {
    const double dim = dimLights ? 0.6 : 1;
    g.blend = _look.lightBlend;
    if (_look.poolGlow > 0)
        for (const Pool &pool : layout.pools) {
            const double p = revealOf(pool.index);
            if (p == 0) continue;
            g.setAlpha(clampD(flicker(pool.phase, t) * dim * p * _look.poolGlow));
            g.imageAt(_sprites->pool, pool.x - pool.rx, pool.y - pool.ry, 2 * pool.rx, 2 * pool.ry);
        }
    for (const Glow &glow : layout.glows) {
        const double p = revealOf(glow.index);
        if (p == 0) continue;
        // One flicker value drives both size and strength, so a glow swells as it brightens.
        const double v = flicker(glow.phase, t) * dim * p;
        g.glow(_sprites->warm, glow.x, glow.y, (0.95 + 0.08 * v) * glow.radius,
               v * (glow.small ? _look.smallGlow : _look.warmLight));
        if (_look.glowCore > 0) g.glow(_sprites->white, glow.x, glow.y, 0.22 * glow.radius, v * _look.glowCore);
    }
    g.blend = QPainter::CompositionMode_Plus;
    for (const Crystal &crystal : layout.crystals) {
        const double p = revealOf(crystal.index);
        if (p == 0) continue;
        const double w = 0.5 + 0.5 * std::sin(1.1 * t + crystal.phase);
        g.glow(_sprites->teal, crystal.x, crystal.y, (0.9 + 0.12 * w) * crystal.size,
               (crystal.meadow ? 0.2 + 0.14 * w : 0.32 + 0.22 * w) * p * _look.tealLight);
        // A sparkle comes round about every 11.8 units of t and shows for 3% of that. The
        // crystal's phase shifts its turn, so they do not flash together.
        double m = std::fmod(crystal.phase / kIslandTau + 0.085 * t, 1.0);
        if (m < 0) m += 1;
        if (m < 0.03) {
            // A half sine over the short window: 0 at both ends and 1 at m = 0.015, so the sparkle
            // grows and shrinks without a jump.
            const double k = std::sin(M_PI * m / 0.03);
            g.setAlpha(clampD(k * _look.sparkleGlow * p));
            g.save();
            g.translate(crystal.x + 0.12 * crystal.size, crystal.y + (crystal.hanging ? 0.15 : -0.22) * crystal.size);
            g.rotate(0.3);
            const double half = 0.55 * crystal.size * k;
            g.imageAt(_sprites->sparkle, -half, -half, 2 * half, 2 * half);
            g.restore();
        }
    }
    g.blend = _look.blossomBlend;
    for (const Blossom &blossom : layout.blossoms) {
        // A negative index means the blossom follows no reveal and shows at full strength.
        const double r = blossom.revealIndex < 0 ? 1 : revealOf(blossom.revealIndex);
        if (r == 0) continue;
        const double w = std::sin(blossom.rate * t + blossom.phase);
        const double wave = 0.5 + 0.5 * w;
        g.glow(blossom.gold ? _sprites->gold : _sprites->blossom, blossom.x, blossom.y, 4.2 + 1.6 * wave,
               (0.55 + 0.4 * wave) * r * (dimLights ? 0.75 : 1) * _look.blossomGlow);
        g.glow(_sprites->white, blossom.x, blossom.y, 1.3, 0.85 * r);
    }
    g.setAlpha(1);
    g.blend = QPainter::CompositionMode_SourceOver;
}

// Butterflies replace the fireflies when the look asks for them, with the same homes and flight
// paths.
void IslandRenderer::_drawFireflies(IslandSurface &g, const IslandLayout &layout, double t) {
    if (_look.butterflies) {
        _drawButterflies(g, layout, t);
        return;
    }
    g.blend = QPainter::CompositionMode_Plus;
    for (const FireflyHome &home : layout.fireflies) {
        const double c = revealOf(home.index);
        if (c == 0) continue;
        for (int j = 0; j < home.n; ++j) {
            const Swarm s(home, j);
            const double b = 0.5 + 0.5 * std::sin((0.9 + 1.2 * sineHash(s.v + 6)) * t + s.px);
            // The power holds the light low for longer and makes the peaks short: halfway, 0.5
            // becomes 0.22 and o about 0.41. It never falls below a quarter of the reveal.
            const double m = std::pow(b, 2.2);
            const double o = (0.25 + 0.75 * m) * c;
            // The tail asks the path for five earlier moments, oldest first, from 0.35 back at
            // 0.11 of the head's strength to 0.07 back at 0.55.
            for (int k = 5; k >= 1; --k) {
                const QPointF p = s.at(t - 0.07 * k);
                g.glow(_sprites->fly, p.x(), p.y(), 3.2, o * 0.11 * (6 - k));
            }
            const QPointF head = s.at(t);
            g.glow(_sprites->fly, head.x(), head.y(), 7.5 + 3 * m, o);
        }
    }
    g.setAlpha(1);
    g.blend = QPainter::CompositionMode_SourceOver;
}

void IslandRenderer::_drawButterflies(IslandSurface &g, const IslandLayout &layout, double t) {
    for (const FireflyHome &home : layout.fireflies) {
        const double c = revealOf(home.index);
        if (c == 0) continue;
        for (int j = 0; j < home.n; ++j) {
            const Swarm s(home, j);
            // The earlier position serves only to tell the heading, so that leftward flight can be
            // mirrored.
            const QPointF now = s.at(t), before = s.at(t - 0.12);
            const double flap = std::abs(std::sin((7.5 + 4 * sineHash(s.v + 6)) * t + s.px));
            // Flapping narrows the shapes to a quarter of their width and back. u scales only x
            // values, so the wings fold towards the body and keep their height.
            const double u = 0.25 + 0.75 * flap;
            const double r = 4.6 + 1.6 * sineHash(s.v + 7);
            const QColor wing = QColor::fromRgba(kWings[std::clamp(int(std::floor(4 * sineHash(s.v + 8))), 0, 3)]);
            g.save();
            g.translate(now.x(), now.y() - 1.5 * (1 - u));
            if (now.x() < before.x()) g.scale(-1, 1);
            g.setAlpha(clampD(c));
            g.fillEllipse(0.6, 1.2, 1.1 * r * u, 0.5 * r, islandRgba(40, 52, 34, 0.16));
            for (const double side : {-1.0, 1.0}) {
                g.fillEllipse(0.55 * side * r * u, -0.35 * r, 0.62 * r * u, 0.5 * r, wing, 0.35 * side);
                g.fillEllipse(0.4 * side * r * u, 0.25 * r, 0.42 * r * u, 0.34 * r, wing, -0.45 * side);
            }
            g.strokeLine(QPointF(0, -0.55 * r), QPointF(0, 0.45 * r), islandRgba(70, 58, 48, 0.85), 0.16 * r,
                         Qt::RoundCap);
            g.restore();
        }
    }
    g.setAlpha(1);
}

void IslandRenderer::_drawMotes(IslandSurface &g, const IslandState &state, double t) {
    const int count = moteCount(state.count);
    if (count == 0) return;
    const double G = state.growScale;
    g.blend = _look.motesBlend;
    for (int i = 0; i < count; ++i) {
        const double e = 9 + 7 * sineHash(4.1 * i);
        // Age as a fraction of the mote's lifetime e, started at a different point for each. With
        // e = 10 and an offset of 3, t = 9 gives 12, wraps to 2 and yields 0.2.
        const double u = std::fmod(sineHash(2.3 * i) * e + t, e) / e;
        const double x = 960 + (1.6 * sineHash(1.7 * i) - 0.8) * _geometry.rx() * G + 10 * std::sin(0.6 * t + i) +
                         14 * u * (sineHash(i) - 0.5);
        // The subtracted part grows with u, so a mote rises through its life and then begins again
        // at its starting height.
        const double y =
            540 + (1.4 * sineHash(3.9 * i) - 0.7) * _geometry.ry() * G - u * (120 + 120 * sineHash(5.5 * i));
        const QImage &sprite =
            sineHash(8.8 * i) > 0.5 ? _sprites->gold : (_look.whiteMotes ? _sprites->white : _sprites->teal);
        // The sine is 0 at birth and at the end, which hides the jump back to the start.
        g.glow(sprite, x, y, 3.2 + 2.5 * sineHash(6.6 * i), std::sin(M_PI * u) * _look.motesGlow);
    }
    g.setAlpha(1);
    g.blend = QPainter::CompositionMode_SourceOver;
}

}  // namespace quillory
