// Deck folders against the stand-in service (request log read) and reply
// shapes from a scripted server.
#include <gtest/gtest.h>

#include <fstream>

#include "app/support/app_server_test.h"
#include "features/decks/folder.service.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/stores/deck.store.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// Reads the table directly, so a test sees what was stored and not what the service returns. A
// NULL column arrives as an invalid QVariant, which the tests use to check that a deck has no
// folder.
QVariant scalar(const char *sql, const QVariantList &params = {}) {
    return await(DatabaseService::instance().database())->scalar(sql, params);
}

// The deck d1 exists both on the service and in the local table: a move is sent for the first and
// then has to change folder_ugid on the second.
class FolderServiceTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override {
        options.requestLogFile = (dir.path() / "requests.jsonl").string();
    }
    void SetUp() override {
        AppServerTest::SetUp();
        qserver::applySeed(
            server->services(),
            {{"accounts", nlohmann::json::array(
                              {{{"email", "ada@example.com"},
                                {"decks", nlohmann::json::array(
                                              {{{"box_ugid", "d1"}, {"box_title", "T"}, {"box_image", "i"}}})}}})}});
        useSessionOf("ada@example.com");
        await(DeckStore(DatabaseService::instance())
                  .saveBoxes(Json::array({{{"box_ugid", "d1"}, {"box_title", "T"}, {"box_image", "i"}}})));
    }
    // Reads through the log and keeps its final line. At least one request must have been logged,
    // since parsing an empty string throws.
    nlohmann::json lastRequest() const {
        std::ifstream in(dir.path() / "requests.jsonl");
        std::string line, last;
        while (std::getline(in, line)) last = line;
        return nlohmann::json::parse(last);
    }
    // Declared ahead of the folder service because members are built in this order and the service
    // takes the clock in its initializer.
    ManualClock clock{QDateTime(QDate(2026, 5, 1), QTime(9, 30)).toMSecsSinceEpoch()};
    FolderService folders{DatabaseService::instance(), clock};
};

// Walks one folder through its whole life and compares the local tables after each step. The steps
// build on one another, so their order matters.
TEST_F(FolderServiceTest, CreateRenameMoveAndDeleteKeepTheLocalCopyInStep) {
    const auto made = await(folders.createFolder("Languages", "#10b981"));
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->folderUgid.isEmpty());
    EXPECT_EQ(made->boxesCount, 0);
    EXPECT_EQ(made->timeCreated, QDateTime(QDate(2026, 5, 1), QTime(9, 30)));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM folder"), qlonglong(0));  // the caller reloads the list

    EXPECT_TRUE(await(folders.updateFolder(made->folderUgid, "Langs", "#112233")));
    // Fetching the list is also what fills the local folder table, which was still empty after the
    // create.
    auto list = await(folders.getFolders());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].folderName, "Langs");
    // The stored "#112233" has no alpha part; the color comes back opaque, hence the leading FF.
    EXPECT_EQ(list[0].color().rgba(), 0xFF112233);
    EXPECT_EQ(scalar("SELECT folder_name FROM folder"), "Langs");

    EXPECT_TRUE(await(folders.moveBoxToFolder("d1", made->folderUgid)));
    EXPECT_EQ(lastRequest()["path"], "/v1/folder/box/d1/move");
    EXPECT_EQ(scalar("SELECT folder_ugid FROM box WHERE box_ugid = 'd1'"), made->folderUgid);
    EXPECT_EQ(await(folders.getFolders())[0].boxesCount, 1);
    EXPECT_TRUE(await(folders.moveBoxToFolder("d1", std::nullopt)));
    // Leaving a folder is sent as an explicit null in the body, not by omitting the field.
    EXPECT_TRUE(lastRequest()["body"]["folderUgid"].is_null());
    EXPECT_FALSE(scalar("SELECT folder_ugid FROM box WHERE box_ugid = 'd1'").isValid());

    // Puts the deck back, so that the delete has a folder id to clear from the deck's row.
    await(folders.moveBoxToFolder("d1", made->folderUgid));
    EXPECT_TRUE(await(folders.deleteFolder(made->folderUgid)));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM folder"), qlonglong(0));
    EXPECT_FALSE(scalar("SELECT folder_ugid FROM box WHERE box_ugid = 'd1'").isValid());

    // Refused requests are rethrown and change nothing here.
    EXPECT_NE(failureOf(folders.deleteFolder(made->folderUgid)), "(succeeded)");
    EXPECT_NE(failureOf(folders.moveBoxToFolder("nope", std::nullopt)), "(succeeded)");
}

// A refused list falls back to the stored copy, and ids reach the URL and the SQL as plain data.
TEST_F(FolderServiceTest, OfflineTheLocalCopyShowsAndIdsAreNeverSpliced) {
    await(folders.createFolder("A", "#000001"));
    await(folders.createFolder("B", "#000002"));
    // Needed for the offline part: creating a folder stores no row, so without this fetch there
    // would be nothing to fall back on.
    ASSERT_EQ(await(folders.getFolders()).size(), 2);
    ApiService::setToken(QStringLiteral("not-a-token"));
    const auto offline = await(folders.getFolders());
    ASSERT_EQ(offline.size(), 2);
    // A hostile id is sent as one encoded segment and bound as a value.
    useSessionOf("ada@example.com");
    // The quote and bracket would end an SQL string, and the slash and question mark would split a
    // path. The log shows the id arriving whole, and the deck row is still there afterwards.
    const QString hostile = QStringLiteral("x'); DROP TABLE box;--/..?");
    EXPECT_NE(failureOf(folders.deleteFolder(hostile)), "(succeeded)");
    EXPECT_EQ(lastRequest()["path"], "/v1/folder/x'); DROP TABLE box;--/..?");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM box"), qlonglong(1));
}

// Reply shapes only a scripted server sends.
class FolderRepliesTest : public AppTest {
protected:
    // Points the app at the scripted server through the environment and starts from a closed
    // database. The old address is kept, because the environment belongs to the whole process and
    // outlives this test.
    void SetUp() override {
        AppTest::SetUp();
        DatabaseService::instance().closeAndReset();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(http.baseUrl()));
        ApiService::setToken(QStringLiteral("tok"));
    }
    // Undoes the token, the address and the open database, so the next test in this process does
    // not talk to a server that has gone.
    void TearDown() override {
        ApiService::setToken(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        DatabaseService::instance().closeAndReset();
        AppTest::TearDown();
    }
    HttpFixture http;
    ManualClock clock;
    FolderService folders{DatabaseService::instance(), clock};
    QByteArray _savedBase;
};

// The list may sit under data.folders, directly in data, or under folders. The count arrives as
// the text "7" and is read as 7. The table holds one row after each round, so a fetch replaces the
// stored folders instead of adding to them.
TEST_F(FolderRepliesTest, EveryListShapeGivesTheSameFolders) {
    const std::string one = R"({"folder_ugid":"f1","folder_name":"One","boxes_count":"7"})";
    for (const std::string &body :
         {R"({"data":{"folders":[)" + one + "]}}", R"({"data":[)" + one + "]}", R"({"folders":[)" + one + "]}"}) {
        http.clear();
        http.reply("GET", "/v1/folder", 200, body);
        const auto list = await(folders.getFolders());
        ASSERT_EQ(list.size(), 1) << body;
        EXPECT_EQ(list[0].folderUgid, "f1");
        EXPECT_EQ(list[0].boxesCount, 7);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM folder"), qlonglong(1));
    }
    http.reply("GET", "/v1/folder", 200, R"({"data":{"other":1}})");  // no list: the table stays
    // The one folder returned here comes from the stored table: a reply without a list is no proof
    // that there are no folders, while the empty list below is.
    EXPECT_EQ(await(folders.getFolders()).size(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM folder"), qlonglong(1));
    http.reply("GET", "/v1/folder", 200, R"({"data":[]})");  // an empty list empties it
    EXPECT_TRUE(await(folders.getFolders()).isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM folder"), qlonglong(0));
}

// A 200 status alone is not success. The word "SUCCESSFULLY" in the message counts even in
// capitals, while the status has to match "success" in lower case, so "Success" gives false.
TEST_F(FolderRepliesTest, SuccessIsSaidInTheMessageOrTheStatus) {
    struct Case {
        const char *body;
        bool success;
    };
    for (const Case &c :
         {Case{R"({"message":"Folder deleted SUCCESSFULLY"})", true}, Case{R"({"status":"success"})", true},
          Case{R"({"message":"done"})", false}, Case{R"({"status":"Success"})", false}}) {
        http.reply("DELETE", "/v1/folder/f1", 200, c.body);
        EXPECT_EQ(await(folders.deleteFolder("f1")), c.success) << c.body;
        http.reply("PUT", "/v1/folder/box/d1/move", 200, c.body);
        EXPECT_EQ(await(folders.moveBoxToFolder("d1", QStringLiteral("f1"))), c.success) << c.body;
    }
    // Without a folder in data there is nothing to hand back, so the create gives an empty result
    // although the request went through.
    http.reply("POST", "/v1/folder", 200, R"({"message":"ok","data":{}})");
    EXPECT_FALSE(await(folders.createFolder("N", "#123456")));
}

}  // namespace
}  // namespace quillory::test
