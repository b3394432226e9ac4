// Start-up speed and idle cost of the app's runner, on one X display.
//
// Start-up: from exec to the first drawing into a new top-level window, for a
// bare Qt window of the runner's first size (a program that links only Qt
// Widgets) and for the runner, alternating, after one warm-up start of each.
// It prints the median of each and their ratio.
//
// Idle: CPU ticks and wake-ups (voluntary context switches, every thread of
// the process group) over a quiet spell at rest, on the login screen (signed
// out, the introduction over) and on the home screen signed in against an
// in-process stand-in service.
//
// A text action: with the app running and its text panel built once, from
// the exec of `quillory --text-action explain` to the panel's next drawing,
// beside the exec of a plain later `quillory` to its exit, alternating, and
// their ratio.
//
// It reports and never fails. scripts/bench-startup gives it a virtual
// display, a session bus and an unlocked keyring:
//   scripts/bench-startup [--runs N] [--idle-seconds S] [--no-idle] [--runner PATH]
// --runner times another build of the runner (an earlier one, to compare);
// QUILLORY_BENCH_KEEP=1 keeps the scenes' folders and the programs' logs.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "accounts.h"
#include "features/reminders/reengagement_notification.service.h"
#include "server.h"
#include "services.h"
#include "services/credential_store.h"
#include "services/keychain_credential_store.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "startup/build_paths.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using Environment = std::map<std::string, std::string>;
using namespace std::chrono_literals;

// Windows smaller than this are Qt's helper windows, not the one shown.
constexpr int kMinimumWidth = 400;
constexpr int kMinimumHeight = 300;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The X connection that sees every new top-level window and its first drawing.
class FrameWatch {
public:
    bool open() {
        _c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(_c)) return false;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(_c, &xcb_damage_id);
        if (!damage || !damage->present) return false;
        _damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(_c, xcb_damage_query_version(_c, 1, 1), nullptr));
        _root = xcb_setup_roots_iterator(xcb_get_setup(_c)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(_c, _root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(_c);
        return true;
    }
    ~FrameWatch() {
        if (_c) xcb_disconnect(_c);
    }

    // Handles the events that came; true once a large window was drawn into
    // (with `panelWidth`, once a window that wide was drawn into, each time).
    bool pump(std::chrono::milliseconds wait, int panelWidth = 0) {
        pollfd fd{xcb_get_file_descriptor(_c), POLLIN, 0};
        poll(&fd, 1, int(wait.count()));
        bool drawn = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(_c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (created->parent == _root) {
                    xcb_damage_create(_c, xcb_generate_id(_c), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(_c);
                }
            } else if (type == _damageEvent) {
                const auto *damaged = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                if (panelWidth > 0) {
                    // Emptied, so that the next drawing is reported too.
                    xcb_damage_subtract(_c, damaged->damage, XCB_NONE, XCB_NONE);
                    xcb_flush(_c);
                    drawn = drawn || damaged->geometry.width == panelWidth;
                } else {
                    drawn = drawn ||
                            (damaged->geometry.width >= kMinimumWidth && damaged->geometry.height >= kMinimumHeight);
                }
            }
            free(event);
        }
        return drawn;
    }

private:
    xcb_connection_t *_c = nullptr;
    xcb_window_t _root = 0;
    uint8_t _damageEvent = 0;
};

// A program started in a process group of its own, its output in a log file.
class Child {
public:
    Child(const std::string &program, const Environment &environment, const std::string &log,
          std::vector<std::string> arguments = {}) {
        std::vector<std::string> entries;
        for (const auto &[name, value] : environment) entries.push_back(name + '=' + value);
        std::vector<char *> envp;
        for (std::string &entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (std::string &argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, program.c_str(), &files, &attributes, argv.data(), envp.data()) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
    }
    ~Child() { stop(); }

    pid_t pid() const { return _pid; }
    bool running() {
        if (_pid <= 0) return false;
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return false;
        }
        return true;
    }
    // The whole group: the web engine's helpers go with it.
    void stop() {
        if (_pid <= 0) return;
        kill(-_pid, SIGTERM);
        for (int i = 0; i < 200 && waitpid(_pid, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
        kill(-_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

private:
    pid_t _pid = -1;
};

// Milliseconds from exec to the first drawing of a large new window, or
// nothing when the program ends or takes longer than the limit.
std::optional<double> timeToFirstFrame(FrameWatch &watch, Child &child, Clock::time_point start,
                                       std::chrono::seconds limit = 30s) {
    while (child.running() && Clock::now() - start < limit) {
        if (watch.pump(20ms)) return millisecondsSince(start);
    }
    return std::nullopt;
}

void waitWhilePumping(FrameWatch &watch, std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end)
        watch.pump(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min<Clock::duration>(end - Clock::now(), 100ms)));
}

struct Usage {
    long long ticks = 0;      // user + system time, in clock ticks
    long long wakeUps = 0;    // voluntary context switches
    long long preempted = 0;  // involuntary ones (a busy machine's share)
    std::map<std::string, long long> wakeUpsByThread;
};

std::string readFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

long long fieldOf(const std::string &status, const char *name) {
    const auto at = status.find(name);
    return at == std::string::npos ? 0 : std::atoll(status.c_str() + at + std::strlen(name));
}

// Every process of the group, with its threads.
Usage usageOfGroup(pid_t group) {
    Usage usage;
    DIR *proc = opendir("/proc");
    if (!proc) return usage;
    while (dirent *entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readFile("/proc/" + pid + "/stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string value;
        std::vector<std::string> after;  // from the state (field 3) on
        while (fields >> value && after.size() < 13) after.push_back(value);
        if (after.size() < 13 || std::atoi(after[2].c_str()) != group) continue;
        usage.ticks += std::atoll(after[11].c_str()) + std::atoll(after[12].c_str());
        DIR *tasks = opendir(("/proc/" + pid + "/task").c_str());
        if (!tasks) continue;
        while (dirent *task = readdir(tasks)) {
            if (task->d_name[0] == '.') continue;
            const std::string status = readFile("/proc/" + pid + "/task/" + task->d_name + "/status");
            const long long wakeUps = fieldOf(status, "\nvoluntary_ctxt_switches:");
            usage.wakeUps += wakeUps;
            usage.preempted += fieldOf(status, "nonvoluntary_ctxt_switches:");
            const auto name = status.find("Name:\t");
            const std::string thread =
                name == std::string::npos ? "?" : status.substr(name + 6, status.find('\n', name) - name - 6);
            usage.wakeUpsByThread[thread] += wakeUps;
        }
        closedir(tasks);
    }
    closedir(proc);
    return usage;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The app's folders of one scene, and the environment that points at them.
struct Scene {
    explicit Scene(const QString &root, const Environment &base) : dir(root) {
        environment = base;
        const std::pair<const char *, const char *> folders[] = {{"XDG_DATA_HOME", "data"},
                                                                 {"XDG_CONFIG_HOME", "config"},
                                                                 {"XDG_CACHE_HOME", "cache"},
                                                                 {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto &[name, folder] : folders) {
            const QString path = dir.filePath(QLatin1String(folder));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment[name] = path.toStdString();
        }
    }
    // Makes this scene's preference file the one the harness writes, while
    // the result lives.
    [[nodiscard]] std::unique_ptr<quillory::PreferencesHold> usePreferences() const {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(environment.at("XDG_CONFIG_HOME")));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(environment.at("XDG_DATA_HOME")));
        return std::make_unique<quillory::PreferencesHold>(
            std::make_shared<quillory::Preferences>(quillory::Preferences::defaultStoragePath()));
    }
    std::string log() const { return dir.filePath(QStringLiteral("run.log")).toStdString(); }

    QDir dir;
    Environment environment;
};

// Runs the task to its end on a local event loop; false when it threw.
bool finish(QCoro::Task<void> &&task) {
    QEventLoop loop;
    bool done = false;
    bool ok = false;
    auto run = [&](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
            ok = true;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "startup: %s\n", e.what());
        }
        done = true;
        loop.quit();
    };
    auto runner = run(std::move(task));
    if (!done) loop.exec();
    return ok;
}

struct IdleFigure {
    bool measured = false;
    std::string why;  // when not measured
    Usage usage;
};

IdleFigure measureIdle(FrameWatch &watch, const std::string &runner, const Scene &scene,
                       std::chrono::milliseconds settle, std::chrono::milliseconds spell) {
    IdleFigure figure;
    Child child(runner, scene.environment, scene.log());
    if (!timeToFirstFrame(watch, child, Clock::now())) {
        figure.why = "no window (see " + scene.log() + ")";
        return figure;
    }
    waitWhilePumping(watch, settle);
    const Usage before = usageOfGroup(child.pid());
    waitWhilePumping(watch, spell);
    const Usage after = usageOfGroup(child.pid());
    if (!child.running()) {
        figure.why = "the app ended (see " + scene.log() + ")";
        return figure;
    }
    figure.measured = true;
    figure.usage.ticks = after.ticks - before.ticks;
    figure.usage.wakeUps = after.wakeUps - before.wakeUps;
    figure.usage.preempted = after.preempted - before.preempted;
    for (const auto &[thread, count] : after.wakeUpsByThread) {
        const auto was = before.wakeUpsByThread.find(thread);
        const long long delta = count - (was == before.wakeUpsByThread.end() ? 0 : was->second);
        if (delta > 0) figure.usage.wakeUpsByThread[thread] = delta;
    }
    return figure;
}

void printIdle(const char *label, const IdleFigure &figure, double seconds) {
    if (!figure.measured) {
        std::printf("  %-26s not measured: %s\n", label, figure.why.c_str());
        return;
    }
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    std::printf("  %-26s %lld CPU ticks (%.0f ms), %lld wake-ups (%.1f/s), %lld preempted\n", label, figure.usage.ticks,
                double(figure.usage.ticks) * tick, figure.usage.wakeUps, double(figure.usage.wakeUps) / seconds,
                figure.usage.preempted);
    std::vector<std::pair<long long, std::string>> threads;
    for (const auto &[thread, count] : figure.usage.wakeUpsByThread) threads.emplace_back(count, thread);
    std::sort(threads.rbegin(), threads.rend());
    for (size_t i = 0; i < threads.size() && i < 4; ++i)
        std::printf("  %-26s   %6lld  %s\n", "", threads[i].first, threads[i].second.c_str());
}

// Waits for the program's end; its time from `start`, or nothing after the limit.
// (Drawings meanwhile are taken as the panel's, so that its next one is
// reported too.)
std::optional<double> timeToExit(FrameWatch &watch, Child &child, Clock::time_point start, int panelWidth,
                                 std::chrono::seconds limit = 30s) {
    while (child.running()) {
        if (Clock::now() - start > limit) return std::nullopt;
        watch.pump(5ms, panelWidth);
    }
    return millisecondsSince(start);
}

void measureTextAction(FrameWatch &watch, const std::string &runner, const Scene &scene, int runs) {
    constexpr int kPanelWidth = 360;
    Child app(runner, scene.environment, scene.log());
    if (!timeToFirstFrame(watch, app, Clock::now())) {
        std::printf("text action: not measured, no window (see %s)\n", scene.log().c_str());
        return;
    }
    waitWhilePumping(watch, 3s);
    std::vector<double> actionTimes, laterTimes;
    int failures = 0;
    for (int i = -1; i < runs; ++i) {  // the first pair builds the panel and warms the caches
        auto start = Clock::now();
        Child action(runner, scene.environment, scene.log(), {"--text-action", "explain"});
        std::optional<double> drawn;
        while (!drawn && Clock::now() - start < 30s)
            if (watch.pump(5ms, kPanelWidth)) drawn = millisecondsSince(start);
        timeToExit(watch, action, start, kPanelWidth);
        // A plain later start raises the main window, which takes the focus
        // from the panel and so hides it.
        start = Clock::now();
        Child later(runner, scene.environment, scene.log());
        const std::optional<double> ended = timeToExit(watch, later, start, kPanelWidth);
        while (Clock::now() - start < 500ms) watch.pump(20ms, kPanelWidth);
        if (!drawn || !ended) {
            std::printf("  run %d: %s\n", i, !drawn ? "the panel was not drawn" : "the later start did not end");
            ++failures;
            continue;
        }
        if (i < 0) continue;
        actionTimes.push_back(*drawn);
        laterTimes.push_back(*ended);
    }
    const double actionMedian = median(actionTimes);
    const double laterMedian = median(laterTimes);
    std::printf("a text action handed to the running app (medians of %d, alternating)\n", runs);
    std::printf("  %-26s %7.1f ms\n", "later start to its exit", laterMedian);
    std::printf("  %-26s %7.1f ms\n", "text action to the panel", actionMedian);
    if (actionMedian > 0 && laterMedian > 0)
        std::printf("  %-26s %7.2fx (goal at most 2x)\n", "ratio", actionMedian / laterMedian);
    if (failures) std::printf("  %d runs were not measured (see %s)\n", failures, scene.log().c_str());
}

}  // namespace

int main(int argc, char **argv) {
    int runs = 15;
    int idleSeconds = 10;
    bool idle = true;
    std::string runner = quillory::bench::runnerBinary();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--idle-seconds" && i + 1 < argc) {
            idleSeconds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--no-idle") {
            idle = false;
        } else if (arg == "--runner" && i + 1 < argc) {
            runner = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--idle-seconds S] [--no-idle] [--runner PATH]\n", argv[0]);
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));

    FrameWatch watch;
    if (!watch.open()) {
        std::printf("startup: no X display with the DAMAGE extension (run it through scripts/bench-startup)\n");
        return 0;
    }
    QTemporaryDir root;
    root.setAutoRemove(qEnvironmentVariableIsEmpty("QUILLORY_BENCH_KEEP"));
    if (!root.autoRemove()) std::printf("startup: the scenes are kept in %s\n", qPrintable(root.path()));

    // The stand-in service, in this process, with one signed-in device.
    qserver::ServerOptions options;
    options.port = 0;
    options.dataDir = QDir(root.path()).filePath(QStringLiteral("server")).toStdString();
    qserver::Server server(options);
    qserver::Services &services = server.services();
    const std::string ugid =
        qserver::findOrCreateAccount(*services.store, {"google", "bench", "ada@example.com", "Ada"}, services.now());
    const std::string deviceId = qserver::registerDevice(*services.store, ugid, "bench", services.now());
    const std::string token = qserver::issueSessionToken(services, ugid, deviceId);
    if (server.startInBackground() <= 0) {
        std::printf("startup: the stand-in service did not start\n");
        return 0;
    }

    Environment base;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) base[text.substr(0, equals)] = text.substr(equals + 1);
    }
    base["QT_QPA_PLATFORM"] = "xcb";
    base["QUILLORY_API_BASE_URL"] = server.baseUrl();
    if (getuid() == 0) base["QTWEBENGINE_DISABLE_SANDBOX"] = "1";

    // Signed out, the language chosen: the splash, then the login screen.
    const Scene signedOut(QDir(root.path()).filePath(QStringLiteral("signed-out")), base);
    const auto signedOutPreferences = signedOut.usePreferences();
    signedOutPreferences->store().setBool(QStringLiteral("language_selected"), true);

    const std::string bare = quillory::bench::bareWindowBinary();
    std::vector<double> bareTimes, appTimes;
    int failures = 0;
    for (int i = -1; i < runs; ++i) {  // the first pair warms the caches
        for (const std::string *program : {&bare, static_cast<const std::string *>(&runner)}) {
            const auto start = Clock::now();
            Child child(*program, signedOut.environment, signedOut.log());
            const auto time = timeToFirstFrame(watch, child, start);
            child.stop();
            watch.pump(0ms);
            if (!time) {
                ++failures;
                continue;
            }
            if (i >= 0) (program == &bare ? bareTimes : appTimes).push_back(*time);
        }
    }
    const double bareMedian = median(bareTimes);
    const double appMedian = median(appTimes);
    std::printf("start-up to the first painted frame (medians of %d, alternating, one display)\n", runs);
    std::printf("  %-26s %7.1f ms\n", "bare Qt window 1100x780", bareMedian);
    std::printf("  %-26s %7.1f ms\n", "app runner", appMedian);
    if (bareMedian > 0 && appMedian > 0) std::printf("  %-26s %7.2fx\n", "ratio", appMedian / bareMedian);
    if (failures) std::printf("  %d starts showed no window (see %s)\n", failures, signedOut.log().c_str());
    measureTextAction(watch, runner, signedOut, runs);
    if (!idle) return 0;

    // At rest: well past the wide introduction's end (14.3 s after the login
    // screen first shows, later on a busy machine), and past the home
    // screen's first sync.
    const auto spell = std::chrono::seconds(idleSeconds);
    const IdleFigure login = measureIdle(watch, runner, signedOut, 25s, spell);

    const Scene signedIn(QDir(root.path()).filePath(QStringLiteral("signed-in")), base);
    const auto signedInPreferences = signedIn.usePreferences();
    signedInPreferences->store().setBool(QStringLiteral("language_selected"), true);
    signedInPreferences->store().setBool(QString::fromLatin1(quillory::reengagement_prefs::kDialogShown), true);
    auto store = std::make_unique<quillory::KeychainCredentialStore>();
    const quillory::KeychainCredentialStore *keychain = store.get();
    quillory::setCredentialStore(std::move(store));
    IdleFigure home;
    if (!finish(quillory::SecureStorageService::saveCredentials(QString::fromStdString(deviceId),
                                                                QString::fromStdString(token))) ||
        keychain->usingSessionMemory()) {
        home.why = "no Secret Service to hand the session to";
    } else {
        home = measureIdle(watch, runner, signedIn, 5s, spell);
        finish(quillory::SecureStorageService::clearCredentials(signedInPreferences->store()));
    }

    std::printf("idle over %d s at rest (all threads of the app's process group)\n", idleSeconds);
    printIdle("login screen", login, idleSeconds);
    printIdle("home screen, signed in", home, idleSeconds);
    server.stop();
    return 0;
}
