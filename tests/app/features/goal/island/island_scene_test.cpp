// The island scene on a hand-moved frame clock: when it animates, at what
// rate, how it holds still and how it plays the reveal.
#include "features/goal/ui/island_scene.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "app_context.h"
#include "features/goal/island/island_data.h"
#include "features/goal/island/island_images.h"
#include "features/goal/ui/island/island_renderer.h"
#include "providers/theme.provider.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "support/manual_frames.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "utils/idle_gate.h"

namespace quillory::test {
namespace {

// Puts a scene in a scroll area on a navigator page, so that it can be scrolled away or covered.
// Two clocks are moved by hand: `frames` drives the scene's own time, while the test clock drives
// the idle gate and the image store, so a test can pass idle time without playing any frames.
class IslandSceneTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Motion is switched on explicitly, so the machine's own setting can't decide whether
        // scenes animate.
        MotionPrefs::setOverride(false);
        store = std::make_unique<IslandImageStore>(clock(), [this](const QString &path) {
            // The path without its file name is the key, so reads are counted per art folder.
            reads[path.section(QLatin1Char('/'), 0, -2)] += 1;
            return IslandDataSource::readResource(path);
        });
        idle = std::make_unique<IdleGate>(std::chrono::seconds(5), nullptr, clock());
        // The gate starts out freshly poked, so scenes begin in the active state.
        idle->poke();
        theme = std::make_unique<ThemeProvider>(preferences(), QStringLiteral("default"));
        // The profile request is replaced by one that answers 200 at once, so changing the theme
        // needs no server.
        theme->setProfileThemeRequest([](QString, QString) -> QCoro::Task<int> { co_return 200; });
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto *box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(window.get());
        box->addWidget(navigator);
        scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        column = new QVBoxLayout(content);
        scroll->setWidget(content);
        navigator->push(scroll, QStringLiteral("/scene"));
    }
    void TearDown() override {
        // The window goes first because it owns the scenes, and they hold on to the theme, the
        // gate and the store. Started work is settled before those are released.
        window.reset();
        settleStartedWork();
        theme.reset();
        idle.reset();
        settleStartedWork();
        store.reset();
        // The override is shared by the whole program, so it is lifted here and doesn't leak into
        // the next test.
        MotionPrefs::setOverride(std::nullopt);
        AppTest::TearDown();
    }

    // A scene at the top of a tall scrolled page, shown and loaded.
    IslandScene *shownScene(IslandScene::Options options) {
        auto *scene = new IslandScene({data, *store, *idle, theme.get(), [this] { return frames.us(); }}, options);
        scene->setFixedSize(400, 225);
        column->addWidget(scene);
        auto *filler = new QWidget;
        // The filler is far taller than the 600 pixel window, so scrolling to the end moves the
        // scene fully out of view.
        filler->setFixedHeight(2000);
        column->addWidget(filler);
        window->show();
        // The renderer exists only once the art has loaded, so a caller gets a scene that is ready
        // to paint.
        EXPECT_TRUE(waitUntil([scene] { return scene->renderer() != nullptr; }, std::chrono::seconds(30)));
        return scene;
    }

    // Display frames of a 60 Hz screen.
    void run(int count) {
        // Steps of 17, 16 and 17 ms make 50 ms for every three frames, which is 60 Hz on average
        // in whole milliseconds.
        for (int i = 0; i < count; ++i) frames.step(i % 3 == 1 ? 16 : 17);
    }

    ManualFrames frames;
    IslandDataSource data;
    QMap<QString, int> reads;
    std::unique_ptr<IslandImageStore> store;
    std::unique_ptr<IdleGate> idle;
    std::unique_ptr<ThemeProvider> theme;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = nullptr;
};

TEST_F(IslandSceneTest, PaintsAtItsCapOutsideARevealAndEveryFrameDuringOne) {
    struct Case {
        double fps;
        bool reveal;
        int painted;  // of 30 display frames
    };
    // Thirty display frames last half a second: a cap of 30 paints 15 of them and a cap of 60
    // paints all 30. During a reveal the cap of 30 is set aside, so all 30 are painted again.
    for (const Case c : {Case{30, false, 15}, Case{60, false, 30}, Case{30, true, 30}}) {
        SCOPED_TRACE(testing::Message() << "fps " << c.fps << (c.reveal ? " reveal" : ""));
        IslandSceneController controller(true);
        IslandScene *scene = shownScene({.parts = 12, .controller = &controller, .fps = c.fps});
        ASSERT_TRUE(waitUntil([scene] { return scene->ticking(); }));
        run(3);
        if (c.reveal) {
            controller.playGoal();
            ASSERT_TRUE(scene->revealing());
        }
        run(2);
        const int before = scene->frames();
        run(30);
        // One frame either way is allowed, since the count depends on where in the cap's rhythm
        // the window starts.
        EXPECT_NEAR(scene->frames() - before, c.painted, 1);
        delete scene;
        // Deleting the scene took it out of the layout, so the filler is now item 0. A layout item
        // doesn't own its widget, so the two are deleted separately.
        QLayoutItem *filler = column->takeAt(0);
        delete filler->widget();
        delete filler;
    }
}

TEST_F(IslandSceneTest, StopsKeepingItsPictureAndResumesFromTheSameSceneTime) {
    struct Case {
        const char *name;
        std::function<void(bool)> hold;  // true: the cause on
    };
    QWidget *cover = nullptr;
    const Case cases[] = {
        {"scrolled away",
         [&](bool on) { scroll->verticalScrollBar()->setValue(on ? scroll->verticalScrollBar()->maximum() : 0); }},
        {"covered by a page",
         [&](bool on) {
             if (on)
                 navigator->push(cover = new QWidget, QStringLiteral("/cover"));
             else
                 navigator->pop();
         }},
        {"idle",
         [&](bool on) {
             // Only the test clock moves, well past the gate's 5 s. The frame clock is untouched,
             // so the stop comes from idleness alone.
             if (on)
                 clock().advance(10'001);
             else
                 idle->poke();
         }},
        {"reduced motion", [&](bool on) { MotionPrefs::setOverride(on); }},
    };
    // One scene goes through every cause in turn, so each must leave it ticking again for the
    // next.
    IslandScene *scene = shownScene({.parts = 40, .fps = 60});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        run(10);
        ASSERT_TRUE(scene->ticking());
        c.hold(true);
        run(2);
        EXPECT_FALSE(scene->ticking());
        const double stopped = scene->sceneTime();
        const int framesBefore = scene->frames();
        // A full second of display frames passes while the scene is held, and neither its time nor
        // its paint count may move.
        run(60);
        EXPECT_EQ(scene->sceneTime(), stopped);
        EXPECT_EQ(scene->frames(), framesBefore);
        ASSERT_NE(scene->renderer(), nullptr);
        c.hold(false);
        run(2);
        EXPECT_TRUE(scene->ticking());
        EXPECT_GT(scene->sceneTime(), stopped);
        // Two frames are about 33 ms, so the bound of 0.05 s shows that the held second was not
        // added on resuming.
        EXPECT_LT(scene->sceneTime(), stopped + 0.05);
    }
}

TEST_F(IslandSceneTest, AGoalAskedForBeforeTheIslandLoadsPlaysOnceItHas) {
    IslandSceneController controller(true);
    auto *scene = new IslandScene({data, *store, *idle, theme.get(), [this] { return frames.us(); }},
                                  {.parts = 12, .controller = &controller, .fps = 60});
    // The goal is asked for before the scene is shown, so there is no renderer yet and the request
    // has to wait for the load.
    controller.playGoal();
    scene->setFixedSize(400, 225);
    column->addWidget(scene);
    window->show();
    // Until the reveal begins the scene aims at 12 - 1 = 11 parts, holding back the one that is to
    // be revealed. It moves to 12 when the reveal starts.
    EXPECT_EQ(scene->target(), 11);
    ASSERT_TRUE(waitUntil([scene] { return scene->renderer() != nullptr; }, std::chrono::seconds(30)));
    EXPECT_TRUE(controller.played());
    EXPECT_TRUE(scene->revealing());
    EXPECT_EQ(scene->target(), 12);
    bool done = false;
    QObject::connect(scene, &IslandScene::revealDone, scene, [&] { done = true; });
    // The loop ends at 400 frames, roughly 6.7 s, so a reveal that never finishes fails the test
    // instead of hanging it.
    for (int i = 0; i < 400 && !done; ++i) run(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(scene->renderer()->parts(), 12);
    EXPECT_FALSE(scene->revealing());
}

TEST_F(IslandSceneTest, WithReducedMotionARevealPlaysItsShortFormThenTheTickerStops) {
    MotionPrefs::setOverride(true);
    IslandSceneController controller(true);
    IslandScene *scene = shownScene({.parts = 5, .controller = &controller, .fps = 60});
    EXPECT_FALSE(scene->ticking());
    bool done = false;
    QObject::connect(scene, &IslandScene::revealDone, scene, [&] { done = true; });
    controller.playGoal();
    // The ticker has to start from the request itself, as no frame is stepped in between.
    EXPECT_TRUE(scene->ticking());
    // The short form lasts 0.6 s of the reveal clock; the scene clock stands.
    run(30);
    // Thirty frames are about 0.5 s, short of the 0.6 s the short form takes.
    EXPECT_FALSE(done);
    for (int i = 0; i < 30 && !done; ++i) run(1);
    EXPECT_TRUE(done);
    EXPECT_GE(scene->revealClock(), 0.6);
    EXPECT_LT(scene->revealClock(), 0.7);
    EXPECT_EQ(scene->sceneTime(), IslandScene::kStartTime);
    EXPECT_FALSE(scene->ticking());
    EXPECT_EQ(scene->renderer()->parts(), 5);
}

TEST_F(IslandSceneTest, OnlyAMoveBetweenTheDayAndTheNightLookLoadsImages) {
    IslandScene *scene = shownScene({.parts = 20, .fps = 60});
    EXPECT_EQ(scene->loads(), 1);
    QMap<QString, int> firstReads;
    struct Step {
        const char *theme;
        int loads;
    };
    for (const Step s :
         {Step{"anime", 1}, Step{"fantasy", 1}, Step{"papercraft", 2}, Step{"default", 3}, Step{"papercraft", 4}}) {
        SCOPED_TRACE(s.theme);
        theme->setTheme(QString::fromLatin1(s.theme));
        // Settling first lets an unwanted load get started, so it would show in the count.
        // Otherwise the steps that expect no change would pass before anything had happened.
        settleStartedWork();
        EXPECT_TRUE(waitUntil([&] { return scene->loads() == s.loads; }, std::chrono::seconds(30)));
        // By now both looks have been loaded once, so this snapshot holds the reads of both
        // folders.
        if (s.loads == 2) firstReads = reads;
    }
    // Within the art's grace time each folder was decoded once.
    EXPECT_EQ(reads.size(), 2);
    // The last two moves raised the scene's load count but read no files, as the store still had
    // both sets.
    EXPECT_EQ(reads, firstReads);
}

TEST_F(IslandSceneTest, ANewLookDuringARevealEndsTheRevealSoTheTickerCanStop) {
    IslandSceneController controller(true);
    IslandScene *scene = shownScene({.parts = 30, .controller = &controller, .fps = 30});
    run(2);
    controller.playGoal();
    // About a third of a second in, the reveal is still in flight when the look changes.
    run(20);
    ASSERT_TRUE(scene->revealing());
    theme->setTheme(QStringLiteral("papercraft"));
    ASSERT_TRUE(waitUntil([&] { return scene->loads() == 2; }, std::chrono::seconds(30)));
    run(2);
    EXPECT_FALSE(scene->revealing());
    // Ending the reveal early keeps its part: the renderer of the new look shows all 30.
    EXPECT_EQ(scene->renderer()->parts(), 30);
    EXPECT_EQ(scene->effectiveFps(), 30);
    // With the reveal over, idleness can stop the ticker again.
    clock().advance(10'001);
    run(2);
    EXPECT_FALSE(scene->ticking());
}

TEST_F(IslandSceneTest, ALoadThatEndsAfterTheSceneAndItsStoreHaveGoneLetsItsImagesGo) {
    // The art's reads are held back until the scene and its store are gone.
    struct Held {
        QString path;
        // `QPromise` can be moved but not copied, so it is shared through a pointer between the
        // list and this test.
        std::shared_ptr<QPromise<QByteArray>> answer;
    };
    QList<Held> held;
    // Replaces the fixture's store with one whose reads stay pending until the test answers them.
    store = std::make_unique<IslandImageStore>(clock(), [&held](const QString &path) {
        auto answer = std::make_shared<QPromise<QByteArray>>();
        answer->start();
        held.append({path, answer});
        return answer->future();
    });
    // Both counts cover the whole program, and art from other tests may still be alive, so only
    // the differences are checked.
    const int madeBefore = IslandImages::made(), livingBefore = IslandImages::living();
    auto *scene = new IslandScene({data, *store, *idle, theme.get(), [this] { return frames.us(); }}, {.parts = 3});
    column->addWidget(scene);
    window->show();
    // The load has asked for the art (every read at once) and waits on it.
    ASSERT_TRUE(waitUntil([&] { return !held.isEmpty(); }, std::chrono::seconds(30)));
    // The scene goes before its store, while the load still waits, so the load must finish without
    // either of them.
    delete scene;
    store.reset();
    for (const Held &h : held) {
        QFuture<QByteArray> bytes = IslandDataSource::readResource(h.path);
        bytes.waitForFinished();
        h.answer->addResult(bytes.result());
        // The waiting side resumes only when the promise is finished; adding the result alone
        // doesn't complete the future.
        h.answer->finish();
    }
    // The set is decoded, handed to the scene's finished load, which finds
    // the scene gone, and freed with its images.
    EXPECT_TRUE(waitUntil([&] { return IslandImages::made() == madeBefore + 1; }, std::chrono::seconds(30)));
    EXPECT_TRUE(waitUntil([&] { return IslandImages::living() == livingBefore; }, std::chrono::seconds(30)));
}

}  // namespace
}  // namespace quillory::test
