// Cost of showing a month of 1,500 todos and 500 outside events already in
// memory (grouped by day, the frame taken from cached calendar texts, the
// desktop month grid built, laid out and painted once) beside decoding the
// same 2,000 items from a todo cache text and an events reply. The goal is at
// most twice the decoding; the ratio is printed, never enforced.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <cstdio>
#include <map>
#include <string>

#include "features/common/day_keys.h"
#include "features/planner/planner_frame.h"
#include "features/planner/ui/planner_ctx.h"
#include "features/planner/ui/planner_views_month.h"

namespace {

using namespace quillory;

const QString kToday = QStringLiteral("2026-05-13");
const CalendarMonth kMay{QStringLiteral("2026-05-01"), QStringLiteral("2026-05-31")};

// Spreads items evenly over 42 days, the six weeks of the grid: 0 gives 2026-04-26, 41 gives
// 2026-06-06, and 42 starts again at the first day.
QString dayOf(int i) {
    return days::addDays(QStringLiteral("2026-04-26"), i % 42);
}

// The todo cache text and the events reply of the month.
struct Texts {
    std::string todos;
    std::string events;
};

// Built once and kept, so decode() and both benchmarks work from identical texts.
const Texts &texts() {
    static const Texts made = [] {
        Json items = Json::array();
        for (int i = 0; i < 1500; ++i) {
            TodoItem t;
            t.todoUgid = QStringLiteral("todo-%1").arg(100000 + i);
            t.title = QStringLiteral("Task number %1 of the term").arg(i);
            // Scatters the sort order so that the input is not already sorted: 126 gives 997,794
            // but 127 gives 5,713. No two of the 1,500 values are equal.
            t.sortOrder = (i * 7919) % 1'000'000;
            t.clientUpdatedAtMs = 1'700'000'000'000 + i;
            t.isCompleted = i % 5 == 0;
            t.isSkipped = i % 25 == 0;
            if (t.isCompleted) t.completedAtMs = 1'700'000'000'000 + i;
            if (i % 10 != 9) t.dueDate = dayOf(i);
            if (i % 7 == 0) t.seriesUgid = QStringLiteral("series-%1").arg(i % 40);
            items.push_back(t.toCache());
        }
        Json events = Json::array();
        for (int i = 0; i < 500; ++i) {
            Json e{{"id", "ev-" + std::to_string(i)},
                   {"sub_ugid", "sub-" + std::to_string(i % 4)},
                   {"title", "Lecture " + std::to_string(i)}};
            // Gives 100 all-day events and 400 timed ones.
            if (i % 5 == 0) {
                e["all_day"] = true;
                e["start_date"] = dayOf(i).toStdString();
                e["end_date"] = days::addDays(dayOf(i), 1 + i % 3).toStdString();  // multi-day
            } else {
                // One hour apart from 1 May 2026, 01:46:40 UTC. The last, 499 hours later, falls
                // on 21 May, so in UTC the timed events stay inside the month.
                e["start_ms"] = 1'777'600'000'000LL + qint64(i) * 3'600'000;
            }
            events.push_back(e);
        }
        return Texts{Json{{"items", items}}.dump(), Json{{"events", events}}.dump()};
    }();
    return made;
}

struct Records {
    QList<TodoItem> todos;
    QList<CalendarEvent> events;
};

// Parses the text as well as converting the rows, so the anchor covers the full way from text to
// records. An event that fromJson turns down is dropped.
Records decode() {
    Records out;
    const Json cache = Json::parse(texts().todos);
    for (const Json &row : cache.at("items")) out.todos << TodoItem::fromJson(row);
    const Json reply = Json::parse(texts().events);
    for (const Json &row : reply.at("events"))
        if (auto e = CalendarEvent::fromJson(row)) out.events << *e;
    return out;
}

void BM_RawPlannerLoad(benchmark::State &state) {
    qsizetype n = 0;
    for (auto _ : state) {
        const Records r = decode();
        n = r.todos.size() + r.events.size();
        benchmark::DoNotOptimize(n);
    }
    // Shows 2000 when no event was dropped. The benchmark's argument is not read; it only adds
    // "/2000" to the name that main looks up.
    state.counters["items"] = double(n);
}
BENCHMARK(BM_RawPlannerLoad)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_PlannerMonthView(benchmark::State &state) {
    // Decoded before the loop, so the view's time does not include the work it is compared with.
    const Records records = decode();
    PlannerCtx ctx;
    ctx.palette = TodoPalette::make(false, false, QStringLiteral("en"));
    ctx.today = kToday;
    ctx.layout = PlannerLayout::desktop;
    // The calendar texts as the cache holds them.
    CalendarText cached;
    // Covers the same 42 days as dayOf(). Going through a number drops the leading zero:
    // "2026-05-05" becomes "5".
    for (const QString &day : days::daysBetween(QStringLiteral("2026-04-26"), QStringLiteral("2026-06-06")))
        cached.labels.insert(day, QString::number(day.right(2).toInt()));
    QImage image(1240, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PlannerFrame frame = _layout(PlannerView::month, kToday, kToday, ctx.settings, ctx.language, kMay).frame;
        // The frame gets its texts before it is copied into ctx, which the view is built from.
        frame.text = cached;
        ctx.frame = frame;
        // Grouping is repeated in each iteration and counts towards showing the month, as does
        // destroying the view at the end.
        const auto tasks = tasksByDay(records.todos, frame.from, frame.to, kToday);
        const auto events = eventsByDay(records.events, frame.from, frame.to);
        PlannerMonthView view(ctx, tasks, events, kToday, {});
        view.resize(1240, 900);
        // The view is never shown, so style and layout have to be applied by hand. Without this
        // the children could be painted at their unarranged places.
        view.ensurePolished();
        if (view.layout()) view.layout()->activate();
        // The image is reused, so the last iteration's picture must be cleared before painting.
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PlannerMonthView)->Arg(2000)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        // A run that ended in an error has no iterations and is left out, so it cannot enter the
        // ratio.
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("BM_PlannerMonthView/2000");
    const auto bare = reporter.times.find("BM_RawPlannerLoad/2000");
    // Prints nothing if a filter left out either benchmark or the anchor took no measurable time.
    if (ours != reporter.times.end() && bare != reporter.times.end() && bare->second > 0)
        std::printf("BM_PlannerMonthView/2000 is %.2fx BM_RawPlannerLoad/2000 (goal <= 2x)\n",
                    ours->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
