// The island's still picture: rock, greening, light, roots, sprites, stones,
// stream beds, pond, and the depth-sorted ground with the tree.
#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

#include "features/goal/island/island_images.h"
#include "features/goal/ui/island/island_renderer.h"

namespace quillory {

namespace {

// Scene area that the island picture covers: x 160 to 1760, y 20 to 1120. It sets the recorded
// image's size and travels with it as the layer's rect, so both change together; drawing beyond it
// is lost.
constexpr QRectF kIslandRect(160, 20, 1600, 1100);

// Colours and stops pair up by index, and the longer list's surplus is ignored, so a look with
// fewer colours than stops still gives a gradient.
QLinearGradient linear(QPointF a, QPointF b, const QList<QColor> &colours, const QList<double> &stops) {
    QLinearGradient out(a, b);
    for (qsizetype i = 0; i < colours.size() && i < stops.size(); ++i) out.setColorAt(stops[i], colours[i]);
    return out;
}
// Spreads the colours evenly: three get stops 0, 0.5 and 1. A single colour takes stop 0, which
// avoids dividing by zero.
QLinearGradient linear(QPointF a, QPointF b, const QList<QColor> &colours) {
    QList<double> stops;
    for (qsizetype i = 0; i < colours.size(); ++i)
        stops << (colours.size() == 1 ? 0.0 : double(i) / (colours.size() - 1));
    return linear(a, b, colours, stops);
}
QColor white(double a) {
    return islandRgba(255, 255, 255, a);
}

// Points are offsets from the meadow's centre in units of its radii, so 0.97 ends just inside the
// rim at whatever size the island has. The field full is the number of parts at which the path has
// its whole set of stones.
struct PathLine {
    const char *name;
    int full;
    IslandRows points;
};
const QList<PathLine> &pathLines() {
    static const QList<PathLine> lines{
        {"main", 8, {{0.06, 0.95}, {0.1, 0.72}, {0.02, 0.5}, {0.08, 0.28}, {0.05, 0.08}}},
        {"right", 7, {{0.16, -0.1}, {0.42, -0.3}, {0.66, -0.18}, {0.86, 0.02}, {0.97, 0.1}}},
        {"left", 7, {{-0.14, -0.22}, {-0.42, -0.42}, {-0.66, -0.36}, {-0.86, -0.22}, {-0.97, -0.16}}}};
    return lines;
}

}  // namespace

// Grows with the square of the patch count, so early patches add little: 10 patches give 0.25 ×
// 0.92 = 0.23 and 20 give 0.92. From 21 on the cap of 1 holds.
double IslandRenderer::greening(int patches) {
    const double p = patches / 20.0;
    return std::min(1.0, p * p * 0.92);
}

// The extra 0.6 makes a first part show clearly: 1 of 8 gives 1.6 / 8 × 22 = 4.4, so 4 stones. The
// cap keeps a full or overfull path at 22, the number of places _drawPathStones divides a path
// into.
int IslandRenderer::pathStoneCount(int parts, int fullCount) {
    if (parts <= 0 || fullCount <= 0) return 0;
    const double d = std::min((parts + 0.6) / fullCount, 1.0);
    return int(std::round(22 * d));
}

// Paints back to front into one image, with scale as pixels per scene unit. The order of the steps
// is the stacking order, and the saveLayer and restore calls must stay paired, because the blend
// modes inside act on whichever layer is open.
IslandLayer IslandRenderer::_buildIsland(const IslandState &state, const IslandLayout &layout, double scale) {
    const IslandData &d = *_data;
    const double G = state.growScale;
    const double k = _geometry.scale();
    const double grx = _geometry.rx(), gry = _geometry.ry();
    const IslandMeadow &md = _geometry.md();
    QImage image = islandRecord(
        [&](IslandSurface &g) {
            g.scale(scale, scale);
            // After this, scene point (160, 20) falls on pixel (0, 0), and what follows can use
            // plain scene coordinates.
            g.translate(-kIslandRect.left(), -kIslandRect.top());
            // 1. The underside lobes, under the rock's upper edge.
            for (const LobePlace &lobe : layout.lobes) {
                g.save();
                g.translate(lobe.x, lobe.y);
                // The origin is already at the lobe's top centre, so the mirror turns the picture
                // in place.
                if (lobe.ref.part && lobe.ref.part->isTrue(QStringLiteral("f"))) g.scale(-1, 1);
                g.imageAt(_sprites->tip, -lobe.size / 2, 0, lobe.size, lobe.size * 323 / 352);
                g.restore();
            }
            // 2–3. The rock, composed in a layer of its own.
            const double left = 960 - md.cx * k * G, top = 540 - md.cy * k * G;
            const double W = 1040 * G, H = d.h * k * G;
            const QRectF rect(left, top, W, H);
            g.save();
            g.clipRect(rect);
            // The rock gets its own layer so that the later SourceAtop fills see only its pixels.
            // Drawn straight onto the picture, they would tint the lobes behind it too.
            g.saveLayer(1);
            g.imageAt(_img(QStringLiteral("island_bare")), left, top, W, H);
            // 4. The meadow greens through a soft mask.
            if (!state.patches.isEmpty()) {
                // Two nested layers: this one takes the green picture, the next one the mask.
                // Closing the mask with DestinationIn keeps the green only where the mask has
                // alpha.
                g.saveLayer(1);
                g.imageAt(_img(QStringLiteral("island")), left, top, W, H);
                g.saveLayer(1, QPainter::CompositionMode_DestinationIn);
                g.save();
                g.translate(left, top);
                const double a = std::pow(state.patches.size() / 20.0, 2) * 0.92;
                // A thin veil over the whole rock besides the blobs. Two patches give 0.0092 and
                // are skipped; three give about 0.02 and are drawn.
                if (a > 0.01) g.fillRect(QRectF(0, 0, W, H), white(a));
                for (const PartRef &patch : state.patches) {
                    const IslandPart &p = *patch.part;
                    const double u = p.d(QStringLiteral("u")), w = p.d(QStringLiteral("w"));
                    const double r = p.d(QStringLiteral("r"));
                    // Seeding from the patch's own index gives it the same blobs at each rebuild,
                    // whatever other patches exist. Changing the number or order of the draws
                    // below would reshape meadows already grown.
                    Mulberry32 rnd(std::uint32_t(patch.index * 13 + 5));
                    const double cx = (md.cx + u * md.rx) * k * G, cy = (md.cy + w * md.ry) * k * G;
                    for (int b = 0; b < 7; ++b) {
                        const double e1 = rnd(), e2 = rnd(), e3 = rnd();
                        g.save();
                        // Each blob's centre strays up to 0.45 of the patch radius either way, so
                        // the seven overlap into one ragged spot.
                        g.translate(cx + (e1 - 0.5) * r * grx * G * 0.9, cy + (e2 - 0.5) * r * gry * G * 0.9);
                        // Squashes the circle towards the meadow's own proportions, so that the
                        // blob seems to lie on the ground.
                        g.scale(1, gry / grx * 1.45);
                        const double R = grx * r * G * (0.45 + 0.4 * e3);
                        // A patch with no radius would give a gradient of zero size, so it is
                        // passed over.
                        if (R > 0) {
                            QRadialGradient blob(QPointF(0, 0), R);
                            blob.setColorAt(0, white(1));
                            blob.setColorAt(0.55, white(0.85));
                            blob.setColorAt(1, white(0));
                            g.fillCircle(0, 0, R, blob);
                        }
                        g.restore();
                    }
                }
                // Undoes only the move to the rock's corner; the next restore is the one that
                // closes the mask layer.
                g.restore();
                g.restore();  // the mask cuts the green layer down
                if (_look.islandTint) {
                    // Must come after the mask has cut the green: SourceAtop then colours just the
                    // green that is left and not the bare rock.
                    g.blend = QPainter::CompositionMode_SourceAtop;
                    g.fillRect(rect, *_look.islandTint);
                    g.blend = QPainter::CompositionMode_SourceOver;
                }
                g.restore();
            }
            // 5. Light and shade, only on the rock already drawn.
            g.blend = QPainter::CompositionMode_SourceAtop;
            // Scene height of the meadow's lower edge, taken as a fraction of the picture's
            // height; the underside light fades upward to this line.
            const double meadowLow = top + (md.cy + md.ry) / d.h * H;
            // The fill reaches a whole picture height below the rock, but the clip ends it at the
            // rock's rectangle. The gradient runs upward, so its stop 0 is the bottom edge.
            g.fillRect(QRectF(left, meadowLow, W, top + 2 * H - meadowLow),
                       linear(QPointF(0, top + H), QPointF(0, meadowLow), _look.undersideLight, {0, 0.45, 1}));
            g.fillRect(rect, linear(QPointF(left, 0), QPointF(left + W, 0), _look.sideLight, {0, 0.55, 0.85, 1}));
            g.blend = QPainter::CompositionMode_SourceOver;
            g.restore();  // the island layer
            g.restore();  // its clip
            // 6. Roots.
            for (const RootsPlace &roots : layout.rootsPlaces) {
                const IslandPart &p = *roots.ref.part;
                // Roots lengthen more slowly than the island: at a growth of 0.5 they already have
                // 0.875 of their full length.
                _drawRoots(g, p.i(QStringLiteral("n")), roots.ref.index, roots.x, roots.y,
                           p.d(QStringLiteral("s")) * (0.25 * G + 0.75));
            }
            // 7. Sprites below the rim and on the cliff.
            for (const PlacedItem &item : layout.items) {
                // Only these two kinds are drawn here, so that the stones, water and ground items
                // cover them. The others wait for the depth list below, whose test must stay the
                // exact opposite of this one.
                if (item.k != QLatin1String("hang") && item.k != QLatin1String("face")) continue;
                const auto v = item.ref.part->s(QStringLiteral("v"));
                if (!v) throw IslandAssetError(QStringLiteral("[Island] a sprite part without v"));
                _drawSprite(g, *v, item.flip, item.x, item.y, item.size, item.k == QLatin1String("hang"));
            }
            // 8–10. Stones, stream beds, pond.
            _drawPathStones(g, state, G);
            for (const StreamPlace &stream : layout.streams) _drawStreamBed(g, stream, G);
            if (layout.pond) _drawPond(g, *layout.pond);
            // 11–13. The ground by depth; the tree stands just behind what is at its foot.
            QList<std::pair<double, const PlacedItem *>> ground;
            for (const PlacedItem &item : layout.items)
                if (item.k != QLatin1String("hang") && item.k != QLatin1String("face")) ground.append({item.y, &item});
            // At stage 0 the tree is left out, and its perched birds with it, since _drawTree
            // paints both. The half unit keeps the tree from tying with an item at exactly its own
            // y.
            if (state.trunkStage > 0) ground.append({layout.tree.y + 0.5, nullptr});
            stableSort(ground, [](const auto &a, const auto &b) { return a.first > b.first; });
            for (const auto &[key, item] : ground) {
                if (item)
                    _drawItem(g, *item);
                else
                    _drawTree(g, layout);
            }
        },
        kIslandRect.width() * scale, kIslandRect.height() * scale);
    ++_recordings.island;
    return {std::move(image), kIslandRect};
}

// Path lights are drawn from shapes and need no sprite name; other kinds must carry v or the call
// throws. The island picture calls this without opacity, while _drawIslandBody passes one to fade
// in a new item.
void IslandRenderer::_drawItem(IslandSurface &g, const PlacedItem &item, std::optional<double> opacity) {
    if (item.k == QLatin1String("path")) {
        _drawPathLight(g, opacity, item.x, item.y, item.size);
        return;
    }
    const auto v = item.ref.part ? item.ref.part->s(QStringLiteral("v")) : std::nullopt;
    if (!v) throw IslandAssetError(QStringLiteral("[Island] a sprite part without v"));
    _drawSprite(g, *v, item.flip, item.x, item.y, item.size, item.hanging, opacity);
}

// Places the sprite by its foot, so that point lands on (x, y) and size is the drawn height. A 50
// by 100 source with foot (25, 90) at size 20 has f = 0.2 and fills the box from (-5, -18), 10
// wide and 20 high.
void IslandRenderer::_drawSprite(IslandSurface &g, const QString &name, bool flip, double x, double y, double size,
                                 bool hanging, std::optional<double> opacity) {
    const auto [family, sprite] = _geometry.spriteRef(name);
    const double sx = sprite->rect.value(0), sy = sprite->rect.value(1);
    const double sw = sprite->rect.value(2), sh = sprite->rect.value(3);
    // Also catches a rect with too few numbers, since value() then yields 0, and guards the
    // division below.
    if (sh <= 0) return;
    const double fx = sprite->foot.value(0), fy = sprite->foot.value(1);
    const double f = size / sh;
    g.save();
    // Multiplied in, not set, so that a fade already active on the surface still counts.
    if (opacity) g.setAlpha(g.alpha() * *opacity);
    g.translate(x, y);
    // Both mirrors turn about the foot, so a hanging sprite grows downward from the same point on
    // which an upright one stands.
    g.scale(flip ? -1 : 1, hanging ? -1 : 1);
    g.image(_img(family), QRectF(sx, sy, sw, sh), QRectF(-fx * f, -fy * f, sw * f, sh * f));
    g.restore();
}

void IslandRenderer::_drawPathLight(IslandSurface &g, std::optional<double> opacity, double x, double y, double size) {
    // The lamp is designed 13 units high, with its base at y. At size 26 u is 2, the post is 14
    // high and the light's centre sits 19 above the ground.
    const double u = size / 13;
    g.save();
    if (opacity) g.setAlpha(g.alpha() * *opacity);
    g.fillEllipse(x, y + 1, 6 * u, 2.2 * u, _look.lampShadow);
    QPainterPath post;
    post.moveTo(x - 3.2 * u, y);
    post.lineTo(x - 2.4 * u, y - 7 * u);
    post.lineTo(x + 2.4 * u, y - 7 * u);
    post.lineTo(x + 3.2 * u, y);
    post.closeSubpath();
    g.fillPath(post, linear(QPointF(x - 4 * u, 0), QPointF(x + 4 * u, 0), _look.lampPost));
    g.fillCircle(x, y - 9.5 * u, 2.6 * u, _look.lampLight);
    g.fillCircle(x + 0.5 * u, y - 10 * u, 1.1 * u, _look.lampCore);
    g.restore();
}

// Shadow, tree, birds, in that order, so the birds sit in front of the leaves. The offset by
// b.base puts the trunk's foot on (T.x, T.y) at any scale.
void IslandRenderer::_drawTree(IslandSurface &g, const IslandLayout &layout) {
    const TreePlace &T = layout.tree;
    const double s = T.scale;
    const IslandBonsai &b = _data->bonsai;
    g.fillEllipse(T.x, T.y + 1, 200 * s, 18 * s, _look.treeShadow);
    const QImage tree = _bonsaiImage(T.stage, T.clumps, T.leader, false);
    g.imageAt(tree, T.x - b.base.value(0) * s, T.y - b.base.value(1) * s, b.w * s, b.h * s);
    for (const Perched &bird : layout.perched) _drawBird(g, bird.flip, true, bird.x, bird.y, bird.scale * 6, 0);
}

// Composes trunk and clumps once and keeps the result in a list ordered by last use. A hit moves
// to the front; a miss is recorded, put in front, and the oldest entries fall off the back.
QImage IslandRenderer::_bonsaiImage(int stage, const QStringList &clumps, const std::optional<LeaderPose> &pose,
                                    bool noPose) {
    QString key = QString::number(stage) + QLatin1Char('|') + clumps.join(QLatin1Char(',')) + QLatin1Char('|');
    if (pose)
        key += QString::number(pose->dx, 'f', 1) + QLatin1Char(',') + QString::number(pose->dy, 'f', 1) +
               QLatin1Char(',') + QString::number(pose->scale, 'f', 3);
    for (auto it = _bonsaiImages.begin(); it != _bonsaiImages.end(); ++it) {
        if (it->first != key) continue;
        // splice relinks the node without copying the image. Returning at once matters, as the
        // loop would otherwise go on from the list's new front.
        _bonsaiImages.splice(_bonsaiImages.begin(), _bonsaiImages, it);
        return _bonsaiImages.front().second;
    }
    const IslandBonsai &b = _data->bonsai;
    const QImage &trunk = _img(QStringLiteral("bonsai_trunk"));
    const QImage &pads = _img(QStringLiteral("bonsai_pads"));
    // Every clump is looked up before drawing, so a bad key records nothing.
    QList<const IslandClump *> found;
    for (const QString &clumpKey : clumps) found << &b.clump(clumpKey);
    QImage image = islandRecord(
        [&](IslandSurface &g) {
            // Plus sums the coverage where cut-out pieces meet: two half-covered edge pixels add
            // up to a full one, while normal blending would reach only 0.75 and leave a faint
            // seam.
            g.blend = QPainter::CompositionMode_Plus;
            // Stages build on one another: stage 3 draws pieces 0, 1 and 2. A stage beyond the
            // list draws what there is.
            for (int i = 0; i < stage && i < b.stages.size(); ++i) {
                const IslandTrunkStage &st = b.stages[i];
                const QRectF src(st.rect.value(0), st.rect.value(1), st.rect.value(2), st.rect.value(3));
                g.image(trunk, src, QRectF(st.at.value(0), st.at.value(1), src.width(), src.height()));
            }
            g.blend = QPainter::CompositionMode_SourceOver;
            // The clumps add up among themselves in a layer of their own and are then laid over
            // the trunk; without it, their colours would be added to the trunk's.
            g.saveLayer(1);
            g.blend = QPainter::CompositionMode_Plus;
            for (const IslandClump *clump : found) {
                g.save();
                if (pose && !noPose && clump->key == b.leader) {
                    // Scales the leader clump about its base and then shifts it. With base 100, dx
                    // 10 and scale 0.5, a point at 140 goes to 100 + 10 + 20 = 130.
                    g.translate(pose->baseX + pose->dx, pose->baseY + pose->dy);
                    g.scale(pose->scale, pose->scale);
                    g.translate(-pose->baseX, -pose->baseY);
                }
                const QRectF src(clump->rect.value(0), clump->rect.value(1), clump->rect.value(2),
                                 clump->rect.value(3));
                g.image(pads, src, QRectF(clump->x, clump->y, src.width(), src.height()));
                g.restore();
            }
            g.blend = QPainter::CompositionMode_SourceOver;
            g.restore();
        },
        b.w, b.h);
    ++_recordings.trees;
    _bonsaiImages.emplace_front(key, image);
    while (int(_bonsaiImages.size()) > kBonsaiCacheSize) _bonsaiImages.pop_back();
    return image;
}

// The shapes are in units of size, with the beak towards positive x until flip mirrors them. A
// perched bird has its feet at about (x, y); a flying one has its body there, and only it uses
// phase.
void IslandRenderer::_drawBird(IslandSurface &g, bool flip, bool perched, double x, double y, double size,
                               double phase) {
    const double c = size;
    g.save();
    g.translate(x, y);
    if (flip) g.scale(-1, 1);
    if (perched) {
        const QColor ink = _look.birdPerched;
        g.fillEllipse(0, -0.5 * c, 0.55 * c, 0.38 * c, ink, -0.35);
        g.fillCircle(0.46 * c, -0.98 * c, 0.26 * c, ink);
        QPainterPath beak;
        beak.moveTo(0.7 * c, -c);
        beak.lineTo(0.98 * c, -0.94 * c);
        beak.lineTo(0.7 * c, -0.9 * c);
        beak.closeSubpath();
        g.fillPath(beak, ink);
        QPainterPath tail;
        tail.moveTo(-0.4 * c, -0.36 * c);
        tail.lineTo(-1.15 * c, -0.02 * c);
        tail.lineTo(-0.95 * c, -0.18 * c);
        tail.lineTo(-0.3 * c, -0.52 * c);
        tail.closeSubpath();
        g.fillPath(tail, ink);
        g.strokeLine(QPointF(0, -0.15 * c), QPointF(0.05 * c, 0.02 * c), ink, 0.09 * c);
        g.fillEllipse(0.25 * c, -0.84 * c, 0.32 * c, 0.07 * c, _look.birdHighlight, -0.5);
    } else {
        // One sine moves tips and wing curves together. At its peak s is 0.9, with the tips 0.9 c
        // and the control points 0.61 c above the body; at its lowest the tips hang 0.9 c below
        // it.
        const double s = 0.9 * std::sin(phase);
        g.setAlpha(g.alpha() * _look.birdFlyingAlpha);
        QPainterPath wings;
        wings.moveTo(-1.6 * c, -c * s);
        wings.quadTo(-0.7 * c, -c * (0.4 * s + 0.25), 0, 0);
        wings.quadTo(0.7 * c, -c * (0.4 * s + 0.25), 1.6 * c, -c * s);
        g.strokePath(wings, 0.28 * c, _look.birdFlying, Qt::RoundCap, Qt::RoundJoin);
        g.fillEllipse(0, 0.05 * c, 0.35 * c, 0.2 * c, _look.birdFlying);
    }
    g.restore();
}

// Draws n strands 7 units apart and centred on X, so three start near -7, 0 and 7. The seed comes
// from the part's index, which keeps a root's shape the same at each rebuild.
void IslandRenderer::_drawRoots(IslandSurface &g, int n, int index, double X, double Y, double z) {
    Mulberry32 rnd(std::uint32_t(index * 7 + 3));
    g.save();
    for (int i = 0; i < n; ++i) {
        const double r1 = rnd(), r2 = rnd(), r3 = rnd(), r4 = rnd();
        const double x0 = (i - (n - 1) / 2.0) * 7 + X + (r1 - 0.5) * 6;
        const double sway = (r3 - 0.5) * 22;
        const double x1 = x0 + 0.3 * sway, x2 = x0 + sway;
        const double xe = x0 + 0.8 * sway + (r4 - 0.5) * 8;
        // Between 34 and 104 units long before z is applied.
        const double L = (r2 * 70 + 34) * z;
        for (const IslandStroke &row : _look.rootStrokes) {
            // A stroke thinner than 1 is moved slightly to the right, so it shows beside the
            // thicker ones instead of down their middle.
            const double o = row.width < 1 ? 0.8 : 0, o2 = row.width < 1 ? 0.6 : 0;
            QPainterPath strand;
            strand.moveTo(x0 + o, Y);
            strand.cubicTo(x1, Y + 0.35 * L, x2, Y + 0.7 * L, xe + o2, Y + L);
            g.strokePath(strand, row.width, row.color, Qt::RoundCap);
        }
        for (int j = 1; j <= 4; ++j) {
            // A skipped leaf uses one random number and a kept one three, so changing this chance
            // also alters the leaves and strands that follow.
            if (rnd() < 0.45) continue;
            g.save();
            const double t = j / 5.0;
            const double A = x0 + (x1 - x0) * t, B = x2 + (xe - x2) * t;
            g.translate(A + (B - A) * t, Y + t * L);
            g.rotate((rnd() - 0.5) * 2.4);
            const QColor leaf = rnd() >= 0.5 ? _look.rootLeaves.value(1) : _look.rootLeaves.value(0);
            g.fillEllipse(2.4, 0, 3.2, 1.4, leaf);
            g.restore();
        }
    }
    g.restore();
}

// Counts and checks the parts first, so an unknown path name throws before any stone is drawn;
// then lays each path's stones from its start outward.
void IslandRenderer::_drawPathStones(IslandSurface &g, const IslandState &state, double G) {
    QMap<QString, int> counts;
    for (const PartRef &ref : state.paths) {
        const QString name = ref.part->s(QStringLiteral("path")).value_or(QString());
        bool known = false;
        for (const PathLine &line : pathLines()) known = known || name == QLatin1String(line.name);
        if (!known) throw IslandAssetError(QStringLiteral("[Island] a path part on no path: ") + name);
        ++counts[name];
    }
    const double grx = _geometry.rx(), gry = _geometry.ry();
    for (const PathLine &line : pathLines()) {
        const QString name = QLatin1String(line.name);
        const int count = counts.value(name);
        if (count < 1) continue;
        // The generator restarts for each path and each stone takes four numbers. Since places do
        // not depend on N either, adding a part only appends stones and leaves the earlier ones
        // where they were.
        Mulberry32 rnd(std::uint32_t(77 * name.size()));
        const int N = pathStoneCount(count, line.full);
        for (int j = 0; j < N; ++j) {
            const QPointF p = IslandGeometry::polyPointRaw(line.points, (j + 0.5) / 22);
            const double r1 = rnd(), r2 = rnd(), r3 = rnd(), r4 = rnd();
            const double X = (p.x() + (r1 - 0.5) * 0.025) * grx * G + 960;
            const double Y = (p.y() + (r2 - 0.5) * 0.04) * gry * G + 540;
            // Stones shrink with distance: 0.86 at the meadow's far edge, 1 at the near one, 0.93
            // in the middle, times a mild factor for growth.
            const double m = ((p.y() + 1) * 0.14 / 2 + 0.86) * (0.2 * G + 0.8);
            const double a = (r3 * 5 + 7) * m, b = (r4 * 1.6 + 2.6) * m;
            g.fillEllipse(X, Y + 1.2 * m, a, b, _look.stoneShadow);
            g.fillEllipse(X, Y, a, b, linear(QPointF(X - a, Y - b), QPointF(X + a, Y + b), _look.stoneFill));
        }
    }
}

// The bed widens downstream with the square of the distance. Halfway along a full stream the
// factor is 0.75 + 0.25 × 1.55 = 1.14; it starts at 0.75 and nears 2.3.
void IslandRenderer::_drawStreamBed(IslandSurface &g, const StreamPlace &stream, double G) {
    const QList<QPointF> P = islandCatmull(stream.points);
    if (P.size() < 2) return;
    const double E = stream.full ? 2.3 : 1.4;
    const int segments = int(P.size()) - 1;
    // Each stroke style runs the whole length before the next one starts; the other nesting would
    // let a wide stroke cover the narrow one of the segment before it.
    for (const IslandStroke &row : _look.streamBed)
        for (int j = 0; j < segments; ++j) {
            const double f = double(j) / segments;
            g.strokeLine(P[j], P[j + 1], row.color, row.width * (0.3 * G + 0.7) * (0.75 + f * f * (E - 0.75)),
                         Qt::RoundCap);
        }
}

void IslandRenderer::_drawPond(IslandSurface &g, const PondPlace &pond) {
    const double x = pond.x, y = pond.y, rx = pond.rx, ry = pond.ry;
    g.fillEllipse(x, y + 1.5, rx + 4, ry + 2.6, _look.pondRim);
    g.fillEllipse(x, y, rx, ry, linear(QPointF(x, y - ry), QPointF(x, y + ry), _look.pondWater, {0, 0.6, 1}));
    g.save();
    QPainterPath water;
    water.addEllipse(QPointF(x, y), rx, ry);
    // Keeps the highlight and ripple inside the water; the rim is drawn before the clip because it
    // reaches beyond it.
    g.clipPath(water);
    g.fillEllipse(x + 0.38 * rx, y - 0.28 * ry, 0.13 * rx, 0.16 * ry, _look.pondHighlight);
    QPainterPath ripple;
    const QRectF box(x - 0.9 * rx, y + 0.2 * ry - 0.75 * ry, 1.8 * rx, 1.5 * ry);
    // Qt's angles run counter-clockwise: 0.15π..0.85π clockwise is −27°, −126°.
    ripple.arcMoveTo(box, -27);
    ripple.arcTo(box, -27, -126);
    g.strokePath(ripple, 1, _look.pondRipple);
    g.restore();
}

const QImage &IslandRenderer::_img(const QString &name) const {
    return (*_images)[name];
}

}  // namespace quillory
