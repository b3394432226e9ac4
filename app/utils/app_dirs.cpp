#include "utils/app_dirs.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace quillory::app_dirs {

QString appData() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString documents() { return QDir(appData()).filePath(QStringLiteral("documents")); }

QString outboxFiles() { return QDir(appData()).filePath(QStringLiteral("outbox_files")); }

QString temp() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QString dir;
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists()) {
        dir = QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("quillory"));
    } else {
        dir = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("tmp"));
    }
    std::error_code ec;
    const std::filesystem::path p = dir.toStdString();
    std::filesystem::create_directories(p, ec);
    std::filesystem::permissions(p, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return dir;
}

bool removeTree(const QString &path) {
    if (path.isEmpty()) return true;
    std::error_code ec;
    const std::filesystem::path p = path.toStdString();
    // remove_all removes a link itself and never descends through one.
    std::filesystem::remove_all(p, ec);
    return !std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

}  // namespace quillory::app_dirs
