#include <httplib.h>

#include <fstream>

#include "server_fixture.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class HomeLayoutRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &options) override {
        // The seed's members out of the app's order: the service writes v and
        // items first, id, size and on first.
        std::ofstream(dir.path() / "seed.json") << R"json({"accounts": [{"email": "bo@example.org",
            "home_layout": {"items": [{"on": false, "size": "large", "id": "todos"}], "v": 3}}]})json";
        options.seedFile = (dir.path() / "seed.json").string();
    }
    std::string layoutText(const SignedIn &who) {
        const auto res = client->Get("/v1/home/layout", credentials(who));
        return res ? res->body : std::string("(no reply)");
    }
};

TEST_F(HomeLayoutRoutesTest, ALayoutIsKeptPerAccountAsItWasPosted) {
    const SignedIn ada = signInWithGoogle("ada@example.org");
    const SignedIn bo = signInWithGoogle("bo@example.org");
    EXPECT_EQ(call(ada, "GET", "/v1/home/layout")["data"], (nlohmann::json{{"layout", nullptr}}));
    EXPECT_NE(layoutText(bo).find(R"("layout":{"v":3,"items":[{"id":"todos","size":"large","on":false}]})"),
              std::string::npos)
        << layoutText(bo);

    // Sent as text, so that the order is the client's.
    const std::string posted = R"({"v":3,"items":[{"id":"pomodoro","size":"small","on":true}],"extra":1})";
    const auto res =
        client->Post("/v1/home/layout", credentials(ada), R"({"layout":)" + posted + "}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_NE(layoutText(ada).find(R"("layout":)" + posted), std::string::npos) << layoutText(ada);
    EXPECT_NE(layoutText(bo).find("todos"), std::string::npos);
}

TEST_F(HomeLayoutRoutesTest, AnythingButAnObjectOfAFewKilobytesIsRefused) {
    const SignedIn ada = signInWithGoogle("ada@example.org");
    struct Case {
        nlohmann::json body;
        int status;
    };
    const std::string big(17 * 1024, 'x');
    for (const Case &c : {Case{nlohmann::json::object(), 400}, Case{{{"layout", nullptr}}, 400},
                          Case{{{"layout", nlohmann::json::array()}}, 400}, Case{{{"layout", "v3"}}, 400},
                          Case{{{"layout", {{"v", 3}, {"items", {big}}}}}, 413}})
        call(ada, "POST", "/v1/home/layout", c.body, c.status);
    EXPECT_EQ(call(ada, "GET", "/v1/home/layout")["data"]["layout"], nullptr);
}

}  // namespace
