// The full sync's deck step for one changed deck of many cards, from the first
// request to the committed rows, against the stand-in service in-process;
// beside it the anchor: the same reply bytes fetched by a plain HTTP GET, plus
// the same card rows written with the bare SQLite API (prepared, one
// transaction). It prints the import against the anchor (goal: at most 1.5
// times), both parts of the anchor, the parts the sync spends its time in and
// the longest the UI thread's event loop went without a turn during the
// import (goal: 16 ms).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "accounts.h"
#include "app_context.h"
#include "decks.h"
#include "features/decks/box_sync.service.h"
#include "features/decks/card_list_decoding.h"
#include "features/decks/deck_requests.h"
#include "seed.h"
#include "server.h"
#include "services.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/stores/deck.store.h"
#include "store.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {

using Json = nlohmann::ordered_json;
using quillory::DatabaseService;
using quillory::DeckStore;

constexpr const char *kDeck = "big-deck";

QTemporaryDir &scratch() {
    static QTemporaryDir dir;
    return dir;
}

template <typename T>
T run(QCoro::Task<T> &&task) {
    return QCoro::waitFor(std::move(task));
}

// The stand-in on a free port with one account holding one deck of `cards`
// cards, and the app signed in to it with a fresh local store.
struct Stand {
    std::unique_ptr<qserver::Server> server;
    int cards = 0;

    void start(int cardCount) {
        if (server && cards == cardCount) return;
        server.reset();
        cards = cardCount;
        qserver::ServerOptions options;
        options.port = 0;
        options.dataDir = scratch().filePath(QStringLiteral("server-%1").arg(cardCount)).toStdString();
        server = std::make_unique<qserver::Server>(options);
        server->startInBackground();
        auto &s = server->services();
        qserver::applySeed(
            s,
            {{"accounts", nlohmann::json::array({{{"email", "bench@example.com"},
                                                  {"decks", nlohmann::json::array({{{"box_ugid", kDeck},
                                                                                    {"box_title", "Big"},
                                                                                    {"box_image", "math"},
                                                                                    {"box_theme", "math"},
                                                                                    {"card_count", cardCount}}})}}})}});
        const std::string ugid =
            qserver::asText(s.store->queryOne("SELECT ugid FROM accounts WHERE email = 'bench@example.com'")->at(0));
        const std::string device = qserver::registerDevice(*s.store, ugid, "bench", s.now());
        quillory::ApiService::setToken(QString::fromStdString(qserver::issueSessionToken(s, ugid, device)));
        quillory::ApiService::setDeviceId(QString::fromStdString(device));
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(server->baseUrl()));
        qputenv("XDG_DATA_HOME", scratch().filePath(QStringLiteral("app-%1").arg(cardCount)).toUtf8());
        DatabaseService::instance().closeAndReset();
    }
    // The deck changes on the server, so the next sync fetches its cards.
    void change() { qserver::decks::touch(server->services(), kDeck); }
};

Stand &stand() {
    static Stand s;
    return s;
}

// Under callgrind (valgrind --tool=callgrind --instr-atstart=yes) each
// benchmark's loop is dumped as a part of its own, every thread included, so
// instruction counts compare the same work as the times do; outside it this
// does nothing.
class Profiled {
public:
    explicit Profiled(const char *name) : _name(name) { CALLGRIND_ZERO_STATS; }
    ~Profiled() { CALLGRIND_DUMP_STATS_AT(_name); }
    Profiled(const Profiled &) = delete;
    Profiled &operator=(const Profiled &) = delete;

private:
    const char *_name;
};

// The longest time the UI thread's event loop went without a turn while it
// runs: a precise 1 ms timer that is late by that much (a zero timer would
// keep the loop spinning and slow what it measures). Beside it the most CPU
// time the UI thread itself spent between two turns: on a loaded machine a
// stall can be longer, the thread waiting for a core.
class StallProbe {
public:
    StallProbe() {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(1);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            _longest = std::max(_longest, _sinceLast.restart() - 1);
            const qint64 cpu = threadCpuUs();
            _longestBusyUs = std::max(_longestBusyUs, cpu - _lastCpuUs);
            _lastCpuUs = cpu;
        });
    }
    void start() {
        _sinceLast.start();
        _lastCpuUs = threadCpuUs();
        _timer.start();
    }
    void stop() { _timer.stop(); }
    qint64 longestMs() const { return _longest; }
    double longestBusyMs() const { return double(_longestBusyUs) / 1000.0; }

private:
    static qint64 threadCpuUs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
    }

    QTimer _timer;
    QElapsedTimer _sinceLast;
    qint64 _longest = 0;
    qint64 _lastCpuUs = 0;
    qint64 _longestBusyUs = 0;
};

qint64 g_longestStallMs = 0;
double g_longestBusyMs = 0;
// The run's context, whose client asks for the deck list.
quillory::AppContext *g_context = nullptr;

void BM_DeckSyncImport(benchmark::State &state) {
    const int cards = int(state.range(0));
    stand().start(cards);
    quillory::BoxSyncService sync{DeckStore(DatabaseService::instance()), g_context->api()};
    run(sync.syncAll({}));  // the store opened, the rows there
    StallProbe probe;
    const Profiled profiled("import");
    for (auto _ : state) {
        state.PauseTiming();
        stand().change();
        state.ResumeTiming();
        probe.start();
        run(sync.syncAll({}));
        probe.stop();
    }
    g_longestStallMs = probe.longestMs();
    g_longestBusyMs = probe.longestBusyMs();
    state.counters["ui_stall_ms"] = double(probe.longestMs());
    state.counters["ui_busy_ms"] = probe.longestBusyMs();
    state.SetItemsProcessed(state.iterations() * cards);
}
BENCHMARK(BM_DeckSyncImport)->Arg(10000)->Unit(benchmark::kMillisecond);

// The card list request with the client's headers.
QNetworkRequest cardListRequest() {
    QNetworkRequest request(
        QUrl(QString::fromStdString(stand().server->baseUrl()) + QStringLiteral("/v1/card/list/") + kDeck));
    request.setRawHeader("Authorization", quillory::ApiService::authorizationHeader());
    request.setRawHeader("Cache-Control", quillory::ApiService::cacheControlHeader());
    request.setRawHeader("Accept", "application/json");
    return request;
}

// Its reply's bytes by a plain HTTP GET.
QByteArray fetchReplyBody(QNetworkAccessManager &network, const QNetworkRequest &request) {
    auto fetch = [&]() -> QCoro::Task<QByteArray> {
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        co_await qCoro(reply.get()).waitForFinished();
        co_return reply->readAll();
    };
    return run(fetch());
}

QByteArray fetchReplyBody() {
    QNetworkAccessManager network;
    return fetchReplyBody(network, cardListRequest());
}

// The card list of that reply as a JSON tree.
Json cardListOf(const QByteArray &body) {
    return Json::parse(body.constBegin(), body.constEnd())["data"]["cardsList"];
}

// Where the time goes, part 1: the card list request (the service builds and
// sends it, the client decodes the JSON).
void BM_CardListRequest(benchmark::State &state) {
    const int cards = int(state.range(0));
    stand().start(cards);
    const Profiled profiled("request");
    for (auto _ : state) benchmark::DoNotOptimize(run(quillory::deck_requests::cardsOf(QString::fromLatin1(kDeck))));
    state.SetItemsProcessed(state.iterations() * cards);
}
BENCHMARK(BM_CardListRequest)->Arg(10000)->Unit(benchmark::kMillisecond);

// The anchor's first part: the same reply's bytes by a plain HTTP GET (the
// same request headers, nothing decoded).
void BM_PlainGet(benchmark::State &state) {
    const int cards = int(state.range(0));
    stand().start(cards);
    QNetworkAccessManager network;
    const QNetworkRequest request = cardListRequest();
    qint64 bytes = 0;
    const Profiled profiled("plain_get");
    for (auto _ : state) {
        const QByteArray body = fetchReplyBody(network, request);
        bytes = body.size();
        benchmark::DoNotOptimize(body.constData());
    }
    state.counters["bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * cards);
}
BENCHMARK(BM_PlainGet)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first half without the service and the wire: the client's decoding of that
// reply's body, straight into the rows the store binds.
void BM_CardListDecode(benchmark::State &state) {
    const int cards = int(state.range(0));
    stand().start(cards);
    const QByteArray body = fetchReplyBody();
    const Profiled profiled("decode");
    for (auto _ : state) {
        Json out;
        quillory::api_detail::CardListCards rows;
        quillory::api_detail::decodeCardListReply(body, "application/json; charset=utf-8", out, rows);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * cards);
}
BENCHMARK(BM_CardListDecode)->Arg(10000)->Unit(benchmark::kMillisecond);

// For comparison: the same body decoded as a whole JSON tree, as the client's
// other replies are.
void BM_CardListTreeDecode(benchmark::State &state) {
    const int cards = int(state.range(0));
    stand().start(cards);
    const QByteArray body = fetchReplyBody();
    const Profiled profiled("tree_decode");
    for (auto _ : state) {
        Json out;
        quillory::api_detail::decodeReplyBody(body, "application/json; charset=utf-8", out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * cards);
}
BENCHMARK(BM_CardListTreeDecode)->Arg(10000)->Unit(benchmark::kMillisecond);

// The second half: the card replacement in the local store.
void BM_CardReplacement(benchmark::State &state) {
    const int cards = int(state.range(0));
    stand().start(cards);
    const quillory::CardRows rows = *run(quillory::deck_requests::cardsOf(QString::fromLatin1(kDeck)));
    DeckStore store(DatabaseService::instance());
    const Profiled profiled("replacement");
    for (auto _ : state) {
        state.PauseTiming();
        quillory::CardRows copy = rows;
        state.ResumeTiming();
        run(store.replaceCardsForBox(QString::fromLatin1(kDeck), std::move(copy)));
    }
    state.SetItemsProcessed(state.iterations() * cards);
}
BENCHMARK(BM_CardReplacement)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor: the same rows through the bare C API, prepared, in one
// transaction, values already at hand.
void BM_RawSqliteInsert(benchmark::State &state) {
    const int cards = int(state.range(0));
    stand().start(cards);
    const Json list = cardListOf(fetchReplyBody());
    struct Row {
        std::string ugid, top, bottom, lastSeen;
        int position;
    };
    std::vector<Row> rows;
    for (const Json &c : list)
        rows.push_back({c["card_ugid"], c["card_top"], c["card_bottom"],
                        c["last_seen"].is_string() ? c["last_seen"].get<std::string>() : "2026-01-01T00:00:00.000",
                        c["card_position"].get<int>()});
    const std::string path = scratch().filePath(QStringLiteral("raw.db")).toStdString();
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS card (card_ugid TEXT PRIMARY KEY, box_ugid TEXT, card_top TEXT, "
                 "card_bottom TEXT, card_position INTEGER, test_failed_counter INTEGER DEFAULT 0, last_seen TEXT, "
                 "carry_temp INTEGER DEFAULT 0, is_removed INTEGER DEFAULT 0, last_update TEXT, "
                 "card_color TEXT DEFAULT NULL);"
                 "CREATE INDEX IF NOT EXISTS idx_card_box_position ON card(box_ugid, card_position);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *del = nullptr, *ins = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM card WHERE box_ugid = ?", -1, &del, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO card (card_ugid, box_ugid, card_top, card_bottom, card_position, "
                       "test_failed_counter, last_seen, carry_temp, is_removed, last_update, card_color) "
                       "VALUES (?, ?, ?, ?, ?, 0, ?, 0, 0, '2026-01-01T00:00:00.000', NULL)",
                       -1, &ins, nullptr);
    const Profiled profiled("raw_insert");
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(del, 1, kDeck, -1, SQLITE_STATIC);
        sqlite3_step(del);
        sqlite3_reset(del);
        for (const Row &row : rows) {
            sqlite3_bind_text(ins, 1, row.ugid.c_str(), int(row.ugid.size()), SQLITE_STATIC);
            sqlite3_bind_text(ins, 2, kDeck, -1, SQLITE_STATIC);
            sqlite3_bind_text(ins, 3, row.top.c_str(), int(row.top.size()), SQLITE_STATIC);
            sqlite3_bind_text(ins, 4, row.bottom.c_str(), int(row.bottom.size()), SQLITE_STATIC);
            sqlite3_bind_int(ins, 5, row.position);
            sqlite3_bind_text(ins, 6, row.lastSeen.c_str(), int(row.lastSeen.size()), SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * cards);
    sqlite3_finalize(del);
    sqlite3_finalize(ins);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteInsert)->Arg(10000)->Unit(benchmark::kMillisecond);

// The console's report, keeping each run's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char **argv) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    quillory::AppContext context;
    g_context = &context;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    const auto at = [&t](const char *name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    const double raw = at("BM_RawSqliteInsert/10000");
    const double get = at("BM_PlainGet/10000");
    const double import = at("BM_DeckSyncImport/10000");
    if (raw > 0 && get > 0 && import > 0) {
        std::printf("\nBM_DeckSyncImport/10000 is %.2fx the anchor (goal <= 1.5x): %.1f ms against %.1f ms\n",
                    import / (get + raw), import, get + raw);
        std::printf("  the anchor: plain GET of the same reply %.1f ms + bare SQLite insert %.1f ms\n", get, raw);
        std::printf("  longest UI event-loop stall during the import: %lld ms (goal <= 16 ms)\n",
                    static_cast<long long>(g_longestStallMs));
        std::printf("    the most the UI thread itself worked between two turns: %.1f ms\n", g_longestBusyMs);
    }
    if (raw > 0 && import > 0) {
        std::printf("  against the bare insert alone: %.2fx\n", import / raw);
        if (at("BM_CardListRequest/10000") > 0)
            std::printf("  card list request and decode: %.2fx raw\n", at("BM_CardListRequest/10000") / raw);
        if (at("BM_CardListDecode/10000") > 0)
            std::printf("    of it the client's JSON decoding: %.2fx raw\n", at("BM_CardListDecode/10000") / raw);
        if (at("BM_CardListTreeDecode/10000") > 0)
            std::printf("    (as a whole JSON tree: %.2fx raw)\n", at("BM_CardListTreeDecode/10000") / raw);
        if (at("BM_CardReplacement/10000") > 0)
            std::printf("  card replacement in the store: %.2fx raw\n", at("BM_CardReplacement/10000") / raw);
    }
    stand().server.reset();
    benchmark::Shutdown();
    return 0;
}
