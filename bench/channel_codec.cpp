// Cost of one channel message: the timer list the focus controller pushes to
// the menu bar every time a timer changes.
#include <benchmark/benchmark.h>

#include <QVariantList>
#include <QVariantMap>

#include "channels/standard_codec.h"

namespace {

// Times StandardCodec in both directions on a map that holds a list of timers. Each direction runs
// with 1 and with 20 timers, which tells the fixed cost of a message from the cost per timer. The
// payload, or the bytes to decode, are made before the loop and stay out of the timing.
QVariant timerPayload(int timers) {
    QVariantList list;
    for (int i = 0; i < timers; ++i) {
        // The fields mix strings, a 64-bit integer, a double and a bool; the milliseconds don't
        // fit in 32 bits.
        list.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("timer-%1").arg(i)},
                                {QStringLiteral("name"), QStringLiteral("Deep work %1").arg(i)},
                                {QStringLiteral("state"), QStringLiteral("running")},
                                {QStringLiteral("endsAtMs"), qlonglong(1765000000000LL + i)},
                                {QStringLiteral("progress"), 0.42},
                                {QStringLiteral("pomodoro"), i % 2 == 0}});
    }
    return QVariantMap{{QStringLiteral("timers"), list}};
}

void BM_EncodeTimers(benchmark::State &state) {
    const QVariant payload = timerPayload(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(quillory::StandardCodec::encode(payload));
}
BENCHMARK(BM_EncodeTimers)->Arg(1)->Arg(20);

void BM_DecodeTimers(benchmark::State &state) {
    const QByteArray bytes = quillory::StandardCodec::encode(timerPayload(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(quillory::StandardCodec::decode(bytes));
    // Lets the report show bytes per second: passes times the size of one message.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DecodeTimers)->Arg(1)->Arg(20);

}  // namespace

BENCHMARK_MAIN();
