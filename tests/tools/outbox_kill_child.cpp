// The outbox in a process of its own, for the kill tests: it queues "create a
// folder and upload a file into it" as the cloud screens do offline (or takes
// the queue as it finds it), runs one forced pass and exits. At each step it
// prints a marker line and, unless told to run through, waits for a line on
// stdin before going on, so the test can kill it at exactly that point.
//
//   outbox_kill_child queue|resume [--run-through] <source file>
//
// The environment gives the app folders (XDG_*), the service
// (QUILLORY_API_BASE_URL) and the session (QUILLORY_TEST_TOKEN,
// QUILLORY_TEST_DEVICE_ID).
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QTimer>
#include <iostream>
#include <optional>
#include <string>

#include "app_context.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/outbox.service.h"
#include "services/stores/cloud_file.store.h"

using namespace quillory;

namespace {

bool runThrough = false;

void step(const QString &name) {
    std::cout << "STEP " << name.toStdString() << std::endl;
    if (runThrough) return;
    std::string line;
    if (!std::getline(std::cin, line)) std::_Exit(3);
}

// The outbox reports its steps in its log; they become markers here.
void onMessage(QtMsgType, const QMessageLogContext &, const QString &text) {
    std::cerr << text.toStdString() << std::endl;
    if (!text.startsWith(QLatin1String("[Outbox] "))) return;
    const QString rest = text.mid(9);
    const QString kind = rest.section(QLatin1Char(' '), 0, 0);
    if (rest.endsWith(QLatin1String(" accepted by the server")))
        step(QStringLiteral("reply ") + kind);
    else if (rest.endsWith(QLatin1String(" recorded")))
        step(QStringLiteral("rewritten ") + kind);
}

QCoro::Task<void> queueFolderWithFile(QString source) {
    // Braced lists stay out of co_await expressions (g++ 12).
    CloudFileStore cloud(DatabaseService::instance());
    FileFolder folder;
    folder.folderUgid = QStringLiteral("local_100");
    folder.folderName = QStringLiteral("Trip");
    folder.pendingOp = QStringLiteral("create");
    QList<FileFolder> folders;
    folders.append(folder);
    co_await cloud.insertFileFolders(folders);
    const Json create = {{"localUgid", "local_100"}, {"name", "Trip"}, {"color", "#6366f1"}, {"parentUgid", nullptr}};
    co_await OutboxService::enqueue(QStringLiteral("createFolder"), create);

    CloudFile file;
    file.fileUgid = QStringLiteral("local_101_1");
    file.originalFilename = QStringLiteral("notes.txt");
    file.folderUgid = QStringLiteral("local_100");
    file.pendingOp = QStringLiteral("upload");
    QList<CloudFile> files;
    files.append(file);
    co_await cloud.insertCloudFiles(files);
    const QString staged = OutboxService::stageUpload(file.fileUgid, source, file.originalFilename);
    const Json upload = {{"localUgid", "local_101_1"}, {"folderUgid", "local_100"}, {"filename", "notes.txt"}};
    co_await OutboxService::enqueue(QStringLiteral("upload"), upload, staged);
}

QCoro::Task<void> run(bool queue, QString source) {
    try {
        if (queue) {
            co_await queueFolderWithFile(source);
            step(QStringLiteral("staged"));
        }
        co_await OutboxService::process(true);
        std::cout << "DONE" << std::endl;
        QCoreApplication::exit(0);
    } catch (const std::exception &e) {
        std::cerr << "failed: " << e.what() << std::endl;
        QCoreApplication::exit(2);
    }
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    // The services the queue reaches; the app's root view owns this one.
    AppContext context;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::cerr << "usage: outbox_kill_child queue|resume [--run-through] <source file>" << std::endl;
        return 2;
    }
    runThrough = args.contains(QStringLiteral("--run-through"));
    qInstallMessageHandler(onMessage);
    ApiService::setToken(qEnvironmentVariable("QUILLORY_TEST_TOKEN"));
    ApiService::setDeviceId(qEnvironmentVariable("QUILLORY_TEST_DEVICE_ID"));
    const bool queue = args.at(1) == QLatin1String("queue");
    const QString source = args.last();
    std::optional<QCoro::Task<void>> task;
    QTimer::singleShot(0, [&] { task.emplace(run(queue, source)); });
    return app.exec();
}
