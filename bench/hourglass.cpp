// One frame of the flowing hourglass (progress 0.4, the clock 16.7 ms on per
// frame, the cached bitmaps warm) beside a plain fill of the same device
// size, on the wide face of the 1100 × 780 window (704 × 634 at ratio 1) and
// on a narrow one (390 × 844 at ratio 2); also a frame of the half-turn, a
// frame at rest and a frame of the minimal backdrop. Prints flowing ÷ fill
// per size (goal <= 3x) and where a flowing frame's time goes. A second run
// follows the app over a minute of a 25-minute pomodoro in frames, so the
// sand moves and the cached bitmaps and sand states are made again as they
// are on screen: its frame's cost, allocations per frame and the state
// memo's size at the end. It reports; it never fails.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <new>

#include "features/focus/focus.provider.h"
#include "features/focus/ui/minimal/hourglass_art.h"
#include "features/focus/ui/minimal/hourglass_grains.h"
#include "features/focus/ui/minimal/hourglass_layers.h"
#include "features/focus/ui/minimal/hourglass_painter.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"

// Every allocation of the process, counted for the moving run.
std::atomic<long long> gAllocations{0};

void *operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace quillory;

struct Face {
    QSize size;
    double ratio;
};
constexpr Face kFaces[] = {{{704, 634}, 1}, {{390, 844}, 2}};

QImage target(const Face &f) {
    QImage image(f.size * f.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(f.ratio);
    return image;
}

HgFrame flowing(double tMs) {
    HgFrame f;
    f.progress = 0.4;
    f.tMs = tMs;
    f.flowing = true;
    f.flowStartMs = tMs - 30'000;
    f.flowStopMs = std::numeric_limits<double>::infinity();
    return f;
}

void paintFrame(QImage &image, const Face &face, const HgFrame &f) {
    image.fill(QColor(3, 28, 71));
    QPainter p(&image);
    HourglassPainter::paint(p, QRectF(QPointF(0, 0), QSizeF(face.size)), f, face.ratio);
}

void BM_HourglassFlowing(benchmark::State &state) {
    const Face &face = kFaces[state.range(0)];
    QImage image = target(face);
    double t = 1'000'000;
    paintFrame(image, face, flowing(t));  // the bitmaps and stills
    for (auto _ : state) {
        t += 16.7;
        paintFrame(image, face, flowing(t));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_HourglassFlowing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainFill(benchmark::State &state) {
    const Face &face = kFaces[state.range(0)];
    QImage image = target(face);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(face.size)), QColor(3, 28, 71));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PlainFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HourglassFlip(benchmark::State &state) {
    const Face &face = kFaces[state.range(0)];
    QImage image = target(face);
    HgFrame f = flowing(1'000'000);
    f.progress = 1;
    f.flip = 0.3;
    for (auto _ : state) {
        f.tMs += 16.7;
        f.flip = std::fmod(*f.flip + 0.007, 1.0);
        paintFrame(image, face, f);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_HourglassFlip)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_HourglassResting(benchmark::State &state) {
    const Face &face = kFaces[state.range(0)];
    QImage image = target(face);
    HgFrame f = flowing(1'000'000);
    f.flowing = false;
    f.flowStopMs = f.tMs - 60'000;
    paintFrame(image, face, f);
    for (auto _ : state) {
        paintFrame(image, face, f);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_HourglassResting)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MinimalBackdrop(benchmark::State &state) {
    const Face &face = kFaces[state.range(0)];
    QImage image = target(face);
    double t = 100;
    for (auto _ : state) {
        t += 0.033;
        QPainter p(&image);
        MinimalBackdropPainter(0, t, false, false).paint(p, QSizeF(face.size));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MinimalBackdrop)->Arg(0)->Unit(benchmark::kMillisecond);

class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration)
                cpu[r.benchmark_name()] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;  // seconds
};

// The parts of a flowing frame on one face, each timed alone over many
// frames: the two bitmaps, the stream, the grains' arithmetic and their
// drawing.
void whereTheTimeGoes(const Face &face, const char *name) {
    constexpr int kFrames = 300;
    const HourglassArt &art = *HourglassArt::current();
    const HgLayout layout{QSizeF(face.size)};
    QImage image = target(face);
    paintFrame(image, face, flowing(1'000'000));
    const HgStaticCache &cache = HgStaticCache::instance();
    const HgState &state = *cache.state();
    const QRectF rect = *cache.rect();
    const auto timed = [&](const auto &step) {
        QElapsedTimer clock;
        clock.start();
        double t = 1'000'000;
        for (int i = 0; i < kFrames; ++i) {
            t += 16.7;
            step(t);
        }
        return clock.nsecsElapsed() / 1e6 / kFrames;
    };
    const double fill = timed([&](double) { image.fill(QColor(3, 28, 71)); });
    const double blits = timed([&](double) {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(rect, cache.under());
        p.drawImage(rect, cache.over());
    });
    const double stream = timed([&](double t) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        layout.apply(p);
        HgDraw(art, layout, false).stream(p, state, flowing(t));
    });
    const double collect =
        timed([&](double t) { hgCollectGrains(state, flowing(t), layout.pt / layout.scale, false); });
    const double grains = timed([&](double t) {
        QPainter p(&image);
        layout.apply(p);
        hgDrawGrains(p, state, flowing(t), layout, false);
    });
    int sprites = 0;
    for (const HgSprites &list : hgGrainLists()) sprites += list.count;
    std::printf(
        "  %s: clearing the target %.3f ms, the two bitmaps %.3f ms, the stream %.3f ms, the grains %.3f ms "
        "(of which their arithmetic %.3f ms, %d sprites)\n",
        name, fill, blits, stream, grains, collect, sprites);
}

// A minute of a pomodoro at 60 frames a second: progress moves 1/1500 a
// second, as a 25-minute run's does.
void movingMinute(const Face &face, const char *name) {
    constexpr int kFrames = 3600;
    QImage image = target(face);
    hgClearCaches();
    const int rebuildsBefore = HgStaticCache::instance().rebuilds();
    double t = 1'000'000;
    HgFrame f = flowing(t);
    paintFrame(image, face, f);
    const long long before = gAllocations.load();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFrames; ++i) {
        t += 1000.0 / 60;
        f = flowing(t);
        f.progress = 0.4 + (i + 1) / 60.0 / 1500.0;
        paintFrame(image, face, f);
    }
    const double ms = clock.nsecsElapsed() / 1e6 / kFrames;
    const double allocations = double(gAllocations.load() - before) / kFrames;
    std::printf("  %s: %.3f ms a frame, %.1f allocations a frame, %d bitmap rebuilds, %d sand states held at the end\n",
                name, ms, allocations, HgStaticCache::instance().rebuilds() - rebuildsBefore, hgStateCacheSize());
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    HourglassArt::retain();
    QElapsedTimer waited;
    waited.start();
    while (!HourglassArt::current() && waited.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!HourglassArt::current()) {
        std::printf("the hourglass art did not load\n");
        return 0;
    }
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nA flowing frame against one fill of the same device size (goal <= 3x, CPU time):\n");
    for (const int n : {0, 1}) {
        const auto frame = reporter.cpu.find("BM_HourglassFlowing/" + std::to_string(n));
        const auto fill = reporter.cpu.find("BM_PlainFill/" + std::to_string(n));
        if (frame == reporter.cpu.end() || fill == reporter.cpu.end() || fill->second <= 0) continue;
        std::printf("  %d (%d x %d at ratio %.0f): %.2fx, the frame %.3f ms, the fill %.3f ms\n", n,
                    kFaces[n].size.width(), kFaces[n].size.height(), kFaces[n].ratio, frame->second / fill->second,
                    frame->second * 1000, fill->second * 1000);
    }
    std::printf("Where a flowing frame's time goes (wall clock):\n");
    whereTheTimeGoes(kFaces[0], "0");
    whereTheTimeGoes(kFaces[1], "1");
    std::printf("A minute of a pomodoro, the sand moving (wall clock):\n");
    movingMinute(kFaces[0], "0");
    movingMinute(kFaces[1], "1");
    HourglassArt::release();
    hgClearCaches();
    benchmark::Shutdown();
    return 0;
}
