/*
 * Checks how IslandImageStore decodes, shares, keeps and drops the image sets of the two looks,
 * and what the sprites drawn from a set look like. The fixture serves webp bytes from a map
 * through a reader that counts its calls, so a test sees a repeated decode as a higher count.
 * Tests acquire a set, release it and move a manual clock, which makes the grace period exact to
 * the millisecond. What a test puts in files or failing has to be there before the acquire that
 * should meet it.
 */
#include "features/goal/island/island_images.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPromise>

#include "features/goal/island/island_look.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using ImagesPtr = std::shared_ptr<IslandImages>;

// Quality 100 makes Qt's webp writer lossless, which the exact colour comparisons below depend on.
// Needs Qt's webp image plugin.
QByteArray islandWebp(const QColor &color, QSize size = {16, 12}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(100);
    writer.write(image);
    return bytes;
}

// A future that is already finished when the store gets it. The promise must be finished before it
// goes out of scope, since the destructor of an unfinished QPromise cancels its future.
QFuture<QByteArray> islandReadDone(const QByteArray &bytes) {
    QPromise<QByteArray> p;
    p.start();
    p.addResult(bytes);
    p.finish();
    return p.future();
}

// Art folders as a bundle: every name of both looks, and reads counted.
class IslandImagesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        const QByteArray art = islandWebp(QColor(40, 120, 60));
        for (const char *folder : {"assets/island/day/", "assets/island/night/"}) {
            // The names come from IslandImages itself, so a name added there gets art here without
            // a change to this loop.
            for (const QString &name : IslandImages::names()) files[QString::fromUtf8(folder) + name + ".webp"] = art;
        }
        // Set after the loop so that it wins even if names() lists the sky. Its blue of 255 tells
        // it apart from the other art, whose blue is 60.
        files["assets/island/day/sky.webp"] = islandWebp(QColor(150, 200, 255));
        // The lambda looks at failing and files when a read happens, not now, so tests can change
        // both between two acquires. A path not in files yields an empty array, which is how
        // missing art is played.
        store = std::make_unique<IslandImageStore>(clock(), [this](const QString &path) {
            reads[path] += 1;
            return islandReadDone(failing.contains(path) ? QByteArray("not an image") : files.value(path));
        });
    }
    void TearDown() override {
        // The store was given the base fixture's clock, so it goes before the base is torn down.
        store.reset();
        AppTest::TearDown();
    }
    // Takes the reads of island.webp as the number of times a folder was decoded; a folder not yet
    // read gives 0.
    int decodes(const char *folder) const { return reads.value(QString::fromUtf8(folder) + "island.webp"); }

    QMap<QString, QByteArray> files;
    // Paths that answer with bytes no image reader accepts.
    QSet<QString> failing;
    QMap<QString, int> reads;
    std::unique_ptr<IslandImageStore> store;
};

TEST_F(IslandImagesTest, TwoViewsAtOnceShareOneDecode) {
    QCoro::Task<ImagesPtr> first = store->acquire(IslandLook::day());
    // Requested before the first task is awaited, so the store has to join the two requests
    // instead of finding a finished set.
    QCoro::Task<ImagesPtr> second = store->acquire(IslandLook::day());
    const ImagesPtr a = await(std::move(first));
    const ImagesPtr b = await(std::move(second));
    EXPECT_EQ(a.get(), b.get());
    // Sharing still counts each acquire as a user, so it takes two releases to let the set go.
    EXPECT_EQ(a->users(), 2);
    EXPECT_EQ(decodes("assets/island/day/"), 1);
    EXPECT_EQ(a->folder(), "assets/island/day/");
    EXPECT_EQ((*a)["lanternB"].size(), QSize(16, 12));
    EXPECT_THROW((*a)["nope"], IslandAssetError);
    ASSERT_TRUE(a->sky());
    EXPECT_EQ(a->sky()->pixelColor(3, 3).blue(), 255);

    // After both let go the images stay 2 s, then go, sprites with them.
    const std::shared_ptr<IslandSprites> sprites = store->spritesOf(*a);
    EXPECT_EQ(store->spritesOf(*a).get(), sprites.get());
    a->release();
    b->release();
    // Both sides of the limit: one millisecond short the set is still whole, and at kGraceMs
    // exactly it is gone.
    clock().advance(IslandImageStore::kGraceMs - 1);
    EXPECT_FALSE(a->disposed());
    clock().advance(1);
    EXPECT_TRUE(a->disposed());
    EXPECT_THROW((*a)["island"], IslandAssetError);
    // The test's own pointer keeps the sprites object alive, but disposing the set empties its
    // images all the same.
    EXPECT_TRUE(sprites->disposed());
    EXPECT_TRUE(sprites->streak.isNull());

    // The next view decodes the folder anew.
    const ImagesPtr c = await(store->acquire(IslandLook::day()));
    // The old set is still held by a, so its address cannot have been reused and a different
    // pointer really means a new set.
    EXPECT_NE(c.get(), a.get());
    EXPECT_EQ(decodes("assets/island/day/"), 2);
    c->release();
}

TEST_F(IslandImagesTest, AViewBackWithinTheGraceTakesTheSetOver) {
    const ImagesPtr a = await(store->acquire(IslandLook::night()));
    a->release();
    clock().advance(1500);
    const ImagesPtr b = await(store->acquire(IslandLook::night()));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(decodes("assets/island/night/"), 1);
    // The release at 0 ms would have expired at 2000 ms. The clock now goes from 1500 to 3500,
    // well past that.
    clock().advance(IslandImageStore::kGraceMs);
    EXPECT_FALSE(b->disposed());  // the timer armed by the release freed nothing
    EXPECT_EQ(b->users(), 1);
    EXPECT_EQ(b->sky(), nullptr);  // the night look has no sky
    EXPECT_EQ(reads.value("assets/island/night/sky.webp"), 0);
    // This release starts a full grace period of its own.
    b->release();
    clock().advance(IslandImageStore::kGraceMs);
    EXPECT_TRUE(b->disposed());
}

TEST_F(IslandImagesTest, DayAndNightAreSetsOfTheirOwn) {
    const ImagesPtr day = await(store->acquire(IslandLook::forTheme("papercraft")));
    const ImagesPtr night = await(store->acquire(IslandLook::forTheme("dark")));
    EXPECT_NE(day.get(), night.get());
    day->release();
    // Only the day set has lost its user, so the same stretch of time must leave the night set
    // alone.
    clock().advance(IslandImageStore::kGraceMs);
    EXPECT_TRUE(day->disposed());
    EXPECT_FALSE(night->disposed());
    night->release();
}

TEST_F(IslandImagesTest, AFailedDecodeIsForgottenAndTriedAgain) {
    failing.insert("assets/island/day/islet_l.webp");
    EXPECT_THROW(await(store->acquire(IslandLook::day())), IslandAssetError);
    failing.clear();
    const ImagesPtr set = await(store->acquire(IslandLook::day()));
    // Two, because the failed attempt had read island.webp as well. The user count of 1 below
    // shows that the failed acquire left no user behind.
    EXPECT_EQ(decodes("assets/island/day/"), 2);
    EXPECT_EQ(set->users(), 1);
    set->release();

    files.remove("assets/island/night/halo_small.webp");  // missing art fails the whole set
    EXPECT_THROW(await(store->acquire(IslandLook::night())), IslandAssetError);
}

TEST_F(IslandImagesTest, SpritesAreDrawnAtTheirSizes) {
    // One flat colour over 1000 × 900, so the tip's colour does not depend on which part of the
    // rock is cut out.
    files["assets/island/night/island.webp"] = islandWebp(QColor(200, 80, 40), QSize(1000, 900));
    const ImagesPtr set = await(store->acquire(IslandLook::night()));
    const std::shared_ptr<IslandSprites> s = store->spritesOf(*set);
    struct Case {
        const QImage *image;
        QSize size;
    };
    for (const Case &c :
         {Case{&s->tip, {352, 323}}, Case{&s->white, {128, 128}}, Case{&s->fly, {64, 64}}, Case{&s->spike, {512, 24}},
          Case{&s->sparkle, {64, 64}}, Case{&s->sparkleWarm, {64, 64}}, Case{&s->streak, {64, 512}}})
        EXPECT_EQ(c.image->size(), c.size);
    // The tip is the rock faded in from its top and out at its sides.
    EXPECT_LE(qAlpha(s->tip.pixel(176, 0)), 2);
    // The comparison includes alpha, so at the middle column and row 300 the tip must be fully
    // opaque. Two pixels from the side in the same row it has almost faded out.
    EXPECT_EQ(s->tip.pixelColor(176, 300), QColor(200, 80, 40));
    EXPECT_LT(qAlpha(s->tip.pixel(2, 300)), 20);
    // Glows are bright in the middle and clear at the rim.
    EXPECT_GT(qAlpha(s->white.pixel(64, 64)), 240);
    EXPECT_EQ(qAlpha(s->white.pixel(0, 0)), 0);
    // The warm glint is the glint in amber.
    const QColor core = s->sparkleWarm.pixelColor(32, 32);
    // Equal alpha means the same shape; only the colour may differ, with 2 levels of room for
    // rounding.
    EXPECT_EQ(qAlpha(s->sparkleWarm.pixel(32, 32)), qAlpha(s->sparkle.pixel(32, 32)));
    EXPECT_NEAR(core.red(), 232, 2);
    EXPECT_NEAR(core.green(), 150, 2);
    set->release();
}

TEST_F(IslandImagesTest, TheStreakTilesWithoutASeam) {
    const ImagesPtr set = await(store->acquire(IslandLook::day()));
    const QImage &streak = store->spritesOf(*set)->streak;
    ASSERT_FALSE(streak.isNull());
    // The largest alpha difference between two rows over the columns, so a jump in a single column
    // is enough to show.
    auto rowStep = [&](int y1, int y2) {
        int most = 0;
        for (int x = 0; x < streak.width(); ++x)
            most = std::max(most, std::abs(qAlpha(streak.pixel(x, y1)) - qAlpha(streak.pixel(x, y2))));
        return most;
    };
    int inside = 0;
    for (int y = 0; y + 1 < streak.height(); ++y) inside = std::max(inside, rowStep(y, y + 1));
    // From the bottom row of one copy to the top row of the next below it.
    EXPECT_LE(rowStep(streak.height() - 1, 0), inside);
    // Without this a streak of identical rows would pass with 0 ≤ 0 and prove nothing.
    EXPECT_GT(inside, 0);
    set->release();
}

}  // namespace
}  // namespace quillory::test
