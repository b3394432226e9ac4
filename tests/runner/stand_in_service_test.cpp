#include <gtest/gtest.h>
#include <httplib.h>

#include <QUrl>
#include <nlohmann/json.hpp>

#include "support/server_process.h"

TEST(StandInServiceProcess, StartsOnLoopbackAnswersVersionAndStopsCleanly) {
    quillory::test::ServerProcess server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    const QUrl url(server.baseUrl());
    EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1"));
    httplib::Client client(url.host().toStdString(), url.port());
    const auto res = client.Get("/v1/version");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->get_header_value("Content-Type").find("charset=utf-8"), std::string::npos);
    const auto body = nlohmann::json::parse(res->body);
    EXPECT_TRUE(body.contains("version"));
    EXPECT_EQ(server.stop(), 0);
}

TEST(StandInServiceProcess, RefusesANonLoopbackHost) {
    quillory::test::ServerProcess server({QStringLiteral("--host"), QStringLiteral("0.0.0.0")});
    EXPECT_FALSE(server.isRunning());
}
