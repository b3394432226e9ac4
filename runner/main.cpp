// The program: the first frame before the app's libraries. It links only Qt
// Widgets and the shell library; a start that runs shows the window with the
// splash's backdrop and logo at once, then loads the runner library beside
// this program, which puts the app into the same window.

#include <dlfcn.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "font_start.h"
#include "instance_lock.h"
#include "main_window.h"
#include "private_dirs.h"
#include "runner_entry.h"
#include "splash_look.h"

using namespace quillory;

namespace {

// Shown until the first frame is on the screen, or until a hidden window
// would have been drawn.
void waitForFirstFrame(runner::MainWindow &window) {
    QEventLoop drawing;
    QObject::connect(&window, &runner::MainWindow::firstFrameDrawn, &drawing, &QEventLoop::quit);
    QTimer::singleShot(runner::MainWindow::kUndrawnFirstFrame, &drawing, &QEventLoop::quit);
    drawing.exec();
}

}  // namespace

int main(int argc, char **argv) {
    // Meanwhile the application object connects to the display.
    startFontConfiguration();
    // No shared OpenGL contexts asked for here: they would load the whole
    // graphics stack at every start. The web views' module sets them up when
    // the first web view opens (widgets/web/web_views.h).
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillory"));
    QApplication::setDesktopFileName(QStringLiteral("quillory"));
    // The font workers read from the application object: they end first.
    const struct FontStartEnds {
        ~FontStartEnds() { waitForFontStart(); }
    } fontStartEnds;
    // The window's close is decided by the runner: the tray may keep it alive.
    QApplication::setQuitOnLastWindowClosed(false);

    // The folder's instance lock decides: its holder runs. A start that does
    // not get it shows nothing and hands over to the one that has it; one
    // that cannot make the lock file leaves the decision to the runner.
    const QString dataDir = runner::defaultDataDir();
    app_dirs::ensurePrivateDir(dataDir);
    int lock = -1;
    std::unique_ptr<runner::MainWindow> window;
    // A text action's first start shows its panel alone.
    const bool withWindow = !runner::startsWithPanelOnly(QApplication::arguments().mid(1));
    if (runner::takeInstanceLock(runner::instanceLockPath(dataDir), lock) == runner::InstanceLock::Taken &&
        withWindow) {
        window = std::make_unique<runner::MainWindow>(new splash_look::FirstFrame);
        window->showCentred();
        waitForFirstFrame(*window);
        startFontDatabase();
    }

    // Never unloaded: the app's objects live until the process ends.
    const QByteArray path =
        QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(runner::kRunnerLibrary)));
    void *library = ::dlopen(path.constData(), RTLD_LAZY);
    const auto entry = library ? reinterpret_cast<runner::RunnerMain>(::dlsym(library, runner::kRunnerMain)) : nullptr;
    if (!entry) {
        // The window goes with the process: nothing is left half drawn.
        std::fprintf(stderr, "Quillory cannot start: its runner library could not be loaded: %s\n", ::dlerror());
        return 1;
    }
    return entry(app, window.release(), lock);
}
