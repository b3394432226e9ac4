#include "server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

TEST(ServerCore, ReachabilityAndVersionAnswerJson) {
    qserver::Server server({"127.0.0.1", 0, ::testing::TempDir()});
    const int port = server.startInBackground();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    for (const char *path : {"/", "/v1/version"}) {
        const auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
        EXPECT_TRUE(nlohmann::json::accept(res->body));
    }
    server.stop();
}
