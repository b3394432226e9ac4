// The shipped island description and art, read from the compiled resources:
// what the island code assumes of them holds.
#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QImage>
#include <QSet>

#include "features/goal/island/island_data.h"
#include "features/goal/island/island_images.h"
#include "features/goal/island/island_look.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// Wraps the future of load() in a task that await() can take. The source is held by reference, so
// it has to outlive the task; SetUp waits for the result while its source is still in scope.
QCoro::Task<IslandDataSource::Data> islandAssetLoad(IslandDataSource &source) {
    co_return co_await source.load();
}

// "day" and "island" give ":/island/day/island.webp". A missing or unreadable image comes back
// null instead of throwing, with an empty size, so callers notice it through isNull() or a failed
// size check.
QImage islandAssetImage(const QString &folder, const QString &name) {
    return QImage(QStringLiteral(":/island/") + folder + QStringLiteral("/") + name + QStringLiteral(".webp"));
}

// A rect is x, y, width, height. The length is tested first, so a short list fails without an
// index out of range. Touching the far edge is allowed: x 50 with width 50 fits a sheet 100 wide.
// No rect fits an empty sheet, because the width must be above 0.
bool islandAssetInside(const QList<double> &rect, const QSize &sheet) {
    return rect.size() >= 4 && rect[0] >= 0 && rect[1] >= 0 && rect[2] > 0 && rect[3] > 0 &&
           rect[0] + rect[2] <= sheet.width() && rect[1] + rect[3] <= sheet.height();
}

// Both ends count as inside, so a foot on the bottom edge passes. Values after the first two are
// ignored, which lets longer rows be checked by their point.
bool islandAssetPointIn(const QList<double> &point, double w, double h) {
    return point.size() >= 2 && point[0] >= 0 && point[1] >= 0 && point[0] <= w && point[1] <= h;
}

class IslandAssetTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        IslandDataSource source;
        // The source ends with this method, so data must stay usable without it. The ASSERT below
        // keeps the test bodies, which read through data unchecked, from running on a null.
        data = await(islandAssetLoad(source));  // validated by the load
        ASSERT_TRUE(data);
    }
    IslandDataSource::Data data;
};

TEST_F(IslandAssetTest, TheDescriptionPassesTheValidatorWithItsFullPartList) {
    EXPECT_NO_THROW(IslandData::validate(*data));
    EXPECT_GE(data->parts.size(), kIslandMinParts);
    EXPECT_GE(data->bonsai.stages.size(), 2);
    EXPECT_FALSE(data->skyBase.isEmpty());
    // value() gives an empty map for an absent family, so a missing family and an empty one both
    // fail here.
    for (const QString &family : IslandData::spriteFamilies()) EXPECT_FALSE(data->sprites.value(family).isEmpty());
}

// The earning order: features grow in steps, each islet before what stands
// on it or falls from it, pads once the trunk reaches their branch.
TEST_F(IslandAssetTest, PartsComeInAnOrderTheIslandCanGrowIn) {
    // Keyed by kind and id together, as in "bridgeA", so features of different kinds that share an
    // id are counted apart.
    QMap<QString, int> last;  // latest stage or level by feature
    QMap<QString, int> paths;
    QSet<QString> islets;
    int trunk = 0, grows = 0, moons = 0;
    // These two falls need an islet first: F3 needs B and F4 needs A. A fall with another id is
    // checked for its steps alone.
    const QMap<QString, QString> fallIslet{{QStringLiteral("F3"), QStringLiteral("B")},
                                           {QStringLiteral("F4"), QStringLiteral("A")}};
    for (qsizetype n = 0; n < data->parts.size(); ++n) {
        const IslandPart &p = data->parts[n];
        const QString k = p.k(), id = p.s(QStringLiteral("id")).value_or(QString());
        SCOPED_TRACE(QStringLiteral("part %1 (%2)").arg(n).arg(k).toStdString());
        if (k == QLatin1String("trunk")) {
            // The count goes up before the comparison, so trunk parts must carry stages 1, 2, 3
            // and so on, without a gap or a repeat. Grow and moon parts follow the same pattern
            // below.
            EXPECT_EQ(p.i(QStringLiteral("stage")), ++trunk);
        } else if (k == QLatin1String("pad")) {
            EXPECT_GE(trunk, 1);
        } else if (k == QLatin1String("grow")) {
            EXPECT_EQ(p.i(QStringLiteral("n")), ++grows);
        } else if (k == QLatin1String("moon")) {
            EXPECT_EQ(p.i(QStringLiteral("level")), ++moons);
        } else if (k == QLatin1String("islet")) {
            islets.insert(id);
        } else if (k == QLatin1String("isletdeco") || k == QLatin1String("bridge")) {
            EXPECT_TRUE(islets.contains(id)) << "before its islet";
        } else if (k == QLatin1String("fall") && fallIslet.contains(id)) {
            EXPECT_TRUE(islets.contains(fallIslet.value(id))) << "before its islet";
        } else if (k == QLatin1String("path")) {
            // A part without a path name is counted under the empty name, which makes the
            // comparison of the whole map fail at the end.
            paths[p.s(QStringLiteral("path")).value_or(QString())] += 1;
        }
        for (const char *stepped : {"bridge", "stream", "fall"}) {
            if (k != QLatin1String(stepped)) continue;
            const int step = p.i(k == QLatin1String("fall") ? QStringLiteral("level") : QStringLiteral("stage"));
            // An unseen feature reads 0, so its first step must be 1. The step found is stored
            // even after a failure: for 1, 3, 4 the 3 is reported, and the 4 then passes as the
            // one after 3.
            EXPECT_EQ(step, last.value(k + id) + 1) << "a step skipped or repeated";
            last[k + id] = step;
        }
    }
    // Since the stages rise by one, ending at the number of stages means that each drawn trunk
    // stage is reached.
    EXPECT_EQ(trunk, data->bonsai.stages.size());
    EXPECT_EQ(grows, 10);
    EXPECT_EQ(moons, 5);
    EXPECT_EQ(islets, (QSet<QString>{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(paths, (QMap<QString, int>{
                         {QStringLiteral("main"), 8}, {QStringLiteral("right"), 7}, {QStringLiteral("left"), 7}}));
    EXPECT_EQ(last.value(QStringLiteral("bridgeA")), 5);
    EXPECT_EQ(last.value(QStringLiteral("bridgeB")), 5);
}

// Both looks: every frame lies inside its sheet, feet and lights inside
// their frames, the rock and its bare twin at one size with the tip inside
// the window the tip sprite is cut from; only the day has a sky.
TEST_F(IslandAssetTest, EveryFrameLiesInsideItsSheetInBothLooks) {
    for (const QString folder : {QStringLiteral("day"), QStringLiteral("night")}) {
        SCOPED_TRACE(folder.toStdString());
        const QImage island = islandAssetImage(folder, QStringLiteral("island"));
        const QImage bare = islandAssetImage(folder, QStringLiteral("island_bare"));
        ASSERT_FALSE(island.isNull());
        EXPECT_EQ(island.size(), bare.size());
        EXPECT_EQ(island.size(), QSize(int(data->w), int(data->h)));
        // The art must reach as far as the window used for the tip below, whose far corner is 992,
        // 883.
        EXPECT_GE(island.width(), 992);
        EXPECT_GE(island.height(), 883);
        // The underside's lowest point, from the drawn pixels.
        QPoint tip(-1, -1);
        // Rows are scanned from the bottom up, and the first pixel more than half opaque ends both
        // loops, so faint edges do not count. In a fully transparent picture the tip stays at -1,
        // -1 and fails the check below.
        for (int y = island.height() - 1; y >= 0 && tip.y() < 0; --y)
            for (int x = 0; x < island.width() && tip.y() < 0; ++x)
                if (qAlpha(island.pixel(x, y)) > 127) tip = QPoint(x, y);
        EXPECT_TRUE(QRect(QPoint(640, 560), QPoint(992, 883)).contains(tip)) << tip.x() << "," << tip.y();

        const QSize trunk = islandAssetImage(folder, QStringLiteral("bonsai_trunk")).size();
        for (const IslandTrunkStage &s : data->bonsai.stages) {
            EXPECT_TRUE(islandAssetInside(s.rect, trunk));
            // Two frames of reference are in play: rect lies on the trunk sheet, while the point
            // lies in the drawing of the whole bonsai.
            EXPECT_TRUE(islandAssetPointIn(s.at, data->bonsai.w, data->bonsai.h));
        }
        const QSize pads = islandAssetImage(folder, QStringLiteral("bonsai_pads")).size();
        for (const IslandClump &c : data->bonsai.clumps) {
            EXPECT_TRUE(islandAssetInside(c.rect, pads)) << c.key.toStdString();
            EXPECT_TRUE(islandAssetPointIn(c.perch, data->bonsai.w, data->bonsai.h));
            for (const IslandRow &b : c.blossoms) EXPECT_TRUE(islandAssetPointIn(b, data->bonsai.w, data->bonsai.h));
            // Each neighbour must name a clump that exists, since the names are used to look
            // clumps up.
            for (const QString &a : c.adj) EXPECT_TRUE(data->bonsai.hasClump(a)) << a.toStdString();
        }
        for (auto fam = data->sprites.cbegin(); fam != data->sprites.cend(); ++fam) {
            // The name of a sprite family is also the name of its sheet.
            const QSize sheet = islandAssetImage(folder, fam.key()).size();
            ASSERT_FALSE(sheet.isEmpty()) << fam.key().toStdString();
            for (auto s = fam->cbegin(); s != fam->cend(); ++s) {
                SCOPED_TRACE(s.key().toStdString());
                EXPECT_TRUE(islandAssetInside(s->rect, sheet));
                // Feet and lights are measured from the frame's own corner, so they are held
                // against its width and height, not against the sheet.
                EXPECT_TRUE(islandAssetPointIn(s->foot, s->rect.value(2), s->rect.value(3)));
                // Holds in both directions: a lantern sprite without a light fails, and so does
                // any other sprite with one.
                EXPECT_EQ(s->light.has_value(), fam.key().startsWith(QLatin1String("lantern")));
                if (s->light) EXPECT_TRUE(islandAssetPointIn(*s->light, s->rect.value(2), s->rect.value(3)));
            }
        }
        const QSize chunks = islandAssetImage(folder, QStringLiteral("chunks")).size();
        for (auto c = data->chunks.cbegin(); c != data->chunks.cend(); ++c)
            EXPECT_TRUE(islandAssetInside(*c, chunks)) << c.key().toStdString();
        for (auto i = data->islets.cbegin(); i != data->islets.cend(); ++i) {
            EXPECT_EQ(islandAssetImage(folder, i.key()).size(), QSize(int(i->w), int(i->h)));
            EXPECT_TRUE(islandAssetPointIn(i->tip, i->w, i->h));
            for (const IslandRow &r : i->surface) EXPECT_LE(r.value(1), r.value(2));
        }
        for (const QString &name : IslandImages::names()) {
            EXPECT_FALSE(islandAssetImage(folder, name).isNull()) << name.toStdString();
        }
        // Checks both looks at once: the file must exist for day and must not exist for night.
        EXPECT_EQ(QFile::exists(QStringLiteral(":/island/") + folder + QStringLiteral("/sky.webp")),
                  folder == QLatin1String("day"));
    }
}

// The real store decodes each look once, the day with its sky.
TEST_F(IslandAssetTest, TheStoreDecodesBothLooks) {
    IslandImageStore store(clock());
    const std::shared_ptr<IslandImages> day = await(store.acquire(IslandLook::day()));
    const std::shared_ptr<IslandImages> night = await(store.acquire(IslandLook::night()));
    ASSERT_TRUE(day->sky());
    EXPECT_FALSE(day->sky()->isNull());
    EXPECT_EQ(night->sky(), nullptr);
    EXPECT_EQ((*day)[QStringLiteral("island")].size(), (*night)[QStringLiteral("island_bare")].size());
    // Each acquire() is matched by one release(), made while the store still exists.
    day->release();
    night->release();
}

}  // namespace
}  // namespace quillory::test
