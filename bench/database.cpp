// Cost of the local store on the UI thread: opening (new file and upgrade of
// an old one) and replacing a large deck's cards, beside a bare SQLite bulk
// insert of the same rows to show the overhead of our layer.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_context.h"
#include "services/database.service.h"
#include "services/sqlite/sqlite.h"
#include "services/stores/deck.store.h"

namespace {

using nlohmann::ordered_json;
using quillory::DatabaseService;
using quillory::DeckStore;

// Runs DatabaseService and DeckStore on a file in a temporary folder, and the bare SQLite API on a
// second file there. The service is one shared instance with one path, so its benchmarks close it
// and delete the file before they measure, and close it again at the end. Each calls
// useScratchDataDir first, before it asks for that path. Store calls are coroutines, which run
// turns into plain blocking calls, and deckCards gives the store and the bare API the same cards.
QTemporaryDir &scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Points the app-data location at a scratch folder (once).
void useScratchDataDir() {
    static bool done = false;
    if (done) return;
    // Qt reads this variable on Linux when it works out the data folder, so it has to be set
    // before the database path is used, or the deletes below would not hit the scratch file.
    qputenv("XDG_DATA_HOME", scratch().filePath("data").toUtf8());
    done = true;
}

// Runs an event loop until the task is done and returns its result, so a pass includes the whole
// coroutine. It also fits a task without a result, as a void expression may be returned.
template <typename T>
T run(QCoro::Task<T> &&task) {
    return QCoro::waitFor(std::move(task));
}

// Values follow from the index, so every run gets equal rows: positions cycle through 0 to 6,
// failures through 0 to 2, and cards 0, 5, 10 and so on have a colour. The ids must differ,
// because card_ugid is the primary key and a repeated one would replace the earlier row.
ordered_json deckCards(int kCards) {
    ordered_json cards = ordered_json::array();
    for (int i = 0; i < kCards; ++i)
        cards.push_back({{"card_ugid", "card-" + std::to_string(i)},
                         {"card_top", "What is item " + std::to_string(i) + "?"},
                         {"card_bottom", "It is the answer to item " + std::to_string(i)},
                         {"card_position", i % 7},
                         {"test_failed_counter", i % 3},
                         {"last_seen", "2024-05-01T10:00:00.000"},
                         {"carry_temp", 0},
                         {"is_removed", 0},
                         {"cardColor", i % 5 == 0 ? ordered_json({"red"}) : ordered_json::array()}});
    return cards;
}

void BM_OpenNewFile(benchmark::State &state) {
    useScratchDataDir();
    auto &db = DatabaseService::instance();
    for (auto _ : state) {
        state.PauseTiming();
        // Closing comes first, so that no open connection is left on the file being deleted.
        // Without both steps, passes after the first would not time the making of a new file.
        db.closeAndReset();
        QFile::remove(DatabaseService::databasePath());
        state.ResumeTiming();
        benchmark::DoNotOptimize(run(db.database()));
    }
    db.closeAndReset();
}
BENCHMARK(BM_OpenNewFile)->Unit(benchmark::kMillisecond);

// Builds the old file through a connection of its own, local to this function. The tables stay
// empty, so the upgrade is timed on the schema and not on moving rows.
void writeVersionOneFile(const QString &path) {
    auto raw = quillory::sqlite::Connection::open(path);
    raw->execute(
        "CREATE TABLE box (id INTEGER PRIMARY KEY, box_ugid TEXT UNIQUE, ugid TEXT, box_title TEXT, box_theme TEXT, "
        "box_image TEXT, time_created TEXT, time_last_finish TEXT, last_update TEXT, test_positions TEXT, "
        "test_time_interval TEXT, position_one_cards_count INTEGER DEFAULT 0, total_cards_count INTEGER DEFAULT 0, "
        "sections TEXT, box_status TEXT)");
    raw->execute(
        "CREATE TABLE card (card_ugid TEXT PRIMARY KEY, box_ugid TEXT, card_top TEXT, card_bottom TEXT, "
        "card_position INTEGER, test_failed_counter INTEGER DEFAULT 0, last_seen TEXT, carry_temp INTEGER DEFAULT 0, "
        "is_removed INTEGER DEFAULT 0, last_update TEXT, FOREIGN KEY (box_ugid) REFERENCES box(box_ugid))");
    // SQLite keeps this number in the file for the application's use. It is 0 in a new file, so
    // without this line the file would not be marked as version 1.
    raw->execute("PRAGMA user_version = 1");
}

void BM_OpenAndUpgradeFromVersionOne(benchmark::State &state) {
    useScratchDataDir();
    auto &db = DatabaseService::instance();
    for (auto _ : state) {
        state.PauseTiming();
        db.closeAndReset();
        QFile::remove(DatabaseService::databasePath());
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(QFileInfo(DatabaseService::databasePath()).absolutePath());
        writeVersionOneFile(DatabaseService::databasePath());
        state.ResumeTiming();
        benchmark::DoNotOptimize(run(db.database()));
    }
    db.closeAndReset();
}
BENCHMARK(BM_OpenAndUpgradeFromVersionOne)->Unit(benchmark::kMillisecond);

void BM_ReplaceCardsOfDeck(benchmark::State &state) {
    useScratchDataDir();
    auto &db = DatabaseService::instance();
    db.closeAndReset();
    QFile::remove(DatabaseService::databasePath());
    DeckStore decks(db);
    const int kCards = int(state.range(0));
    const ordered_json cards = deckCards(kCards);
    for (auto _ : state) {
        // A sync hands over the list it decoded; copying it is not the store's cost.
        state.PauseTiming();
        // The call below moves from its argument, so each pass needs a list of its own.
        ordered_json copy = cards;
        state.ResumeTiming();
        // The deck is the same in every pass: the first finds no cards, later ones replace those
        // of the pass before.
        run(decks.replaceCardsForBox(QStringLiteral("deck-1"), std::move(copy)));
    }
    // Lets the report show cards per second: 3 passes over 10000 cards count as 30000 items.
    state.SetItemsProcessed(state.iterations() * kCards);
    db.closeAndReset();
}
BENCHMARK(BM_ReplaceCardsOfDeck)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadCardsOfDeck(benchmark::State &state) {
    useScratchDataDir();
    auto &db = DatabaseService::instance();
    db.closeAndReset();
    QFile::remove(DatabaseService::databasePath());
    DeckStore decks(db);
    const int kCards = int(state.range(0));
    // Creates the file and fills the deck before timing, so the loop only reads.
    run(decks.replaceCardsForBox(QStringLiteral("deck-1"), deckCards(kCards)));
    for (auto _ : state) benchmark::DoNotOptimize(run(decks.getCardsForBox(QStringLiteral("deck-1"))));
    state.SetItemsProcessed(state.iterations() * kCards);
    db.closeAndReset();
}
BENCHMARK(BM_ReadCardsOfDeck)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor: the same rows through the bare C API, values already extracted.
void BM_RawSqliteBulkInsert(benchmark::State &state) {
    const std::string path = scratch().filePath("raw.db").toStdString();
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The file stays between the runs with 500 and 10000 rows, hence IF NOT EXISTS. The index is
    // there so that each insert also pays for keeping it up to date.
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS card (card_ugid TEXT PRIMARY KEY, box_ugid TEXT, card_top TEXT, "
                 "card_bottom TEXT, card_position INTEGER, test_failed_counter INTEGER DEFAULT 0, last_seen TEXT, "
                 "carry_temp INTEGER DEFAULT 0, is_removed INTEGER DEFAULT 0, last_update TEXT, "
                 "card_color TEXT DEFAULT NULL);"
                 "CREATE INDEX IF NOT EXISTS idx_card_box_position ON card(box_ugid, card_position);",
                 nullptr, nullptr, nullptr);
    struct Row {
        std::string ugid, top, bottom, color;
        int position, failed;
    };
    // Owns the text that the statements point to, so it must not change while the loop runs.
    std::vector<Row> rows;
    const int kCards = int(state.range(0));
    for (const auto &card : deckCards(kCards))
        rows.push_back({card["card_ugid"], card["card_top"], card["card_bottom"],
                        card["cardColor"].empty() ? std::string() : card["cardColor"].dump(),
                        card["card_position"].get<int>(), card["test_failed_counter"].get<int>()});
    sqlite3_stmt *del = nullptr, *ins = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM card WHERE box_ugid = ?", -1, &del, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO card (card_ugid, box_ugid, card_top, card_bottom, card_position, "
                       "test_failed_counter, last_seen, carry_temp, is_removed, last_update, card_color) "
                       "VALUES (?, 'deck-1', ?, ?, ?, ?, '2024-05-01T10:00:00.000', 0, 0, "
                       "'2024-05-01T10:00:00.000', ?)",
                       -1, &ins, nullptr);
    for (auto _ : state) {
        // One transaction for the whole pass. Without it SQLite would commit every insert
        // separately, and the floor would mostly show the cost of those commits.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(del, 1, "deck-1", -1, SQLITE_STATIC);
        sqlite3_step(del);
        sqlite3_reset(del);
        for (const Row &row : rows) {
            // SQLITE_STATIC makes SQLite use the pointer without copying the text, which works
            // because rows outlives every step.
            sqlite3_bind_text(ins, 1, row.ugid.c_str(), int(row.ugid.size()), SQLITE_STATIC);
            sqlite3_bind_text(ins, 2, row.top.c_str(), int(row.top.size()), SQLITE_STATIC);
            sqlite3_bind_text(ins, 3, row.bottom.c_str(), int(row.bottom.size()), SQLITE_STATIC);
            sqlite3_bind_int(ins, 4, row.position);
            sqlite3_bind_int(ins, 5, row.failed);
            // Bindings survive a reset, so a card without a colour must bind NULL: otherwise card
            // 1 would be stored with the colour of card 0.
            if (row.color.empty())
                sqlite3_bind_null(ins, 6);
            else
                sqlite3_bind_text(ins, 6, row.color.c_str(), int(row.color.size()), SQLITE_STATIC);
            sqlite3_step(ins);
            // A statement has to be reset before its parameters can be bound again for the next
            // row.
            sqlite3_reset(ins);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kCards);
    // Both statements go before the connection, as sqlite3_close refuses to close while one is
    // left.
    sqlite3_finalize(del);
    sqlite3_finalize(ins);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteBulkInsert)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The store's diagnostic lines would drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        // Drops debug messages only; warnings and errors still reach stderr.
        if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    // Qt puts this name into the application's data path, so it is set before a benchmark asks for
    // the path.
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    quillory::AppContext context;
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever is left is a mistake and ends the
    // run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
