// The sand model's share of a flowing hourglass frame: a progress a frame
// further on each iteration (a new memo key: the two bisections and the
// volume sums), the same key again (a memo hit), and the shapes of a new
// state, against the 16.7 ms of a 60 fps frame. A 25-minute focus phase at
// 60 fps moves the progress by about 1/90,000 a frame, some 22 key steps.
// Reports only.

#include "features/focus/ui/minimal/hourglass_model.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace quillory;

constexpr double kFrameStep = 1.0 / (25 * 60 * 60);

void BM_SandStateNewKey(benchmark::State &state) {
    double progress = 0.4;
    for (auto _ : state) {
        progress += kFrameStep;
        if (progress > 0.9) progress = 0.1;
        benchmark::DoNotOptimize(hgSandState(progress).get());
    }
}
BENCHMARK(BM_SandStateNewKey);

void BM_SandStateSameKey(benchmark::State &state) {
    const HgStatePtr held = hgSandState(0.4);
    for (auto _ : state) benchmark::DoNotOptimize(hgSandState(0.4).get());
}
BENCHMARK(BM_SandStateSameKey);

// A new state with the shapes a painter asks for: the upper body, the pile
// and the two sand paths.
void BM_SandStateWithShapes(benchmark::State &state) {
    double progress = 0.4;
    for (auto _ : state) {
        progress += kFrameStep;
        if (progress > 0.9) progress = 0.1;
        const HgStatePtr s = hgSandState(progress);
        benchmark::DoNotOptimize(s->top());
        benchmark::DoNotOptimize(s->pile());
        benchmark::DoNotOptimize(&s->inSand());
        benchmark::DoNotOptimize(&s->outSand());
    }
}
BENCHMARK(BM_SandStateWithShapes);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("A frame has 16.7 ms; the model's part should stay well under 1 ms.\n");
    return 0;
}
