#include <QApplication>
#include <QDBusConnection>
#include <QDebug>
#include <QFuture>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include "app_delegate.h"
#include "config/app_fonts.h"
#include "single_instance.h"
#include "utils/app_dirs.h"
#include "utils/clock.h"

int main(int argc, char **argv) {
    // Meanwhile the application object connects to the display.
    quillory::startFontConfiguration();
    // No shared OpenGL contexts asked for here: they would load the whole
    // graphics stack at every start. The web views' module sets them up when
    // the first web view opens (screens/web_views.h).
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillory"));
    QApplication::setDesktopFileName(QStringLiteral("quillory"));

    // The session bus connects meanwhile: a round trip to its daemon. A start
    // that hands over waits for it, so nothing is left connecting at exit.
    QFuture<QDBusConnection> sessionBus = QtConcurrent::run([] { return QDBusConnection::sessionBus(); });
    quillory::app_dirs::securePrivateFolders();
    // A later start on the same data folder brings the running window forward.
    using quillory::runner::SingleInstance;
    SingleInstance instance;
    const SingleInstance::Start start =
        instance.start(QJsonObject{{QStringLiteral("command"), QStringLiteral("activate")}});
    if (start != SingleInstance::Start::Primary) sessionBus.waitForFinished();
    switch (start) {
        case SingleInstance::Start::HandedOver:
            if (instance.reply().value(QStringLiteral("ok")).toBool()) return 0;
            qCritical().noquote() << "Quillory is running but refused:"
                                  << instance.reply().value(QStringLiteral("error")).toString();
            return 1;
        case SingleInstance::Start::Unreachable:
            qCritical().noquote() << "Quillory is running but cannot be reached:" << instance.problem();
            return 1;
        case SingleInstance::Start::Primary:
            break;
    }
    // Only now: the font list is built from the application object, which
    // must outlive the worker (a start that hands over ends at once).
    quillory::startFontDatabase();

    // The window's close is decided by the runner: the tray may keep it alive.
    QApplication::setQuitOnLastWindowClosed(false);
    const QDBusConnection bus = sessionBus.result();
    quillory::runner::AppDelegate delegate(quillory::Clock::system(), bus);
    delegate.applicationDidFinishLaunching();
    delegate.listenForLaterStarts(instance);
    return app.exec();
}
