#include <QPointer>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "features/sign_in/ui/login/ai_card_generator_animation.h"
#include "features/sign_in/ui/login/learning_analytics_animation.h"
#include "features/sign_in/ui/login/spaced_repetition_animation.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/animation_controller.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using Status = AnimationController::Status;

class LoginFeatureModules : public test::AppTest {
protected:
    // The modules' steps wait on the test's clock and their frames follow it.
    void SetUp() override {
        AppTest::SetUp();
        test::driveAnimations(clock());
        pace = AnimationClock(clock());
    }
    // Moves the clock a frame at a time until `done` holds, for at most `limit`.
    bool advanceUntil(const std::function<bool()> &done, std::chrono::milliseconds limit) {
        for (qint64 spent = 0; !done(); spent += 16) {
            if (spent >= limit.count()) return false;
            clock().advance(16);
        }
        return true;
    }
    // Modules made from now on run at `pace` (real time unless a test says).
    template <typename Module>
    std::unique_ptr<Module> shown(std::chrono::milliseconds delay, qreal scale = 1.0) {
        auto module = std::make_unique<Module>(delay, QStringLiteral("Lexend Deca"), scale, pace);
        module->resize(module->sizeHint());
        module->show();
        return module;
    }
    AnimationClock pace;
};

TEST_F(LoginFeatureModules, StartAfterTheFirstFrameAndTheirDelay) {
    SpacedRepetitionAnimation hidden(0ms, QString(), 1.0);
    auto immediate = shown<LearningAnalyticsAnimation>(0ms);
    auto delayed = shown<AiCardGeneratorAnimation>(150ms);
    EXPECT_FALSE(immediate->hasStarted());  // nothing before the first frame
    ASSERT_TRUE(advanceUntil([&] { return immediate->fadeInController().status() == Status::Forward; }, 500ms));
    EXPECT_FALSE(delayed->hasStarted());
    ASSERT_TRUE(advanceUntil([&] { return delayed->hasStarted(); }, 1s));
    EXPECT_EQ(delayed->fadeInController().status(), Status::Forward);
    EXPECT_FALSE(hidden.hasStarted());  // never shown, never started
}

TEST_F(LoginFeatureModules, RemovalStopsEverythingAndLeavesNoStepBehind) {
    struct Case {
        const char *when;
        std::chrono::milliseconds delay;
        std::function<bool(LoginFeatureModule &)> reached;
    };
    // The steps wait on the test's clock, which counts what is still to come.
    pace.setScale(0.1);
    const int before = clock().pendingTimers();
    // During the start delay; between the title and the graphs (their own
    // delays pending). The start at 0 ms falls due at once.
    for (const Case &c : {Case{"start delay", 2000ms, [](LoginFeatureModule &m) { return m.pendingStepCount() > 0; }},
                          Case{"between phases", 0ms, [this](LoginFeatureModule &m) {
                                   clock().advance(0);
                                   return m.titleController().status() == Status::Completed;
                               }}}) {
        auto module = shown<SpacedRepetitionAnimation>(c.delay);
        ASSERT_TRUE(advanceUntil([&] { return c.reached(*module); }, 1s)) << c.when;
        EXPECT_GT(clock().pendingTimers(), before) << c.when;
        EXPECT_EQ(clock().pendingTimers() - before, module->pendingStepCount()) << c.when;
        QList<QPointer<const AnimationController>> controllers{&module->fadeInController(), &module->titleController()};
        for (int i = 0; i < 3; ++i) controllers << &module->graphController(i);
        module.reset();
        EXPECT_EQ(clock().pendingTimers(), before) << c.when;
        for (const auto &controller : controllers) EXPECT_TRUE(controller.isNull()) << c.when;
        // Past every delay of the chain nothing wakes up for the gone module.
        clock().advance(60'000);
        EXPECT_EQ(clock().pendingTimers(), before) << c.when;
    }
}

TEST_F(LoginFeatureModules, EachOwnsItsControllers) {
    EXPECT_EQ(SpacedRepetitionAnimation(0ms, QString(), 1).controllerCount(), 5);
    EXPECT_EQ(LearningAnalyticsAnimation(0ms, QString(), 1).controllerCount(), 7);
    EXPECT_EQ(AiCardGeneratorAnimation(0ms, QString(), 1).controllerCount(), 7);
}

TEST_F(LoginFeatureModules, SpacedRepetitionRunsItsGraphsOnceInTurn) {
    pace.setScale(0.1);
    auto module = shown<SpacedRepetitionAnimation>(0ms);
    QList<int> started;
    for (int i = 0; i < 3; ++i)
        QObject::connect(&module->graphController(i), &AnimationController::statusChanged, [&started, i](Status s) {
            if (s == Status::Forward) started << i;
        });
    ASSERT_TRUE(advanceUntil(
        [&] {
            return module->graphController(1).status() == Status::Completed &&
                   module->graphController(2).status() == Status::Completed;
        },
        2s));
    EXPECT_EQ(started, (QList<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(module->graphValue(i), 1.0);
        EXPECT_FALSE(module->graphController(i).isAnimating());
    }
    EXPECT_EQ(module->pendingStepCount(), 0);
}

TEST_F(LoginFeatureModules, AnalyticsTurnsTheChartWhenTheWavesStopAndDriftsFullTags) {
    pace.setScale(0.05);
    auto module = shown<LearningAnalyticsAnimation>(0ms);
    bool checkedMorph = false, checkedTags = false;
    QObject::connect(&module->morphController(), &AnimationController::statusChanged, [&](Status s) {
        if (s != Status::Completed) return;
        checkedMorph = true;
        EXPECT_FALSE(module->waveController().isAnimating());
        EXPECT_TRUE(module->rotateController().isAnimating());
        EXPECT_EQ(module->tagsController().status(), Status::Dismissed);
    });
    QObject::connect(&module->tagsController(), &AnimationController::statusChanged, [&](Status s) {
        if (s != Status::Completed) return;
        checkedTags = true;
        EXPECT_TRUE(module->floatController().isAnimating());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(LearningAnalyticsAnimation::tagAppearance(i, module->tagsValue()), 1) << i;
    });
    ASSERT_TRUE(advanceUntil([&] { return module->waveController().isAnimating(); }, 1s));
    EXPECT_EQ(module->morphController().status(), Status::Dismissed);  // 1.5 s after the title
    ASSERT_TRUE(advanceUntil([&] { return checkedTags && module->floatController().value() > 0; }, 2s));
    EXPECT_TRUE(checkedMorph);

    // Fully shown tags sit at their places, drifting on small ellipses out of step.
    const qreal f = module->floatController().value();
    for (int i = 0; i < 4; ++i) {
        const QPointF target = LearningAnalyticsAnimation::tags()[size_t(i)].target;
        const qreal phi = (0.33 * i + f) * 2 * std::numbers::pi;
        const QPointF at = module->tagTopLeft(i);
        EXPECT_NEAR(at.x(), 150 + target.x() + 2 * std::cos(phi) - 40, 0.5) << i;  // the loop moves on meanwhile
        EXPECT_NEAR(at.y(), 80 + target.y() + 4 * std::sin(phi) - 15, 0.5) << i;
    }
}

TEST(LearningAnalyticsTags, AppearOneAfterAnotherAndAllByTheEndOfThePhase) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(LearningAnalyticsAnimation::tagAppearance(i, 0), 0) << i;
        EXPECT_EQ(LearningAnalyticsAnimation::tagAppearance(i, 1), 1) << i;
    }
    // Never a later tag ahead of an earlier one; each needs time of its own.
    for (qreal t = 0; t <= 1.0001; t += 0.05) {
        for (int i = 1; i < 4; ++i)
            EXPECT_LE(LearningAnalyticsAnimation::tagAppearance(i, t),
                      LearningAnalyticsAnimation::tagAppearance(i - 1, t))
                << t;
    }
    EXPECT_GT(LearningAnalyticsAnimation::tagAppearance(0, 0.3), 0.4);
    EXPECT_EQ(LearningAnalyticsAnimation::tagAppearance(3, 0.3), 0);
    EXPECT_LT(LearningAnalyticsAnimation::tagAppearance(3, 0.95), 1);
}

TEST_F(LoginFeatureModules, CardGeneratorPopsTheCardAndKeepsItFlipping) {
    pace.setScale(0.25);
    auto module = shown<AiCardGeneratorAnimation>(0ms);
    qreal mostOpaque = 0;
    QObject::connect(&module->cardController(), &AnimationController::valueChanged,
                     [&] { mostOpaque = std::max(mostOpaque, module->cardOpacity()); });
    bool checkedSources = false;
    QObject::connect(&module->sourcesController(), &AnimationController::statusChanged, [&](Status s) {
        if (s != Status::Completed) return;
        checkedSources = true;
        EXPECT_TRUE(module->particlesController().isAnimating());
        EXPECT_EQ(module->cardController().status(), Status::Dismissed);  // 800 ms later
        EXPECT_FALSE(module->glowController().isAnimating());
    });
    ASSERT_TRUE(advanceUntil([&] { return module->cardController().isAnimating(); }, 2s));
    EXPECT_TRUE(checkedSources);
    EXPECT_TRUE(module->glowController().isAnimating());  // together with the card
    ASSERT_TRUE(advanceUntil([&] { return module->flipController().isAnimating(); }, 1s));
    EXPECT_LE(mostOpaque, 1.0);
    EXPECT_DOUBLE_EQ(module->cardScale(), 1.0);
    // The pop overshoots (elastic). Probed along its progress: the frames a
    // loaded machine happens to draw can all miss the peak.
    qreal largest = 0;
    for (int i = 0; i <= 100; ++i) largest = std::max(largest, AiCardGeneratorAnimation::cardScaleAt(i / 100.0));
    EXPECT_GT(largest, 1.05);
}

TEST(AiCardGeneratorCard, ChangesSideExactlyAtAQuarterAndThreeQuartersOfATurn) {
    struct Case {
        qreal flip;
        bool back;
    };
    for (const Case &c :
         {Case{0, false}, Case{0.25, false}, Case{0.2500001, true}, Case{0.5, true}, Case{0.7499999, true},
          Case{0.75, false}, Case{0.99, false}, Case{1.25, false}, Case{1.3, true}}) {
        EXPECT_EQ(AiCardGeneratorAnimation::cardShowsBack(c.flip), c.back) << c.flip;
    }
    // Perspective turn: flat at rest, mirrored at half a turn.
    EXPECT_TRUE(AiCardGeneratorAnimation::cardTurn(0).isIdentity());
    EXPECT_LT(AiCardGeneratorAnimation::cardTurn(0.5).map(QPointF(10, 0)).x(), 0);
    EXPECT_NEAR(AiCardGeneratorAnimation::cardTurn(0.125).m13(), -0.001 * std::sin(std::numbers::pi / 4), 1e-12);
}

TEST(AiCardGeneratorSources, AppearInTurnOverTheSourcesPhase) {
    struct Case {
        int index;
        qreal phase, p;
    };
    for (const Case &c :
         {Case{0, 0, 0}, Case{0, 0.55, 1}, Case{1, 0.15, 0}, Case{2, 0.575, 0.5}, Case{3, 0.45, 0}, Case{3, 1.0, 1}})
        EXPECT_NEAR(AiCardGeneratorAnimation::sourceAppearance(c.index, c.phase), c.p, 1e-9)
            << c.index << " " << c.phase;
}

TEST_F(LoginFeatureModules, ScaleGrowsTheLayoutButNotTheFixedGaps) {
    for (qreal s : {1.0, 1.4}) {
        const SpacedRepetitionAnimation graphs(0ms, QString(), s);
        const QRectF first = graphs.graphRect(0), second = graphs.graphRect(1);
        EXPECT_NEAR(first.width(), 180 * s, 1e-9);
        EXPECT_NEAR(first.height(), 35 * s, 1e-9);
        EXPECT_NEAR(second.top() - first.top(), 47 * s, 1e-9);
        EXPECT_NEAR(graphs.labelRect(0).width(), 65 * s, 1e-9);
        EXPECT_NEAR(first.left() - graphs.labelRect(0).right(), 10 * s, 1e-9);
        // The rows are centred, then shifted 10 s to the left.
        EXPECT_NEAR((graphs.labelRect(0).left() + first.right()) / 2, graphs.areaRect().center().x() - 10 * s, 1e-9);
        const LearningAnalyticsAnimation chart(0ms, QString(), s);
        EXPECT_NEAR(chart.areaRect().width(), 300 * s, 1e-9);
        EXPECT_NEAR(chart.areaRect().height(), 160 * s, 1e-9);
        // Same title and subtitle heights: what is left is the gaps, 6 and 20
        // fixed for the graphs, 4 s and 20 s for the chart.
        EXPECT_NEAR(graphs.areaRect().top() - chart.areaRect().top(), (6 + 20) - (24 * s), 1.0) << s;
    }
}

TEST_F(LoginFeatureModules, GraphRowsRunInTheTextDirection) {
    SpacedRepetitionAnimation ltr(0ms, QString(), 1.0);
    SpacedRepetitionAnimation rtl(0ms, QString(), 1.0);
    rtl.setLayoutDirection(Qt::RightToLeft);
    EXPECT_LT(ltr.labelRect(0).right(), ltr.graphRect(0).left());
    EXPECT_GT(rtl.labelRect(0).left(), rtl.graphRect(0).right());
    // The block keeps its shift to the left either way.
    EXPECT_NEAR(ltr.labelRect(0).left(), rtl.graphRect(0).left(), 1e-9);
}

}  // namespace
}  // namespace quillory
