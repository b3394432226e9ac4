// The rich text view: a card face whose five formulas need typesetting
// (pictures cached) against one whose formulas are plain words, and the
// typesetter's first formula with a new engine, from the disk cache alone,
// and warm. Reports only.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "features/ai/math/math_service.h"
#include "features/ai/math/mathjax_module.h"
#include "widgets/common/ai_markdown_text.h"

namespace {

using namespace quillory;

// Times building, laying out and painting an AiMarkdownText, and waiting for formulas from
// MathService. The service answers through a signal, so waitFor and the face's warm-up run a local
// event loop in nextAnswer. All benchmarks share the one service instance, and the formula ones
// choose its engine and cache folder before they measure. The card faces leave their times in
// globals, so the ratio needs the math face to have run before the plain one.
const QString kMathFace = QStringLiteral(
    "Find $\\frac{a}{b}$ when $\\sqrt{x}$ is $\\frac{1}{2}$, then $\\sqrt[3]{y}$ and $\\frac{x}{y+1}$ for the "
    "card's answer.");
const QString kPlainFace = QStringLiteral(
    "Find ratio when root is half, then cube and fraction for the "
    "card's answer.");

AiMarkdownOptions faceOptions() {
    AiMarkdownOptions options;
    options.font.setPixelSize(15);
    options.color = Qt::white;
    return options;
}

// Runs events until the next answer of the typesetter (or 30 s).
bool nextAnswer() {
    QEventLoop loop;
    bool arrived = false;
    // With loop as the context object the connection ends when loop is destroyed on return, so a
    // later answer can't reach the dead locals.
    QObject::connect(&MathService::instance(), &MathService::arrived, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    // A timeout quits the same loop but leaves arrived false, which tells the callers to stop
    // waiting.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return arrived;
}

// Looks the formula up again after each arrival, as the signal may belong to another one. The 30 s
// start anew with every arrival, and after a timeout the returned answer is still pending.
MathService::Answer waitFor(const QString &tex, bool display) {
    MathService &math = MathService::instance();
    MathService::Answer answer = math.lookup(tex, display);
    while (answer.state == MathService::State::pending && nextAnswer()) answer = math.lookup(tex, display);
    return answer;
}

// Takes VmRSS from Linux's process status, given in kB: 204800 becomes 200. Without the file or
// the line it returns 0.
double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Nanoseconds per iteration, overwritten by each run of the benchmark. 0 means it has not run, for
// example when filtered out, and then no ratio is given.
double faceMathNs = 0;
double residentBeforeEngine = 0;
double facePlainNs = 0;

void buildLayOutPaint(benchmark::State &state, const QString &text, double *perIteration) {
    QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
    {
        // This untimed view waits until no formula is pending and paints once, which keeps the
        // typesetter's work out of the loop below.
        AiMarkdownText warm(text, faceOptions());
        warm.resize(400, warm.heightForWidth(400));
        while (warm.pendingFormulas() > 0 && nextAnswer()) {
        }
        warm.render(&target);
    }
    // A timer of our own, because the figure is also read by the other benchmark and by main.
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        AiMarkdownText view(text, faceOptions());
        const int height = view.heightForWidth(400);
        view.resize(400, height);
        target.fill(Qt::transparent);
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    *perIteration = double(timer.nsecsElapsed()) / qMax<qint64>(1, state.iterations());
}

void BM_CardFaceMath(benchmark::State &state) {
    buildLayOutPaint(state, kMathFace, &faceMathNs);
}
BENCHMARK(BM_CardFaceMath)->Unit(benchmark::kMicrosecond);

void BM_CardFacePlain(benchmark::State &state) {
    buildLayOutPaint(state, kPlainFace, &facePlainNs);
    if (faceMathNs > 0 && facePlainNs > 0)
        state.counters["math_over_plain"] = faceMathNs / facePlainNs;  // goal: at most 3
}
BENCHMARK(BM_CardFacePlain)->Unit(benchmark::kMicrosecond);

void BM_FirstFormula(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        MathService &math = MathService::instance();
        math.useBundledEngine();
        // An empty folder for each pass, so no answer stored by an earlier pass can be read from
        // disk.
        math.setCacheFolder(dir.path());
        state.ResumeTiming();
        const MathService::Answer answer = waitFor(QStringLiteral("\\frac{a}{b}"), false);
        benchmark::DoNotOptimize(math.picture(QStringLiteral("\\frac{a}{b}"), false, 7.0, Qt::white, 1.0));
        if (answer.state != MathService::State::ready) state.SkipWithError("no typesetter");
    }
}
BENCHMARK(BM_FirstFormula)->Unit(benchmark::kMillisecond)->Iterations(3);  // goal: at most 1500 ms

void BM_FirstFormulaFromDisk(benchmark::State &state) {
    QTemporaryDir dir;
    MathService &math = MathService::instance();
    math.useBundledEngine();
    math.setCacheFolder(dir.path());
    // Fills the folder with the bundled engine before timing starts; the loop then reads from that
    // same folder.
    waitFor(QStringLiteral("\\frac{a}{b}"), false);
    for (auto _ : state) {
        state.PauseTiming();
        // No engine: only the disk can answer.
        math.setEngineFactory([] { return std::unique_ptr<MathEngine>(); }, mathjax::engineVersion());
        math.setCacheFolder(dir.path());
        state.ResumeTiming();
        const MathService::Answer answer = waitFor(QStringLiteral("\\frac{a}{b}"), false);
        benchmark::DoNotOptimize(math.picture(QStringLiteral("\\frac{a}{b}"), false, 7.0, Qt::white, 1.0));
        if (answer.state != MathService::State::ready) state.SkipWithError("not on disk");
    }
    // The service outlives this benchmark, so the factory that yields no engine must not stay
    // installed.
    math.useBundledEngine();
}
BENCHMARK(BM_FirstFormulaFromDisk)->Unit(benchmark::kMillisecond)->Iterations(10);  // goal: at most 50 ms

void BM_WarmFormula(benchmark::State &state) {
    MathService &math = MathService::instance();
    math.useBundledEngine();
    math.setCacheFolder(QString());
    const double before = residentMegabytes();
    // One answer before the loop keeps the engine's start out of the timing.
    waitFor(QStringLiteral("x"), false);
    int i = 0;
    for (auto _ : state) {
        // The formula differs in each pass of a run, so no earlier answer fits: i = 0 asks for
        // \frac{0}{b+1}, i = 1 for \frac{1}{b+2}.
        const MathService::Answer answer = waitFor(QStringLiteral("\\frac{%1}{b+%2}").arg(i).arg(i + 1), false);
        ++i;
        benchmark::DoNotOptimize(answer.svg.constData());
    }
    (void)before;
    // From before the first engine of the run: the engine, its script and the answers.
    state.counters["engine_resident_mb"] = residentMegabytes() - residentBeforeEngine;
}
BENCHMARK(BM_WarmFormula)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, which picks the platform plugin. A value from the environment
    // wins; unset or empty means offscreen, which needs no display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir cache;
    // The card face benchmarks set no folder themselves and rely on this one.
    MathService::instance().setCacheFolder(cache.path());
    benchmark::Initialize(&argc, argv);
    // Read once the application exists, so that Qt's own start is not counted as the engine's
    // memory.
    residentBeforeEngine = residentMegabytes();
    benchmark::RunSpecifiedBenchmarks();
    if (faceMathNs > 0 && facePlainNs > 0)
        std::printf("card face with 5 formulas / plain: %.2fx (goal <= 3x)\n", faceMathNs / facePlainNs);
    benchmark::Shutdown();
    MathService::instance().reset();
    return 0;
}
