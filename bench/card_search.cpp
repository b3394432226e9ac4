// Cost of the card list's typo-tolerant search over a large deck held in
// memory as the screen holds it, beside a bare SQLite read of the same rows
// from the app's database file with one LIKE per word. Queries: 0 "apple"
// (exact), 1 "aple" (a typo), 2 "red aple" (two words). The goal is a search
// at most twice the bare query; the figures are reported, never enforced.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "features/cards/manage_rules.h"
#include "services/database.service.h"
#include "services/stores/deck.store.h"

namespace {

using nlohmann::ordered_json;
using quillory::DatabaseService;
using quillory::DeckStore;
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

QTemporaryDir &scratch() {
    static QTemporaryDir dir;
    return dir;
}

// The deck written once through the store into the app's database file.
const QString &databaseFile() {
    static const QString path = [] {
        qputenv("XDG_DATA_HOME", scratch().filePath("data").toUtf8());
        auto &db = DatabaseService::instance();
        db.closeAndReset();
        QFile::remove(DatabaseService::databasePath());
        QCoro::waitFor(DeckStore(db).replaceCardsForBox(QStringLiteral("deck-1"), deckCards()));
        const QString file = DatabaseService::databasePath();
        db.closeAndReset();
        return file;
    }();
    return path;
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

void BM_RawSqliteSearch(benchmark::State &state) {
    const std::string path = databaseFile().toStdString();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::string> words;
    std::istringstream in(kQueries[state.range(0)]);
    for (std::string w; in >> w;) words.push_back("%" + w + "%");
    std::string sql = "SELECT card_ugid, card_top, card_bottom, card_position FROM card WHERE box_ugid = ?";
    for (size_t i = 0; i < words.size(); ++i) sql += " AND (card_top LIKE ? OR card_bottom LIKE ?)";
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    int found = 0;
    for (auto _ : state) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, "deck-1", -1, SQLITE_STATIC);
        for (size_t i = 0; i < words.size(); ++i) {
            sqlite3_bind_text(st, int(2 + 2 * i), words[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, int(3 + 2 * i), words[i].c_str(), -1, SQLITE_STATIC);
        }
        found = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
            ++found;
        }
    }
    state.counters["found"] = found;
    state.SetItemsProcessed(state.iterations() * kCards);
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
