// The personal cloud's files and folders.
#include "app/services/database_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using CloudFileStoreTest = DatabaseTest;

// Drives the cloud file store against a fixture database, breaking tables or rows with plain SQL
// where a test needs damage. Files point at folders and folders at parent folders by ugid, so
// deleting a folder or swapping its ugid has to be followed through in the rows that refer to it.
// The flag given to the file reader decides whether a failed read throws or comes back as an empty
// list, though a missing table counts as empty either way.
TEST_F(CloudFileStoreTest, ReadersOfMissingTablesGiveEmptyLists) {
    auto handle = await(db().database());
    for (const char *table : {"cloud_file", "file_folder"}) handle->execute(std::string("DROP TABLE ") + table);
    EXPECT_TRUE(await(cloud().getCloudFiles(std::nullopt, true)).isEmpty()) << "a missing table is not an error";
    EXPECT_TRUE(await(cloud().getFileFolders()).isEmpty());
}

TEST_F(CloudFileStoreTest, RowThatDoesNotFitItsRecordFailsTheWholeRead) {
    // SQLite stores the word as it is, so the insert succeeds and the mismatch shows up only when
    // the row is turned into a record.
    await(db().database())->execute("INSERT INTO cloud_file (file_ugid, file_size_bytes) VALUES ('f1', 'big')");
    EXPECT_TRUE(await(cloud().getCloudFiles()).isEmpty());
    EXPECT_ANY_THROW(await(cloud().getCloudFiles(std::nullopt, true)));
}

TEST_F(CloudFileStoreTest, DeletingAFolderDetachesItsFilesInOneTransaction) {
    FileFolder parent, child;
    parent.folderUgid = "p";
    child.folderUgid = "c";
    child.parentFolderUgid = QStringLiteral("p");
    await(cloud().insertFileFolders({parent, child}));
    CloudFile file;
    file.fileUgid = "f1";
    file.folderUgid = QStringLiteral("p");
    await(cloud().insertCloudFiles({file}));
    EXPECT_EQ(await(cloud().getCloudFiles(QStringLiteral("p"))).size(), 1);

    // The folder row is deleted before its files are detached. When the detaching update fails,
    // the folder must still be there, which the count query checks.
    expectOneTransaction(
        "UPDATE cloud_file", [] { return cloud().deleteFileFolder("p"); },
        "SELECT COUNT(*) FROM file_folder WHERE folder_ugid = 'p'");

    // This second delete runs without a failure and needs the folder that the rolled back attempt
    // left in place.
    await(cloud().deleteFileFolder("p"));
    const auto files = await(cloud().getCloudFiles());
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].folderUgid, std::nullopt);
    const auto folders = await(cloud().getFileFolders());
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0].parentFolderUgid, std::optional<QString>("p")) << "sub-folders are left as they are";
}

TEST_F(CloudFileStoreTest, FileSizeUpdateAndDelete) {
    CloudFile file;
    file.fileUgid = "cf";
    await(cloud().insertCloudFiles({file}));
    await(cloud().updateCloudFileSize("cf", 4096));
    EXPECT_EQ(await(cloud().getCloudFiles()).at(0).fileSizeBytes, 4096);
    await(cloud().deleteCloudFile("cf"));
    EXPECT_TRUE(await(cloud().getCloudFiles()).isEmpty());
}

TEST_F(CloudFileStoreTest, TheServersRecordsReplaceTheTemporaryOnes) {
    FileFolder local, child;
    local.folderUgid = "local_1";
    local.pendingOp = QStringLiteral("create");
    child.folderUgid = "child";
    child.parentFolderUgid = QStringLiteral("local_1");
    await(cloud().insertFileFolders({local, child}));
    CloudFile waiting;
    waiting.fileUgid = "local_2";
    waiting.folderUgid = QStringLiteral("local_1");
    waiting.pendingOp = QStringLiteral("upload");
    await(cloud().insertCloudFiles({waiting}));

    FileFolder created;
    created.folderUgid = "srv-f";
    created.folderName = "Trip";
    CloudFile uploaded;
    uploaded.fileUgid = "srv-1";
    uploaded.folderUgid = QStringLiteral("srv-f");
    auto handle = await(db().database());
    // The folder's adoption also moves the child's parent link from local_1 to srv-f; otherwise
    // the child would point at a folder that is gone.
    CloudFileStore::adoptCreatedFolder(*handle, "local_1", created);
    CloudFileStore::adoptUploadedFile(*handle, "local_2", uploaded);
    // The size is addressed by the server's ugid, which no row carries until the upload has been
    // adopted.
    CloudFileStore::setFileSize(*handle, "srv-1", 12);

    const auto folders = await(cloud().getFileFolders());
    ASSERT_EQ(folders.size(), 2);
    // The check goes by ugid, so it does not depend on the order in which the folders come back.
    for (const FileFolder &folder : folders) {
        EXPECT_NE(folder.folderUgid, "local_1");
        if (folder.folderUgid == "child") {
            EXPECT_EQ(folder.parentFolderUgid, std::optional<QString>("srv-f"));
        } else {
            EXPECT_EQ(folder.pendingOp, std::nullopt);
        }
    }
    const auto files = await(cloud().getCloudFiles());
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].fileUgid, "srv-1");
    EXPECT_EQ(files[0].folderUgid, std::optional<QString>("srv-f"));
    EXPECT_EQ(files[0].fileSizeBytes, 12);
}

}  // namespace
}  // namespace quillory::test
