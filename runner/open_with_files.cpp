/*
 * Queues the files to open and hands them out, oldest first, one per channel call. Arguments
 * become full paths in absolute(), can travel as JSON between two starts, enter through add() and
 * leave through take().
 */
#include "open_with_files.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"

namespace quillory::runner {

OpenWithFiles::OpenWithFiles(BinaryMessenger &messenger) : _messenger(messenger) {}

OpenWithFiles::~OpenWithFiles() {
    // The handler captures `this`, so it must not outlast the object; without attach() there is
    // nothing of its own to clear.
    if (_attached) MethodChannel(channels::kOpenWith, _messenger).clearMethodCallHandler();
}

void OpenWithFiles::attach() {
    if (_attached) return;
    _attached = true;
    MethodChannel(channels::kOpenWith, _messenger)
        .setMethodCallHandler(MethodChannel::SyncHandler([this](const MethodCall &call) {
            if (call.method != QLatin1String("getInitialFile")) return MethodResult::notImplemented();
            const std::optional<QString> next = take();
            return MethodResult::success(next ? QVariant(*next) : QVariant());
        }));
}

void OpenWithFiles::add(const QStringList &paths) {
    for (const QString &path : paths) {
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || _waiting.contains(path)) continue;
        if (_waiting.size() >= kMaxFiles) break;
        _waiting << path;
    }
}

std::optional<QString> OpenWithFiles::take() {
    if (_waiting.isEmpty()) return std::nullopt;
    return _waiting.takeFirst();
}

QStringList OpenWithFiles::absolute(const QStringList &files, const QString &workingDir) {
    QStringList out;
    for (const QString &arg : files) {
        QString path = arg;
        // Tested before "://", which a file URL usually contains too.
        if (arg.startsWith(QLatin1String("file:"))) {
            const QUrl url(arg);
            if (!url.isLocalFile()) continue;
            path = url.toLocalFile();
        } else if (arg.contains(QLatin1String("://"))) {
            continue;
        }
        // "../b.txt" started in "/srv/a" becomes "/srv/b.txt"; a path that is already absolute
        // ignores the directory.
        out << QDir::cleanPath(QDir(workingDir).absoluteFilePath(path));
    }
    return out;
}

QJsonArray OpenWithFiles::toJson(const QStringList &paths) {
    return QJsonArray::fromStringList(paths);
}

// A value that is not an array gives an empty list, and items that are not strings are dropped.
QStringList OpenWithFiles::fromJson(const QJsonValue &value) {
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        if (item.isString()) out << item.toString();
    return out;
}

}  // namespace quillory::runner
