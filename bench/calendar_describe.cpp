// "describe" of a six-week month grid in two calendars: formatters kept
// across requests against formatters made anew for each (goal: 5× faster).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QVariantList>

#include "calendar_channel.h"
#include "channels/binary_messenger.h"

namespace {

// Times PlannerCalendarChannel::describe on one fixed request, first with a channel that lives
// through the whole loop, then with one built in every pass. Both get the request from monthGrid,
// which keeps the two figures comparable. The days are counted as epoch days and turned back into
// ISO text, so month ends need no care: 2026-01-26 plus 41 gives 2026-03-08.
quillory::CalendarDescribeCall monthGrid() {
    quillory::CalendarDescribeCall call;
    for (qint64 d = 0; d < 42; ++d)
        call.days << quillory::runner::PlannerCalendarChannel::iso(
            *quillory::runner::PlannerCalendarChannel::epochDay(QStringLiteral("2026-01-26")) + d);
    call.calendar = QStringLiteral("persian");
    call.second = QStringLiteral("gregory");
    call.locale = QStringLiteral("fa");
    call.wantMonths = true;
    call.monthOf = QStringLiteral("2026-02-14");
    return call;
}

void BM_DescribeCachedFormatters(benchmark::State &state) {
    quillory::runner::PlannerCalendarChannel channel(quillory::BinaryMessenger::instance());
    const quillory::CalendarDescribeCall request = monthGrid();
    // An untimed first call, so the loop measures repeated requests only.
    channel.describe(request);
    for (auto _ : state) benchmark::DoNotOptimize(channel.describe(request));
}
BENCHMARK(BM_DescribeCachedFormatters);

void BM_DescribeNewFormatters(benchmark::State &state) {
    const quillory::CalendarDescribeCall request = monthGrid();
    for (auto _ : state) {
        // Built inside the timed loop on purpose: its construction is part of this figure.
        quillory::runner::PlannerCalendarChannel channel(quillory::BinaryMessenger::instance());
        benchmark::DoNotOptimize(channel.describe(request));
    }
}
BENCHMARK(BM_DescribeNewFormatters);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
