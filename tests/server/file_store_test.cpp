#include "file_store.h"

#include "server_fixture.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class FileStoreTest : public ServerTest {};

TEST_F(FileStoreTest, KeepsBytesUnderGeneratedIdsForTheirOwner) {
    FileStore &files = *server->services().files;
    const std::string id = files.put("u1", "../../etc/passwd", std::string("a\0b", 3), kStart);
    EXPECT_TRUE(FileStore::isValidId(id));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "files" / id));
    EXPECT_EQ(files.read("u1", id), std::string("a\0b", 3));
    EXPECT_EQ(files.info("u1", id)->name, "../../etc/passwd");  // kept as data, never as a path
    EXPECT_FALSE(files.read("u2", id));
    EXPECT_TRUE(files.remove("u1", id));
    EXPECT_FALSE(files.read("u1", id));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "files" / id));
}

TEST_F(FileStoreTest, AnythingButAGeneratedIdIsUnknown) {
    FileStore &files = *server->services().files;
    for (const std::string id : {"", "..", "../session.key", "/etc/passwd", "0123456789abcdef0123456789abcde/",
                                 "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcdef0"}) {
        EXPECT_FALSE(FileStore::isValidId(id)) << id;
        EXPECT_FALSE(files.read("u1", id)) << id;
        EXPECT_FALSE(files.remove("u1", id)) << id;
    }
}

}  // namespace
