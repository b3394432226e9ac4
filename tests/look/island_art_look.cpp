// The island's code-drawn sprites on one sheet, and a laid-out fixture island
// with its places marked: items, lights, the tree, falls, bridge ends and
// reveal targets. Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QLinearGradient>

#include "app/features/goal/island/island_fixture.h"
#include "features/productivity/goal/island/island_images.h"
#include "features/productivity/goal/island/island_layout.h"
#include "features/productivity/goal/island/island_model.h"
#include "features/productivity/goal/island/island_state.h"
#include "features/productivity/goal/island/island_surface.h"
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

TEST(IslandArtLook, TheSpritesDrawnInCode) {
    const IslandSprites s(islandLookRock());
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
