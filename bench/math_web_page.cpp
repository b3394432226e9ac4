// The typesetter in an off-screen web page, every request blocked, beside
// the script engine the app uses (bench_ai_text): the first formula of a new
// page (its load, the bundle, the typesetting), a warm fraction and a 2 x 2
// matrix, and the memory of the page's processes. It reports, never fails.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <memory>

#include "features/ai/math/mathjax_module.h"

namespace {

using namespace quillory;

class BlockEverything : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override { info.block(true); }
};

// This process and every process below it (the web engine's), in MB.
double treeResidentMegabytes() {
    // Both maps are keyed by process id. A process without a VmRSS line, such as a kernel thread,
    // gets no entry in residentOf and adds nothing to the sum.
    QHash<qint64, qint64> parentOf;
    QHash<qint64, double> residentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        // A process can exit between the listing and this open; it is then left out.
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:")) parentOf[pid] = line.mid(5).trimmed().toLongLong();
            // The kernel reports kB: "VmRSS: 20480 kB" becomes 20480 / 1024 = 20.
            if (line.startsWith("VmRSS:")) residentOf[pid] = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    const qint64 self = QCoreApplication::applicationPid();
    double sum = 0;
    for (auto it = residentOf.cbegin(); it != residentOf.cend(); ++it) {
        // Climbs from each process through its parents until it meets this one, which counts
        // itself on the first step. An unknown parent reads as 0 and ends the climb, as does
        // process 1.
        for (qint64 p = it.key(); p > 1; p = parentOf.value(p, 0))
            if (p == self) {
                sum += it.value();
                break;
            }
    }
    return sum;
}

// A blank page that has evaluated the bundle.
struct TypesetPage {
    TypesetPage() : profile(std::make_unique<QWebEngineProfile>()) {
        profile->setUrlRequestInterceptor(&block);
        page = std::make_unique<QWebEnginePage>(profile.get());
        QEventLoop loaded;
        // Connected before setHtml, so the signal that ends the wait below can't be missed.
        QObject::connect(page.get(), &QWebEnginePage::loadFinished, &loaded, &QEventLoop::quit);
        page->setHtml(QStringLiteral("<!doctype html><html><body></body></html>"));
        loaded.exec();
        QFile script(mathjax::scriptPath());
        // The bundle is evaluated directly, so the blocked requests don't matter to it. The
        // trailing true makes the script's result a plain boolean instead of whatever the bundle
        // evaluates to.
        if (script.open(QIODevice::ReadOnly)) run(QString::fromUtf8(script.readAll()) + QStringLiteral(";true"));
    }
    // A page must be gone before its profile is destroyed.
    ~TypesetPage() {
        page.reset();
        profile.reset();
    }
    // Turns the asynchronous call into a blocking one: the callback fills out and ends the local
    // event loop. A measured time therefore includes the round trip to the page's process.
    QVariant run(const QString &js) {
        QVariant out;
        QEventLoop done;
        page->runJavaScript(js, [&](const QVariant &v) {
            out = v;
            done.quit();
        });
        done.exec();
        return out;
    }
    QString typeset(const QString &tex) {
        // JSON escapes the backslashes and quotes of the TeX. The document needs an array at its
        // root, so \frac{a}{b} travels as ["\\frac{a}{b}"] and [0] takes the string out again.
        const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{tex}).toJson(QJsonDocument::Compact));
        return run(QStringLiteral("quilloryTypeset(%1[0], false)").arg(quoted)).toString();
    }

    // Declared before the profile so that it is destroyed after it; the profile keeps only a
    // pointer to it.
    BlockEverything block;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<QWebEnginePage> page;
};

double residentBefore = 0;

// The page lives inside the iteration, so its teardown is timed along with its load and first
// formula.
void BM_WebPageFirstFormula(benchmark::State &state) {
    for (auto _ : state) {
        TypesetPage page;
        const QString svg = page.typeset(QStringLiteral("\\frac{a}{b}"));
        if (!svg.startsWith(QLatin1String("<svg"))) state.SkipWithError("the page gave no picture");
        // Walking /proc is kept out of the time, while the page is still alive to be counted. The
        // counter is overwritten, so the last iteration's figure is reported.
        state.PauseTiming();
        state.counters["page_resident_mb"] = treeResidentMegabytes() - residentBefore;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WebPageFirstFormula)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WebPageWarmFormula(benchmark::State &state) {
    TypesetPage page;
    const QString tex = state.range(0) == 0 ? QStringLiteral("\\frac{%1}{b}")
                                            : QStringLiteral("\\begin{pmatrix}%1 & 2\\\\ 3 & 4\\end{pmatrix}");
    // The first formula is typeset untimed; after it the number rises with each call, so no
    // formula repeats an earlier one.
    page.typeset(tex.arg(0));
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(page.typeset(tex.arg(++i)).size());
}
// 0: a fraction, 1: a 2 x 2 matrix.
BENCHMARK(BM_WebPageWarmFormula)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Taken once the application exists but before any page does, so the counter shows what the
    // page adds.
    residentBefore = treeResidentMegabytes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
