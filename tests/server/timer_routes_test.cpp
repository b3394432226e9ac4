#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class TimerRoutesTest : public ServerTest {};

TEST_F(TimerRoutesTest, LabelSuggestionsAreTheAccountsDeckNamesEachOnce) {
    const SignedIn who = signInWithGoogle("ada@example.org");
    auto res = client->Get("/v1/timer/label-suggestions", credentials(who));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(json(res)["data"]["suggestions"], nlohmann::json::array());
    auto &store = *server->services().store;
    int n = 0;
    for (const char *title : {"Latin", "Latin", "", "Maths"})
        store.exec("INSERT INTO decks (box_ugid, account_ugid, box_title) VALUES (?, ?, ?)",
                   {"box-" + std::to_string(++n), who.ugid, std::string(title)});
    const auto list = json(client->Get("/v1/timer/label-suggestions", credentials(who)))["data"]["suggestions"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"], "Maths");
    EXPECT_EQ(list[0]["source"], "deck");
    EXPECT_EQ(list[1]["name"], "Latin");
    EXPECT_EQ(client->Get("/v1/timer/label-suggestions")->status, 400);  // no credentials
}

}  // namespace
