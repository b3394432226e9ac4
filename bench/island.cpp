// One frame of the goal island with all 300 parts (caches warm, night look,
// 1100 × 619 at ratio 1, the scene time moving) beside the cheapest frame
// imaginable: one drawImage of a cached picture of that size onto a cleared
// target. Prints the ratio (goal <= 3x) and the frame's mean (goal < 2 ms).
// It reports; it never fails.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <map>

#include "features/goal/island/island_data.h"
#include "features/goal/island/island_images.h"
#include "features/goal/island/island_look.h"
#include "features/goal/ui/island/island_renderer.h"
#include "utils/clock.h"

namespace {

using namespace quillory;

constexpr QSize kView(1100, 619);

struct Art {
    std::shared_ptr<const IslandData> data;
    std::shared_ptr<IslandImages> images;
    std::shared_ptr<IslandSprites> sprites;
};

const Art &art() {
    static IslandImageStore store(Clock::system());
    static const Art loaded = [] {
        Art a;
        QFile file(QStringLiteral(":/island/island.json"));
        file.open(QIODevice::ReadOnly);
        a.data = std::make_shared<const IslandData>(IslandData::fromBytes(file.readAll()));
        a.images = QCoro::waitFor(store.acquire(IslandLook::night()));
        a.sprites = store.spritesOf(*a.images);
        return a;
    }();
    return loaded;
}

void BM_IslandFrame(benchmark::State &state) {
    const Art &a = art();
    IslandRenderer renderer(a.data, a.images, a.sprites, IslandLook::night(), int(state.range(0)));
    QImage target(kView, QImage::Format_ARGB32_Premultiplied);
    IslandRenderer::Frame frame;
    frame.size = QSizeF(kView);
    frame.dt = 1.0 / 60;
    {
        // Warm: the caches, star sprites and moon are built by the first frame.
        QPainter p(&target);
        renderer.paint(p, frame);
    }
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        renderer.paint(p, frame);
        p.end();
        frame.t += 1.0 / 60;
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_IslandFrame)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_IslandBlit(benchmark::State &state) {
    QImage cached(kView, QImage::Format_ARGB32_Premultiplied);
    cached.fill(QColor(20, 40, 90, 200));
    QImage target(kView, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        p.drawImage(QPointF(0, 0), cached);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_IslandBlit)->Unit(benchmark::kMillisecond);

class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration) {
                const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
                cpu[r.benchmark_name()] = r.GetAdjustedCPUTime() / unit;
                wall[r.benchmark_name()] = r.GetAdjustedRealTime() / unit;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;   // seconds
    std::map<std::string, double> wall;  // seconds
};

}  // namespace

// ISLAND_FRAMES=n runs n warm frames of the benchmark's scene and nothing
// else: a fixed amount of work for profilers (callgrind, perf), which
// count instructions where the machine is too busy for times. With
// ISLAND_SHOTS=dir each frame is also written there as frame-N.png, so that
// a change to the frame's code can be compared picture for picture.
int profileFrames(int n) {
    const QString shots = qEnvironmentVariable("ISLAND_SHOTS");
    const Art &a = art();
    IslandRenderer renderer(a.data, a.images, a.sprites, IslandLook::night(), IslandRenderer::kMaxParts);
    QImage target(kView, QImage::Format_ARGB32_Premultiplied);
    IslandRenderer::Frame frame;
    frame.size = QSizeF(kView);
    frame.dt = 1.0 / 60;
    for (int i = 0; i <= n; ++i) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        renderer.paint(p, frame);
        p.end();
        if (!shots.isEmpty()) target.save(QStringLiteral("%1/frame-%2.png").arg(shots).arg(i));
        frame.t += 1.0 / 60;
    }
    return 0;
}

// ISLAND_BLITS=n: the same for the blit.
int profileBlits(int n) {
    QImage cached(kView, QImage::Format_ARGB32_Premultiplied);
    cached.fill(QColor(20, 40, 90, 200));
    QImage target(kView, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < n; ++i) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        p.drawImage(QPointF(0, 0), cached);
    }
    return 0;
}

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int n = qEnvironmentVariableIntValue("ISLAND_FRAMES"); n > 0) return profileFrames(n);
    if (const int n = qEnvironmentVariableIntValue("ISLAND_BLITS"); n > 0) return profileBlits(n);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto frame = reporter.cpu.find("BM_IslandFrame/300");
    const auto blit = reporter.cpu.find("BM_IslandBlit");
    if (frame != reporter.cpu.end() && blit != reporter.cpu.end() && blit->second > 0) {
        std::printf(
            "\nIsland frame against one blit of its size (goal <= 3x): %.2fx; the frame's mean %.3f ms "
            "(goal < 2 ms; CPU time)\n",
            frame->second / blit->second, frame->second * 1000);
        // Qt hands large fills to its worker threads, whose time the CPU
        // figure leaves out; the wall clock has it (and the machine's load).
        const double frameWall = reporter.wall[frame->first], blitWall = reporter.wall[blit->first];
        if (blitWall > 0)
            std::printf("By the wall clock: %.2fx; the frame's mean %.3f ms\n", frameWall / blitWall, frameWall * 1000);
    }
    benchmark::Shutdown();
    return 0;
}
