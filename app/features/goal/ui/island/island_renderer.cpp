// The renderer's frame, its camera and halos, the comet of a reveal, the
// caches per part count and scale, and the reveal's timeline.
#include "features/goal/ui/island/island_renderer.h"

#include <QDebug>
#include <QSet>
#include <cmath>

#include "features/goal/island/island_images.h"
#include "features/goal/ui/island/island_renderer_frame.h"

namespace quillory {

// Nothing is recorded here: the pictures depend on the pixel scale, which is first known in paint.
// _data is declared before _geometry, so it copies the pointer before _geometry moves it. The look
// is held by reference and must outlive the renderer.
IslandRenderer::IslandRenderer(std::shared_ptr<const IslandData> data, std::shared_ptr<const IslandImages> images,
                               std::shared_ptr<const IslandSprites> sprites, const IslandLook &look, int parts)
    : _data(data),
      _geometry(std::move(data)),
      _images(std::move(images)),
      _sprites(std::move(sprites)),
      _look(look),
      _parts(std::clamp(parts, 0, kMaxParts)) {}

IslandRenderer::~IslandRenderer() {
    dispose();
}

// Caps the ratio at 2 first and then by total width. A width of 1920 at ratio 3 becomes 2, which
// would be 3840 pixels, so the result is 2600 / 1920, about 1.354.
double IslandRenderer::frameRatio(double width, double pixelRatio) {
    double r = std::min(pixelRatio, 2.0);
    if (width * r > 2600) r = 2600 / width;
    return r;
}

// The order matters: caches for the current scale, then a requested goal, then the reveal's
// timeline, then the scene that reads all of these. The negated comparisons also turn away NaN
// sizes.
void IslandRenderer::paint(QPainter &canvas, const Frame &frame) {
    if (_disposed || !(frame.size.width() > 0) || !(frame.size.height() > 0) || !(frame.viewRect.width() > 0)) return;
    const double r = frameRatio(frame.size.width(), frame.pixelRatio);
    const double s = frame.size.width() / frame.viewRect.width();
    // Rounded to thousandths so that tiny differences in size do not count as a new scale and
    // record every picture again. A 1280 wide frame showing 1920 units at ratio 2 gives 1.333.
    const double k = std::round(s * r * 1000) / 1000;
    try {
        if (!_caches || _caches->scale != k) {
            // The old caches are moved out and not offered for reuse, since their pictures have
            // the wrong resolution. If the build throws, _caches stays empty and the next paint
            // tries again.
            std::shared_ptr<IslandCaches> old = std::move(_caches);
            _caches = _buildCaches(_parts, nullptr, k);
            if (old) {
                // Read before _endReveal, which clears the reveal and calls nobody. The callbacks
                // are then made here, landing first if it had not happened yet, so that a listener
                // still hears the end of a reveal cut short by a resize.
                const bool hadReveal = _reveal.has_value();
                const bool landed = hadReveal && _reveal->landed;
                _endReveal();
                old->disposeExcept(nullptr);
                if (hadReveal) {
                    if (!landed && onLanded) onLanded();
                    if (onRevealDone) onRevealDone();
                }
            }
            // These are made for one pixel scale and would be drawn blurred or at the wrong size
            // after a change. The bonsai images take no scale and stay.
            _moonLayers.clear();
            _scaledImages.clear();
            _fallArt.clear();
        }
        _ratio = r;
        _pixelScale = k;
        const double clock = frame.revealClock.value_or(frame.t);
        // Handled only now because startGoal needs the caches built above. The flag is cleared
        // first, so a callback may ask for another goal. A refused start, for instance when no
        // part is left, still reports done, so the requester does not wait forever.
        if (_goalRequested) {
            _goalRequested = false;
            if (!startGoal(clock) && onRevealDone) onRevealDone();
        }
        // May finish the reveal and run callbacks that change the parts, so it has to come before
        // the scene takes pointers into the caches and the reveal.
        _updateGoal(frame.reducedMotion, clock);
        _starSpritesFor(r);
        _paintScene(canvas, frame, s, r);
        _failed = false;
    } catch (const std::exception &e) {
        // A picture the asset cannot make: nothing is drawn, once said.
        if (!_failed) qWarning().noquote() << "[Island] the frame could not be drawn:" << e.what();
        // Stays set until a frame succeeds, so a failure repeated on each frame is logged once.
        _failed = true;
    }
}

void IslandRenderer::_paintScene(QPainter &canvas, const Frame &frame, double s, double r) {
    const double t = frame.t;
    const double clock = frame.revealClock.value_or(t);
    canvas.save();
    canvas.setClipRect(QRectF(QPointF(0, 0), frame.size), Qt::IntersectClip);
    // Maps the view's top left to the canvas origin. With a view of (480, 270, 960, 540) on a 1920
    // wide canvas s is 2, so scene x 480 lands at 0 and 1440 at 1920.
    canvas.scale(s, s);
    canvas.translate(-frame.viewRect.left(), -frame.viewRect.top());
    {
        IslandSurface g(canvas);
        g.smoothImageEdges = false;
        g.scaledImages = &_scaledImages;
        g.layerBuffer = &_sceneBuffer;
        // The whole scene in one layer, so plus and destination blends mix
        // only with the scene, never with what is behind the view.
        g.save();
        // Two units wider than the view, so the layer's own edge falls outside the canvas clip and
        // cannot show as a seam.
        g.clipRect(frame.viewRect.adjusted(-2, -2, 2, 2));
        g.saveLayer(1);
        Ctx c;
        c.t = t;
        c.clock = clock;
        // Advances the stored camera, so it may be called only once per frame; the rest of the
        // frame reads c.cam.
        c.cam = _camera(frame.dt, t);
        c.k = _pixelScale;
        c.r = r;
        c.state = &_caches->state;
        c.layout = &_caches->layout;
        if (_reveal) {
            // Points into _reveal, so the reveal must not end while the scene is being drawn.
            c.reveal = &*_reveal;
            c.from = _reveal->from.get();
            c.fade = _reveal->fade;
            c.progress = _reveal->progress;
            c.kind = _reveal->part.k();
            c.id = _reveal->part.s(QStringLiteral("id")).value_or(QString());
            c.n = _reveal->part.i(QStringLiteral("n"));
        }
        c.dim = dimLights ? 0.6 : 1;
        const double cx = c.cam.x(), cy = c.cam.y();
        // Sky picture, stars, moon, guiding star.
        if (_look.skyParallax && _images->sky()) {
            // Depth comes from the share of the camera's shift that a layer takes: stars 0.05,
            // moon 0.06, flock 0.2, island 0.45. With the camera at 9 the stars move 0.45 units
            // and the island 4.05.
            g.save();
            g.translate(cx * *_look.skyParallax, cy * *_look.skyParallax);
            g.imageAt(*_images->sky(), 0, 0, 1920, 1080);
            g.restore();
        }
        g.save();
        g.translate(0.05 * cx, 0.05 * cy);
        _drawStars(g, *c.state, *_starSprites, t, c.k);
        g.restore();
        g.save();
        g.translate(0.06 * cx, 0.06 * cy);
        _drawMoon(g, *c.state, c.k);
        g.restore();
        g.save();
        g.translate(0.07 * cx, 0.07 * cy);
        _drawGuidingStar(g, *_starSprites, t, _reveal ? _reveal->glow : 0, c.k);
        g.restore();
        _drawIslets(g, c);
        // The island: its float, its growth and the halos about it.
        const QPointF bob = _islandBob(t);
        c.bob = bob;
        c.off = QPointF(0.45 * cx + bob.x(), 0.45 * cy + bob.y());
        c.g = 1;
        // The current caches already hold the grown island, so it is drawn shrunk to its former
        // size and eased up to 1. Growing from 0.5 to 0.8 starts at 0.625.
        if (_reveal && c.kind == QLatin1String("grow") && _reveal->part.c() == QLatin1String("rock") &&
            _reveal->toGrow > 0)
            c.g = lerpD(_reveal->fromGrow / _reveal->toGrow, 1, easeOut(c.progress));
        const double G = c.state->growScale;
        const double hy = IslandGeometry::haloY(G), hw = (0.4 * G + 0.6) * 1060;
        // One halo goes behind the island's body and a smaller one over its lower part, so the
        // drawing order around the body has to stay.
        c.haloT(g, [&] {
            if (_look.islandGlow > 0) {
                g.blend = QPainter::CompositionMode_Plus;
                g.glow(_sprites->soft, 960, hy - 10 * G, 0.34 * hw, _look.islandGlow);
                g.blend = QPainter::CompositionMode_SourceOver;
            }
            _drawHalo(g, _img(QStringLiteral("halo_main")), 960, hy, hw, _look.haloBack, t, 0);
        });
        c.islandT(g, [&] { _drawIslandBody(g, c); });
        c.haloT(g, [&] {
            _drawHalo(g, _img(QStringLiteral("halo_main")), 960, hy + 34 * G, 0.7 * hw, _look.haloFront, t, 5);
        });
        _drawBridges(g, c);
        c.islandT(g, [&] {
            _drawFireflies(g, *c.layout, t);
            _drawMotes(g, *c.state, t);
        });
        g.save();
        g.translate(0.2 * cx, 0.2 * cy);
        _drawFlock(g, *c.state, t);
        g.restore();
        // Drawn last, above the rest of the scene but still inside its layer, with the island's
        // own offset and growth so that the comet meets the moving target.
        if (_reveal && !frame.reducedMotion) _drawComet(g, *_reveal, c.cam, clock, c.off, c.g);
        g.restore();  // the scene layer
        g.restore();
    }
    canvas.restore();
}

// Eases towards a slowly wandering point by a share that depends on the time passed, so the pace
// does not depend on the frame rate. At 1/60 s the share is about 0.036. The cap of 0.1 s keeps it
// below 0.2 after a pause, which avoids a jump, and a dt of 0 leaves the camera still.
QPointF IslandRenderer::_camera(double dt, double t) {
    const double T = kIslandTau * t;
    const double tx = 9 * std::sin(T / 53), ty = 4.5 * std::sin(T / 71 + 1.3);
    const double a = 1 - std::exp(-2.2 * std::clamp(dt, 0.0, 0.1));
    _camX += (tx - _camX) * a;
    _camY += (ty - _camY) * a;
    return {_camX, _camY};
}

QPointF IslandRenderer::_islandBob(double t) {
    const double T = kIslandTau * t;
    return {1.8 * std::sin(T / 13 + 2), 5 * std::sin(T / 9.5) + 1.6 * std::sin(T / 4.3 + 0.7)};
}

void IslandRenderer::_drawHalo(IslandSurface &g, const QImage &image, double x, double y, double w, double a, double t,
                               double q) {
    // Skips a halo too faint to see, and guards the division by the image's width below.
    if (a <= 0.003 || image.isNull() || image.width() == 0) return;
    const double T = kIslandTau * t;
    const double sway = std::sin(T / 83 + 1.7 * q);
    const double h = image.height() * w / image.width();
    // Breathes between 0.8 and 1 times the given alpha. The offset q keeps the two halos from
    // pulsing and swaying in step.
    g.setAlpha(a * (0.9 + 0.1 * std::sin(T / 27 + q)));
    g.imageAt(image, x - w / 2 + 12 * sway, y - 0.44 * h, w, h);
    g.setAlpha(1);
}

void IslandRenderer::_drawComet(IslandSurface &g, const IslandReveal &rv, QPointF cam, double c, QPointF off,
                                double scale) {
    const QPointF P = rv.target.point;
    QPointF E;
    if (rv.target.layer == QLatin1String("island")) {
        // Repeats the island's own transform: growth about (960, 540), then the offset. At scale
        // 0.625 and no offset the point (1160, 640) ends at (1085, 602.5).
        E = QPointF(960 + (P.x() - 960) * scale + off.x(), 540 + (P.y() - 540) * scale + off.y());
    } else {
        const double f = rv.target.layer == QLatin1String("islet") ? 0.3 : 0.05;
        E = QPointF(P.x() + cam.x() * f, P.y() + cam.y() * f);
    }
    const QPointF S(1560 + 0.07 * cam.x(), 400 + 0.07 * cam.y());
    // The control point lies 210 above the higher end, so the quadratic curve arcs upwards
    // whichever end is higher.
    const QPointF C((S.x() + E.x()) / 2 + 60, std::min(S.y(), E.y()) - 210);
    auto at = [&](double u) {
        const double v = 1 - u;
        return S * (v * v) + C * (2 * v * u) + E * (u * u);
    };
    const bool day = _look.isDay;
    const QImage &sparkle = day ? _sprites->sparkleWarm : _sprites->sparkle;
    const QImage &core = day ? _sprites->warm : _sprites->white;
    // Adding light to a bright day sky would wash out to white, so by day the comet is painted
    // over the sky in darker, warmer colours.
    const auto mode = day ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Plus;
    g.blend = mode;
    if (rv.flight > 0 && rv.flight < 1) {
        const double u = easeInOut(rv.flight);
        g.setAlpha(1);
        // The tail is 40 short pieces covering the last 0.26 of the path, drawn from the oldest to
        // the newest so that the brighter, wider ones lie on top. Near the start the positions
        // clamp to 0 and the tail collapses into a point.
        for (int v = 40; v >= 1; --v) {
            const QPointF a = at(std::max(u - 0.0065 * v, 0.0)), b = at(std::max(u - 0.0065 * (v - 1), 0.0));
            const double D = 1 - v / 41.0;
            g.strokeLine(a, b, day ? islandRgba(236, 150, 50, 0.1 * D) : islandRgba(255, 200, 120, 0.13 * D),
                         22 * D + 3, Qt::RoundCap);
            g.strokeLine(a, b, day ? islandRgba(226, 128, 30, 0.8 * D * D) : islandRgba(255, 236, 190, 0.75 * D * D),
                         5 * D + 0.8, Qt::RoundCap);
        }
        for (int i = 0; i < 10; ++i) {
            const QPointF q = at(std::max(u - 0.03 - 0.04 * i, 0.0));
            // Each ember's age comes from the clock alone, with its own offset, so embers drift
            // down, fade and start again three times a second without stored state.
            const double m = std::fmod(0.37 * i + 3 * c, 1.0);
            g.glow(core, q.x() + 14 * m * std::sin(7.1 * i), q.y() + 26 * m, 3, (1 - m) * 0.8 * (1 - i / 10.0));
        }
        const QPointF H = at(u);
        g.glow(_sprites->warm, H.x(), H.y(), 70, day ? 0.4 : 0.55);
        g.glow(core, H.x(), H.y(), 22, 1);
        g.setAlpha(0.8);
        g.imageAt(sparkle, H.x() - 24, H.y() - 24, 48, 48);
    }
    if (rv.landed) {
        // Seconds since landing. The 1.95 is the 0.4 flare plus the 1.55 flight of _updateGoal, so
        // the two places must change together.
        const double l = c - rv.start - 1.95;
        const double v = clampD(l / 0.9), w = 1 - v;
        g.glow(_sprites->warm, E.x(), E.y(), 150 * easeOut(v) + 40, (day ? 0.55 : 0.85) * w);
        g.glow(core, E.x(), E.y(), 40 * easeOut(v) + 16, 0.9 * w);
        g.setAlpha(0.28 * w * w);
        const double D = 90 * easeOut(v) + 18;
        QPainterPath ring;
        ring.addEllipse(QPointF(E.x(), E.y()), D, 0.45 * D);
        g.strokePath(ring, 2.5 * w + 0.5, QColor::fromRgba(day ? 0xFFD6781E : 0xFFFFE6AA));
        for (const IslandSpark &sp : rv.sparks) {
            const double q = clampD(l / sp.life);
            if (q >= 1) continue;
            // Fast at first, then slowing: a spark with a reach of 100 has covered 87.5 of it at
            // half its life.
            const double dist = sp.v * (1 - std::pow(1 - q, 3));
            g.setAlpha(1 - q);
            g.save();
            g.translate(E.x() + std::cos(sp.a) * dist, E.y() + 0.6 * std::sin(sp.a) * dist - 24 * q);
            g.rotate(sp.spin * q);
            const double z = sp.s * (1 - q) * (0.6 + 0.4 * std::sin(M_PI * q));
            g.imageAt(sparkle, -z, -z, 2 * z, 2 * z);
            g.restore();
        }
    }
    g.setAlpha(1);
    g.blend = QPainter::CompositionMode_SourceOver;
}

void IslandRenderer::dispose() {
    if (_disposed) return;
    // Set first, so a second call, such as the destructor's after an explicit dispose, does
    // nothing and later paints return at once. The reveal ends before the caches go, and no
    // callback is made.
    _disposed = true;
    _endReveal();
    if (_caches) _caches->disposeExcept(nullptr);
    _caches.reset();
    _starSprites.reset();
    _moonLayers.clear();
    _bonsaiImages.clear();
    _fallArt.clear();
    _scaledImages.clear();
    _sceneBuffer = QImage();
}

// Caches -----------------------------------------------------------------------

void IslandCaches::disposeExcept(const IslandCaches *keep) {
    // Pictures are compared by pointer. Resetting only drops this holder's share; the pixels are
    // freed when the last holder lets go.
    if (!keep || keep->island != island) island.reset();
    for (auto it = islets.begin(); it != islets.end(); ++it)
        if (!keep || keep->islets.value(it.key()) != it.value()) it.value().reset();
}

std::shared_ptr<IslandCaches> IslandRenderer::_buildCaches(int count, const IslandCaches *old, double scale) {
    auto out = std::make_shared<IslandCaches>();
    out->parts = count;
    out->scale = scale;
    out->state = IslandState::derive(_data, count);
    out->layout = IslandLayout::build(_geometry, out->state);
    // Kept in the same order as the layout's streams, so one index serves both lists.
    for (const StreamPlace &stream : out->layout.streams) out->streams << IslandPathRuler(smoothPath(stream.points));
    int islandParts = 0;
    // Parts come in a fixed order, so the number of island parts among the first ones identifies
    // the base picture. If a tenth part belongs to another layer and seven were on the island, the
    // key stays "i7" and the picture is reused.
    for (int i = 0; i < count && i < _data->parts.size(); ++i)
        if (partLayer(_data->parts[i]) == QLatin1String("island")) ++islandParts;
    out->keys[QStringLiteral("island")] = QStringLiteral("i") + QString::number(islandParts);
    for (const QString &id : {QStringLiteral("A"), QStringLiteral("B")})
        out->keys[id] = QLatin1String(out->state.islets.contains(id) ? "true" : "false") + QLatin1Char(':') +
                        QString::number(out->state.isletDecos.value(id).size());
    const bool sameScale = old && old->scale == scale;
    if (sameScale && old->keys.value(QStringLiteral("island")) == out->keys.value(QStringLiteral("island")) &&
        old->island)
        out->island = old->island;
    else
        out->island = std::make_shared<const IslandLayer>(_buildIsland(out->state, out->layout, scale));
    for (const QString &id : {QStringLiteral("A"), QStringLiteral("B")}) {
        // An islet absent from both caches shares its null here too.
        if (sameScale && old->keys.value(id) == out->keys.value(id))
            out->islets[id] = old->islets.value(id);
        else
            out->islets[id] = _buildIslet(id, out->state, scale);
    }
    return out;
}

std::shared_ptr<const IsletLayer> IslandRenderer::_buildIslet(const QString &id, const IslandState &state,
                                                              double scale) {
    // Null means that the islet is not there yet, which is normal; missing art throws instead, and
    // paint catches it.
    if (!state.islets.contains(id)) return nullptr;
    const IsletSpec *spec = isletSpecOf(id);
    if (!spec) return nullptr;
    auto artIt = _data->islets.constFind(spec->art);
    if (artIt == _data->islets.cend() || artIt->surface.isEmpty() || artIt->w <= 0)
        throw IslandAssetError(QStringLiteral("[Island] no islet art ") + spec->art);
    const IslandIsletArt &art = *artIt;
    const double k = spec->width / art.w;
    const IslandRows &rows = art.surface;
    // Finds the middle of the surface from its end rows and its middle row. The art is then
    // shifted to put that point on the anchor (W / 2, 120), and the wider frame leaves room for
    // decorations.
    const double cx = (rows.first().value(0) + rows.last().value(0)) / 2;
    const IslandRow &mid = rows[rows.size() / 2];
    const double cy = (mid.value(1) + mid.value(2)) / 2;
    auto layer = std::make_shared<IsletLayer>();
    const double W = spec->width * 1.6, H = art.h * k + 140;
    layer->w = W;
    layer->h = H;
    layer->anchorX = W / 2;
    layer->anchorY = 120;
    QList<PartRef> decos = state.isletDecos.value(id);
    // Trees sort last and are painted over the other decorations; the stable sort keeps the order
    // of parts within each group.
    stableSort(decos, [](const PartRef &a, const PartRef &b) {
        return a.part->s(QStringLiteral("deco")) != QStringLiteral("tree") &&
               b.part->s(QStringLiteral("deco")) == QStringLiteral("tree");
    });
    const QImage &artImage = _img(spec->art);
    layer->image = islandRecord(
        [&](IslandSurface &g) {
            g.scale(scale, scale);
            const double ox = W / 2 - cx * k, oy = 120 - cy * k;
            g.imageAt(artImage, ox, oy, art.w * k, art.h * k);
            const qsizetype n = rows.size();
            for (const PartRef &deco : decos) {
                const IslandPart &p = *deco.part;
                const double pt = p.d(QStringLiteral("t"));
                // Turns the fraction t into a surface row: with 11 rows, 0.34 gives row 3. The
                // clamp keeps a t outside 0 to 1 on the islet.
                const qsizetype row = std::clamp<qsizetype>(qsizetype(std::round(pt * double(n - 1))), 0, n - 1);
                const IslandRow &rw = rows[row];
                const double x = rw.value(0) * k + ox;
                const double y = (rw.value(1) + (rw.value(2) - rw.value(1)) * 0.55) * k + oy;
                const QString kind = p.s(QStringLiteral("deco")).value_or(QString());
                const QString v = p.s(QStringLiteral("v")).value_or(QString());
                if (kind == QLatin1String("tree")) {
                    const IslandBonsai &b = _data->bonsai;
                    QStringList all;
                    for (const IslandClump &clump : b.clumps) all << clump.key;
                    const QImage tree = _bonsaiImage(int(b.stages.size()), all, std::nullopt, true);
                    const double m = spec->width * 58 / 205 / (b.base.value(1) - b.top);
                    g.imageAt(tree, x - b.base.value(0) * m, y - b.base.value(1) * m, b.w * m, b.h * m);
                } else if (kind == QLatin1String("lantern")) {
                    // Decoration sizes are stated for an islet 205 wide and scale with it, so a
                    // lantern is 30 high there and 60 on one of 410.
                    const double h = spec->width * 30 / 205;
                    _drawSprite(g, v, false, x, y, h);
                    // The light is stored relative to the anchor, not painted into the picture,
                    // because it flickers and is drawn anew each frame.
                    if (const auto light = _geometry.lightOf(v, false, x, y, h))
                        layer->lights << IsletLayer::Light{deco.index, spec->width * 18 / 205, light->x() - W / 2,
                                                           light->y() - 120, false};
                } else if (kind == QLatin1String("crystal")) {
                    const double h = spec->width * 26 / 205;
                    _drawSprite(g, v, false, x, y, h);
                    layer->lights << IsletLayer::Light{deco.index, spec->width * 22 / 205, x - W / 2, y - h / 2 - 120,
                                                       true};
                } else if (kind == QLatin1String("bush")) {
                    _drawSprite(g, v, true, x, y, spec->width * 26 / 205);
                }
            }
            if (spec->haze > 0) {
                // Tints only where something is already painted, so the transparent surroundings
                // stay clear.
                g.blend = QPainter::CompositionMode_SourceAtop;
                g.fillRect(QRectF(0, 0, W, H), IslandLook::rgb(_look.isletHaze, spec->haze));
                g.blend = QPainter::CompositionMode_SourceOver;
            }
        },
        W * scale, H * scale);
    ++_recordings.islets[id];
    return layer;
}

void IslandRenderer::_retire(const std::shared_ptr<IslandCaches> &old) {
    if (!old) return;
    // Pictures shared with the current caches must survive, and if old is itself current nothing
    // may be dropped.
    if (!_caches)
        old->disposeExcept(nullptr);
    else if (old != _caches)
        old->disposeExcept(_caches.get());
}

// Reveal -------------------------------------------------------------------------

bool IslandRenderer::requestGoal() {
    // Only leaves a mark: the next paint has the clock and the caches that a start needs. Several
    // requests before that frame count as one.
    _goalRequested = true;
    return true;
}

bool IslandRenderer::startGoal(double clock) {
    const int limit = std::min<int>(kMaxParts, int(_data->parts.size()));
    // Refuses while a reveal runs, before the first paint has built caches, and when no part is
    // left to show.
    if (_reveal || !_caches || _parts >= limit) return false;
    std::shared_ptr<IslandCaches> old = _caches;
    // Built before any member changes, so if it throws, the count and the current caches stay as
    // they were. Passing the old caches lets unchanged pictures be shared.
    std::shared_ptr<IslandCaches> next = _buildCaches(_parts + 1, old.get(), old->scale);
    IslandReveal rv;
    // Parts count from 0, so with 12 shown the new one has index 12, and the count then becomes
    // 13.
    rv.index = _parts;
    rv.part = _data->parts[_parts];
    rv.from = old;
    rv.layer = partLayer(rv.part);
    static const QSet<QString> smallKinds{
        QStringLiteral("tuft"),    QStringLiteral("flower"),  QStringLiteral("bush"),
        QStringLiteral("boulder"), QStringLiteral("lantern"), QStringLiteral("meadow"),
        QStringLiteral("hang"),    QStringLiteral("face"),    QStringLiteral("path")};
    rv.small = smallKinds.contains(rv.part.k());
    rv.start = clock;
    rv.fromGrow = old->state.growScale;
    rv.toGrow = next->state.growScale;
    rv.target = islandTargetOf(_geometry, rv.index, next->layout);
    _reveal = std::move(rv);
    _caches = std::move(next);
    ++_parts;
    return true;
}

// Sets the reveal from its age alone: the flare rises until 0.4 s and fades by 1.0, the flight
// runs from 0.4 to 1.95, the part grows until 3.1, and the reveal finishes at 3.45.
void IslandRenderer::_updateGoal(bool reducedMotion, double clock) {
    if (!_reveal) return;
    IslandReveal &rv = *_reveal;
    const double t = clock - rv.start;
    if (reducedMotion) {
        const double k = clampD(t / 0.6);
        rv.glow = 0;
        rv.fade = rv.progress = k;
        if (!rv.landed) {
            // Set before the callback, so a landing is reported once.
            rv.landed = true;
            if (onLanded) onLanded();
        }
        // The callback may have dropped the reveal, for example through setParts, which leaves rv
        // dangling. That is why _reveal is tested again and only the local k is used.
        if (_reveal && k >= 1) _finishReveal();
        return;
    }
    if (t < 0.4) {
        const double u = std::max(0.0, t / 0.4);
        rv.glow = u * u * (3 - 2 * u);
    } else {
        rv.glow = std::max(0.0, 1 - (t - 0.4) / 0.6);
    }
    rv.flight = clampD((t - 0.4) / 1.55);
    const double l = t - 1.95;
    rv.progress = rv.fade = clampD(l / 1.15);
    if (l >= 0 && !rv.landed) {
        rv.landed = true;
        // Seeded by the part's index, so the same part throws the same sparks each time. The order
        // of the five draws is part of that result.
        Mulberry32 rnd(std::uint32_t(rv.index * 17 + 3));
        for (int i = 0; i < 16; ++i) {
            IslandSpark sp;
            const double r1 = rnd(), r2 = rnd(), r3 = rnd(), r4 = rnd(), r5 = rnd();
            sp.a = r1 * kIslandTau;
            sp.v = r2 * 110 + 40;
            sp.s = r3 * 9 + 5;
            sp.life = r4 * 0.6 + 0.7;
            sp.spin = (r5 - 0.5) * 4;
            rv.sparks << sp;
        }
        if (onLanded) onLanded();
    }
    // The wait of 1.5 s outlasts both the growth of 1.15 s and the longest spark life, just under
    // 1.3 s.
    if (_reveal && l >= 1.5) _finishReveal();
}

void IslandRenderer::_finishReveal() {
    // The reveal is gone before the callback runs, so the listener may start the next one at once.
    _endReveal();
    if (onRevealDone) onRevealDone();
}

void IslandRenderer::_endReveal() {
    if (!_reveal) return;
    // Taken out before the reset destroys the reveal, so that its pictures can still be compared
    // with the current caches.
    std::shared_ptr<IslandCaches> from = std::move(_reveal->from);
    _reveal.reset();
    _retire(from);
}

double IslandRenderer::revealOf(int i) const {
    // Tested first, because the revealed part is already counted in the caches and would otherwise
    // read as fully present.
    if (_reveal && i == _reveal->index) return _reveal->progress;
    return _caches && i < _caches->parts ? 1.0 : 0.0;
}

double IslandRenderer::_revealPart(const QString &kind, const QString &id) const {
    if (_reveal && _reveal->part.k() == kind && _reveal->part.s(QStringLiteral("id")).value_or(QString()) == id)
        return _reveal->progress;
    return 1;
}

void IslandRenderer::setParts(int n) {
    n = std::clamp(n, 0, kMaxParts);
    // The same count still goes on if a reveal is running, so the call always ends in the still
    // picture of n parts. Before the first paint only the count is stored.
    if (n == _parts && !_reveal) return;
    _parts = n;
    _endReveal();
    if (!_caches) return;
    std::shared_ptr<IslandCaches> previous = _caches;
    _caches = _buildCaches(n, previous.get(), previous->scale);
    previous->disposeExcept(_caches.get());
}

}  // namespace quillory
