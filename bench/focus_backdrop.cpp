// Cost of the timer face's decoration in the minimal view: a frame of the
// organic ring and a frame of the backdrop behind it at 1100 × 780, the
// clock moving a decoration tick (33 ms) each frame; and a minute of ticks
// of the cached backdrop the scene keeps. Reported with the whole
// process's CPU time (the raster engine may hand spans to its pooled threads)
// and its context switches a frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <ctime>

#include "features/focus/focus.provider.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"

namespace {

using namespace quillory;

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

long contextSwitches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

// Reports the process's CPU and switches per frame beside the benchmark's own
// (main thread) time.
template <typename Frame>
void runFrames(benchmark::State &state, Frame frame) {
    const double cpu0 = processCpuSeconds();
    const long switches0 = contextSwitches();
    double clock = 100;
    for (auto _ : state) {
        frame(clock);
        clock += 0.033;
    }
    const double frames = double(state.iterations());
    state.counters["process_ms"] = 1000 * (processCpuSeconds() - cpu0) / frames;
    state.counters["switches"] = double(contextSwitches() - switches0) / frames;
}

void BM_OrganicRingFrame(benchmark::State &state) {
    const double ring = 340;
    QImage image(QSize(int(ring * 1.2023), int(ring * 1.2023)), QImage::Format_ARGB32_Premultiplied);
    runFrames(state, [&](double clock) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        OrganicRingPainter(0, clock, false, false, ring).paint(p, QSizeF(image.size()));
    });
}
BENCHMARK(BM_OrganicRingFrame)->Unit(benchmark::kMillisecond);

void BM_BackdropFrame(benchmark::State &state) {
    QImage image(QSize(1100, 780), QImage::Format_ARGB32_Premultiplied);
    runFrames(state, [&](double clock) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        MinimalBackdropPainter(0, clock, false, false).paint(p, QSizeF(image.size()));
    });
}
BENCHMARK(BM_BackdropFrame)->Unit(benchmark::kMillisecond);

// What the scene does each tick now: the cached picture brought up to date,
// drawn again only where a step of the lights or the glow shows.
void BM_BackdropCacheTick(benchmark::State &state) {
    MinimalBackdropCache cache;
    runFrames(state, [&](double clock) {
        benchmark::DoNotOptimize(cache.update({QSize(1100, 780), 1, 0, clock, false, false}));
    });
    state.counters["whole_draws"] = benchmark::Counter(cache.wholeDraws(), benchmark::Counter::kAvgIterations);
    state.counters["glow_draws"] = benchmark::Counter(cache.glowDraws(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BackdropCacheTick)->Unit(benchmark::kMillisecond)->Iterations(1800);

}  // namespace

int main(int argc, char **argv) {
    // Headless unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
