#include "seed.h"
#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class TodoRoutesTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ada = signInWithGoogle("ada@example.org");
    }
    static nlohmann::json todo(const std::string &id, std::int64_t stamp, const std::string &title = "T",
                               nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json t = {{"todo_ugid", id}, {"title", title}, {"sort_order", 1024}, {"client_updated_at_ms", stamp}};
        for (const auto &[k, v] : extra.items()) t[k] = v;
        return t;
    }
    static nlohmann::json list(const std::string &id, std::int64_t stamp = 1) {
        return {{"list_ugid", id},
                {"name", "L " + id},
                {"icon", "general:tasks"},
                {"sort_order", 1},
                {"client_updated_at_ms", stamp}};
    }
    nlohmann::json sync(const nlohmann::json &body, int expected = 200) {
        const auto reply = call(ada, "POST", "/v1/todo/sync", body, expected);
        return expected == 200 ? reply["data"] : reply;
    }
    static std::vector<std::string> titles(const nlohmann::json &data) {
        std::vector<std::string> out;
        for (const auto &t : data["todos"]) out.push_back(t["title"]);
        return out;
    }
    SignedIn ada;
};

TEST_F(TodoRoutesTest, EveryReplyCarriesTheWholeSetAndTheServersClock) {
    const auto empty = call(ada, "GET", "/v1/todo")["data"];
    EXPECT_EQ(empty["todos"], nlohmann::json::array());
    EXPECT_EQ(empty["lists"], nlohmann::json::array());
    EXPECT_EQ(empty["skipped"], nlohmann::json::array());
    EXPECT_EQ(empty["server_now_ms"], kStart * 1000);
    EXPECT_EQ(empty["limit_reached"], false);
    sync({{"upserts", {todo("todo-0001", 5, "Read")}}, {"deletes", nlohmann::json::array()}});
    const auto data = call(ada, "GET", "/v1/todo")["data"];
    ASSERT_EQ(data["todos"].size(), 1u);
    EXPECT_EQ(data["todos"][0]["title"], "Read");
    // Another account sees none of it.
    const SignedIn bob = signInWithGoogle("bob@example.org");
    EXPECT_EQ(call(bob, "GET", "/v1/todo")["data"]["todos"].size(), 0u);
    EXPECT_EQ(client->Get("/v1/todo")->status, 400);
}

TEST_F(TodoRoutesTest, LastWriterWinsAndTombstonesNeedANewerStamp) {
    sync({{"upserts", {todo("todo-0001", 100, "First")}}});
    EXPECT_EQ(titles(sync({{"upserts", {todo("todo-0001", 99, "Older")}}})), std::vector<std::string>{"First"});
    EXPECT_EQ(titles(sync({{"upserts", {todo("todo-0001", 100, "Same stamp")}}})),
              std::vector<std::string>{"Same stamp"});
    now += 10;  // the tombstone is stamped on the server's clock
    EXPECT_TRUE(sync({{"deletes", {"todo-0001"}}})["todos"].empty());
    const std::int64_t tomb = now * 1000;
    EXPECT_TRUE(sync({{"upserts", {todo("todo-0001", tomb, "Not newer")}}})["todos"].empty());
    EXPECT_EQ(titles(sync({{"upserts", {todo("todo-0001", tomb + 1, "Back")}}})), std::vector<std::string>{"Back"});
}

TEST_F(TodoRoutesTest, AListDeleteMovesItsTodosToTheDefaultListStampsUntouched) {
    sync(
        {{"lists", {list("list-0001")}}, {"upserts", {todo("todo-0001", 7, "In list", {{"list_ugid", "list-0001"}})}}});
    const auto data = sync({{"list_deletes", {"list-0001"}}});
    EXPECT_TRUE(data["lists"].empty());
    ASSERT_EQ(data["todos"].size(), 1u);
    EXPECT_TRUE(data["todos"][0]["list_ugid"].is_null());
    EXPECT_EQ(data["todos"][0]["client_updated_at_ms"], 7);
}

TEST_F(TodoRoutesTest, LimitsSkipExtraRowsAndOversizedRequestsAreRefused) {
    Store &store = *server->services().store;
    for (int i = 0; i < 5000; ++i)
        store.exec("INSERT INTO todos (account_ugid, todo_ugid, body, stamp_ms) VALUES (?, ?, ?, 1)",
                   {ada.ugid, "todo-" + std::to_string(100000 + i), todo("x", 1).dump()});
    auto data = sync({{"upserts", {todo("todo-new-0001", 5)}}});
    EXPECT_EQ(data["limit_reached"], true);
    ASSERT_EQ(data["skipped"].size(), 1u);
    EXPECT_EQ(data["skipped"][0], (nlohmann::json{{"todo_ugid", "todo-new-0001"}, {"reason", "limit"}}));
    // An update of a live row is no new row.
    EXPECT_EQ(sync({{"upserts", {todo("todo-100000", 5)}}})["limit_reached"], false);

    nlohmann::json lists = nlohmann::json::array();
    for (int i = 0; i < 100; ++i) lists.push_back(list("list-" + std::to_string(1000 + i)));
    sync({{"lists", lists}});
    data = sync({{"lists", {list("list-extra-01")}}});
    EXPECT_EQ(data["skipped"][0], (nlohmann::json{{"list_ugid", "list-extra-01"}, {"reason", "limit"}}));

    struct Case {
        const char *key;
        std::size_t count;
    } oversized[] = {{"upserts", 501}, {"deletes", 501}, {"lists", 101}, {"list_deletes", 101}};
    for (const Case &c : oversized) {
        nlohmann::json rows = nlohmann::json::array();
        for (std::size_t i = 0; i < c.count; ++i) {
            const std::string id = "id-" + std::to_string(100000 + i);
            rows.push_back(std::string(c.key) == "upserts" ? todo(id, 1)
                           : std::string(c.key) == "lists" ? list(id)
                                                           : nlohmann::json(id));
        }
        sync({{c.key, rows}}, 400);
    }
    sync({{"upserts", {todo("bad", 1)}}}, 400);
    sync({{"upserts", {todo("todo-0009", 1, "")}}}, 400);
}

// Every field of every row is checked before anything is written.
TEST_F(TodoRoutesTest, ARowOutsideTheEditorsLimitsRefusesTheWholeRequest) {
    const auto emoji = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "\xF0\x9F\x93\x9A";  // two UTF-16 units each
        return s;
    };
    using nlohmann::json;
    struct Case {
        const char *name;
        json body;
        int status;
    } cases[] = {
        {"no sort order", {{"upserts", {{{"todo_ugid", "todo-0002"}, {"title", "T"}}}}}, 200},
        {"title of 500", {{"upserts", {todo("todo-0002", 1, std::string(500, 't'))}}}, 200},
        {"title of 250 emoji", {{"upserts", {todo("todo-0002", 1, emoji(250))}}}, 200},
        {"title of 501", {{"upserts", {todo("todo-0002", 1, std::string(501, 't'))}}}, 400},
        {"title of 251 emoji", {{"upserts", {todo("todo-0002", 1, emoji(251))}}}, 400},
        {"note of 5,001", {{"upserts", {todo("todo-0002", 1, "T", {{"notes", std::string(5001, 'n')}})}}}, 400},
        {"note of a million",
         {{"upserts", {todo("todo-0002", 1, "T", {{"notes", std::string(1'000'000, 'n')}})}}},
         400},
        {"unknown field", {{"upserts", {todo("todo-0002", 1, "T", {{"blob", std::string(1000, 'b')}})}}}, 400},
        {"unknown member", {{"upserts", json::array()}, {"extra", 1}}, 400},
        {"sort order as text", {{"upserts", {todo("todo-0002", 1, "T", {{"sort_order", "1"}})}}}, 400},
        {"flag as text", {{"upserts", {todo("todo-0002", 1, "T", {{"is_completed", "yes"}})}}}, 400},
        {"list name of 61",
         {{"lists", {[] {
               auto l = list("list-0002");
               l["name"] = std::string(61, 'l');
               return l;
           }()}}},
         400},
        {"list id too short", {{"lists", {list("l-2")}}}, 400},
        {"delete not an id", {{"deletes", {42}}}, 400},
    };
    for (Case &c : cases) {
        // A good row first: a refused request leaves it unwritten.
        c.body["upserts"].push_back(todo("todo-good-1", 1, "Good"));
        const auto reply = sync(c.body, c.status);
        const auto data = call(ada, "GET", "/v1/todo")["data"];
        EXPECT_EQ(titles(data).size(), c.status == 200 ? 2u : 0u) << c.name << " " << reply.dump().substr(0, 200);
        Store &store = *server->services().store;
        store.exec("DELETE FROM todos");
        store.exec("DELETE FROM todo_lists");
    }
}

class TodoBoundsTest : public TodoRoutesTest {
protected:
    void adjust(ServerOptions &options) override {
        options.todos.accountBytes = 64 * 1024;
        options.todos.tombstones = 3;
    }
};

TEST_F(TodoBoundsTest, AnAccountHoldsAtMostItsShareOfTextAndOfTombstones) {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < 30; ++i)
        rows.push_back(todo("todo-" + std::to_string(1000 + i), 1, "T", {{"notes", std::string(5000, 'n')}}));
    auto data = sync({{"upserts", rows}});
    EXPECT_EQ(data["limit_reached"], true);
    const std::size_t kept = data["todos"].size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept * 5000, 64u * 1024);
    EXPECT_EQ(data["skipped"].size(), 30 - kept);
    EXPECT_EQ(data["skipped"][0]["reason"], "limit");
    // A row that gets smaller is always taken; another account is not held back.
    const std::string first = data["todos"][0]["todo_ugid"];
    EXPECT_EQ(sync({{"upserts", {todo(first, 2, "Short")}}})["limit_reached"], false);
    const SignedIn bob = signInWithGoogle("bob@example.org");
    EXPECT_EQ(call(bob, "POST", "/v1/todo/sync", {{"upserts", {rows[0]}}})["data"]["limit_reached"], false);

    sync({{"deletes", {"todo-9000001", "todo-9000002", "todo-9000003", "todo-9000004", "todo-9000005"}}});
    const auto tombs = server->services().store->queryOne(
        "SELECT COUNT(*) FROM todos WHERE account_ugid = ? AND deleted = 1", {ada.ugid});
    EXPECT_EQ(asInt((*tombs)[0]), 3);
}

TEST_F(TodoRoutesTest, ASeedPutsTodosAndListsInPlaceAsGiven) {
    applySeed(server->services(), {{"accounts",
                                    {{{"email", "ada@example.org"},
                                      {"todos", {todo("todo-seed-01", 3, "Seeded", {{"due_date", "2026-06-01"}})}},
                                      {"todo_lists", {list("list-seed-01")}}}}}});
    const auto data = call(ada, "GET", "/v1/todo")["data"];
    ASSERT_EQ(data["todos"].size(), 1u);
    EXPECT_EQ(data["todos"][0]["due_date"], "2026-06-01");
    ASSERT_EQ(data["lists"].size(), 1u);
    EXPECT_EQ(data["lists"][0]["list_ugid"], "list-seed-01");
}

}  // namespace
