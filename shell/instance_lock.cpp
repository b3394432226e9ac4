/*
 * Opens the lock file, takes an exclusive flock on its descriptor and then writes who holds it, so
 * that a refused start can read the name back without a lock. The descriptor carries the lock and
 * has to stay open for as long as the lock is wanted.
 */
#include "instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>

namespace quillory::runner {

QString defaultDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString instanceLockPath(const QString &dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("quillory.instance.lock"));
}

InstanceLock takeInstanceLock(const QString &path, int &fd) {
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return InstanceLock::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close(), which may overwrite it.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        fd = -1;
        return held ? InstanceLock::Held : InstanceLock::Failed;
    }
    const QByteArray holder =
        QByteArray::number(qint64(::getpid())) + "\nquillory\n" + QSysInfo::machineHostName().toUtf8() + '\n';
    // A failed write loses only the holder's name; the lock is taken.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, holder.constData(), size_t(holder.size()), 0);
    }
    return InstanceLock::Taken;
}

std::pair<qint64, QString> instanceLockHolder(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {0, QString()};
    const QList<QByteArray> lines = file.read(4096).split('\n');
    // value() gives an empty entry past the end, so an empty file yields 0 and an empty host;
    // index 2 skips the program's name.
    return {lines.value(0).toLongLong(), QString::fromUtf8(lines.value(2))};
}

}  // namespace quillory::runner
