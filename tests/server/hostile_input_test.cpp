// Bodies and requests meant to break the service: each gets a clear
// refusal, and the service keeps serving.
#include <cstdlib>
#include <thread>

#include "loopback.h"
#include "router.h"
#include "server_child.h"
#include "server_fixture.h"
#include "store.h"
#include "support/build_info.h"

using namespace qserver;
using namespace qserver::test;

namespace {

std::string nestedArrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string nestedObjects(std::size_t depth) {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i) out += "{\"a\":";
    return out + "1" + std::string(depth, '}');
}

std::string multipartBody(const std::string &boundary, const std::string &field, const std::string &content) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
           "\"; filename=\"f.txt\"\r\nContent-Type: text/plain\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
}

class HostileInputTest : public ServerTest {
protected:
    void adjust(ServerOptions &o) override { o.bodies.upload = 2u * 1024 * 1024; }

    void expectAlive() {
        const auto res = client->Get("/");
        ASSERT_TRUE(res) << "the service stopped answering";
        EXPECT_EQ(res->status, 200);
    }
};

TEST_F(HostileInputTest, EachHostileBodyIsRefusedWithAClientError) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const auto created =
        client->Post("/v1/file-folder", credentials(ada), R"({"folderName":"Trip"})", "application/json");
    ASSERT_TRUE(created && created->status == 200);
    const std::string folder = json(created)["data"]["folder_ugid"];
    const std::string boundary = "b0undary";
    const std::string formType = "multipart/form-data; boundary=" + boundary;

    const struct {
        const char *what;
        const char *method;
        std::string path;
        bool signedIn;
        std::string contentType;
        std::string body;
        int status;
        std::string message;  // part of the reply's message
    } cases[] = {
        {"deep arrays", "POST", "/v1/file-folder", true, "application/json", nestedArrays(66'000), 400,
         "nested too deeply"},
        {"deep arrays before sign-in", "POST", "/v1/file-folder", false, "application/json", nestedArrays(66'000), 400,
         kNoToken},
        {"deep objects on a public path", "POST", "/v1/authentication/oauth2/mobile/google", false, "application/json",
         nestedObjects(30'000), 400, "nested too deeply"},
        {"one level too deep", "POST", "/v1/file-folder", true, "application/json", nestedArrays(65), 400,
         "nested too deeply"},
        {"deepest allowed, but a list", "POST", "/v1/file-folder", true, "application/json", nestedArrays(64), 400,
         "must be a JSON object"},
        {"deep annotations", "PUT", "/v1/file-folder/files/0123/annotations", true, "application/json",
         R"({"annotations":)" + nestedArrays(5000) + "}", 400, "nested too deeply"},
        {"body over the JSON size", "POST", "/v1/authentication/oauth2/mobile/google", false, "application/json",
         R"({"token":")" + std::string(1'100'000, 'a') + R"("})", 413, "too large"},
        {"a 60 MB folder name", "POST", "/v1/file-folder", true, "application/json",
         R"({"folderName":")" + std::string(60'000'000, 'n') + R"("})", 413, "too large"},
        {"a name one character too long", "POST", "/v1/file-folder", true, "application/json",
         nlohmann::json{{"folderName", std::string(kMaxNameLength + 1, 'n')}}.dump(), 400, "too long"},
        {"a name of long characters", "POST", "/v1/file-folder", true, "application/json",
         nlohmann::json{{"folderName",
                         [] {
                             std::string s;
                             for (std::size_t i = 0; i <= kMaxNameLength; ++i) s += "\xC3\xA9";
                             return s;
                         }()}}
             .dump(),
         400, "too long"},
        {"a colour that is a list", "POST", "/v1/file-folder", true, "application/json",
         R"({"folderName":"x","folderColor":[]})", 400, "folderColor"},
        {"a colour that is a list, on update", "PUT", "/v1/file-folder/" + folder, true, "application/json",
         R"({"folderColor":[]})", 400, "folderColor"},
        {"a long colour", "POST", "/v1/file-folder", true, "application/json",
         R"({"folderName":"x","folderColor":")" + std::string(33, 'f') + R"("})", 400, "folderColor"},
        {"a number for a name", "POST", "/v1/file-folder", true, "application/json", R"({"folderName":5})", 400,
         "folderName"},
        {"an object for a parent", "POST", "/v1/file-folder", true, "application/json",
         R"({"folderName":"x","parentFolderUgid":{}})", 400, "Folder id"},
        {"text/plain", "POST", "/v1/file-folder", true, "text/plain", R"({"folderName":"x"})", 415, "JSON"},
        {"no content type", "POST", "/v1/file-folder", true, "", R"({"folderName":"x"})", 415, "JSON"},
        {"a form on a JSON path", "POST", "/v1/file-folder", true, formType, multipartBody(boundary, "folderName", "x"),
         415, "JSON"},
        {"not JSON", "POST", "/v1/file-folder", true, "application/json", R"({"folderName":)", 400, "not valid JSON"},
        {"ill-formed UTF-8", "POST", "/v1/file-folder", true, "application/json", "{\"folderName\":\"\xff\xfe\"}", 400,
         "not valid JSON"},
        {"JSON on the upload path", "POST", "/v1/file-folder/files", true, "application/json", R"({"files":[]})", 415,
         "multipart"},
        {"an upload over its size", "POST", "/v1/file-folder/files", true, formType,
         multipartBody(boundary, "files", std::string(3u * 1024 * 1024, 'x')), 413, "too large"},
        {"a form without a boundary", "POST", "/v1/file-folder/files", true, "multipart/form-data",
         multipartBody(boundary, "files", "x"), 400, "form"},
        {"a file name too long", "POST", "/v1/file-folder/files", true, formType,
         "--" + boundary + "\r\nContent-Disposition: form-data; name=\"files\"; filename=\"" +
             std::string(kMaxNameLength + 1, 'f') + "\"\r\n\r\nx\r\n--" + boundary + "--\r\n",
         400, "too long"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Headers headers = c.signedIn ? credentials(ada) : httplib::Headers{};
        const auto res = std::string(c.method) == "POST" ? client->Post(c.path, headers, c.body, c.contentType)
                                                         : client->Put(c.path, headers, c.body, c.contentType);
        ASSERT_TRUE(res) << "no reply";
        EXPECT_EQ(res->status, c.status) << res->body.substr(0, 200);
        EXPECT_NE(json(res).value("message", "").find(c.message), std::string::npos) << res->body.substr(0, 200);
        expectAlive();
    }
    // Nothing of it was stored.
    EXPECT_EQ(asInt(server->services().store->queryOne("SELECT COUNT(*) FROM cloud_folders")->at(0)), 1);
}

TEST_F(HostileInputTest, BodiesNobodyReadsAreSkippedAndTheConnectionServesTheNextRequest) {
    RawConnection c(server->port());
    // A GET with a body, a body for a path nobody serves, then a plain request.
    ASSERT_TRUE(c.send(rawRequest("GET", "/v1/version", "", "GET / HTTP/1.1\r\n\r\n")));
    ASSERT_TRUE(
        c.send(rawRequest("POST", "/nowhere", "Content-Type: application/json\r\n", std::string(100'000, 'x'))));
    ASSERT_TRUE(c.send(rawRequest("GET", "/", "Connection: close\r\n")));
    const std::string replies = c.readUntilClosed();
    const auto first = replies.find("HTTP/1.1 200");
    const auto second = replies.find("HTTP/1.1 404", first);
    const auto third = replies.find("HTTP/1.1 200", second);
    EXPECT_EQ(first, 0u) << replies;
    EXPECT_NE(second, std::string::npos) << replies;
    EXPECT_NE(third, std::string::npos) << replies;
    EXPECT_EQ(replies.find("HTTP/1.1 200", third + 1), std::string::npos) << replies;
}

TEST_F(HostileInputTest, AnEndlessChunkedBodyIsCutAtTheJsonSize) {
    RawConnection c(server->port());
    ASSERT_TRUE(
        c.send("POST /v1/authentication/oauth2/mobile/google HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = "10000\r\n" + std::string(0x10000, '[') + "\r\n";
    std::thread sender([&] {
        while (c.send(chunk)) {
        }
    });
    const std::string reply = c.readUntil("\r\n\r\n");
    c.shutdown();
    sender.join();
    EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply.substr(0, 200);
    expectAlive();
}

TEST_F(HostileInputTest, ATokenWithPaddingDoesNotVerify) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    for (const std::string suffix : {"=", "==", "%3D"}) {
        SignedIn padded = ada;
        padded.token += suffix;
        const auto res = client->Get("/v1/authentication/user-info", credentials(padded));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << suffix;
        EXPECT_EQ(json(res)["message"], kBadToken) << suffix;
    }
    const auto intact = client->Get("/v1/authentication/user-info", credentials(ada));
    ASSERT_TRUE(intact);
    EXPECT_EQ(intact->status, 200);
}

TEST(LoopbackNames, OnlyLiteralLoopbackAddressesAndLocalhostWithAnOptionalPort) {
    for (const char *host : {"127.0.0.1", "127.0.0.1:8787", "127.1.2.3", "127.255.255.254:1", "localhost",
                             "LocalHost:80", "[::1]", "[::1]:8787", "127.0.0.1:65535"}) {
        EXPECT_TRUE(isLoopbackHostHeader(host)) << host;
    }
    for (const char *host : {"",
                             "127.0.0.1.nip.io",
                             "127.evil.example",
                             "127.0.0.1.",
                             "127.1",
                             "127.0.1",
                             "0x7f.0.0.1",
                             "127.000.0.1",
                             "0177.0.0.1",
                             "128.0.0.1",
                             "10.0.0.1",
                             "localhost.",
                             "localhost.example",
                             "evil-localhost",
                             "127.0.0.1:",
                             "127.0.0.1:99999",
                             "127.0.0.1:80:80",
                             "127.0.0.1:8o",
                             "[::1",
                             "[::2]",
                             "[::1]x",
                             "[::1]:",
                             "::1",
                             "[::ffff:127.0.0.1]",
                             "127.0.0.1 ",
                             " 127.0.0.1",
                             "127.0.0.1@evil"}) {
        EXPECT_FALSE(isLoopbackHostHeader(host)) << host;
    }
    for (const char *host : {"127.0.0.1", "127.0.0.2", "::1", "localhost"}) EXPECT_TRUE(isLoopbackHost(host)) << host;
    for (const char *host : {"127.0.0.1.nip.io", "127.", "0.0.0.0", "[::1]", "::"})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
}

TEST_F(HostileInputTest, ForeignHostNamesAreRefusedEvenWithABody) {
    const auto res =
        client->Post("/v1/file-folder", {{"Host", "127.0.0.1.nip.io"}}, R"({"folderName":"x"})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    expectAlive();
}

// Eight requests at once, each as costly as such a request can be: the
// service's peak memory grows by far less than their size.
TEST(HostileLoad, EightConcurrentHostileBodiesCostBoundedMemory) {
    // The sanitizer keeps freed memory in quarantine; that is not ours.
    const char *asan = std::getenv("ASAN_OPTIONS");
    ServerChild child({}, {std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                           "quarantine_size_mb=8:thread_local_quarantine_size_kb=64"});
    ASSERT_GT(child.port(), 0) << child.output();
    {
        httplib::Client warm("127.0.0.1", child.port());
        ASSERT_TRUE(warm.Get("/"));
    }
    const long before = child.statusKb("VmHWM");
    ASSERT_GT(before, 0);

    constexpr std::size_t kSenders = 8;
    const std::size_t huge = 64u * 1024 * 1024;
    const std::string deep = nestedArrays(huge / 2);
    std::string wide = "[";
    while (wide.size() < 1000u * 1024) wide += "[],";
    wide += "[]]";
    const struct {
        std::string path;
        const std::string &body;
    } kinds[] = {
        {"/v1/authentication/oauth2/mobile/google", deep},  // a public path: read up to its size
        {"/v1/file-folder", deep},                          // a signed-in path: refused unread
        {"/v1/authentication/oauth2/mobile/google", wide},  // as many values as its size allows
    };
    for (const auto &kind : kinds) {
        std::vector<std::thread> senders;
        std::vector<std::string> replies(kSenders);
        for (std::size_t i = 0; i < replies.size(); ++i) {
            senders.emplace_back([&, i] {
                RawConnection c(child.port());
                const std::string head = "POST " + kind.path +
                                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                         "Content-Length: " +
                                         std::to_string(kind.body.size()) + "\r\n\r\n";
                if (c.send(head)) c.send(kind.body);
                replies[i] = c.readUntil("\r\n\r\n");
            });
        }
        for (auto &t : senders) t.join();
        for (const auto &reply : replies) EXPECT_EQ(reply.substr(0, 10), "HTTP/1.1 4") << kind.path;
    }
    httplib::Client after("127.0.0.1", child.port());
    const auto alive = after.Get("/");
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->status, 200);
    const long growthMb = (child.statusKb("VmHWM") - before) / 1024;
    std::printf("peak memory grew by %ld MB\n", growthMb);
    // At most the eight public bodies are held at once (the refused ones are
    // never read, the wide ones are small): 256 MB. How many overlap, and how
    // much the allocator keeps besides, depends on how the eight are
    // scheduled; under load all eight overlap and it kept 300 MB. A quarter
    // over their size leaves room for that and still fails a service that
    // reads a refused body or holds a body twice (the 520 MB sent in all).
    const long publicBodiesMb = long(kSenders * deep.size() / (1024 * 1024));
    // Under the sanitizer every small allocation carries red zones and shadow
    // memory, so the figure says nothing about the service.
    if (!quillory::test::sanitizedBuild()) {
        EXPECT_LT(growthMb, publicBodiesMb * 5 / 4);
    }
}

}  // namespace
