/*
 * Names the app's folders, tightens their access and deletes trees inside them. The path getters
 * only build strings, except temp(), which also creates its folder. The deleting functions use
 * error codes instead of exceptions and look at links themselves, not at their targets.
 */
#include "utils/app_dirs.h"

#include <QDir>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>
#include <vector>

namespace quillory::app_dirs {

QString appData() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString documents() {
    return QDir(appData()).filePath(QStringLiteral("documents"));
}

QString outboxFiles() {
    return QDir(appData()).filePath(QStringLiteral("outbox_files"));
}

QString cache() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString temp() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QString dir;
    // The variable may be set while its folder is missing, so both are checked before the cache
    // folder is used instead.
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists()) {
        dir = QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("quillory"));
    } else {
        dir = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("tmp"));
    }
    std::error_code ec;
    const std::filesystem::path p = dir.toStdString();
    std::filesystem::create_directories(p, ec);
    // With replace, the mode becomes exactly 0700, also for a folder that existed before with
    // wider access.
    std::filesystem::permissions(p, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return dir;
}

void securePrivateFolders() {
    namespace fs = std::filesystem;
    for (const auto location :
         {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation}) {
        const QString dir = QStandardPaths::writableLocation(location);
        // A folder that could not be made private is skipped together with its entries; the other
        // locations still get their turn.
        if (!ensurePrivateDir(dir)) continue;
        std::error_code ec;
        // The explicit increment(ec) ends the loop on a read error, where a range-based for would
        // throw.
        for (fs::directory_iterator it(dir.toStdString(), ec), end; !ec && it != end; it.increment(ec))
            makePrivate(QString::fromStdString(it->path().string()));
    }
}

bool removeTree(const QString &path) {
    if (path.isEmpty()) return true;
    std::error_code ec;
    const std::filesystem::path p = path.toStdString();
    // remove_all removes a link itself and never descends through one.
    std::filesystem::remove_all(p, ec);
    // The result depends on what is left, not on the error of remove_all, so a path that was
    // missing from the start gives true. symlink_status makes a dangling link count as still
    // there.
    return !std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

bool emptyFolder(const QString &path) {
    namespace fs = std::filesystem;
    if (path.isEmpty()) return true;
    std::error_code ec;
    const fs::path root = path.toStdString();
    const fs::file_status self = fs::symlink_status(root, ec);
    if (ec || !fs::exists(self)) return true;
    // A link in the folder's place may lead anywhere: it goes, its target stays.
    if (fs::is_symlink(self)) return fs::remove(root, ec) && !ec;
    // A plain file at the path is left alone and reported as a failure.
    if (!fs::is_directory(self)) return false;
    bool clean = true;
    // Entries are collected first and removed afterwards, so the folder does not change under the
    // iterator. With a file, a subfolder and a socket inside, two entries are collected, the
    // socket stays, and the result can still be true.
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        const fs::file_status status = it->symlink_status(entryError);
        if (entryError)
            clean = false;
        else if (fs::is_directory(status) || fs::is_regular_file(status) || fs::is_symlink(status))
            doomed.push_back(it->path());
    }
    // A listing that broke off makes the result false, yet the entries found so far are still
    // removed.
    if (ec) clean = false;
    for (const fs::path &entry : doomed) {
        std::error_code entryError;
        fs::remove_all(entry, entryError);
        if (entryError) clean = false;
    }
    return clean;
}

}  // namespace quillory::app_dirs
