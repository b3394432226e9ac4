// One frame of each login introduction painter at the wide layout's scale,
// and of the whole card-generator module, against the 16.7 ms of a 60 fps frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <array>

#include "features/sign_in/ui/login/ai_card_generator_animation.h"
#include "features/sign_in/ui/login/learning_analytics_animation.h"
#include "features/sign_in/ui/login/particle_flow.painter.h"
#include "features/sign_in/ui/login/single_graph.painter.h"
#include "features/sign_in/ui/login/wave_to_pie.painter.h"
#include "ui/soft_paint.h"
#include "utils/clock.h"

namespace {

using namespace quillory;

// Enlarges the canvas and is also handed to the painters, so drawing and target grow together: 180
// x 35 becomes 252 x 49 pixels.
constexpr qreal kScale = 1.4;
const std::array<QColor, 4> kFour{QColor(0xFF9F7DFF), QColor(0xFF00BCD4), QColor(0xFFFF9800), QColor(0xFF4CAF50)};

// Times the clearing of the target, the building of a painter by make(t) and its paint. t is
// simulated, 1/60 s further per iteration however long the frame took, so the sequence of frames
// doesn't depend on the machine's speed.
template <typename Make>
void frames(benchmark::State &state, QSizeF size, Make make) {
    QImage target(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    qreal t = 0;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        make(t).paint(p, size);
        p.end();
        t += 1.0 / 60;
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_SingleGraphFrame(benchmark::State &state) {
    // The first two numbers of each hop continue from the hop before, covering 0 to 1 without a
    // gap, while the third falls from 1.0 to 0.15.
    const QList<BounceData> hops{{0, 0.12, 1.0},    {0.12, 0.26, 0.85}, {0.26, 0.42, 0.7}, {0.42, 0.58, 0.55},
                                 {0.58, 0.76, 0.4}, {0.76, 0.9, 0.25},  {0.9, 1.0, 0.15}};
    frames(state, QSizeF(180 * kScale, 35 * kScale), [&](qreal t) {
        // Climbs from 0.5 towards 0.9 in one simulated second, then starts over: t = 1.25 gives
        // 0.6.
        return SingleGraphPainter(0.5 + 0.4 * std::fmod(t, 1.0), hops, QColor(0xFFFF9800), kScale);
    });
}
BENCHMARK(BM_SingleGraphFrame);

// state.range(0): the morph in percent (waves only, both, chart only).
void BM_WaveToPieFrame(benchmark::State &state) {
    const qreal morph = state.range(0) / 100.0;
    frames(state, QSizeF(300 * kScale, 100 * kScale), [&](qreal t) {
        // The two phases wrap after 2 and 8 simulated seconds, so t = 3 gives 0.5 and 0.375; the
        // morph stays fixed for the run.
        return WaveToPiePainter(std::fmod(t / 2, 1.0), morph, std::fmod(t / 8, 1.0), kFour, kScale);
    });
}
BENCHMARK(BM_WaveToPieFrame)->Arg(0)->Arg(50)->Arg(100);

void BM_ParticleFlowFrame(benchmark::State &state) {
    frames(state, QSizeF(300 * kScale, 160 * kScale),
           [&](qreal t) { return ParticleFlowPainter(std::fmod(t / 2, 1.0), 1.0, kFour, kScale); });
}
BENCHMARK(BM_ParticleFlowFrame);

// The widget's setup and the wait are outside the timed loop. The loop itself processes no events,
// so no timer fires between two renders.
template <typename Module>
void moduleFrames(benchmark::State &state) {
    // Let the whole chain play at high speed so the frame shows everything.
    Module module(std::chrono::milliseconds(0), QStringLiteral("Lexend Deca"), kScale,
                  AnimationClock(Clock::system(), 0.01));
    module.resize(module.sizeHint());
    module.show();
    // Timers and animations advance only while events are processed, hence 300 ms of pumping
    // instead of a sleep.
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + 300;
    while (QDateTime::currentMSecsSinceEpoch() < until) QCoreApplication::processEvents();
    QImage target(module.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        module.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
void BM_LearningAnalyticsModuleFrame(benchmark::State &state) {
    moduleFrames<LearningAnalyticsAnimation>(state);
}
void BM_AiCardGeneratorModuleFrame(benchmark::State &state) {
    moduleFrames<AiCardGeneratorAnimation>(state);
}
BENCHMARK(BM_LearningAnalyticsModuleFrame);
BENCHMARK(BM_AiCardGeneratorModuleFrame);

}  // namespace

int main(int argc, char **argv) {
    // The platform plugin is chosen when QApplication is built, so the default has to be in place
    // before it; a value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
