/*
 * Checks the routes that need no sign-in: the root, the version, the legal pages and the refusals.
 * The fixture sets a known release version and messages, and each test then sends plain GET
 * requests through the shared client and looks at status, content type and body. The last test
 * writes a marker file outside the data directory and tries many spellings of paths towards it,
 * expecting a refusal each time.
 */
#include <fstream>

#include "server_fixture.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class ServerCore : public ServerTest {
protected:
    void adjust(ServerOptions &o) override {
        o.releaseVersion = "13";
        o.releaseMessages = {"A", "C"};
    }
};

TEST_F(ServerCore, ReachabilityAndVersionAnswerJson) {
    const auto root = client->Get("/");
    // Stops the test when no response came at all, since the lines below dereference the result.
    ASSERT_TRUE(root);
    EXPECT_EQ(root->status, 200);
    EXPECT_EQ(root->get_header_value("Content-Type"), "application/json; charset=utf-8");

    const auto res = client->Get("/v1/version");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    const auto body = json(res);
    EXPECT_EQ(body["version"], "13");
    // The option's plain strings come back as objects, each with its text under "message".
    ASSERT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][0]["message"], "A");
    // The version fields stand at the top level, not inside a "data" member as in the tutor and
    // story replies.
    EXPECT_FALSE(body.contains("data"));
}

TEST_F(ServerCore, LegalPagesAreHtml) {
    for (const char *path : {"/privacy", "/terms-and-conditions", "/eula"}) {
        const auto res = client->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(res->body.rfind("<!DOCTYPE html>", 0), 0u);
    }
}

TEST_F(ServerCore, UnknownPathsAndForeignHostNamesGetJsonRefusals) {
    const auto missing = client->Get("/v1/nothing-here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(json(missing)["message"], "Not found");

    // A page on another site whose name resolves to this machine.
    const auto rebound = client->Get("/v1/version", {{"Host", "attacker.example:8787"}});
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403);
    EXPECT_TRUE(json(rebound)["message"].is_string());
}

// Nothing outside the data directory is ever served, however the path is spelled.
TEST_F(ServerCore, NoPathReachesFilesOutsideTheDataDirectory) {
    TempDir outside;
    { std::ofstream(outside.path() / "secret.txt") << "TOP-SECRET"; }
    // Leads from the data directory to the marker file through "..", so the first spelling names a
    // file that really exists.
    const std::string rel = std::filesystem::relative(outside.path() / "secret.txt", dir.path()).string();
    const std::string prefixes[] = {"/",           "/privacy/", "/eula/", "/dev-idp/", "/api/auth/apple/callback/",
                                    "/v1/version/"};
    // Covers plain, once-encoded and twice-encoded dots and slashes: %252e becomes %2e after one
    // decoding and a dot only after a second. The last two need no step outside the directory, as
    // "files/../session.key" comes down to "session.key".
    const std::string spellings[] = {rel,
                                     "../../../../../../etc/passwd",
                                     "..%2f..%2f..%2f..%2fetc%2fpasswd",
                                     "%2e%2e/%2e%2e/%2e%2e/etc/passwd",
                                     "....//....//etc/passwd",
                                     "%252e%252e%252fetc%252fpasswd",
                                     "session.key",
                                     "files/../session.key"};
    for (const auto &prefix : prefixes) {
        for (const auto &spelling : spellings) {
            const auto res = client->Get(prefix + spelling);
            ASSERT_TRUE(res) << prefix + spelling;
            // Any refusal will do, since the status may differ by route and spelling. The body is
            // checked as well, so an error page cannot carry the file's contents.
            EXPECT_GE(res->status, 400) << prefix + spelling;
            EXPECT_EQ(res->body.find("TOP-SECRET"), std::string::npos);
            EXPECT_EQ(res->body.find("root:"), std::string::npos);
        }
    }
}

}  // namespace
