/*
 * Runs the outbox queue against the in-process service, from work queued with no server in reach
 * to the state both sides end in. A folder and two uploads are queued under local ids, a first
 * pass fails to connect, and a second one, with the base address switched, sends them. The folder
 * id found in the local table is then used to ask the service for the files, which ties the two
 * sides together.
 */
#include <QDir>
#include <QFile>

#include "app/support/app_server_test.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/outbox.service.h"
#include "services/stores/cloud_file.store.h"
#include "services/stores/outbox.store.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "utils/app_dirs.h"

namespace quillory {
namespace {

using test::await;

class OutboxServerTest : public test::AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        _env.context();  // a queue of its own
    }
};

TEST_F(OutboxServerTest, FolderAndUploadsMadeOfflineArriveInTheRealFolder) {
    const auto who = signInWithGoogle("ada@example.com");
    ApiService::setToken(QString::fromStdString(who.token));
    ApiService::setDeviceId(QString::fromStdString(who.deviceId));
    qputenv("QUILLORY_API_BASE_URL", "http://127.0.0.1:9");  // nothing listens there

    // Queued before the uploads, which know the folder only as local_1 and need its real id first.
    await(OutboxService::enqueue(
        QStringLiteral("createFolder"),
        Json{{"localUgid", "local_1"}, {"name", "Trip"}, {"color", "#fff"}, {"parentUgid", nullptr}}));
    const QString source = QDir(_env.tempRoot()).filePath(QStringLiteral("src.txt"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello");
    }
    // Each upload has its own staged copy, and its payload names the folder by the local id.
    for (const char *id : {"local_2_1", "local_2_2"}) {
        const QString staged = OutboxService::stageUpload(QString::fromLatin1(id), source, QStringLiteral("a.txt"));
        await(OutboxService::enqueue(QStringLiteral("upload"),
                                     Json{{"localUgid", id}, {"folderUgid", "local_1"}, {"filename", id}}, staged));
    }
    await(OutboxService::process());
    // A failed connection drops nothing: the folder and both uploads are still queued.
    EXPECT_EQ(await(OutboxStore(DatabaseService::instance()).getOutboxOps()).size(), 3);

    qputenv("QUILLORY_API_BASE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(server->port()));
    // true asks for a pass at once, whatever wait the failed one may have left.
    await(OutboxService::process(true));
    EXPECT_TRUE(await(OutboxStore(DatabaseService::instance()).getOutboxOps()).isEmpty());

    const auto folders = await(CloudFileStore(DatabaseService::instance()).getFileFolders());
    ASSERT_EQ(folders.size(), 1);
    auto res = client->Get("/v1/file-folder/files?folderUgid=" + folders[0].folderUgid.toStdString(), credentials(who));
    ASSERT_TRUE(res);
    const auto files = json(res)["data"]["files"];
    ASSERT_EQ(files.size(), 2u);
    // Made when the queue's clock said so.
    EXPECT_EQ(folders[0].timeCreated.toMSecsSinceEpoch(), _env.clock().nowMs());
    // The service's own id on both files shows that local_1 was replaced before the uploads went
    // out.
    for (const auto &f : files) EXPECT_EQ(f["folder_ugid"], folders[0].folderUgid.toStdString());
    // Names without an extension gain the one their content shows.
    EXPECT_EQ(files[0]["original_filename"], "local_2_1.txt");
    EXPECT_EQ(files[1]["original_filename"], "local_2_2.txt");
}

}  // namespace
}  // namespace quillory
