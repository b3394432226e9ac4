/*
 * Checks what the service does to its data directory at start: it narrows the permissions of what
 * it finds, and removes what an interrupted upload left behind. The fixture does not start the
 * service in SetUp, so each test arranges the directory, calls start() and then looks at the disk.
 * Where a directory has to be changed between two runs, the first server is destroyed before that.
 */
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "file_store.h"
#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

// Keeps the permission bits and drops the file type. A path that cannot be read gives 0, which
// fails the comparisons below.
mode_t modeOf(const std::filesystem::path &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class DataDirTest : public ServerTest {
protected:
    void SetUp() override {}  // each test prepares the directory first
    std::filesystem::path db() const { return dir.path() / "quillory-server.db"; }
};

TEST_F(DataDirTest, AnExistingDirectoryAndItsDatabaseBecomePrivate) {
    // The first start meets an open directory without a database. The second meets one whose
    // database exists and has been opened up again, so existing files have to be narrowed too.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    start();
    server.reset();
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(db().c_str(), 0644), 0);
    start();
    EXPECT_EQ(modeOf(dir.path()), 0700u);
    EXPECT_EQ(modeOf(db()), 0600u);
    EXPECT_EQ(modeOf(dir.path() / "session.key"), 0600u);
    EXPECT_EQ(modeOf(dir.path() / "files"), 0700u);
    // SQLite's write-ahead log may or may not exist at this moment, so it is checked only when
    // present.
    if (std::filesystem::exists(db().string() + "-wal")) {
        EXPECT_EQ(modeOf(db().string() + "-wal"), 0600u);
    }
}

TEST_F(DataDirTest, LeftoversOfAKillAreRemovedAtStart) {
    start();
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const auto res = client->Post("/v1/file-folder/files", credentials(ada),
                                  httplib::MultipartFormDataItems{{"files", "kept", "kept.txt", "text/plain"}});
    ASSERT_TRUE(res && res->status == 200);
    const std::string kept = json(res)["data"]["files"][0]["file_ugid"];
    server.reset();

    const auto files = dir.path() / "files";
    const std::string halfWritten = "00000000000000000000000000000001";
    const std::string unrecorded = "00000000000000000000000000000002";
    const std::string orphan = "00000000000000000000000000000003";
    std::ofstream(files / (halfWritten + ".part")) << "half";
    // New content for a file that already exists: the unfinished part has to go while the finished
    // blob stays.
    std::ofstream(files / (kept + ".1a2b3c4d.part")) << "half of new content";
    std::ofstream(files / unrecorded) << "no record";
    std::ofstream(files / orphan) << "no cloud file";
    std::ofstream(files / "README") << "not ours to judge";
    {
        // A blob whose upload was killed before its cloud file was written.
        Store store(db());
        // The size matches the 13 bytes written above, so the missing cloud file is the one thing
        // wrong with this record. The store closes with the block, before the service opens the
        // database.
        store.exec("INSERT INTO files (id, account_ugid, name, size, created_at) VALUES (?, ?, 'x', 13, 1)",
                   {orphan, ada.ugid});
    }
    start();
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(files))
        left.push_back(entry.path().filename().string());
    std::vector<std::string> expected = {"README", kept};
    // A directory is iterated in no fixed order, so both lists are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    // The record has to go together with its blob, or it would point to nothing.
    EXPECT_FALSE(server->services().store->queryOne("SELECT 1 FROM files WHERE id = ?", {orphan}));
    EXPECT_EQ(server->services().files->read(ada.ugid, kept), "kept");
}

}  // namespace
