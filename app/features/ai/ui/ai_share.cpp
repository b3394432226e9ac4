/*
 * Hands a file to the desktop through a chain of attempts, each made when the one before it
 * failed: the portal's chooser, the file manager, then the folder. A shared helper turns a bus
 * reply into true or false, and the first true ends the chain.
 */
#include "features/ai/ui/ai_share.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "utils/async.h"

namespace quillory {

namespace {

// One call on the session bus; true when it was answered without an error.
QCoro::Task<bool> answered(QDBusMessage call) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) co_return false;
    // The 10000 ms limit sits on the bus call itself, so the wait below passes -1 and relies on
    // the watcher finishing, with a reply or an error.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    const auto finished =
        co_await waitForSignal(watcher, &QDBusPendingCallWatcher::finished, nullptr, std::chrono::milliseconds(-1));
    const bool ok = finished && !watcher->isError();
    if (!ok) qDebug().noquote() << "[AiShare]" << call.interface() << call.member() << watcher->error().message();
    // Deferred, because the coroutine may be resuming from inside the watcher's own signal.
    watcher->deleteLater();
    co_return ok;
}

}  // namespace

QCoro::Task<bool> shareFileWithDesktop(QString path) {
    if (!QFileInfo::exists(path)) co_return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A file that exists but cannot be opened for reading skips the portal and goes straight to
    // the file manager.
    if (fd >= 0) {
        QDBusMessage openFile = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
        QVariantMap options{{QStringLiteral("ask"), true}};
        openFile << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd)) << options;
        ::close(fd);  // the descriptor object holds its own copy
        if (co_await answered(openFile)) co_return true;
    }
    QDBusMessage show = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    show << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    if (co_await answered(show)) co_return true;
    co_return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace quillory
