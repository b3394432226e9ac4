#include "app_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <utility>

#include "app_context.h"
#include "channels/binary_messenger.h"
#include "services/preferences.h"
#include "support/manual_clock.h"
#include "support/run_context.h"
#include "ui/motion_prefs.h"
#include "utils/app_lifecycle.h"

namespace quillory::test {

namespace {
const char *const kEnvNames[4] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
}

// The folders and the preference file are the test's from the start, so that
// what a fixture holds as members (a context, a screen) is made on them too.
AppTest::AppTest() {
    const QString subdirs[4] = {QStringLiteral("data"), QStringLiteral("config"), QStringLiteral("cache"),
                                QStringLiteral("runtime")};
    for (int i = 0; i < 4; ++i) {
        _savedEnv[i] = qgetenv(kEnvNames[i]);
        const QString dir = _root.filePath(subdirs[i]);
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(kEnvNames[i], dir.toUtf8());
    }
    _envSet = true;
    _preferences = std::make_unique<PreferenceFile>(Preferences::defaultStoragePath());
}

AppTest::~AppTest() {
    restoreEnvironment();
}

void AppTest::restoreEnvironment() {
    if (!std::exchange(_envSet, false)) return;
    for (int i = 0; i < 4; ++i) {
        if (_savedEnv[i].isNull())
            qunsetenv(kEnvNames[i]);
        else
            qputenv(kEnvNames[i], _savedEnv[i]);
    }
}

void AppTest::SetUp() {
    ASSERT_TRUE(_root.isValid());
    auto store = std::make_unique<InMemoryCredentialStore>();
    _credentials = store.get();
    setCredentialStore(std::move(store));
    BinaryMessenger::instance().reset();
    BinaryMessenger::appSide().reset();
    // Animations play unless a test asks for less; neither a test before nor
    // the desktop of the machine decides.
    MotionPrefs::setOverride(false);
}

ManualClock &AppTest::clock() {
    if (!_manualClock) _manualClock = std::make_unique<ManualClock>();
    return *_manualClock;
}

Preferences &AppTest::preferences() {
    return _preferences->store();
}

AppContext &AppTest::context() {
    if (!_manualContext) _manualContext = std::make_unique<AppContext>(clock());
    return *_manualContext;
}

namespace {
QPointer<AppContext> &theRunContext() {
    static QPointer<AppContext> context;
    return context;
}
}  // namespace

void makeRunContext() {
    if (!theRunContext()) theRunContext() = new AppContext(QCoreApplication::instance());
}

void dropRunContext() {
    delete theRunContext().data();
}

AppContext &runContext() {
    if (!theRunContext()) qFatal("the test main makes the run's context first");
    return *theRunContext();
}

void settleStartedWork(std::chrono::milliseconds limit) {
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    int idleRounds = 0;
    while (idleRounds < 3 && elapsed.elapsed() < limit.count()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (loop.processEvents(QEventLoop::AllEvents)) {
            idleRounds = 0;
        } else {
            ++idleRounds;
            QThread::msleep(5);
        }
    }
}

void AppTest::TearDown() {
    if (_manualContext) {
        settleStartedWork();
        _manualContext.reset();
    }
    _manualClock.reset();
    BinaryMessenger::instance().reset();
    BinaryMessenger::appSide().reset();
    // A closed app window leaves the process-wide lifecycle paused; the next
    // test starts in front.
    AppLifecycle::instance().moveTo(AppLifecycleState::Resumed);
    // Let deferred deletions and zero timers of this test run before the next.
    QCoreApplication::processEvents();
    restoreEnvironment();
}

QString AppTest::dataDir() const {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppTest::configDir() const {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace quillory::test
