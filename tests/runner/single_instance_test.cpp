#include "single_instance.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <filesystem>

#include "app_delegate.h"
#include "main_window.h"
#include "support/app_test.h"
#include "support/build_info.h"
#include "support/manual_clock.h"

using namespace quillory;
using runner::SingleInstance;
using namespace std::chrono_literals;

namespace {

const QJsonObject kActivate{{QStringLiteral("command"), QStringLiteral("activate")}};

class SingleInstanceTest : public test::AppTest {
protected:
    // The app itself, on this test's folders, offline.
    std::unique_ptr<QProcess> startApp() {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLORY_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QString::fromUtf8(quillory::test::appBinary()), {});
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }
    static bool finished(QProcess &process) {
        return test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 30s);
    }
    // True once someone answers on the socket of this test's data folder.
    bool answers() const {
        return SingleInstance::send(SingleInstance::serverNameFor(dataDir()), {{"command", "hello"}}, 500).has_value();
    }
    // Sends from another thread so this one can serve the answer.
    static std::optional<QJsonObject> sendAside(const QString &name, const QByteArray &raw) {
        auto future = QtConcurrent::run([name, raw]() -> std::optional<QJsonObject> {
            QLocalSocket socket;
            socket.connectToServer(name);
            if (!socket.waitForConnected(2000)) return std::nullopt;
            socket.write(raw);
            QByteArray in;
            while (!in.contains('\n') && (socket.bytesAvailable() || socket.waitForReadyRead(5000)))
                in += socket.readAll();
            if (!in.contains('\n')) return std::nullopt;
            return QJsonDocument::fromJson(in.left(in.indexOf('\n'))).object();
        });
        test::waitUntil([&] { return future.isFinished(); }, 10s);
        return future.isFinished() ? future.result() : std::nullopt;
    }
};

TEST_F(SingleInstanceTest, AnswersActivateAndRefusesWhatItDoesNotKnow) {
    SingleInstance instance;
    int activations = 0;
    instance.setHandler("activate", [&](const QJsonObject &) {
        ++activations;
        return QString();
    });
    instance.setHandler("busy", [](const QJsonObject &) { return QStringLiteral("not now"); });
    const struct {
        const char *line;
        bool ok;
        const char *error;
    } cases[] = {
        {R"({"command":"activate"})", true, nullptr},
        {R"({"command":"activate","extra":[1,2]})", true, nullptr},
        {R"({"command":"textAction","text":"x"})", false, "unknown command"},
        {R"({"command":"busy"})", false, "not now"},
        {R"({"command":5})", false, "malformed message: no command"},
        {R"({"cmd":"activate"})", false, "malformed message: no command"},
        {R"(["activate"])", false, "malformed message"},
        {R"({"command":"activate")", false, "malformed message"},
        {"", false, "malformed message"},
    };
    for (const auto &c : cases) {
        const QJsonObject reply = instance.answer(c.line);
        EXPECT_EQ(reply.value("ok").toBool(), c.ok) << c.line;
        EXPECT_EQ(reply.value("error").toString(), QLatin1String(c.error ? c.error : "")) << c.line;
    }
    EXPECT_EQ(activations, 2);
}

TEST_F(SingleInstanceTest, ListensPrivatelyAndAnswersOverTheSocket) {
    SingleInstance instance;
    int activations = 0;
    instance.setHandler("activate", [&](const QJsonObject &) {
        ++activations;
        return QString();
    });
    ASSERT_EQ(instance.start(kActivate), SingleInstance::Start::Primary) << instance.problem().toStdString();
    EXPECT_EQ(instance.serverName(), SingleInstance::serverNameFor(dataDir()));
    namespace fs = std::filesystem;
    const fs::path socket = instance.serverName().toStdString();
    ASSERT_TRUE(socket.is_absolute()) << "in the user's private temporary folder";
    EXPECT_EQ(fs::status(socket.parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(socket).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(fs::status(QDir(dataDir()).filePath("quillory.instance.lock").toStdString()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    auto reply = sendAside(instance.serverName(), "{\"command\":\"activate\"}\n");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->value("ok").toBool());
    EXPECT_EQ(activations, 1);
    reply = sendAside(instance.serverName(), "{\"command\":\"activate\"");  // never ends its line
    EXPECT_FALSE(reply) << "an unfinished message gets no answer and nothing runs";
    reply = sendAside(instance.serverName(), QByteArray(SingleInstance::kMaxLineBytes + 10, 'x'));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("error").toString(), "message too long");
    EXPECT_EQ(activations, 1);
}

// The folder's lock, held by an instance that does not answer on the socket
// (still starting, or hung): a later start neither runs beside it nor hands
// over, and names the holder. Once the holder ends, the next start runs.
TEST_F(SingleInstanceTest, HeldLockWithoutAnAnswerIsUnreachableUntilItsHolderEnds) {
    auto holder = std::make_unique<SingleInstance>();
    ASSERT_EQ(holder->start(kActivate), SingleInstance::Start::Primary) << holder->problem().toStdString();
    // The holder stops listening but keeps the lock.
    QLocalServer::removeServer(holder->serverName());

    SingleInstance later;
    EXPECT_EQ(later.start(kActivate), SingleInstance::Start::Unreachable);
    EXPECT_TRUE(later.problem().contains(QStringLiteral("process %1 ").arg(QCoreApplication::applicationPid())))
        << later.problem().toStdString();

    holder.reset();
    SingleInstance next;
    EXPECT_EQ(next.start(kActivate), SingleInstance::Start::Primary) << next.problem().toStdString();
}

// Another data folder is another instance; the same folder by another path is the same.
TEST_F(SingleInstanceTest, NameFollowsTheUserAndTheRealDataFolder) {
    QDir().mkpath(dataDir());
    const QString link = QDir(tempRoot()).filePath("linked");
    ASSERT_TRUE(QFile::link(dataDir(), link));
    EXPECT_EQ(SingleInstance::serverNameFor(link), SingleInstance::serverNameFor(dataDir()));
    const QString other = QDir(tempRoot()).filePath("other");
    QDir().mkpath(other);
    EXPECT_NE(SingleInstance::serverNameFor(other), SingleInstance::serverNameFor(dataDir()));
}

TEST_F(SingleInstanceTest, LaterStartRaisesTheRunningWindowAndEnds) {
    runner::AppDelegate delegate(clock());
    delegate.applicationDidFinishLaunching();
    SingleInstance instance;
    ASSERT_EQ(instance.start(kActivate), SingleInstance::Start::Primary) << instance.problem().toStdString();
    delegate.listenForLaterStarts(instance);
    // Another window has the focus; the app's is minimized behind it.
    QWidget other;
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    delegate.mainWindow()->showMinimized();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &other; }));

    auto later = startApp();
    ASSERT_TRUE(finished(*later));
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == delegate.mainWindow(); }));
    EXPECT_FALSE(delegate.mainWindow()->isMinimized());
    EXPECT_TRUE(delegate.mainWindow()->isVisible());
}

TEST_F(SingleInstanceTest, StartAfterAKilledInstanceRunsAndTakesLaterStarts) {
    auto first = startApp();
    ASSERT_TRUE(test::waitUntil([&] { return answers(); }, 30s)) << "the first start listens";
    first->kill();
    ASSERT_TRUE(finished(*first));
    // What it left behind: its socket, its lock naming a process that is gone.
    EXPECT_FALSE(answers());

    auto second = startApp();
    ASSERT_TRUE(test::waitUntil([&] { return answers() || second->state() == QProcess::NotRunning; }, 30s));
    ASSERT_EQ(second->state(), QProcess::Running) << "the second start runs: exit " << second->exitCode();

    auto third = startApp();
    ASSERT_TRUE(finished(*third));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_EQ(second->state(), QProcess::Running);
    second->kill();
    finished(*second);
}

}  // namespace
