// Cost of bringing 10,000 cached todos into memory the way the app does it
// (the preference file read, the cache decoded into records, the default
// list's open items and the archive sorted) beside the same file parsed by
// QJsonDocument with the open rows sorted by order and id. The goal is at
// most twice the bare parse; the ratio is printed, never enforced.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "app_context.h"
#include "features/todo/todo.provider.h"
#include "services/preferences.h"

namespace {

using namespace quillory;

// Made at the first call and shared by the preference files and the data folder; its destructor
// removes it all when the process ends.
QTemporaryDir &scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A preference file holding `n` todos, a tenth of them done.
QString storeOf(int n) {
    // One file per size: the second benchmark gets the path the first one made, so both read the
    // same bytes and the writing is done once.
    static std::map<int, QString> made;
    if (made.count(n)) return made[n];
    const QString path = scratch().filePath(QStringLiteral("prefs-%1.json").arg(n));
    Preferences store(path);
    TodoSnapshot s;
    for (int i = 0; i < n; ++i) {
        TodoItem t;
        t.todoUgid = QStringLiteral("todo-%1").arg(100000 + i);
        t.title = QStringLiteral("Task number %1 of the term").arg(i);
        // Scatters the orders so that the sort has real work: item 1 gets 7919 but item 127 gets
        // 1,005,713 % 1,000,000 = 5713 and goes before it. 7919 shares no factor with a million,
        // so no two of the 10,000 orders are equal.
        t.sortOrder = (i * 7919) % 1'000'000;
        t.clientUpdatedAtMs = 1'700'000'000'000 + i;
        t.isCompleted = i % 10 == 0;
        if (t.isCompleted) t.completedAtMs = 1'700'000'000'000 + i;
        // The day stays within 01 to 28 and is padded to two digits: item 3 is due on the 04, item
        // 27 on the 28, item 30 on the 03.
        if (i % 3 == 0) t.dueDate = QStringLiteral("2026-06-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        s.items << t;
    }
    TodoRepository([&store]() -> Preferences & { return store; }).save(s, {});
    return made[n] = path;
}

// Runs a task to its end from ordinary code by turning a local event loop until the task is
// finished.
template <typename T>
void await(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    // The coroutine reaches `done` and `loop` through this closure, so the closure needs a name
    // and must live until the task has ended.
    auto run = [&](QCoro::Task<T> t) -> QCoro::Task<void> {
        co_await std::move(t);
        done = true;
        loop.quit();
    };
    auto runner = run(std::move(task));
    // A QCoro task starts running at once and may be finished already. Its quit would then have
    // come before exec, where it has no effect, and the loop would wait forever; hence the flag.
    if (!done) loop.exec();
}

void BM_TodoLoadSort(benchmark::State &state) {
    // Making the file happens before the loop and is not timed.
    const QString path = storeOf(int(state.range(0)));
    AppContext context;
    qsizetype shown = 0;
    for (auto _ : state) {
        // Read afresh each round, as a start reads it.
        const PreferencesHold stored(std::make_shared<Preferences>(path));
        TodoProvider todos(
            TodoProvider::Pieces{context.clock(), context.preferences(), context.sessionCleanup(), context.notices()});
        await(todos.ensureLoaded());
        shown = todos.activeIn(std::nullopt).size() + todos.archive().size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = double(shown);
}
BENCHMARK(BM_TodoLoadSort)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RawJsonLoadSort(benchmark::State &state) {
    const QString path = storeOf(int(state.range(0)));
    qsizetype shown = 0;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QJsonObject prefs = QJsonDocument::fromJson(file.readAll()).object();
        // The cache is JSON text stored as a string value inside the preference JSON, so it takes
        // a second parse.
        const QJsonObject cache =
            QJsonDocument::fromJson(prefs.value(QStringLiteral("todo_cache_v1")).toString().toUtf8()).object();
        QList<QJsonObject> open;
        for (const QJsonValue &v : cache.value(QStringLiteral("items")).toArray()) {
            const QJsonObject row = v.toObject();
            if (!row.value(QStringLiteral("is_completed")).toBool()) open << row;
        }
        // The id decides between equal orders, which makes the result independent of the order of
        // the rows in the file.
        std::sort(open.begin(), open.end(), [](const QJsonObject &a, const QJsonObject &b) {
            const qint64 oa = a.value(QStringLiteral("sort_order")).toInteger();
            const qint64 ob = b.value(QStringLiteral("sort_order")).toInteger();
            return oa != ob ? oa < ob
                            : a.value(QStringLiteral("todo_ugid")).toString() <
                                  b.value(QStringLiteral("todo_ugid")).toString();
        });
        shown = open.size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = double(shown);
}
BENCHMARK(BM_RawJsonLoadSort)->Arg(10000)->Unit(benchmark::kMillisecond);

// Remembers the time per iteration of each run to print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Averages and other aggregates are skipped, and a repeated run replaces the earlier time.
    // Both benchmarks report in milliseconds, so their times can be divided as they are. The base
    // class still prints the table.
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char **argv) {
    // Debug messages are dropped, as printing them would cost time within the loops; the others go
    // to stderr, apart from the results.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    // Set before any benchmark builds an AppContext, so that data paths Qt derives from this
    // variable fall in the scratch directory.
    qputenv("XDG_DATA_HOME", scratch().filePath(QStringLiteral("data")).toUtf8());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The library names a run by function and argument, so these keys must follow any change to
    // Arg. A benchmark left out by a filter has no entry, and no ratio is printed.
    const auto ours = reporter.times.find("BM_TodoLoadSort/10000");
    const auto bare = reporter.times.find("BM_RawJsonLoadSort/10000");
    if (ours != reporter.times.end() && bare != reporter.times.end() && bare->second > 0)
        std::printf("todo load and sort / bare JSON parse and sort: %.2fx (goal <= 2x)\n", ours->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
