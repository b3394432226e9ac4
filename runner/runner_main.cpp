#include <QApplication>
#include <QDBusConnection>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <type_traits>

#include "app_delegate.h"
#include "command_line.h"
#include "font_start.h"
#include "main_window.h"
#include "open_with_files.h"
#include "runner_entry.h"
#include "single_instance.h"
#include "text_actions/text_actions_controller.h"
#include "utils/app_dirs.h"
#include "utils/clock.h"

using namespace quillory;
using runner::SingleInstance;

extern "C" Q_DECL_EXPORT int quilloryRunnerMain(QApplication &app, runner::MainWindow *window, int heldLock) {
    static_assert(std::is_same_v<decltype(&quilloryRunnerMain), runner::RunnerMain>);
    std::unique_ptr<runner::MainWindow> shown(window);
    const runner::CommandLine commandLine = runner::CommandLine::parse(app.arguments().mid(1));
    if (!commandLine.error.isEmpty()) {
        qCritical().noquote() << "Quillory:" << commandLine.error;
        return 1;
    }
    // A text action takes its text and the pointer now, whoever runs it.
    std::optional<runner::TextActionMessage> textAction;
    if (commandLine.textAction) {
        QString text;
        if (*commandLine.textAction != QLatin1String("settings")) {
            if (commandLine.fromStdin) {
                QFile input;
                if (input.open(stdin, QIODevice::ReadOnly)) text = runner::readTextFrom(input);
            } else {
                text = runner::readSelection();
            }
        }
        textAction = runner::TextActionMessage{*commandLine.textAction, runner::textToSend(text),
                                               runner::TextActionsController::currentPointer()};
    }
    // The session bus connects meanwhile: a round trip to its daemon. A start
    // that hands over waits for it, so nothing is left connecting at exit.
    QFuture<QDBusConnection> sessionBus = QtConcurrent::run([] { return QDBusConnection::sessionBus(); });
    app_dirs::securePrivateFolders();
    // A later start on the same data folder brings the running window forward.
    SingleInstance instance;
    // The entry's %F: opened here, or by the running instance.
    const QStringList files = runner::OpenWithFiles::absolute(commandLine.files, QDir::currentPath());
    const QJsonObject message = textAction
                                    ? runner::textActionMessage(textAction->action, textAction->text, textAction->at)
                                    : QJsonObject{{QStringLiteral("command"), QStringLiteral("activate")},
                                                  {QStringLiteral("files"), runner::OpenWithFiles::toJson(files)}};
    const SingleInstance::Start start = heldLock >= 0 ? instance.startHolding(heldLock) : instance.start(message);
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
    startFontDatabase();

    // The window's close is decided by the runner: the tray may keep it alive.
    QApplication::setQuitOnLastWindowClosed(false);
    const QDBusConnection bus = sessionBus.result();
    runner::AppDelegate delegate(Clock::system(), bus);
    if (shown) delegate.adoptWindow(shown.release());
    if (runner::startsWithPanelOnly(app.arguments().mid(1))) delegate.startHidden();
    delegate.openWith().add(files);
    delegate.applicationDidFinishLaunching();
    delegate.listenForLaterStarts(instance);
    // This start runs: its action waits for the UI program as the pending run.
    if (textAction) delegate.runTextAction(*textAction);
    return app.exec();
}
