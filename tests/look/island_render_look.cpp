// The painted island at 1100 × 619, scene time 14.0, by day and by night:
// growing part counts, the reveal of part 12 through its four moments, and
// dimmed lights. Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include "app/features/goal/island/island_render_support.h"
#include "support/look_check.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

constexpr QSize kView(1100, 619);

class IslandRenderLook : public AppTest {};

const IslandLook &lookNamed(const QString &name) {
    return name == QLatin1String("day") ? IslandLook::day() : IslandLook::night();
}

// Pixels that differ between two pictures of one size.
int changed(const QImage &a, const QImage &b) {
    int n = 0;
    for (int y = 0; y < a.height(); y += 2) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); x += 2) n += pa[x] != pb[x];
    }
    return n;
}

TEST_F(IslandRenderLook, EveryPartCountShowsMoreIsland) {
    for (const QString look : {QStringLiteral("day"), QStringLiteral("night")}) {
        QImage before;
        for (const int parts : {0, 1, 30, 100, 200, 300}) {
            auto renderer = islandRenderer(lookNamed(look), parts);
            const QImage picture = islandFrame(*renderer, kView, {});
            const QString name = QStringLiteral("island-%1-%2").arg(parts).arg(look);
            EXPECT_FALSE(renderer->failed()) << name.toStdString();
            EXPECT_TRUE(isDrawn(picture, name));
            keepPicture(picture, name);
            if (!before.isNull()) EXPECT_GT(changed(before, picture), 100) << name.toStdString();
            before = picture;
        }
    }
}

TEST_F(IslandRenderLook, ThePartOfARevealFliesLandsAndGrows) {
    struct Moment {
        const char *name;
        double at;
    };
    for (const QString look : {QStringLiteral("day"), QStringLiteral("night")}) {
        auto renderer = islandRenderer(lookNamed(look), 12);
        IslandRenderer::Frame frame;
        frame.revealClock = 50;
        islandFrame(*renderer, kView, frame);
        renderer->requestGoal();
        const QImage still = islandFrame(*renderer, kView, frame);
        ASSERT_NE(renderer->reveal(), nullptr);
        for (const Moment &m :
             {Moment{"flare", 0.3}, Moment{"flight", 1.2}, Moment{"landing", 2.0}, Moment{"grown", 3.2}}) {
            // The reveal is a function of its clock: one frame per moment does.
            frame.revealClock = 50 + m.at;
            const QImage picture = islandFrame(*renderer, kView, frame);
            const QString name = QStringLiteral("island-reveal-%1-%2").arg(QLatin1String(m.name), look);
            EXPECT_TRUE(isDrawn(picture, name));
            EXPECT_GT(changed(still, picture), 10) << name.toStdString();
            keepPicture(picture, name);
        }
    }
}

TEST_F(IslandRenderLook, DimmedLightsAtNight) {
    auto bright = islandRenderer(IslandLook::night(), 300);
    auto dim = islandRenderer(IslandLook::night(), 300);
    dim->dimLights = true;
    const QImage a = islandFrame(*bright, kView, {});
    const QImage b = islandFrame(*dim, kView, {});
    EXPECT_TRUE(isDrawn(b, QStringLiteral("island-dim-night")));
    EXPECT_GT(changed(a, b), 100);
    keepPicture(b, QStringLiteral("island-dim-night"));
}

}  // namespace
}  // namespace quillory::test
