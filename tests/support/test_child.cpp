#include "test_child.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>

#include "services/api.service.h"
#include "support/preference_file.h"

namespace quillory::test {

std::optional<QByteArray> TestChild::role(const char *variable) {
    const QByteArray value = qgetenv(variable);
    if (value.isEmpty()) return std::nullopt;
    return value;
}

void TestChild::say(const QString &line) {
    if (::testing::Test::HasFailure()) {
        std::printf("the child failed\n");
        std::fflush(stdout);
        std::_Exit(1);
    }
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void TestChild::waitToBeKilled() {
    if (::testing::Test::HasFailure()) return;
    const QDeadlineTimer orphaned(std::chrono::minutes(5));
    while (!orphaned.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
    std::_Exit(1);
}

TestChild::TestChild(const char *variable, const QByteArray &value, Options options)
    : _temp(QDir::tempPath() + QStringLiteral("/child-XXXXXX")) {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), QString::fromLocal8Bit(value));
    if (_temp.isValid()) env.insert(QStringLiteral("TMPDIR"), _temp.path());
    if (options.realWindow && !qEnvironmentVariableIsEmpty("DISPLAY"))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const QString &entry : options.environment) {
        const qsizetype at = entry.indexOf(u'=');
        if (at > 0) env.insert(entry.left(at), entry.mid(at + 1));
    }
    _process.setProcessEnvironment(env);
    if (options.keepErrors)
        _process.setProcessChannelMode(QProcess::MergedChannels);
    else
        _process.setStandardErrorFile(QProcess::nullDevice());
    _process.start(QCoreApplication::applicationFilePath(), {filter});
    _started = _process.waitForStarted(30'000);
}

TestChild::~TestChild() {
    if (_process.state() != QProcess::NotRunning) kill();
}

void TestChild::read() {
    _output += _process.readAllStandardOutput();
}

bool TestChild::waitForOutput(const QByteArray &marker, std::chrono::milliseconds timeout,
                              const std::function<void()> &meanwhile) {
    const QDeadlineTimer deadline(timeout);
    read();
    while (!_output.contains(marker) && !deadline.hasExpired() && _process.state() == QProcess::Running) {
        _process.waitForReadyRead(meanwhile ? 50 : 1000);
        read();
        if (meanwhile) meanwhile();
    }
    read();
    return _output.contains(marker);
}

bool TestChild::waitForExit(std::chrono::milliseconds timeout, const std::function<void()> &meanwhile) {
    const QDeadlineTimer deadline(timeout);
    while (_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        _process.waitForFinished(meanwhile ? 50 : 1000);
        read();
        if (meanwhile) meanwhile();
    }
    read();
    return _process.state() == QProcess::NotRunning && _process.exitStatus() == QProcess::NormalExit &&
           _process.exitCode() == 0;
}

void TestChild::kill() {
    _process.kill();
    _process.waitForFinished(30'000);
    read();
}

ChildSession ChildSession::current(const QString &preferencesPath) {
    return {preferencesPath, QString::fromUtf8(qgetenv("QUILLORY_API_BASE_URL")),
            ApiService::token().value_or(QString()), ApiService::deviceId().value_or(QString())};
}

ChildSession ChildSession::signedIn(const QString &preferencesPath, const std::string &token,
                                    const std::string &deviceId) {
    return {preferencesPath, QString::fromUtf8(qgetenv("QUILLORY_API_BASE_URL")), QString::fromStdString(token),
            QString::fromStdString(deviceId)};
}

QByteArray ChildSession::encoded() const {
    return QStringList{preferencesPath, baseUrl, token, deviceId}.join(QLatin1Char('|')).toLocal8Bit();
}

std::optional<ChildSession> ChildSession::decode(const QByteArray &value) {
    const QStringList parts = QString::fromLocal8Bit(value).split(QLatin1Char('|'));
    if (parts.size() != 4) return std::nullopt;
    return ChildSession{parts[0], parts[1], parts[2], parts[3]};
}

std::unique_ptr<PreferenceFile> ChildSession::use() const {
    auto preferences = std::make_unique<PreferenceFile>(preferencesPath);
    qputenv("QUILLORY_API_BASE_URL", baseUrl.toUtf8());
    ApiService::setToken(token.isEmpty() ? std::nullopt : std::optional(token));
    ApiService::setDeviceId(deviceId.isEmpty() ? std::nullopt : std::optional(deviceId));
    return preferences;
}

}  // namespace quillory::test
