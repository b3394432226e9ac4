// What the focus views cost a user who leaves them on screen: the app's
// focus face for a running 25-minute pomodoro in a real 1100 × 780 window
// (run it on a virtual display: scripts/bench-focus), on the system clock,
// with the minimal view shown. Over a window of seconds it reports the
// process's CPU time as a share of one core, its threads' wake-ups (context
// switches) a second, the window's frames a second and its resident memory,
// once at the start and again after a soak. Scenes: the hourglass, the timer
// face, and a paused timer. With --todos N it reports instead the resident
// memory of an account holding N cached todos once they are loaded (run it
// alternately with N = 0). It reports; it never fails.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QMap>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_screen.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo.repository.h"
#include "features/todo/todo_module.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "ui/animation_controller.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"

namespace {

using namespace quillory;

struct Sample {
    double cpuSeconds = 0;
    long long switches = 0;
    double rssMb = 0;
};

long long field(const QByteArray &status, const char *name) {
    const int at = status.indexOf(name);
    if (at < 0) return 0;
    return status.mid(at + int(qstrlen(name))).trimmed().split(' ').first().toLongLong();
}

Sample sample() {
    Sample s;
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const QList<QByteArray> parts = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // utime and stime are the 14th and 15th fields of the line.
        if (parts.size() > 12) s.cpuSeconds = (parts[11].toDouble() + parts[12].toDouble()) / sysconf(_SC_CLK_TCK);
    }
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray status = f.readAll();
        s.switches += field(status, "voluntary_ctxt_switches:") + field(status, "\nnonvoluntary_ctxt_switches:");
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) s.rssMb = field(status.readAll(), "VmRSS:") / 1024.0;
    return s;
}

// Counts the window's frames: one update request each.
class FrameCounter : public QObject {
public:
    int frames = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::UpdateRequest) ++frames;
        return QObject::eventFilter(watched, event);
    }
};

// Counts the paints of each kind of widget, for --paints.
class PaintCounter : public QObject {
public:
    QMap<QString, int> paints;
    QMap<QString, double> areas;  // pixels painted

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QString name = watched->objectName();
            const QString key = QLatin1String(watched->metaObject()->className()) +
                                (name.isEmpty() ? QString() : QLatin1Char(' ') + name);
            ++paints[key];
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                areas[key] += double(r.width()) * r.height();
        }
        return QObject::eventFilter(watched, event);
    }
};

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename T>
T await(QCoro::Task<T> task) {
    std::optional<T> out;
    QEventLoop loop;
    auto run = [&](QCoro::Task<T> t) -> QCoro::Task<void> {
        out = co_await std::move(t);
        loop.quit();
    };
    auto runner = run(std::move(task));
    if (!out) loop.exec();
    return *out;
}

void await(QCoro::Task<void> task) {
    bool done = false;
    QEventLoop loop;
    auto run = [&](QCoro::Task<void> t) -> QCoro::Task<void> {
        co_await std::move(t);
        done = true;
        loop.quit();
    };
    auto runner = run(std::move(task));
    if (!done) loop.exec();
}

void measure(const char *label, int seconds, FrameCounter &counter) {
    const Sample a = sample();
    const int framesBefore = counter.frames;
    QElapsedTimer clock;
    clock.start();
    runFor(seconds * 1000);
    const double wall = clock.nsecsElapsed() / 1e9;
    const Sample b = sample();
    std::printf("%s: CPU %.1f %% of a core, %.0f wake-ups a second, %.1f frames a second, RSS %.1f MB\n", label,
                100 * (b.cpuSeconds - a.cpuSeconds) / wall, (b.switches - a.switches) / wall,
                (counter.frames - framesBefore) / wall, b.rssMb);
    std::fflush(stdout);
}

int todoProbe(AppContext &context, int count, bool inPreferences) {
    // Written before the store opens, as an earlier start left it.
    if (count > 0) {
        TodoSnapshot s;
        for (int i = 0; i < count; ++i) {
            TodoItem t;
            t.todoUgid = QStringLiteral("todo-%1").arg(100000 + i);
            t.title = QStringLiteral("Task number %1 of the term, with a few words more").arg(i);
            t.sortOrder = (i * 7919) % 1'000'000;
            t.clientUpdatedAtMs = 1'700'000'000'000 + i;
            t.isCompleted = i % 10 == 0;
            if (i % 3 == 0) t.dueDate = QStringLiteral("2026-06-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            s.items << t;
        }
        context.preferences().setString(QLatin1String(TodoRepository::kCacheKey), TodoRepository::encode(s));
    }
    const double before = sample().rssMb;
    std::unique_ptr<TodoProvider> own;
    TodoProvider *todos = nullptr;
    if (inPreferences) {
        // The cache kept inside the one preference document, as before.
        own = std::make_unique<TodoProvider>(
            TodoProvider::Pieces{context.clock(), context.preferences(), context.sessionCleanup(), context.notices()});
        todos = own.get();
    } else {
        todos = &context.todo().todoProvider();
    }
    await(todos->ensureLoaded());
    // A few edits, each written as the app writes them.
    for (int i = 0; i < 5; ++i) todos->add(QStringLiteral("Edited %1").arg(i));
    runFor(2000);
    const double loaded = sample().rssMb;
    // What stays once the heap hands its free pages back: what is live.
    malloc_trim(0);
    std::printf("todos %d (%s): %d loaded, RSS %.1f MB, %.1f MB once trimmed (%.1f MB before loading)\n", count,
                inPreferences ? "in the preferences" : "in their own store", int(todos->items().size()), loaded,
                sample().rssMb, before);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type >= QtCriticalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QTemporaryDir home;
    for (const char *v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(v, (home.path() + QLatin1Char('/') + QLatin1String(v)).toUtf8());
    // Nothing answers: the sync gives up quietly and the views run offline.
    if (qEnvironmentVariableIsEmpty("QUILLORY_API_BASE_URL")) qputenv("QUILLORY_API_BASE_URL", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));

    QString scene = QStringLiteral("hourglass");
    int seconds = 10, soak = 300, todoCount = -1;
    bool inPreferences = false, paints = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--scene")) scene = next, ++i;
        if (a == QLatin1String("--seconds")) seconds = next.toInt(), ++i;
        if (a == QLatin1String("--soak")) soak = next.toInt(), ++i;
        if (a == QLatin1String("--todos")) todoCount = next.toInt(), ++i;
        if (a == QLatin1String("--in-preferences")) inPreferences = true;
        if (a == QLatin1String("--paints")) paints = true;
    }

    AppContext context;
    ApiService::setToken(QStringLiteral("probe-token"));
    if (todoCount >= 0) return todoProbe(context, todoCount, inPreferences);

    FocusProvider &focus = context.focus().focusProvider();
    await(focus.initialize());
    const std::optional<FocusTimer> timer = await(focus.createTimer(QStringLiteral("Probe")));
    if (!timer) {
        std::printf("no timer could be made\n");
        return 0;
    }
    await(focus.setTimerMinimalView(
        timer->timerUgid, scene == QLatin1String("timer") ? QStringLiteral("timer") : QStringLiteral("hourglass")));
    await(focus.start(timer->timerUgid));

    Navigator nav;
    nav.resize(1100, 780);
    new OverlayHost(&nav);
    FrameCounter counter;
    nav.installEventFilter(&counter);
    nav.show();
    FocusFaceScreen::route(&nav, context.focus(), timer->timerUgid);
    // The minimal view comes in five seconds after the start; its fades end.
    runFor(8000);
    if (scene == QLatin1String("paused")) {
        await(focus.pause(timer->timerUgid));
        runFor(3000);
    }
    std::printf("scene %s, %d s windows\n", qPrintable(scene), seconds);
    PaintCounter painted;
    if (paints) app.installEventFilter(&painted);
    measure("  at the start", seconds, counter);
    if (paints) {
        app.removeEventFilter(&painted);
        for (QWidget *w : nav.findChildren<QWidget *>())
            if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect()); e && e->isEnabled())
                std::printf("    opacity %g on %s %s (%s)\n", e->opacity(), w->metaObject()->className(),
                            qPrintable(w->objectName()), w->isVisible() ? "shown" : "hidden");
        for (AnimationController *a : nav.findChildren<AnimationController *>())
            if (a->isAnimating()) {
                QObject *owner = a->parent();
                std::printf("    running animation of %s %s\n", owner ? owner->metaObject()->className() : "-",
                            owner ? qPrintable(owner->objectName()) : "");
            }
        for (auto it = painted.paints.cbegin(); it != painted.paints.cend(); ++it)
            std::printf("    %.1f paints a second, %.0f kpx a second: %s\n", it.value() / double(seconds),
                        painted.areas.value(it.key()) / 1000 / seconds, qPrintable(it.key()));
    }
    if (soak > 0) {
        runFor(soak * 1000);
        measure(qPrintable(QStringLiteral("  after %1 s more").arg(soak)), seconds, counter);
    }
    ApiService::setToken(std::nullopt);
    return 0;
}
