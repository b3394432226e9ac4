/*
 * Asks the runner for a file to open, checks that the reply is an absolute path to an existing
 * file, and passes it to the registered opener. Checks start from notifyReady and, after init,
 * from each resume; all go through check, which ends at once while the ready flag is off. Without
 * an opener the title is only logged.
 */
#include "features/home/open_with.service.h"

#include <QDebug>
#include <QFileInfo>

#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "utils/app_lifecycle.h"

namespace quillory {

OpenWithService &OpenWithService::instance() {
    static OpenWithService *service = new OpenWithService();
    return *service;
}

void OpenWithService::init() {
    if (_installed) return;
    _installed = true;
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
        if (state == AppLifecycleState::Resumed) check();
    });
}

void OpenWithService::notifyReady() {
    _ready = true;
    check();
}

// "/tmp/open_with_notes.pdf" gives "notes.pdf". Without a slash lastIndexOf returns -1, so mid
// starts at 0 and keeps the whole text.
QString OpenWithService::displayName(const QString &path) {
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype at = name.indexOf(QLatin1String("open_with_"));
    if (at >= 0) name.remove(at, 10);
    return name;
}

QCoro::Task<void> OpenWithService::check() {
    if (!_ready) co_return;
    try {
        const QVariant reply =
            co_await MethodChannel(channels::kOpenWith).invokeMethod(QStringLiteral("getInitialFile"));
        if (reply.isNull() || reply.typeId() != QMetaType::QString) co_return;
        const QString path = reply.toString();
        const QFileInfo info(path);
        if (!info.isAbsolute() || !info.isFile()) co_return;
        const QString title = displayName(path);
        if (_opener)
            _opener(info.absoluteFilePath(), title);
        else
            qDebug().noquote() << "[OpenWith] file to open:" << title;
    } catch (const std::exception &e) {
        qDebug().noquote() << "[OpenWith] check failed: " << e.what();
    }
}

}  // namespace quillory
