// The Timers tab: one tick with 20 running timers listed, beside the tab
// built afresh from the same model. A tick repaints the clocks only, so it
// should cost a small share of a build (goal: at most 0.1×). The Tasks tab:
// a push of 50 tasks with one title changed, applied to the shown tab,
// beside the tab built afresh (goal: at most 0.25×). Reports only.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include "panel/kit/brand_font.h"
#include "panel/panel_model.h"
#include "panel/tasks/tasks_tab_view.h"
#include "panel/timers/timers_tab_view.h"
#include "utils/clock.h"

namespace {

using namespace quillory;
using namespace quillory::runner;

// A clock the bench moves by hand; due callbacks run as it passes them.
class BenchClock : public Clock {
public:
    qint64 nowMs() const override { return _now; }
    // Never runs the callback itself, even for a zero or negative delay; it waits for the next
    // advance().
    TimerId callLater(qint64 delayMs, std::function<void()> fn) override {
        const TimerId id = ++_next;
        _due.emplace(id, std::make_pair(_now + std::max<qint64>(0, delayMs), std::move(fn)));
        return id;
    }
    // An id that has already fired or was never given out is ignored.
    void cancel(TimerId id) override { _due.erase(id); }
    // Time jumps by the whole step first, so callbacks due after 200 and 900 ms both see the clock
    // at 1,000 after advance(1000). Due callbacks run in the order they were requested, not by due
    // time. One that re-arms itself with no delay would keep this loop going for ever.
    void advance(qint64 ms) {
        _now += ms;
        for (bool fired = true; fired;) {
            fired = false;
            for (auto it = _due.begin(); it != _due.end(); ++it) {
                if (it->second.first > _now) continue;
                // Taken out and erased before the call, because the callback may add or cancel
                // entries. For the same reason the scan starts again from the beginning after each
                // call.
                auto fn = std::move(it->second.second);
                _due.erase(it);
                fn();
                fired = true;
                break;
            }
        }
    }

private:
    qint64 _now = 1'800'000'000'000;
    TimerId _next = 0;
    std::map<TimerId, std::pair<qint64, std::function<void()>>> _due;
};

// Member order matters: the settings need the folder, and the model refers to the clock and
// settings, so it is built last and destroyed first.
struct Fixture {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("bench.ini")), QSettings::IniFormat};
    BenchClock clock;
    PanelModel model{clock, settings};

    explicit Fixture(int running) {
        BrandFont::registerFonts();
        // Replaces the link to the service: each request is answered at once with ok, so no action
        // waits for a reply.
        model.send = [](const QString &, const QVariantMap &, PanelModel::ReplyHandler reply) {
            if (reply) reply(QVariantMap{{QStringLiteral("ok"), true}});
        };
        model.setSignedIn(true);
        QList<MenuBarTimer> timers;
        for (int i = 0; i < running; ++i) {
            MenuBarTimer t;
            t.id = QStringLiteral("t%1").arg(i);
            t.name = QStringLiteral("Timer %1").arg(i);
            t.state = MenuBarTimerState::running;
            t.running = true;
            // Anchors lie a minute apart, from 5 minutes ahead for t0 to 24 minutes ahead for t19
            // when 20 are running.
            t.anchorEpochMs = clock.nowMs() + (i + 5) * 60000;
            timers << t;
        }
        model.setTimers(timers, std::nullopt, {});
        model.setVisible(true);
    }
};

// The scroll area takes ownership of the content, and the caller owns the scroll area. It is
// shown, because a hidden widget would not be painted and the repaint would be missing from the
// timing.
QScrollArea *hostFor(QWidget *content) {
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->resize(360, 540);
    scroll->setWidget(content);
    scroll->show();
    return scroll;
}

// Both paths end with the window's own repaint of what they made dirty.
void settle() {
    // Delivers queued events such as layout requests first, then lets the event loop handle the
    // repaint they lead to.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The scroll area is unused; it is taken so that the call has the same form as buildOnce().
void tickOnce(Fixture &f, QScrollArea &) {
    f.clock.advance(1000);
    settle();
}

void buildOnce(Fixture &f, QScrollArea &scroll) {
    // takeWidget hands ownership back, so the old tab must be deleted here. Doing it first means
    // old and new tab never exist together; the deletion is part of the measured build.
    delete scroll.takeWidget();
    scroll.setWidget(new TimersTabView(f.model));
    settle();
}

void BM_TimersTabTick(benchmark::State &state) {
    Fixture f(int(state.range(0)));
    // Declared after the fixture, so the tab is destroyed before the model it refers to.
    std::unique_ptr<QScrollArea> scroll(hostFor(new TimersTabView(f.model)));
    for (auto _ : state) tickOnce(f, *scroll);
}
BENCHMARK(BM_TimersTabTick)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_TimersTabBuild(benchmark::State &state) {
    Fixture f(int(state.range(0)));
    std::unique_ptr<QScrollArea> scroll(hostFor(new TimersTabView(f.model)));
    for (auto _ : state) buildOnce(f, *scroll);
}
BENCHMARK(BM_TimersTabBuild)->Arg(20)->Unit(benchmark::kMicrosecond);

// 50 tasks; each push renames one of them in turn.
struct TaskFixture : Fixture {
    int round = 0;
    // Starts without timers. The first push runs in the constructor, so a tab built on this
    // fixture already has its tasks.
    explicit TaskFixture(int count) : Fixture(0), count(count) { push(); }
    void push() {
        QVariantList items;
        for (int i = 0; i < count; ++i) {
            QVariantMap t{{QStringLiteral("id"), QStringLiteral("k%1").arg(i)},
                          {QStringLiteral("title"), QStringLiteral("Task %1").arg(i)},
                          {QStringLiteral("priority"), i % 4}};
            // Every third task has a due date, with dueDays running from -1 to 3, so overdue and
            // coming ones are mixed.
            if (i % 3 == 0) {
                t.insert(QStringLiteral("dueDate"), QStringLiteral("2027-01-15"));
                t.insert(QStringLiteral("dueDays"), i % 5 - 1);
            }
            items << t;
        }
        // The list is rebuilt on each push, so the earlier rename is undone. The first push names
        // task 0 "Renamed 1"; the second gives it back "Task 0" and names task 1 "Renamed 2". The
        // count must be above 0 for the modulo.
        const int renamed = round++ % count;
        QVariantMap changed = items[renamed].toMap();
        changed.insert(QStringLiteral("title"), QStringLiteral("Renamed %1").arg(round));
        // toMap() returned a copy, so the changed map has to be put back into the list.
        items[renamed] = changed;
        model.setTasks({{QStringLiteral("items"), items}, {QStringLiteral("total"), count}});
    }
    int count;
};

void pushOnce(TaskFixture &f, QScrollArea &) {
    f.push();
    settle();
}

// Pushes nothing, so each rebuild shows the same model state.
void buildTasksOnce(TaskFixture &f, QScrollArea &scroll) {
    delete scroll.takeWidget();
    scroll.setWidget(new TasksTabView(f.model));
    settle();
}

void BM_TasksTabPush(benchmark::State &state) {
    TaskFixture f(int(state.range(0)));
    std::unique_ptr<QScrollArea> scroll(hostFor(new TasksTabView(f.model)));
    for (auto _ : state) pushOnce(f, *scroll);
}
BENCHMARK(BM_TasksTabPush)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_TasksTabBuild(benchmark::State &state) {
    TaskFixture f(int(state.range(0)));
    std::unique_ptr<QScrollArea> scroll(hostFor(new TasksTabView(f.model)));
    for (auto _ : state) buildTasksOnce(f, *scroll);
}
BENCHMARK(BM_TasksTabBuild)->Arg(50)->Unit(benchmark::kMicrosecond);

// Both paths timed the same way, for the ratio.
double meanUs(const std::function<void()> &once, int rounds) {
    // One untimed call first, so that one-off costs such as filling font caches stay out of the
    // mean.
    once();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i) once();
    // Total nanoseconds to mean microseconds: 2,000,000 ns over 50 rounds is 40 us. The rounds
    // must be above 0.
    return double(t.nsecsElapsed()) / 1000.0 / rounds;
}

}  // namespace

int main(int argc, char **argv) {
    // Must precede the QApplication, which picks its platform when built. A value set by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratios are measured here on fresh fixtures, apart from the library's own runs, so they
    // appear even when a filter leaves out the benchmarks.
    Fixture f(20);
    std::unique_ptr<QScrollArea> scroll(hostFor(new TimersTabView(f.model)));
    // With the warm-up call this moves the clock 51 seconds, less than the 5 minutes to the
    // nearest anchor.
    const double tick = meanUs([&] { tickOnce(f, *scroll); }, 50);
    const double build = meanUs([&] { buildOnce(f, *scroll); }, 20);
    std::printf("Timers tab, 20 running: tick %.0f us, build %.0f us, ratio %.3fx (goal <= 0.1x)\n", tick, build,
                tick / build);
    TaskFixture tasks(50);
    std::unique_ptr<QScrollArea> taskScroll(hostFor(new TasksTabView(tasks.model)));
    const double push = meanUs([&] { pushOnce(tasks, *taskScroll); }, 50);
    const double rebuild = meanUs([&] { buildTasksOnce(tasks, *taskScroll); }, 20);
    std::printf("Tasks tab, 50 tasks: push %.0f us, build %.0f us, ratio %.3fx (goal <= 0.25x)\n", push, rebuild,
                push / rebuild);
    return 0;
}
