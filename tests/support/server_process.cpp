#include "server_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include "build_info.h"

namespace quillory::test {

ServerProcess::ServerProcess(const QStringList &extraArgs) {
    _process.setProgram(QString::fromUtf8(serverBinary()));
    _process.setArguments(
        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), _dataDir.path()} +
        extraArgs);
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.start();
    if (!_process.waitForStarted(5000)) return;
    static const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && _process.state() == QProcess::Running) {
        if (!_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) continue;
        _output += QString::fromUtf8(_process.readAll());
        const auto m = listening.match(_output);
        if (m.hasMatch()) {
            _baseUrl = m.captured(1);
            return;
        }
    }
}

ServerProcess::~ServerProcess() {
    stop();
}

int ServerProcess::stop() {
    if (_process.state() == QProcess::NotRunning) return _process.exitCode();
    _process.terminate();
    if (!_process.waitForFinished(5000)) {
        _process.kill();
        _process.waitForFinished(2000);
    }
    _output += QString::fromUtf8(_process.readAll());
    return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}

}  // namespace quillory::test
