/*
 * Drives the account routes over HTTP against a live service: changing the name, ending a device's
 * session, deleting the account and reading the AI allowance. Tests put state in place through
 * applySeed or a Google sign-in, act through call, and judge the outcome from later replies, from
 * the store's tables or from the files directory. A seed is applied before the sign-in with the
 * same address, so that the sign-in lands on the seeded account.
 */
#include <filesystem>

#include "seed.h"
#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class AccountRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &options) override {
        options.ai.daily = 10;
        options.ai.weekly = 0;  // unlimited
        options.ai.monthly = 100;
    }

    // Rows that name the account, over every table with an account column.
    std::int64_t rowsOf(const std::string &ugid) {
        // The tables are found from the schema at run time, so a table added later with an
        // account_ugid column is counted with no change here.
        Store &store = *server->services().store;
        std::int64_t total = 0;
        for (const auto &table : store.query("SELECT name FROM sqlite_master WHERE type = 'table'")) {
            const std::string name = asText(table[0]);
            bool owned = false;
            for (const auto &column : store.query("SELECT name FROM pragma_table_info(?)", {name}))
                owned = owned || asText(column[0]) == "account_ugid";
            // SQL cannot bind a table name, so it is joined into the text while the account id is
            // bound. COUNT(*) gives a row even for an empty table, so the result can be read
            // without a check.
            if (owned)
                total +=
                    asInt(store.queryOne("SELECT COUNT(*) FROM " + name + " WHERE account_ugid = ?", {ugid})->at(0));
        }
        // The account's own row keeps the id in ugid, a column the loop does not look for, so it
        // is added separately.
        return total + asInt(store.queryOne("SELECT COUNT(*) FROM accounts WHERE ugid = ?", {ugid})->at(0));
    }

    // Gives the message of a 400 reply. A lost connection or another status gives a marker that
    // equals no real message, so the caller's comparison fails with readable text instead of a
    // crash.
    std::string refusal(const SignedIn &who, const std::string &path = "/v1/authentication/user-info") {
        const auto res = client->Get(path, credentials(who));
        if (!res || res->status != 400) return "(not refused)";
        return json(res)["message"].get<std::string>();
    }
};

TEST_F(AccountRoutesTest, TheNameChangesToAnyTextUpTo255Characters) {
    const SignedIn ada = signInWithGoogle("ada@example.org", "Ada");
    const std::string longest(255, 'n');
    struct Case {
        nlohmann::json body;
        int status;
        std::string stored;
    } cases[] = {
        {{{"username", "Ada Lovelace"}}, 200, "Ada Lovelace"},
        {{{"username", "Ада ✓"}}, 200, "Ада ✓"},
        {{{"username", longest}}, 200, longest},
        {{{"username", ""}}, 200, ""},
        {{{"username", std::string(256, 'n')}}, 400, ""},
        {{{"username", 7}}, 400, ""},
        {{{"username", nullptr}}, 400, ""},
        {nlohmann::json::object(), 400, ""},
    };
    // The rows run in order on one account. The fourth stores an empty name, and the refused ones
    // after it expect that empty name still to be there.
    for (const Case &c : cases) {
        call(ada, "PUT", "/v1/authentication/user-info", c.body, c.status);
        EXPECT_EQ(call(ada, "GET", "/v1/authentication/user-info")["data"]["username"], c.stored) << c.body.dump();
    }
}

// Both sign-ins reach one account but hold different devices. The laptop's token is still well
// formed after the sign-out, so the refusal speaks of the device, and repeating the call gets 400
// for the same reason.
TEST_F(AccountRoutesTest, SigningOutEndsOnlyTheCallingDevice) {
    const SignedIn laptop = signInWithGoogle("ada@example.org");
    const SignedIn desktop = signInWithGoogle("ada@example.org");
    call(laptop, "DELETE", "/v1/authentication/user-active-devices");
    EXPECT_EQ(refusal(laptop), "Device is not active!");
    call(laptop, "DELETE", "/v1/authentication/user-active-devices", nullptr, 400);
    EXPECT_EQ(call(desktop, "GET", "/v1/authentication/user-info")["data"]["email"], "ada@example.org");
}

TEST_F(AccountRoutesTest, DeletingTheAccountRemovesEverythingItOwnsAndNothingElse) {
    applySeed(server->services(),
              {{"accounts",
                {{{"email", "ada@example.org"},
                  {"ai_usage", {{{"at", -60}, {"units", 2}}}},
                  {"folders", {{{"folder_ugid", "f-1"}, {"folder_name", "Bio"}}}},
                  {"decks", {{{"box_ugid", "d-ada"}, {"box_title", "Cells"}, {"card_count", 3}}}}},
                 {{"email", "bob@example.org"},
                  {"ai_usage", {{{"at", -60}, {"units", 4}}}},
                  {"decks", {{{"box_ugid", "d-bob"}, {"box_title", "Stars"}, {"card_count", 2}}}}}}}});
    const SignedIn ada = signInWithGoogle("ada@example.org");
    const SignedIn adaElsewhere = signInWithGoogle("ada@example.org");
    const SignedIn bob = signInWithGoogle("bob@example.org");
    // Uploaded files (with their bytes) and a kept idempotent reply.
    auto headers = credentials(ada);
    headers.emplace("Idempotency-Key", "upload-1");
    const auto upload = client->Post("/v1/file-folder/files", headers,
                                     httplib::MultipartFormDataItems{{"files", "notes", "a.txt", "text/plain"}});
    ASSERT_TRUE(upload);
    ASSERT_EQ(upload->status, 200);
    const auto bobsUpload = client->Post("/v1/file-folder/files", credentials(bob),
                                         httplib::MultipartFormDataItems{{"files", "bob", "b.txt", "text/plain"}});
    ASSERT_TRUE(bobsUpload);
    // Counts afresh at each call, so the same lambda serves before and after the deletion: two
    // uploads first, then Bob's alone.
    const auto blobs = [&] {
        std::size_t n = 0;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path() / "files"))
            n += entry.is_regular_file();
        return n;
    };
    ASSERT_EQ(blobs(), 2u);
    // Proves there is something to delete; without it the zero expected below could hold for an
    // account that owned almost nothing.
    ASSERT_GT(rowsOf(ada.ugid), 5);
    const std::int64_t bobsRows = rowsOf(bob.ugid);

    call(ada, "DELETE", "/v1/authentication/user-account");

    EXPECT_EQ(rowsOf(ada.ugid), 0);
    EXPECT_EQ(rowsOf(bob.ugid), bobsRows);
    EXPECT_EQ(blobs(), 1u);
    // A deleted account gives the token message on both devices, unlike a sign-out, which gives
    // "Device is not active!".
    EXPECT_EQ(refusal(ada), "Provided token is not correct!");
    EXPECT_EQ(refusal(adaElsewhere), "Provided token is not correct!");
    EXPECT_EQ(call(bob, "GET", "/v1/box/list/all")["data"].size(), 1u);

    // The same identity signing in again starts a new, empty account.
    const SignedIn again = signInWithGoogle("ada@example.org");
    EXPECT_NE(again.ugid, ada.ugid);
    EXPECT_TRUE(call(again, "GET", "/v1/box/list/all")["data"].empty());
    // The two units seeded a minute before the start belonged to the old account and must not
    // count against the new one.
    EXPECT_EQ(call(again, "GET", "/v1/analytics/ai-usage")["data"]["aiGeneration"]["used"], 0);
}

TEST_F(AccountRoutesTest, AiUsageReportsTheSeededUnitsPerWindow) {
    constexpr std::int64_t kDay = 86400;
    // A negative "at" is an offset in seconds from the current time; the second entry shows the
    // other form, an absolute time.
    applySeed(server->services(), {{"accounts",
                                    {{{"email", "ada@example.org"},
                                      {"username", "Countess"},
                                      {"ai_usage",
                                       {{{"at", -120}, {"units", 3}},
                                        {{"at", now.load() - 3 * 3600}, {"units", 1}},
                                        {{"at", -2 * kDay}, {"units", 5}},
                                        {{"at", -40 * kDay}, {"units", 9}}}}}}}});
    const SignedIn ada = signInWithGoogle("ada@example.org");
    EXPECT_EQ(call(ada, "GET", "/v1/authentication/user-info")["data"]["username"], "Countess");

    const auto data = call(ada, "GET", "/v1/analytics/ai-usage")["data"];
    const auto &ai = data["aiGeneration"];
    // kStart is 20:26 UTC, so both uses of the last hours fall on today.
    EXPECT_EQ(ai["used"], 4);
    EXPECT_EQ(ai["limit"], 10);
    EXPECT_FALSE(ai["weekly"].contains("limit")) << "an unlimited period has no limit";
    EXPECT_EQ(ai["monthly"]["limit"], 100);
    // 3 + 1 + 5 units; the 9 used 40 days ago are left out.
    EXPECT_EQ(ai["monthly"]["used"], 9);
    ASSERT_EQ(ai["hourlyCounts"].size(), 24u);
    // The hours run from oldest to newest with the current one at 23, so a use three hours ago is
    // at 20. The days work alike: today is 29 and two days ago is 27.
    EXPECT_EQ(ai["hourlyCounts"][23], 3);
    EXPECT_EQ(ai["hourlyCounts"][20], 1);
    ASSERT_EQ(ai["dailyCounts"].size(), 30u);
    EXPECT_EQ(ai["dailyCounts"][29], 4);
    EXPECT_EQ(ai["dailyCounts"][27], 5);
    std::int64_t total = 0;
    for (const auto &n : ai["dailyCounts"]) total += n.get<std::int64_t>();
    EXPECT_EQ(total, 9) << "a use 40 days ago is outside the window";
    EXPECT_FALSE(data.contains("fileGeneration")) << "the files allowance is reported as fileAi";
    EXPECT_EQ(data["fileAi"]["used"], 0);
    EXPECT_EQ(data["fileAi"]["weekly"]["limit"], 30);
    EXPECT_EQ(data["noteUsage"], nlohmann::json({{"used", 0}, {"limit", 1}, {"logs", nlohmann::json::array()}}));
}

}  // namespace
