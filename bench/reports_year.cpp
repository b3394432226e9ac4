// A year's focus report over 20,000 sessions held by the focus controller's
// local store (the statistics kept for the year and the year before, plus
// the newest unsent sessions it holds), against one raw pass over the same
// sessions that sums per month, label, timer and todo and keeps the newest
// four. Prints the ratio (goal: at most 2x); never fails.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QEventLoop>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "app_context.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus.repository.h"
#include "features/reports/reports_range.h"
#include "features/reports/reports_rows.h"
#include "services/preferences.h"
#include "utils/clock.h"

using namespace quillory;

#include "cpu_reporter.h"

namespace {

// Also the benchmarks' argument, and so the "/20000" that main appends to find their results.
constexpr int kSessions = 20000;

void await(QCoro::Task<void> &&task) {
    // A task may finish before it ever suspends. The flag catches that: a quit() sent before
    // exec() has no effect, so entering the loop then would wait for ever.
    QEventLoop loop;
    bool done = false;
    auto run = [&](QCoro::Task<void> t) -> QCoro::Task<void> {
        co_await std::move(t);
        done = true;
        loop.quit();
    };
    // The handle is kept until the loop ends, as is the lambda whose captures the coroutine uses.
    // The wrapped task itself lives in the coroutine as a parameter.
    auto runner = run(std::move(task));
    if (!done) loop.exec();
}

template <typename T>
T await(QCoro::Task<T> &&task) {
    QEventLoop loop;
    // Serves as result and as done flag in one, so T needs no default constructor.
    std::optional<T> result;
    auto run = [&](QCoro::Task<T> t) -> QCoro::Task<void> {
        result.emplace(co_await std::move(t));
        loop.quit();
    };
    auto runner = run(std::move(task));
    if (!result) loop.exec();
    return std::move(*result);
}

// Gregorian months, weeks from Monday.
class GregorianCalendar : public ReportsCalendar {
public:
    QCoro::Task<ReportsCalendarSettings> settings(QString) override { co_return ReportsCalendarSettings{}; }
    // The last day is found by going one month on and one day back: "2026-02-14" gives 2026-02-01
    // to 2026-02-28.
    QCoro::Task<ReportsMonth> monthOf(QString day, QString, int) override {
        const QDate d = QDate::fromString(day, Qt::ISODate);
        const QDate first(d.year(), d.month(), 1);
        co_return ReportsMonth{first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate)};
    }
    // Fills the two texts by cutting the ISO date: "2026-02-14" gives the title "2026-02" and the
    // short name "02". With no locale work here, the report's time is not swollen by calendar
    // formatting.
    QCoro::Task<ReportsTexts> describe(ReportsTextRequest request) override {
        ReportsTexts t;
        if (request.monthOf) t.monthTitle = request.monthOf->left(7);
        for (const QString &day : request.monthShortOf) t.monthShort.insert(day, day.mid(5, 2));
        co_return t;
    }
};

// The folder comes first so that it is destroyed last, after the context that works with the
// preferences file in it.
struct Fixture {
    QTemporaryDir dir;
    QList<FocusSession> sessions;  // newest first
    std::unique_ptr<AppContext> context;
    GregorianCalendar calendar;
    ReportsLookup lookup;
    // Fixed once, so that a run over midnight still asks for the range the statistics were stored
    // under.
    QString today;

    Fixture() {
        today = days::localDate(QDateTime::currentDateTime());
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        QList<FocusTimer> timers;
        for (int t = 0; t < 8; ++t) {
            FocusTimer timer;
            timer.timerUgid = QStringLiteral("timer-%1").arg(t, 4, 10, QLatin1Char('0'));
            timer.name = QStringLiteral("Timer %1").arg(t);
            timers.append(timer);
        }
        FocusLabelCacheChanges labelChanges;
        QList<FocusLabel> labels;
        for (int l = 0; l < 12; ++l) {
            FocusLabel label;
            label.labelUgid = QStringLiteral("label-%1").arg(l, 4, 10, QLatin1Char('0'));
            label.name = QStringLiteral("Label %1").arg(l);
            labels.append(label);
        }
        labelChanges.labels = labels;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Counts back in time, which gives the newest-first order that the split into unsent and
        // sent below depends on.
        for (int i = 0; i < kSessions; ++i) {
            FocusSession s;
            s.sessionUgid = QStringLiteral("session-%1").arg(i, 6, 10, QLatin1Char('0'));
            s.timerUgid = timers[i % timers.size()].timerUgid;
            // Every fifth session has no label, 4,000 in all, so the report also has an unlabelled
            // share to handle.
            if (i % 5) s.labelUgid = labels[i % labels.size()].labelUgid;
            if (i % 3 == 0) s.todoUgid = QStringLiteral("todo-%1").arg(i % 300, 4, 10, QLatin1Char('0'));
            // The newest starts an hour ago, and 20,000 steps of 25 minutes reach back about 347
            // days.
            s.startedAtMs = now - qint64(i) * 1'500'000 - 3'600'000;  // one every 25 minutes back
            // 15 to 21 minutes, shorter than the 25 between starts, so sessions do not overlap and
            // the newest has already ended.
            s.elapsedSeconds = 900 + (i % 7) * 60;
            s.endedAtMs = s.startedAtMs + s.elapsedSeconds * 1000;
            s.localDate = days::localDate(QDateTime::fromMSecsSinceEpoch(s.startedAtMs));
            s.completed = true;
            sessions.append(s);
        }
        // The controller keeps the newest unsent ones; the statistics it
        // kept from the service count the rest.
        const int unsent = FocusRepository::kMaxPendingSessions;
        // Each session lands in exactly one of the two lists, so none is counted both as unsent
        // and in the stored statistics.
        const QList<FocusSession> pending = sessions.mid(0, unsent), sent = sessions.mid(unsent);
        {
            // The scope ends this Preferences object before the AppContext opens the same path, so
            // two writers never hold the file together.
            Preferences prefs(path);
            FocusRepository store(prefs);
            store.saveCache(FocusCache::empty().copyWith(timers));
            store.saveLabels(FocusLabelCache::empty().copyWith(labelChanges));
            store.savePendingSessions(pending);
            // Asked with the same calendar, period and day as in BM_ReportsYear, so the stored
            // ranges are the ones the benchmark loads.
            const ReportsRange range = await(reportsRangeFor(calendar, "en", ReportsPeriod::year, today, today));
            store.saveStats(range.from, range.to, statsOf(sent, range.from, range.to).toJson());
            store.saveStats(range.prevFrom, range.prevTo, statsOf(sent, range.prevFrom, range.prevTo).toJson());
        }
        // Built only now, on the filled file, so that initialize() finds the timers, labels,
        // sessions and statistics in place.
        context = std::make_unique<AppContext>(Clock::system(), path);
        await(context->focusProvider().initialize());
        // Read after initialize(), so the lookup holds what the provider loaded and not the lists
        // made above.
        lookup.timers = context->focusProvider().timers();
        lookup.labels = context->focusProvider().sortedLabels();
    }

    // What the service would have counted of `rows` in the range.
    static FocusStats statsOf(const QList<FocusSession> &rows, const QString &from, const QString &to) {
        FocusStats s = emptyFocusStats(from, to);
        QHash<QString, qint64> byDay, byTimer, byLabel, byTodo;
        for (const FocusSession &r : rows) {
            // ISO dates sort as text in date order, so plain string comparison works. Both ends
            // belong to the range.
            if (r.localDate < from || r.localDate > to) continue;
            s.focusSeconds += r.elapsedSeconds;
            ++s.focusSessions;
            ++s.completedPomodoros;
            byDay[r.localDate] += r.elapsedSeconds;
            byTimer[r.timerUgid] += r.elapsedSeconds;
            // Sessions without a label are gathered under an empty key, which becomes nullopt
            // again when the rows are made below.
            byLabel[r.labelUgid.value_or(QString())] += r.elapsedSeconds;
            if (r.todoUgid) byTodo[*r.todoUgid] += r.elapsedSeconds;
        }
        // The days come from emptyFocusStats(); one without sessions gets 0 and is not dropped.
        for (FocusStatsDay &d : s.days) d.focusSeconds = byDay.value(d.date);
        for (auto it = byTimer.begin(); it != byTimer.end(); ++it) s.byTimer.append({it.key(), {}, {}, {}, it.value()});
        for (auto it = byLabel.begin(); it != byLabel.end(); ++it)
            s.byLabel.append(
                {it.key().isEmpty() ? std::nullopt : std::optional<QString>(it.key()), {}, {}, {}, it.value()});
        for (auto it = byTodo.begin(); it != byTodo.end(); ++it)
            s.byTodo.append({it.key(), QStringLiteral("Task"), {}, false, it.value()});
        return s;
    }
};

// Made on first use, gone before the application.
Fixture *shared = nullptr;
// The expensive setup runs once, on the first call. Both benchmarks call it before their timed
// loop.
Fixture &fixture() {
    if (!shared) shared = new Fixture;
    return *shared;
}

void BM_ReportsYear(benchmark::State &state) {
    Fixture &f = fixture();
    FocusProvider &focus = f.context->focusProvider();
    qint64 total = 0;
    for (auto _ : state) {
        // Working out the range is part of each iteration, as it belongs to opening a report.
        const ReportsRange range = await(reportsRangeFor(f.calendar, "en", ReportsPeriod::year, f.today, f.today));
        FocusStatsQuery query;
        query.refresh = false;
        // The three loads are started before the first is waited for, so they can overlap. The
        // last asks for 4 sessions, matching the newest four of the raw pass.
        auto current = focus.loadStats(range.from, range.to, query);
        auto before = focus.loadStats(range.prevFrom, range.prevTo, query);
        auto sessions = focus.loadRangeSessions(range.from, range.to, std::nullopt, std::nullopt, false, 4);
        const FocusStats stats = await(std::move(current));
        const FocusStats prev = await(std::move(before));
        const FocusRangeSessions rows = await(std::move(sessions));
        const QList<qint64> bars = bucketSeconds(stats.days, range.buckets);
        benchmark::DoNotOptimize(reportsDonut(stats, f.lookup, false));
        benchmark::DoNotOptimize(reportsLabelRows(stats, f.lookup));
        benchmark::DoNotOptimize(reportsTimerRows(stats, f.lookup));
        benchmark::DoNotOptimize(reportsTaskRows(stats, f.lookup));
        // A sum of unlike things, seconds and row counts, which merely makes use of each result so
        // that none is computed for nothing.
        total = stats.focusSeconds + prev.focusSeconds + bars.size() + rows.sessions.size();
    }
    state.counters["seconds"] = double(total);
}
BENCHMARK(BM_ReportsYear)->Arg(kSessions)->Unit(benchmark::kMillisecond);

void BM_RawSessionsYear(benchmark::State &state) {
    Fixture &f = fixture();
    // The oldest session is about 347 days back, so this bound drops none and the raw pass sums
    // all 20,000.
    const QString from = days::addDays(f.today, -365);
    for (auto _ : state) {
        std::map<QString, qint64> months, labels, timers, todos;
        // Holds pointers and not copies; they stay valid because the fixture's list is not changed
        // during the run.
        QList<const FocusSession *> newest;
        for (const FocusSession &s : f.sessions) {
            if (s.localDate < from) continue;
            months[s.localDate.left(7)] += s.elapsedSeconds;
            labels[s.labelUgid.value_or(QString())] += s.elapsedSeconds;
            timers[s.timerUgid] += s.elapsedSeconds;
            if (s.todoUgid) todos[*s.todoUgid] += s.elapsedSeconds;
            newest.append(&s);
        }
        // The cut is limited to the list's size, so fewer than four sessions would not put it past
        // the end.
        const auto cut = newest.begin() + std::min<qsizetype>(4, newest.size());
        // Puts only the four latest starts in order at the front and leaves the rest unsorted,
        // which is cheaper than a full sort.
        std::partial_sort(newest.begin(), cut, newest.end(),
                          [](const FocusSession *a, const FocusSession *b) { return a->startedAtMs > b->startedAtMs; });
        benchmark::DoNotOptimize(months);
        benchmark::DoNotOptimize(newest);
    }
}
BENCHMARK(BM_RawSessionsYear)->Arg(kSessions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The app's folders in a temporary place, not the user's.
    QTemporaryDir home;
    // Has to happen before the application and the fixture's context are built, since they may
    // look up their folders then.
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Compares CPU time, so the time a wait spends blocked in the event loop does not enter the
    // ratio.
    CpuReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string n = "/" + std::to_string(kSessions);
    const auto report = reporter.cpu.find("BM_ReportsYear" + n), raw = reporter.cpu.find("BM_RawSessionsYear" + n);
    // Skipped when a filter left out either benchmark, and guards the division against a zero
    // anchor.
    if (report != reporter.cpu.end() && raw != reporter.cpu.end() && raw->second > 0)
        std::printf("\nA year's report / one raw pass over %d sessions: %.2fx (goal <= 2x, CPU time)\n", kSessions,
                    report->second / raw->second);
    // Frees the context while the QApplication still exists. The pointer is null if no benchmark
    // ran, and deleting null does nothing.
    delete shared;
    benchmark::Shutdown();
    return 0;
}
