#include "faults.h"

#include "server_child.h"
#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

FaultRule rule(const std::string &text) {
    const auto parsed = parseFaultRule(text);
    if (!parsed) throw std::invalid_argument(text);
    return *parsed;
}

TEST(FaultRules, ReadMethodPathAndOutcome) {
    const struct {
        const char *text;
        FaultRule::Outcome outcome;
        int status;
        bool prefix;
        const char *path;
    } cases[] = {
        {"POST /v1/file-folder 500", FaultRule::Outcome::Status, 500, false, "/v1/file-folder"},
        {"  GET   /v1/*   hang ", FaultRule::Outcome::Hang, 500, true, "/v1/"},
        {"DELETE /v1/file-folder/files/* drop", FaultRule::Outcome::Drop, 500, true, "/v1/file-folder/files/"},
        {"PUT /x drop-reply", FaultRule::Outcome::DropReply, 500, false, "/x"},
        {"PUT /v1/test/finish badjson", FaultRule::Outcome::BadJson, 500, false, "/v1/test/finish"},
        {"PUT /v1/test/card/* error200", FaultRule::Outcome::Error200, 500, true, "/v1/test/card/"},
        {"GET /v1/file-folder/files/* stall", FaultRule::Outcome::Stall, 500, true, "/v1/file-folder/files/"},
        {"GET /* 404", FaultRule::Outcome::Status, 404, true, "/"},
        {"POST /v1/note/* 413-bare", FaultRule::Outcome::Status, 413, true, "/v1/note/"},
    };
    for (const auto &c : cases) {
        const auto parsed = parseFaultRule(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->outcome, c.outcome) << c.text;
        EXPECT_EQ(parsed->status, c.status) << c.text;
        EXPECT_EQ(parsed->prefix, c.prefix) << c.text;
        EXPECT_EQ(parsed->path, c.path) << c.text;
    }
    EXPECT_TRUE(rule("POST /a 413-bare").bare);
    EXPECT_FALSE(rule("POST /a 413").bare);
    const FaultRule prefix = rule("GET /v1/file-folder* 500");
    EXPECT_TRUE(prefix.matches("GET", "/v1/file-folder"));
    EXPECT_TRUE(prefix.matches("GET", "/v1/file-folder/files"));
    EXPECT_FALSE(prefix.matches("POST", "/v1/file-folder"));
    EXPECT_FALSE(prefix.matches("GET", "/v1/file"));
    const FaultRule exact = rule("GET /v1/file-folder 500");
    EXPECT_TRUE(exact.matches("GET", "/v1/file-folder"));
    EXPECT_FALSE(exact.matches("GET", "/v1/file-folder/"));

    for (const char *bad : {"", "POST /a", "POST /a 500 extra", "post /a 500", "POST a 500", "POST /a* b 500",
                            "POST /*a 500", "POST /a 200", "POST /a 600", "POST /a 5000", "POST /a hangs",
                            "POST /a -500", "POST /a -bare", "POST /a 200-bare"}) {
        std::string why;
        EXPECT_FALSE(parseFaultRule(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

class FaultTest : public ServerTest {
protected:
    void adjust(ServerOptions &o) override {
        o.failures = {rule("POST /v1/file-folder 503"), rule("PUT /v1/file-folder/files/* 500"),
                      rule("GET /privacy drop"), rule("GET /v1/version hang")};
    }
    std::int64_t folderCount() {
        return asInt(server->services().store->queryOne("SELECT COUNT(*) FROM cloud_folders")->at(0));
    }
    std::string signedInHeaders(const SignedIn &who) {
        return "Authorization: Bearer " + who.token + "\r\nCache-Control: deviceid=" + who.deviceId +
               "\r\nContent-Type: application/json\r\n";
    }
};

TEST_F(FaultTest, AStatusRuleAnswersWithoutHandlingTheRequest) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    for (int i = 0; i < 2; ++i) {  // the connection stays usable after the refusal
        const auto res =
            client->Post("/v1/file-folder", credentials(ada), R"({"folderName":"Trip"})", "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 503);
        EXPECT_EQ(json(res)["message"], "Simulated failure");
    }
    EXPECT_EQ(folderCount(), 0);
    const auto prefixed =
        client->Put("/v1/file-folder/files/abc/rename", credentials(ada), R"({"newFilename":"x"})", "application/json");
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(prefixed->status, 500);
    // Other methods and paths are served as usual.
    const auto listed = client->Get("/v1/file-folder/files", credentials(ada));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 200);
}

TEST_F(FaultTest, DropClosesTheConnectionWithoutAReply) {
    RawConnection c(server->port());
    ASSERT_TRUE(c.send(rawRequest("GET", "/privacy")));
    EXPECT_EQ(c.readUntilClosed(), "");
}

TEST_F(FaultTest, DropReplyAppliesTheRequestButSendsNothing) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    server->services().faults.set({rule("POST /v1/file-folder drop-reply")});
    RawConnection c(server->port());
    ASSERT_TRUE(c.send(rawRequest("POST", "/v1/file-folder", signedInHeaders(ada), R"({"folderName":"Trip"})")));
    EXPECT_EQ(c.readUntilClosed(), "");
    EXPECT_EQ(folderCount(), 1);
    server->services().faults.set({});
    const auto res = client->Post("/v1/file-folder", credentials(ada), R"({"folderName":"Again"})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST_F(FaultTest, HangKeepsTheReplyWithoutBlockingOthersOrTheShutdown) {
    RawConnection hung(server->port());
    ASSERT_TRUE(hung.send(rawRequest("GET", "/v1/version")));
    for (int i = 0; i < 3; ++i) {
        const auto res = client->Get("/");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    EXPECT_FALSE(hung.hasUnread());
    server.reset();  // returns though the connection still waits
    EXPECT_EQ(hung.readUntilClosed(), "");
}

class OneWorkerFaultTest : public FaultTest {
protected:
    void adjust(ServerOptions &o) override {
        FaultTest::adjust(o);
        o.connection.workers = 1;
    }
};

TEST_F(OneWorkerFaultTest, AHungRequestEndsWhenItsClientGoesAway) {
    {
        RawConnection hung(server->port());
        ASSERT_TRUE(hung.send(rawRequest("GET", "/v1/version")));
    }
    // The only worker is free again, so this is served.
    RawConnection next(server->port());
    ASSERT_TRUE(next.send(rawRequest("GET", "/", "Connection: close\r\n")));
    EXPECT_EQ(next.readUntilClosed().rfind("HTTP/1.1 200", 0), 0u);
}

TEST(FaultFlag, TheProgramTakesRulesAndRefusesMalformedOnes) {
    ServerChild child({"--fail", "GET /v1/version 502", "--fail", "GET /v1/* 500"});
    ASSERT_GT(child.port(), 0) << child.output();
    httplib::Client client("127.0.0.1", child.port());
    const auto first = client.Get("/v1/version");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 502);  // the first matching rule applies
    const auto other = client.Get("/v1/anything");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 500);
    EXPECT_EQ(client.Get("/")->status, 200);
    EXPECT_EQ(child.stop(), 0);

    ServerChild refused({"--fail", "GET /v1/version sometimes"});
    EXPECT_EQ(refused.port(), 0);
    EXPECT_EQ(refused.stop(), 2);
    EXPECT_NE(refused.output().find("--fail"), std::string::npos) << refused.output();
}

}  // namespace
