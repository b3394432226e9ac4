// Cost of a story request's card payload for a big deck: the 30 most-failed
// cards' sides made plain, beside its anchor: the same card maps sorted by
// fail count and position and the first 30 sides JSON-decoded and trimmed.
// Every fourth front carries a tag, so some sides take the full markup pass.
// The payload is built on the window's thread, so a big deck must not make
// it much dearer than the anchor (goal <= 2x). Reported, never enforced.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cpu_reporter.h"
#include "features/ai/story/story_models.h"

namespace {

using nlohmann::ordered_json;

ordered_json deckCards(int count) {
    ordered_json cards = ordered_json::array();
    unsigned seed = 4242;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) & 0x7fff);
    };
    for (int i = 0; i < count; ++i) {
        const std::string word = "mot " + std::to_string(next() % 5000) + (i % 4 == 0 ? " <b>du</b> jour" : " du jour");
        cards.push_back({{"card_ugid", "card-" + std::to_string(i)},
                         {"card_top", ordered_json({{"text", word}, {"images", ordered_json::array()}}).dump()},
                         {"card_bottom", ordered_json({{"text", "word of the day " + std::to_string(i)}}).dump()},
                         {"test_failed_counter", next() % 40},
                         {"card_position", i}});
    }
    return cards;
}

void BM_StoryPayload(benchmark::State &state) {
    const ordered_json cards = deckCards(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(quillory::storyCardsPayload(cards));
    state.counters["sent"] = double(quillory::storyCardsPayload(cards).size());
}
BENCHMARK(BM_StoryPayload)->Arg(10000)->Unit(benchmark::kMillisecond);

std::string trimmedText(const ordered_json &side) {
    const auto decoded = ordered_json::parse(side.get<std::string>(), nullptr, false);
    std::string text = decoded.is_object() ? decoded.value("text", std::string()) : side.get<std::string>();
    const auto first = text.find_first_not_of(" \t\n");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

void BM_RawTopThirty(benchmark::State &state) {
    const ordered_json cards = deckCards(int(state.range(0)));
    for (auto _ : state) {
        struct Row {
            const ordered_json *card;
            int fails;
            int position;
        };
        std::vector<Row> order;
        order.reserve(cards.size());
        for (const ordered_json &c : cards)
            order.push_back({&c, c["test_failed_counter"].get<int>(), c["card_position"].get<int>()});
        std::stable_sort(order.begin(), order.end(), [](const Row &a, const Row &b) {
            return a.fails != b.fails ? a.fails > b.fails : a.position < b.position;
        });
        ordered_json out = ordered_json::array();
        for (std::size_t i = 0; i < order.size() && out.size() < 30; ++i)
            out.push_back({{"front", trimmedText((*order[i].card)["card_top"])},
                           {"back", trimmedText((*order[i].card)["card_bottom"])}});
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_RawTopThirty)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CpuReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double payload = reporter.cpu["BM_StoryPayload/10000"], raw = reporter.cpu["BM_RawTopThirty/10000"];
    if (payload > 0 && raw > 0)
        std::printf("\nThe story payload against the raw top thirty (goal <= 2x; CPU time): %.2fx\n", payload / raw);
    benchmark::Shutdown();
    return 0;
}
