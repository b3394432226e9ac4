#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class GamificationTest : public ServerTest {};

TEST_F(GamificationTest, StarsAreTheAccountsCount) {
    const SignedIn who = signInWithGoogle("ada@example.org");
    auto res = client->Get("/v1/gamification/user/stars", credentials(who));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(json(res)["data"], 0);
    server->services().store->exec("UPDATE accounts SET stars = 42 WHERE ugid = ?", {who.ugid});
    EXPECT_EQ(json(client->Get("/v1/gamification/user/stars", credentials(who)))["data"], 42);
}

TEST_F(GamificationTest, ProfileThemePutNeedsAThemeFirstPostSetsIt) {
    const SignedIn who = signInWithGoogle("ada@example.org");
    auto send = [&](const char *method, const std::string &theme) {
        const std::string body = nlohmann::json{{"themeName", theme}}.dump();
        return std::string(method) == "PUT"
                   ? client->Put("/v1/gamification/profile-theme", credentials(who), body, "application/json")
                   : client->Post("/v1/gamification/profile-theme", credentials(who), body, "application/json");
    };
    auto res = send("PUT", "fantasy");
    EXPECT_EQ(res->status, 400);
    EXPECT_TRUE(json(res)["message"].is_string());
    res = send("POST", "fantasy");
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(json(res)["data"]["themeName"], "fantasy");
    res = send("PUT", "anime");
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(json(res)["data"]["themeName"], "anime");
    const auto row =
        server->services().store->queryOne("SELECT profile_theme FROM accounts WHERE ugid = ?", {who.ugid});
    EXPECT_EQ(asText((*row)[0]), "anime");

    EXPECT_EQ(send("POST", "neon")->status, 400);
    EXPECT_EQ(client->Put("/v1/gamification/profile-theme", credentials(who), "null", "application/json")->status, 400);
    EXPECT_EQ(
        client->Put("/v1/gamification/profile-theme", nlohmann::json{{"themeName", "anime"}}.dump(), "application/json")
            ->status,
        400);  // no credentials
}

}  // namespace
