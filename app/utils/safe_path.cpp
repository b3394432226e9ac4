/*
 * Turns outside text into path segments and replaces files in one step. Both writers fill a
 * temporary file and then share finish(), which flushes the data before the rename and the folder
 * after it, so the target name leads to either the old content or the complete new one. rename()
 * cannot cross file systems, so the temporary file must lie on the same one as the target.
 */
#include "utils/safe_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace quillory::safe_path {

// Different texts can give the same segment: "a/b" and "a:b" both become "a_b".
QString sanitizeSegment(const QString &text) {
    QString out = text;
    for (QChar &c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) return QStringLiteral("_");
    return out;
}

bool isSafeId(const QString &id) {
    if (id.isEmpty()) return false;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        const bool ok =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!ok) return false;
    }
    return true;
}

QString childOf(const QString &folder, const QString &name) {
    // A bad name is refused here, not rewritten. A NUL would end the path early once it reaches a
    // C call.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return {};
    return folder + QLatin1Char('/') + name;
}

namespace {

bool syncPath(const QString &path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool syncFile(const QString &path) {
    return syncPath(path, O_RDONLY);
}

bool syncFolder(const QString &folder) {
    return syncPath(folder, O_RDONLY | O_DIRECTORY);
}

bool renameOver(const QString &from, const QString &to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

namespace {

bool finish(const QString &target, const QString &temporary) {
    // Renaming before the data is on disk could leave the target name on a partial file after a
    // crash.
    if (!syncFile(temporary) || !renameOver(temporary, target)) {
        QFile::remove(temporary);
        return false;
    }
    // The new content is already in place, so a failed folder flush does not turn the result into
    // a failure.
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

}  // namespace

bool writeReplacing(const QString &target, const QString &temporary, const QByteArray &bytes) {
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write or failed flush, as on a full disk, is caught while the target is still
    // untouched.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(temporary);
        return false;
    }
    return finish(target, temporary);
}

bool copyReplacing(const QString &source, const QString &target, const QString &temporary) {
    // QFile::copy() refuses an existing destination, so a leftover from an interrupted run has to
    // go first.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        QFile::remove(temporary);
        return false;
    }
    return finish(target, temporary);
}

}  // namespace quillory::safe_path
