// The full sync's notes step for 1,000 notes with 8 KB guides against the
// stand-in in-process, beside its anchor: the same reply fetched by a plain
// HTTP GET, parsed, and its rows written in one bare SQLite batch (goal: at
// most 1.5 times). Then a 40 MB upload's growth of the resident set (goal:
// at most 8 MB), the file streamed from disk, also to the stand-in in a
// process of its own, which counts the client alone. It reports, never fails.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "accounts.h"
#include "app_context.h"
#include "features/notebooks/note.service.h"
#include "seed.h"
#include "server.h"
#include "services.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "store.h"
#include "utils/clock.h"

namespace {

using quillory::DatabaseService;

// Made on the first call and removed with its contents at exit. Server data, the raw database, the
// upload file and the app's own data share this one folder.
QTemporaryDir &scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Blocks the caller by spinning a nested event loop until the task ends, so network replies still
// arrive while a benchmark waits. What the task throws comes out of this call, which is why the
// upload benchmarks wrap it in a try.
template <typename T>
T run(QCoro::Task<T> &&task) {
    return QCoro::waitFor(std::move(task));
}

// Points at main's local context. It must be set before the first call of service(), which
// dereferences it.
quillory::AppContext *g_context = nullptr;

// The in-process server together with the client settings that point at it. Benchmarks asking for
// the same note count share one server and one set of seeded notes.
struct Stand {
    std::unique_ptr<qserver::Server> server;
    int notes = -1;
    // Safe to call at the top of a benchmark that the library runs several times: with an
    // unchanged count it returns at once and leaves token, device and base URL as they are. A
    // benchmark that points the client elsewhere must therefore run after those relying on this
    // server.
    void start(int count) {
        if (server && notes == count) return;
        server.reset();
        notes = count;
        qserver::ServerOptions options;
        // Port 0 lets the system pick a free port, so the address is known only after the start
        // and is read from baseUrl() below.
        options.port = 0;
        // One folder per count, so a server with another count never opens notes seeded for this
        // one.
        options.dataDir = scratch().filePath(QStringLiteral("server-%1").arg(count)).toStdString();
        // The limit has to stay above the 40 MB file that BM_NoteUpload40MB sends to this server.
        options.notes.maxFileMb = 64;
        server = std::make_unique<qserver::Server>(options);
        server->startInBackground();
        auto &s = server->services();
        // The guide is itself JSON, dumped to a string and stored as a string value. With 8,192
        // characters of content each, 1,000 notes make a reply of a little over 8 MB.
        const std::string guide =
            nlohmann::json{{"title", "Guide"},
                           {"sections", {{{"title", "All"}, {"content", std::string(8 * 1024, 'g')}}}}}
                .dump();
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"note_ugid", "note-" + std::to_string(i)},
                            {"title", "Note " + std::to_string(i)},
                            {"study_guide", guide}});
        qserver::applySeed(s, {{"accounts", {{{"email", "bench@example.com"}, {"notes", list}}}}}, ".");
        // The seed names the account by email only, so its ugid is read back here. The row must
        // exist, since the result is dereferenced unchecked.
        const std::string ugid =
            qserver::asText(s.store->queryOne("SELECT ugid FROM accounts WHERE email = 'bench@example.com'")->at(0));
        // The device comes before the session, because the token is issued for this account and
        // device pair.
        const std::string device = qserver::registerDevice(*s.store, ugid, "bench", s.now());
        quillory::ApiService::setToken(QString::fromStdString(qserver::issueSessionToken(s, ugid, device)));
        quillory::ApiService::setDeviceId(QString::fromStdString(device));
        // Set after startInBackground(), when the port is known. Together with the token and
        // device id above it makes the client talk to this server.
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(server->baseUrl()));
        DatabaseService::instance().closeAndReset();
    }
};

Stand &stand() {
    static Stand s;
    return s;
}

// Built on first use, after main has set g_context, and then shared by the sync and upload
// benchmarks.
quillory::NoteService &service() {
    static quillory::NoteService s(g_context->api(), g_context->database(), quillory::Clock::system());
    return s;
}

void BM_NoteSync(benchmark::State &state) {
    // Seeding and starting happen before the timed loop, so they do not count towards the sync.
    stand().start(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(run(service().syncNotes()));
    // Makes the reported rate notes per second: 5 iterations of 1,000 notes count as 5,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The unit matters beyond the table: main prints the stored times as milliseconds and divides
// them, so this and BM_RawNoteSync must keep the same one.
BENCHMARK(BM_NoteSync)->Arg(1000)->Unit(benchmark::kMillisecond);

// The anchor: the reply's bytes by a plain GET, parsed, and the notes'
// twelve columns written with the bare C API in one transaction.
void BM_RawNoteSync(benchmark::State &state) {
    // Must come before the headers are built, as they use the token and device set here. The same
    // count as BM_NoteSync means the same server and notes.
    stand().start(int(state.range(0)));
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QString::fromStdString(stand().server->baseUrl()) + QStringLiteral("/v1/note")));
    request.setRawHeader("Authorization", quillory::ApiService::authorizationHeader());
    request.setRawHeader("Cache-Control", quillory::ApiService::cacheControlHeader());
    request.setRawHeader("Accept", "application/json");
    const std::string path = scratch().filePath(QStringLiteral("raw.db")).toStdString();
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The file outlives one call of this function, and the library may call it again with more
    // iterations, hence IF NOT EXISTS.
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS note (id INTEGER PRIMARY KEY AUTOINCREMENT, note_ugid TEXT UNIQUE, "
                 "title TEXT, status TEXT, note_theme TEXT, output_language TEXT, guide_length TEXT, folder_ugid TEXT, "
                 "icon_url TEXT, study_guide TEXT, error_message TEXT, time_created TEXT, time_updated TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    // Compiled once and reused for each row. From the second pass on, each note_ugid already
    // exists, so REPLACE deletes the old row and inserts a new one: the table stays at 1,000 rows.
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO note (note_ugid, title, status, note_theme, output_language, "
                       "guide_length, folder_ugid, icon_url, study_guide, error_message, time_created, time_updated) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &ins, nullptr);
    // A missing key, a null or a non-string value becomes an empty string, so such a column is
    // stored as empty text and not as NULL.
    const auto text = [](const nlohmann::json &n, const char *key) {
        const auto it = n.find(key);
        return it != n.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    for (auto _ : state) {
        // The coroutine reaches its captures through this lambda object, so the object has to
        // outlive the task. It does, because run() below waits for the end.
        auto fetch = [&]() -> QCoro::Task<QByteArray> {
            std::unique_ptr<QNetworkReply> reply(network.get(request));
            co_await qCoro(reply.get()).waitForFinished();
            co_return reply->readAll();
        };
        // The body is read into memory in full before parsing, so fetching and parsing do not
        // overlap.
        const QByteArray body = run(fetch());
        const auto reply = nlohmann::json::parse(body.constBegin(), body.constEnd());
        // One transaction around the batch. Without it each insert would commit on its own and the
        // disk syncs would dominate the anchor.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The order must match the column list of the INSERT: kKeys[0] is bound to the first
        // parameter, kKeys[11] to the twelfth.
        static const char *kKeys[] = {"note_ugid",       "title",         "status",       "note_theme",
                                      "output_language", "guide_length",  "folder_ugid",  "icon_url",
                                      "study_guide",     "error_message", "time_created", "time_updated"};
        for (const auto &n : reply["data"]["notes"]) {
            std::string values[12];
            for (int i = 0; i < 12; ++i) {
                values[i] = text(n, kKeys[i]);
                // SQLite parameters count from 1, hence i + 1. SQLITE_TRANSIENT makes SQLite take
                // its own copy of the text.
                sqlite3_bind_text(ins, i + 1, values[i].c_str(), int(values[i].size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(ins);
            // A stepped statement must be reset before new values can be bound to it for the next
            // note.
            sqlite3_reset(ins);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Finalized first, because sqlite3_close refuses to close a connection that still has a
    // prepared statement.
    sqlite3_finalize(ins);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawNoteSync)->Arg(1000)->Unit(benchmark::kMillisecond);

// Walks the file word by word and takes the number after "VmRSS:", so "VmRSS: 51200 kB" gives
// 51200, which is 50 MB. Where the file or the field is absent the result is 0.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value) return value;
    }
    return 0;
}

// -1 means the benchmark did not run, and main then prints no line for it. A measured value is at
// least 0, since the worst case starts there.
long g_uploadGrowthKb = -1;

// A 40 MB text upload: the client streams it, so the process grows by far
// less than the file (the in-process stand-in's own copy of the body is
// counted too and is left out by measuring the client alone below).
void BM_NoteUpload40MB(benchmark::State &state) {
    stand().start(1000);
    const QString file = scratch().filePath(QStringLiteral("big.txt"));
    {
        // The inner scope closes the file, and so flushes it, before the upload reads it. Opening
        // for writing truncates, so a second run gives the same size again.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        // Written as 40 chunks of 1 MB, 41,943,040 bytes in total, so that preparing the file does
        // not itself raise the resident set by 40 MB.
        const QByteArray chunk(1024 * 1024, 'w');
        for (int i = 0; i < 40; ++i) f.write(chunk);
    }
    long worst = 0;
    for (auto _ : state) {
        // The note is made before the first memory reading, so its cost is in the time but not in
        // the growth.
        const auto made = run(service().createNote(QStringLiteral("Big"), QStringLiteral("en"),
                                                   QStringLiteral("full_review"), QString()));
        // The stand-in keeps the body in memory: the client's share is what
        // grows beyond the stand-in's copy of the 40 MB.
        const long before = residentKb();
        try {
            run(service().uploadFiles(made->noteUgid, {file}));
        } catch (const std::exception &e) {
            // After SkipWithError the loop must be left at once; the run is then reported as
            // failed with this message.
            state.SkipWithError(e.what());
            break;
        }
        worst = std::max(worst, residentKb() - before);
    }
    g_uploadGrowthKb = worst;
    state.counters["rss_growth_mb"] = double(worst) / 1024.0;
}
// Fixed at one iteration. Otherwise the library would choose the count itself and could repeat the
// 40 MB upload.
BENCHMARK(BM_NoteUpload40MB)->Iterations(1)->Unit(benchmark::kMillisecond);

long g_clientGrowthKb = -1;

// The same upload to the stand-in in a process of its own, so that only the
// client's growth is counted. Its account, device and session are made on a
// data folder the child then serves (the session key lives there).
void BM_NoteUpload40MBClientOnly(benchmark::State &state) {
    const std::string dataDir = scratch().filePath(QStringLiteral("child-server")).toStdString();
    // Declared outside the inner scope, because they must survive the server that issues them.
    std::string token, device;
    {
        qserver::ServerOptions options;
        options.port = 0;
        options.dataDir = dataDir;
        // This server lives just long enough to make the account and session. It is destroyed at
        // the end of the scope, before the child opens the same folder.
        qserver::Server made(options);
        made.startInBackground();
        auto &s = made.services();
        qserver::applySeed(s, {{"accounts", {{{"email", "child@example.com"}}}}}, ".");
        const std::string ugid =
            qserver::asText(s.store->queryOne("SELECT ugid FROM accounts WHERE email = 'child@example.com'")->at(0));
        device = qserver::registerDevice(*s.store, ugid, "bench", s.now());
        token = qserver::issueSessionToken(s, ugid, device);
    }
    QProcess child;
    // The child also picks its own port, so its address can only be learned from what it prints.
    child.start(
        QStringLiteral(QUILLORY_SERVER_BINARY),
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), QString::fromStdString(dataDir)});
    QString url;
    // Each wait lasts up to 30 seconds and ends early if the child exits. Reading whole lines only
    // keeps a half-written address from being taken.
    while (url.isEmpty() && child.waitForReadyRead(30000))
        while (child.canReadLine()) {
            // Split at spaces, "quillory-server listening on URL" has the address as field 3,
            // counting from 0.
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.startsWith(QLatin1String("quillory-server listening on ")))
                url = line.section(QLatin1Char(' '), 3);
        }
    // Returning here leaves g_clientGrowthKb at -1, and the QProcess destructor kills a child that
    // is still running.
    if (url.isEmpty()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    // From here on the client talks to the child and no longer to stand(), which would not notice
    // the change. This benchmark is therefore registered last.
    quillory::ApiService::setToken(QString::fromStdString(token));
    quillory::ApiService::setDeviceId(QString::fromStdString(device));
    qputenv("QUILLORY_API_BASE_URL", url.toUtf8());
    // The file is the one BM_NoteUpload40MB wrote, so that benchmark has to run earlier in the
    // same process.
    const QString file = scratch().filePath(QStringLiteral("big.txt"));
    long worst = 0;
    for (auto _ : state) {
        const auto made = run(service().createNote(QStringLiteral("Big"), QStringLiteral("en"),
                                                   QStringLiteral("full_review"), QString()));
        const long before = residentKb();
        try {
            run(service().uploadFiles(made->noteUgid, {file}));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        worst = std::max(worst, residentKb() - before);
    }
    // Asks the child to stop and waits, so it can end by itself before the QProcess destructor
    // would kill it.
    child.terminate();
    child.waitForFinished(30000);
    g_clientGrowthKb = worst;
    state.counters["rss_growth_mb"] = double(worst) / 1024.0;
}
BENCHMARK(BM_NoteUpload40MBClientOnly)->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps the time of each run for the ratio in main and still prints the usual table through the
// base class.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        // Aggregates such as mean or median are left out. With repetitions the last one wins, as
        // they share a name.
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
    // Has to be set before the AppContext below is built, so that the app's data goes to the
    // scratch folder and not to the user's.
    qputenv("XDG_DATA_HOME", scratch().filePath(QStringLiteral("app")).toUtf8());
    quillory::AppContext context;
    g_context = &context;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Gives 0 for a benchmark that a filter left out; the check below then skips the ratio and
    // avoids a division by zero.
    const auto at = [&](const char *name) {
        const auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    const double sync = at("BM_NoteSync/1000"), raw = at("BM_RawNoteSync/1000");
    if (sync > 0 && raw > 0)
        std::printf("\nBM_NoteSync/1000 is %.2fx BM_RawNoteSync/1000 (goal <= 1.5x): %.1f ms against %.1f ms\n",
                    sync / raw, sync, raw);
    if (g_uploadGrowthKb >= 0)
        std::printf(
            "a 40 MB upload grew the process by %.1f MB, the in-process stand-in's copy included "
            "(goal for the client <= 8 MB)\n",
            double(g_uploadGrowthKb) / 1024.0);
    if (g_clientGrowthKb >= 0)
        std::printf(
            "a 40 MB upload to the stand-in in a process of its own grew the client by %.1f MB (goal <= 8 MB)\n",
            double(g_clientGrowthKb) / 1024.0);
    // The static Stand outlives main, so the server is destroyed here by hand while the
    // QCoreApplication still exists.
    stand().server.reset();
    benchmark::Shutdown();
    return 0;
}
