// The island's code-drawn sprites on one sheet, and a laid-out fixture island
// with its places marked: items, lights, the tree, falls, bridge ends and
// reveal targets. Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QFile>
#include <QLinearGradient>
#include <QPainter>

#include "app/features/goal/island/island_fixture.h"
#include "features/goal/island/island_images.h"
#include "features/goal/island/island_layout.h"
#include "features/goal/island/island_model.h"
#include "features/goal/island/island_state.h"
#include "features/goal/ui/island/island_surface.h"
#include "support/app_test.h"
#include "support/look_check.h"

namespace quillory::test {
namespace {

// A rock of the art's size: a stone gradient with a green top and a
// rounded underside tip inside (640, 560)–(992, 883).
QImage islandLookRock() {
    return islandRecord(
        [](IslandSurface &g) {
            QPainterPath rock;
            rock.moveTo(40, 300);
            rock.quadTo(520, 160, 1000, 300);
            rock.quadTo(900, 600, 816, 860);
            rock.quadTo(560, 700, 40, 300);
            QLinearGradient stone(0, 200, 0, 880);
            stone.setColorAt(0, QColor(120, 104, 90));
            stone.setColorAt(1, QColor(60, 50, 48));
            g.fillPath(rock, stone);
            g.fillEllipse(520, 290, 420, 90, QColor(92, 160, 80));
        },
        1040, 900);
}

// The shipped art ---------------------------------------------------------------

QImage islandArtImage(const QString &look, const QString &name) {
    QImage image(QStringLiteral(":/island/") + look + QStringLiteral("/") + name + QStringLiteral(".webp"));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::shared_ptr<const IslandData> islandArtData() {
    QFile file(QStringLiteral(":/island/island.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    auto data = std::make_shared<const IslandData>(IslandData::fromBytes(file.readAll()));
    IslandData::validate(*data);
    return data;
}

void islandArtFrame(QPainter &p, QPointF at, const QList<double> &rect, const QColor &color) {
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(at.x() + rect[0], at.y() + rect[1], rect[2], rect[3]));
}

void islandArtDot(QPainter &p, QPointF at, const QColor &color, double r = 3.5) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(at, r, r);
}

// Every sheet of one look with its frames (white), feet (red), lights
// (yellow), clump centres (blue) and perches and blossom slots; the rock with
// its contour, rim line, meadow and the tip window.
QImage islandArtSheets(const IslandData &d, const QString &look) {
    QImage out(1860, 2760, QImage::Format_ARGB32_Premultiplied);
    out.fill(look == QLatin1String("day") ? QColor(150, 186, 214) : QColor(16, 24, 46));
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QPointF(0, 0), islandArtImage(look, QStringLiteral("island_bare")), QRectF(0, 0, 816, 920));
    p.drawImage(QPointF(816, 0), islandArtImage(look, QStringLiteral("island")), QRectF(816, 0, 816, 920));
    p.setPen(QPen(QColor(255, 80, 80), 2));
    for (const IslandRow &r : d.contour) islandArtDot(p, QPointF(r[0], r[1]), QColor(255, 80, 80), 2.5);
    for (const IslandRow &r : d.rimline) islandArtDot(p, QPointF(r[0], r[1]), QColor(255, 230, 80), 2.5);
    p.setPen(QPen(Qt::white, 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(d.meadow.cx, d.meadow.cy), d.meadow.rx, d.meadow.ry);
    p.setPen(QPen(QColor(80, 220, 255), 2));
    p.drawRect(QRectF(QPointF(640, 560), QPointF(992, 883)));

    double y = 940;
    const QImage trunk = islandArtImage(look, QStringLiteral("bonsai_trunk"));
    p.drawImage(QPointF(0, y), trunk);
    for (const IslandTrunkStage &s : d.bonsai.stages) islandArtFrame(p, QPointF(0, y), s.rect, Qt::white);
    y += trunk.height() + 16;
    const QImage pads = islandArtImage(look, QStringLiteral("bonsai_pads"));
    p.drawImage(QPointF(0, y), pads);
    for (const IslandClump &c : d.bonsai.clumps) {
        islandArtFrame(p, QPointF(0, y), c.rect, Qt::white);
        const QPointF o(c.rect[0] - c.x, y + c.rect[1] - c.y);  // tree-art pixels onto the sheet
        islandArtDot(p, o + QPointF(c.cx, c.cy), QColor(80, 160, 255));
        islandArtDot(p, o + QPointF(c.perch[0], c.perch[1]), QColor(255, 80, 80));
        for (const IslandRow &b : c.blossoms) islandArtDot(p, o + QPointF(b[0], b[1]), QColor(255, 150, 220), 2.5);
    }
    y += pads.height() + 16;
    for (const QString &family : IslandData::spriteFamilies()) {
        const QImage sheet = islandArtImage(look, family);
        p.drawImage(QPointF(0, y), sheet);
        const IslandSpriteFamily &sprites = d.sprites[family];
        for (const IslandSprite &s : sprites) {
            islandArtFrame(p, QPointF(0, y), s.rect, Qt::white);
            islandArtDot(p, QPointF(s.rect[0] + s.foot[0], y + s.rect[1] + s.foot[1]), QColor(255, 60, 60));
            if (s.light)
                islandArtDot(p, QPointF(s.rect[0] + (*s.light)[0], y + s.rect[1] + (*s.light)[1]),
                             QColor(255, 240, 60));
        }
        y += sheet.height() + 16;
    }
    const QImage chunks = islandArtImage(look, QStringLiteral("chunks"));
    p.drawImage(QPointF(0, y), chunks);
    for (const QList<double> &c : d.chunks) islandArtFrame(p, QPointF(0, y), c, Qt::white);
    double x = chunks.width() + 24;
    for (auto i = d.islets.cbegin(); i != d.islets.cend(); ++i) {
        p.drawImage(QPointF(x, y), islandArtImage(look, i.key()));
        for (const IslandRow &r : i->surface) {
            islandArtDot(p, QPointF(x + r[0], y + r[1]), QColor(80, 160, 255), 2);
            islandArtDot(p, QPointF(x + r[0], y + r[2]), QColor(255, 230, 80), 2);
        }
        islandArtDot(p, QPointF(x + i->tip[0], y + i->tip[1]), QColor(255, 60, 60), 5);
        x += i->w + 24;
    }
    y += 320;
    p.drawImage(QPointF(0, y), islandArtImage(look, QStringLiteral("halo_main")));
    p.drawImage(QPointF(540, y), islandArtImage(look, QStringLiteral("halo_small")));
    const QImage sky = islandArtImage(look, QStringLiteral("sky"));
    if (!sky.isNull()) p.drawImage(QRectF(820, y, 860, 484), sky);
    return out;
}

TEST(IslandArtLook, TheShippedSheetsWithTheirFramesFeetAndLights) {
    const auto data = islandArtData();
    ASSERT_TRUE(data);
    for (const QString look : {QStringLiteral("day"), QStringLiteral("night")})
        EXPECT_TRUE(isDrawn(islandArtSheets(*data, look), QStringLiteral("island-art-") + look));
}

// The tree of a layout, as the tree picture composes it: trunk stages and
// pads summed (plus), the riding leader moved and scaled about its base.
QImage islandArtTree(const IslandData &d, const TreePlace &tree, const QString &look) {
    QImage out(int(d.bonsai.w), int(d.bonsai.h), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    const QImage trunk = islandArtImage(look, QStringLiteral("bonsai_trunk"));
    for (int i = 0; i < tree.stage; ++i) {
        const IslandTrunkStage &s = d.bonsai.stages[i];
        p.drawImage(QPointF(s.at[0], s.at[1]), trunk, QRectF(s.rect[0], s.rect[1], s.rect[2], s.rect[3]));
    }
    QImage leaves(out.size(), QImage::Format_ARGB32_Premultiplied);
    leaves.fill(Qt::transparent);
    QPainter q(&leaves);
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    q.setCompositionMode(QPainter::CompositionMode_Plus);
    const QImage pads = islandArtImage(look, QStringLiteral("bonsai_pads"));
    for (const QString &key : tree.clumps) {
        const IslandClump &c = d.bonsai.clump(key);
        q.save();
        if (tree.leader && key == d.bonsai.leader) {
            q.translate(tree.leader->baseX + tree.leader->dx, tree.leader->baseY + tree.leader->dy);
            q.scale(tree.leader->scale, tree.leader->scale);
            q.translate(-tree.leader->baseX, -tree.leader->baseY);
        }
        q.drawImage(QPointF(c.x, c.y), pads, QRectF(c.rect[0], c.rect[1], c.rect[2], c.rect[3]));
        q.restore();
    }
    q.end();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, leaves);
    return out;
}

void islandArtSprite(QPainter &p, const IslandGeometry &g, const QString &look, const QString &name, bool flip,
                     double x, double y, double size, bool hanging) {
    const auto [family, sprite] = g.spriteRef(name);
    const double f = size / sprite->rect[3];
    p.save();
    p.translate(x, y);
    p.scale(flip ? -1 : 1, hanging ? -1 : 1);
    const QList<double> &r = sprite->rect;
    p.drawImage(QRectF(-sprite->foot[0] * f, -sprite->foot[1] * f, r[2] * f, r[3] * f), islandArtImage(look, family),
                QRectF(r[0], r[1], r[2], r[3]));
    p.restore();
}

// The first n parts laid out over the art: the rock greened by its patches,
// lobes, islets with their decorations, chunks, the tree and the sprites in
// depth order, then marks: item feet (red), glows (orange), falls (blue), bridge ends (brown),
// birds (black), blossoms (pink) and reveal targets (white crosses).
QImage islandArtLayout(const std::shared_ptr<const IslandData> &data, int n) {
    const IslandData &d = *data;
    const QString look = QStringLiteral("day");
    const IslandGeometry g(data);
    const IslandState st = IslandState::derive(data, n);
    const IslandLayout l = IslandLayout::build(g, st);
    const double G = st.growScale, k = g.scale();
    QImage out(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, 1920, 1080), islandArtImage(look, QStringLiteral("sky")));
    const QImage halo = islandArtImage(look, QStringLiteral("halo_main"));
    const double hw = (0.4 * G + 0.6) * 1060, hh = halo.height() * hw / halo.width();
    p.drawImage(QRectF(960 - hw / 2, IslandGeometry::haloY(G) - 0.44 * hh, hw, hh), halo);

    for (const IsletSpec &spec : isletSpecs()) {
        if (!st.islets.contains(spec.id)) continue;
        const IsletSurface s = g.isletSurface(spec.id);
        const QPointF o(spec.x, spec.y);
        p.drawImage(QRectF(o.x() - s.midX * s.scale, o.y() - s.midY * s.scale, s.art->w * s.scale, s.art->h * s.scale),
                    islandArtImage(look, spec.art));
        for (const PartRef &r : st.isletDecos.value(spec.id)) {
            const QPointF at = g.isletRimPoint(spec.id, o, r.part->d(QStringLiteral("t")));
            const QString v = r.part->s(QStringLiteral("v")).value_or(QString());
            islandArtSprite(p, g, look, v, false, at.x(), at.y(), IslandGeometry::spriteH(v) * 0.6, false);
        }
    }
    const IslandSprites sprites(islandArtImage(look, QStringLiteral("island")));
    for (const LobePlace &lobe : l.lobes) {
        p.save();
        p.translate(lobe.x, lobe.y);
        if (lobe.ref.part->isTrue(QStringLiteral("f"))) p.scale(-1, 1);
        p.drawImage(QRectF(-lobe.size / 2, 0, lobe.size, lobe.size * 323 / 352), sprites.tip);
        p.restore();
    }
    const QRectF rock(960 - d.meadow.cx * k * G, 540 - d.meadow.cy * k * G, 1040 * G, d.h * k * G);
    p.drawImage(rock, islandArtImage(look, QStringLiteral("island_bare")));
    if (!st.patches.isEmpty()) {
        p.setOpacity(std::min(1.0, 0.35 + std::pow(st.patches.size() / 20.0, 2) * 0.92));
        p.drawImage(rock, islandArtImage(look, QStringLiteral("island")));
        p.setOpacity(1);
    }
    for (const StreamPlace &s : l.streams) {
        QPainterPath path;
        const QList<QPointF> curve = islandCatmull(s.points);
        path.moveTo(curve.first());
        for (const QPointF &q : curve) path.lineTo(q);
        p.strokePath(path, QPen(QColor(110, 190, 230), s.full ? 7 : 4, Qt::SolidLine, Qt::RoundCap));
    }
    if (l.pond) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 170, 215));
        p.drawEllipse(QPointF(l.pond->x, l.pond->y), l.pond->rx, l.pond->ry);
    }
    for (const PlacedItem &i : l.items) {
        if (i.k == QLatin1String("hang") || i.k == QLatin1String("face"))
            islandArtSprite(p, g, look, i.ref.part->s(QStringLiteral("v")).value_or(QString()), i.flip, i.x, i.y,
                            i.size, i.hanging);
    }
    QList<std::pair<double, const PlacedItem *>> depth;
    for (const PlacedItem &i : l.items)
        if (i.k != QLatin1String("hang") && i.k != QLatin1String("face")) depth.append({i.y, &i});
    if (l.tree.stage > 0) depth.append({l.tree.y + 0.5, nullptr});
    stableSort(depth, [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[key, item] : depth) {
        if (!item) {
            const QImage tree = islandArtTree(d, l.tree, look);
            const double s = l.tree.scale;
            p.drawImage(QRectF(l.tree.x - d.bonsai.base[0] * s, l.tree.y - d.bonsai.base[1] * s, d.bonsai.w * s,
                               d.bonsai.h * s),
                        tree);
        } else if (item->k == QLatin1String("path")) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(120, 110, 100));
            p.drawRect(QRectF(item->x - 2, item->y - item->size * 0.6, 4, item->size * 0.6));
            islandArtDot(p, QPointF(item->x, item->y - item->size * 0.7), QColor(255, 220, 140), 3);
        } else {
            islandArtSprite(p, g, look, item->ref.part->s(QStringLiteral("v")).value_or(QString()), item->flip, item->x,
                            item->y, item->size, false);
        }
    }
    for (const DebrisPlace &c : l.debrisPlaces) {
        const QList<double> r = d.chunks.value(c.ref.part->s(QStringLiteral("v")).value_or(QString()));
        const double h = c.size * r[3] / r[2];
        p.drawImage(QRectF(c.x - c.size / 2, c.y - h / 2, c.size, h), islandArtImage(look, QStringLiteral("chunks")),
                    QRectF(r[0], r[1], r[2], r[3]));
    }
    p.setPen(Qt::NoPen);
    for (const Glow &glow : l.glows) {
        p.setBrush(QColor(255, 170, 60, 70));
        p.drawEllipse(QPointF(glow.x, glow.y), glow.radius, glow.radius);
    }
    for (const FallPlace &f : l.falls) {
        p.setBrush(QColor(200, 240, 255, 150));
        p.drawRect(QRectF(f.x - f.width / 2, f.top, f.width, f.bottom - f.top));
    }
    for (const PlacedItem &i : l.items) islandArtDot(p, QPointF(i.x, i.y), QColor(255, 60, 60), 2);
    for (const Blossom &b : l.blossoms) islandArtDot(p, QPointF(b.x, b.y), QColor(255, 150, 210), 3);
    for (const Perched &b : l.perched) islandArtDot(p, QPointF(b.x, b.y), QColor(20, 20, 30), 4);
    for (const QPointF &end : {l.bridgeA, l.bridgeB}) islandArtDot(p, end, QColor(150, 96, 60), 7);
    islandArtDot(p, QPointF(l.tree.x, l.tree.y), QColor(120, 70, 40), 5);
    p.setPen(QPen(Qt::white, 1.5));
    for (const QPointF &t : l.targets) {
        p.drawLine(t - QPointF(5, 5), t + QPointF(5, 5));
        p.drawLine(t - QPointF(5, -5), t + QPointF(5, -5));
    }
    return out;
}

TEST(IslandArtLook, TheShippedIslandLaidOutAtThirtyAHundredFiftyAndThreeHundredParts) {
    const auto data = islandArtData();
    ASSERT_TRUE(data);
    for (int n : {30, 150, 300})
        EXPECT_TRUE(isDrawn(islandArtLayout(data, n), QStringLiteral("island-layout-%1").arg(n)));
}

TEST(IslandArtLook, TheSpritesDrawnInCode) {
    const QImage shipped = islandArtImage(QStringLiteral("day"), QStringLiteral("island"));
    const IslandSprites s(shipped.isNull() ? islandLookRock() : shipped);
    const QImage sheet = islandRecord(
        [&](IslandSurface &g) {
            g.fillRect(QRectF(0, 0, 1200, 600), QColor(12, 20, 40));
            double x = 16;
            for (const QImage *image : {&s.white, &s.soft, &s.warm, &s.pool, &s.teal, &s.mist}) {
                g.imageAt(*image, x, 16, 128, 128);
                x += 144;
            }
            x = 16;
            for (const QImage *image : {&s.fly, &s.blossom, &s.gold, &s.sparkle, &s.sparkleWarm}) {
                g.imageAt(*image, x, 160, 64, 64);
                x += 80;
            }
            g.imageAt(s.spike, 16, 240, 512, 24);
            g.imageAt(s.tip, 16, 272, 352, 323);
            // The streak twice, one copy under the other: no seam between them.
            g.imageAt(s.streak, 400, 80, 32, 256);
            g.imageAt(s.streak, 400, 336, 32, 256);
        },
        1200, 600);
    EXPECT_TRUE(isDrawn(sheet, QStringLiteral("island-sprites")));
}

TEST(IslandArtLook, AFixtureIslandWithItsPlacesMarked) {
    nlohmann::ordered_json doc = islandFixtureJson();
    doc["parts"] = nlohmann::ordered_json::parse(R"([
        {"k": "trunk", "stage": 3}, {"k": "pad", "clump": "a"}, {"k": "pad", "clump": "b"},
        {"k": "tuft", "u": 0.1, "w": 0.2, "v": "flora3"}, {"k": "lantern", "u": -0.4, "w": 0.5, "v": "lanternA4"},
        {"k": "path", "path": "main", "u": 0.06, "w": 0.9}, {"k": "blossom", "n": 2},
        {"k": "stream", "id": "S1", "stage": 2}, {"k": "fall", "id": "F1", "level": 3}, {"k": "pond"},
        {"k": "bird", "flock": 3}, {"k": "grow", "n": 6, "u": 0.5, "w": 0.3}
    ])");
    const auto data = islandFixtureData(doc);
    const IslandGeometry geometry(data);
    const IslandState state = IslandState::derive(data, 12);
    const IslandLayout l = IslandLayout::build(geometry, state);
    const QImage picture = islandRecord(
        [&](IslandSurface &g) {
            g.fillRect(QRectF(0, 0, 1920, 1080), QColor(20, 30, 56));
            g.fillEllipse(960, 540, geometry.rx() * state.growScale, geometry.ry() * state.growScale,
                          QColor(70, 130, 70));
            for (const StreamPlace &s : l.streams) {
                QPainterPath path;
                const QList<QPointF> curve = islandCatmull(s.points);
                path.moveTo(curve.first());
                for (const QPointF &p : curve) path.lineTo(p);
                g.strokePath(path, 5, QColor(90, 180, 220), Qt::RoundCap);
            }
            for (const FallPlace &f : l.falls)
                g.fillRect(QRectF(f.x - f.width / 2, f.top, f.width, f.bottom - f.top), QColor(200, 240, 255, 180));
            if (l.pond) g.fillEllipse(l.pond->x, l.pond->y, l.pond->rx, l.pond->ry, QColor(60, 140, 190));
            for (const PlacedItem &i : l.items)
                g.fillRect(QRectF(i.x - 4, i.y - i.size, 8, i.size), QColor(230, 200, 120));
            g.blend = QPainter::CompositionMode_Plus;
            for (const Glow &glow : l.glows) g.fillCircle(glow.x, glow.y, glow.radius, QColor(255, 200, 120, 90));
            g.blend = QPainter::CompositionMode_SourceOver;
            g.fillCircle(l.tree.x, l.tree.y, 6, QColor(120, 80, 50));
            for (const Blossom &b : l.blossoms) g.fillCircle(b.x, b.y, 4, QColor(255, 170, 210));
            for (const Perched &p : l.perched) g.fillCircle(p.x, p.y, 5, QColor(20, 20, 30));
            for (const QPointF &end : {l.bridgeA, l.bridgeB}) g.fillCircle(end.x(), end.y(), 8, QColor(160, 110, 70));
            for (const QPointF &t : l.targets) g.strokeLine(t - QPointF(6, 6), t + QPointF(6, 6), Qt::white, 2);
        },
        1920, 1080);
    EXPECT_TRUE(isDrawn(picture, QStringLiteral("island-layout-fixture")));
}

}  // namespace
}  // namespace quillory::test
