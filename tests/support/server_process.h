#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quillory::test {

// Runs the stand-in service as a child process on a free loopback port with
// its own temporary data directory. Stops it when destroyed.
class ServerProcess {
public:
    explicit ServerProcess(const QStringList &extraArgs = {});
    ~ServerProcess();

    bool isRunning() const { return _process.state() == QProcess::Running && !_baseUrl.isEmpty(); }
    QString baseUrl() const { return _baseUrl; }
    QString dataDir() const { return _dataDir.path(); }
    // Stops it (SIGTERM, then kill) and gives its exit code.
    int stop();
    QString output() const { return _output; }

private:
    QTemporaryDir _dataDir;
    QProcess _process;
    QString _baseUrl;
    QString _output;
};

}  // namespace quillory::test
