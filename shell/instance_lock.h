#pragma once

#include <QString>
#include <utility>

namespace quillory::runner {

// The data folder's instance lock is an flock on a file in it: the kernel
// lets it go when the process ends, so a killed instance leaves nothing
// stale, and taking it writes nothing that must reach the disk before the
// window shows (a lock file written and synced held the first frame back by
// tens of milliseconds on a busy disk). The file names its holder for the
// message of a later start: process, program and host, one a line.
enum class InstanceLock { Taken, Held, Failed };

// The app-data folder: the data folder of a start that names none.
QString defaultDataDir();
QString instanceLockPath(const QString &dataDir);

// Takes the lock without waiting; `fd` holds it when Taken, else is -1.
InstanceLock takeInstanceLock(const QString &path, int &fd);
// The holder named in the lock file: its process and host.
std::pair<qint64, QString> instanceLockHolder(const QString &path);

}  // namespace quillory::runner
