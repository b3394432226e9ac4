// Cost of the card list's typo-tolerant search over a large deck held in
// memory as the screen holds it, beside a plain loop that finds the same
// cards in the same folded text. Queries: 0 "apple" (exact), 1 "aple" (a
// typo), 2 "red aple" (two words). It prints both counts per query and the
// ratio (goal: the search at most as slow as the plain loop); the figures
// are reported, never enforced.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "features/cards/manage_rules.h"

namespace {

using nlohmann::ordered_json;
namespace card_list = quillory::card_list;

constexpr int kCards = 100000;
const char *const kQueries[] = {"apple", "aple", "red aple"};
const char *const kWords[] = {"apple", "pear",     "red",   "green",  "banana", "orange", "grape",  "plum",
                              "river", "mountain", "house", "window", "garden", "yellow", "cherry", "lemon"};

ordered_json deckCards() {
    ordered_json cards = ordered_json::array();
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int i = 0; i < kCards; ++i) {
        std::ostringstream front, back;
        front << "Card " << i;
        for (int w = 0; w < 4; ++w) front << ' ' << kWords[next() % 16];
        for (int w = 0; w < 6; ++w) back << kWords[next() % 16] << ' ';
        cards.push_back({{"card_ugid", "card-" + std::to_string(i)},
                         {"card_top", ordered_json({{"text", front.str()}}).dump()},
                         {"card_bottom", ordered_json({{"text", back.str()}}).dump()},
                         {"card_position", i % 7}});
    }
    return cards;
}

// The list as the screen keeps it after a reload.
const QList<card_list::CardRecord> &heldCards() {
    static const QList<card_list::CardRecord> cards = card_list::cardRecordsFromRows(deckCards());
    return cards;
}

void BM_CardListSearch(benchmark::State &state) {
    const auto &cards = heldCards();
    const QString query = QString::fromLatin1(kQueries[state.range(0)]);
    qsizetype found = 0;
    for (auto _ : state) {
        const auto results = card_list::searchCards(cards, query);
        found = results.size();
        benchmark::DoNotOptimize(results.constData());
    }
    state.counters["found"] = double(found);
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_CardListSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The baseline: the same folded text of each card (as the list holds it)
// searched by a plain loop for the same matches: every word of the query
// (words under two letters left out) is in the text, or, from three letters,
// a word of the text of a near length is at most a quarter different.
bool plainWordNear(QStringView word, QStringView token, std::vector<int> &row) {
    if (word.size() < 2 || word.size() < token.size() - 2 || word.size() > token.size() + 3) return false;
    row.resize(size_t(token.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = int(j);
    for (qsizetype i = 1; i <= word.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= token.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (word[i - 1] != token[j - 1])});
            diagonal = above;
        }
    }
    return 1.0 - double(row.back()) / double(std::max(word.size(), token.size())) >= 0.75;
}

bool plainTokenFound(QStringView text, QStringView token, std::vector<int> &row) {
    if (text.contains(token)) return true;
    if (token.size() < 3) return false;
    const auto isWord = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    };
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool word = i < text.size() && isWord(text[i]);
        if (word && start < 0) start = i;
        if (!word && start >= 0) {
            if (plainWordNear(text.mid(start, i - start), token, row)) return true;
            start = -1;
        }
    }
    return false;
}

qsizetype plainLoopCount(const QList<card_list::CardRecord> &cards, const QString &query) {
    QList<QStringView> tokens;
    for (QStringView token : QStringView(query).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (token.size() >= 2 || !query.contains(QLatin1Char(' '))) tokens.append(token);
    std::vector<int> row;
    qsizetype found = 0;
    for (const card_list::CardRecord &card : cards) {
        if (card.searchText.isEmpty()) continue;
        bool all = true;
        for (QStringView token : tokens)
            if (!plainTokenFound(card.searchText, token, row)) {
                all = false;
                break;
            }
        if (all) ++found;
    }
    return found;
}

void BM_PlainLoopSearch(benchmark::State &state) {
    const auto &cards = heldCards();
    const QString query = QString::fromLatin1(kQueries[state.range(0)]);
    qsizetype found = 0;
    for (auto _ : state) {
        found = plainLoopCount(cards, query);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_PlainLoopSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The console's report, keeping each run's figures for the comparison.
class PairReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double cpu = 0;
        double real = 0;
        double found = 0;
    };
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            const auto it = r.counters.find("found");
            figures[r.benchmark_name()] = {r.GetAdjustedCPUTime(), r.GetAdjustedRealTime(),
                                           it == r.counters.end() ? 0.0 : double(it->second)};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Figures> figures;
};

}  // namespace

int main(int argc, char **argv) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nThe search against the plain loop over the same folded text (goal <= 1x; CPU time, which a "
        "loaded machine disturbs less than wall time):\n");
    for (int q = 0; q < 3; ++q) {
        const auto search = reporter.figures.find("BM_CardListSearch/" + std::to_string(q));
        const auto plain = reporter.figures.find("BM_PlainLoopSearch/" + std::to_string(q));
        if (search == reporter.figures.end() || plain == reporter.figures.end() || plain->second.cpu <= 0) continue;
        std::printf("  \"%s\": found %.0f and %.0f%s, %.2fx (wall %.2fx)\n", kQueries[q], search->second.found,
                    plain->second.found, search->second.found == plain->second.found ? "" : " (NOT the same cards)",
                    search->second.cpu / plain->second.cpu, search->second.real / plain->second.real);
    }
    benchmark::Shutdown();
    return 0;
}
