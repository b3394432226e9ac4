/*
 * Exercises file uploads end to end against local servers: the multipart body, the credentials,
 * the retries and the mapping of failures to messages. UploadTest points the app's base URL at a
 * scripted HTTP fixture and hands shortened waits to the uploads, so timeouts happen within
 * fractions of a second. Tests script a reply, run the upload through await or failure, then count
 * the requests that arrived. Single-file uploads get a second attempt after network trouble but
 * not after an answer from the server, while uploads with fields are sent once even when they time
 * out.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <ostream>

#include "app_context.h"
#include "services/api.service.h"
#include "services/resilient_upload.h"
#include "support/app_test.h"
#include "support/http_fixture.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using test::await;

// Accepts connections and never reads from them, so an upload's body stops
// moving once the socket buffers are full.
class SilentServer : public QTcpServer {
public:
    // The descriptors are not wrapped in any QTcpSocket, so nothing else closes them.
    ~SilentServer() override {
        for (qintptr fd : _fds) ::close(int(fd));
    }
    // Counts connections accepted so far. Descriptors stay in the list after the client hangs up,
    // which lets a test count attempts afterwards.
    int connections() const { return int(_fds.size()); }

protected:
    // Leaves out the base implementation, which would create a QTcpSocket that reads from the
    // connection.
    void incomingConnection(qintptr fd) override { _fds.push_back(fd); }

private:
    std::vector<qintptr> _fds;
};

class UploadTest : public test::AppTest {
protected:
    // The base class goes first because the tests use its temporary folder. The token and device
    // id are static state of ApiService and are cleared again in TearDown.
    void SetUp() override {
        AppTest::SetUp();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        useBase(QString::fromStdString(_http.baseUrl()));
        // The waits differ so that a lower bound on elapsed time can be worked out from them:
        // stall limits an upload that stops moving, and retryDelay is the pause before the second
        // attempt.
        _fast.stall = 250ms;
        _fast.replyWait = 400ms;
        _fast.retryDelay = 150ms;
        _fast.fieldsUpload = 400ms;
        ApiService::setToken(QStringLiteral("tok"));
        ApiService::setDeviceId(QStringLiteral("dev"));
    }
    void TearDown() override {
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    static void useBase(const QString &base) { qputenv("QUILLORY_API_BASE_URL", base.toUtf8()); }

    // The QFile closes when the function returns, which flushes the content. The upload can then
    // open the path and see all of it.
    QString writeFile(const QString &name, const QByteArray &content) {
        const QString path = tempRoot() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // Takes over the task, runs it to the end and returns the ApiException it threw. Other
    // exception types pass through and fail the test. If the upload succeeds, a failure is
    // recorded and an exception with an empty message comes back, so the caller can go on
    // comparing.
    ApiException failure(QCoro::Task<Json> &&task) {
        try {
            await(std::move(task));
        } catch (const ApiException &e) {
            return e;
        }
        ADD_FAILURE() << "upload succeeded";
        return ApiException(QString());
    }

    test::HttpFixture _http;
    QByteArray _savedBase;
    UploadTiming _fast;  // every wait of the uploads, shortened
};

TEST_F(UploadTest, SendsOneFilePartWithTheCredentials) {
    _http.reply("POST", "/v1/card/upload-image/c1", 200, R"({"url":"https://x/y.png"})");
    // The quotes in the name would end the filename parameter of the part header early if they
    // were sent as they are.
    const QString path = writeFile(QStringLiteral("pic \"1\".png"), QByteArray("\x89PNG-bytes", 10));
    const Json reply = await(ApiService::uploadFile(QStringLiteral("/v1/card/upload-image/c1"), path));
    EXPECT_EQ(reply["url"], "https://x/y.png");
    ASSERT_EQ(_http.requestCount(), 1u);
    const auto req = _http.requests()[0];
    EXPECT_EQ(req.header("Authorization"), "Bearer tok");
    EXPECT_EQ(req.header("Cache-Control"), "deviceid=dev");
    EXPECT_EQ(req.header("Accept"), "application/json");
    // rfind with position 0 looks only at the start, so the result 0 means "begins with". The
    // boundary after it is not fixed and cannot be compared.
    EXPECT_EQ(req.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
}

TEST_F(UploadTest, MultipartBodyStreamsFieldsAndFilesAndReportsProgress) {
    const QString notes = writeFile(QStringLiteral("notes \"1\".TXT"), "hello");
    MultipartBody body;
    body.addField(QStringLiteral("count"), QStringLiteral("10"));
    ASSERT_TRUE(body.addFile(QStringLiteral("file"), notes, uploadContentType(notes)));
    // A file that cannot be opened is refused without spoiling the body: the expected bytes below
    // hold just the two parts added before it.
    EXPECT_FALSE(body.addFile(QStringLiteral("file"), tempRoot() + "/missing", "x/y"));
    ASSERT_TRUE(body.finish());
    qint64 chunks = 0;
    int done = 0;
    body.onChunk = [&](qint64 n) { chunks += n; };
    body.onDone = [&] { ++done; };
    QByteArray all;
    // Seven bytes are fewer than any part header, so reads stop in the middle of headers and run
    // across the joins between parts. A reader that handled only whole pieces would fail here.
    char buf[7];
    for (qint64 n; (n = body.read(buf, sizeof buf)) > 0;) all.append(buf, n);
    const QByteArray boundary = body.contentTypeHeader().mid(QByteArray("multipart/form-data; boundary=").size());
    // Spells out the wire format: a field has no content type, quotes in a filename become %22,
    // and the last boundary ends in two extra dashes. The boundary is taken from the header, so
    // header and body must agree on it.
    const QByteArray expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"count\"\r\n\r\n10\r\n" +
                                "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"notes %221%22.TXT\"\r\n"
                                "Content-Type: text/plain\r\n\r\nhello\r\n--" +
                                boundary + "--\r\n";
    EXPECT_EQ(all, expected);
    EXPECT_EQ(body.size(), expected.size());
    // The reported chunks add up to the full size, headers and boundaries included, and completion
    // is reported once although the loop makes one more read that returns nothing.
    EXPECT_EQ(chunks, expected.size());
    EXPECT_EQ(done, 1);
    // Qt may rewind the body (redirects, resends).
    ASSERT_TRUE(body.reset());
    EXPECT_EQ(body.readAll(), expected);
}

TEST_F(UploadTest, StalledBodyIsRetriedOnceThenTimesOut) {
    SilentServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    useBase(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    // Larger than what loopback socket buffers absorb.
    const QString path = writeFile(QStringLiteral("big.bin"), QByteArray(48 * 1024 * 1024, 'x'));
    QElapsedTimer clock;
    clock.start();
    const ApiException e =
        failure(ResilientUpload::uploadFile(context().api(), QStringLiteral("/v1/card/upload-image/c1"), path, _fast));
    EXPECT_EQ(e.message(), "Request timed out");
    // No HTTP response arrived, so there is no status to report.
    EXPECT_FALSE(e.status().has_value());
    EXPECT_EQ(server.connections(), 2);
    // Two attempts that each stall for 250 ms, with a pause of 150 ms between them, take at least
    // 650 ms.
    EXPECT_GE(clock.elapsed(), 2 * 250 + 150);
}

TEST_F(UploadTest, ReplyThatStopsAfterItsHeadersCountsAsAStall) {
    test::ScriptedReply slow;
    slow.body = R"({"url":"https://x/y.png","pad":"....."})";
    // Four bytes of the body arrive, then nothing for 900 ms. That is longer than both the stall
    // limit of 250 ms and the reply wait of 400 ms, so receiving the headers must not count as
    // success.
    slow.partialBodyBytes = 4;
    slow.stall = 900ms;
    _http.reply("POST", "/v1/up", slow);
    const QString path = writeFile(QStringLiteral("a.png"), "png");
    EXPECT_EQ(failure(ResilientUpload::uploadFile(context().api(), QStringLiteral("/v1/up"), path, _fast)).message(),
              "Request timed out");
    // The second request is the retry, which runs into the same scripted reply.
    EXPECT_EQ(_http.requestCount(), 2u);
}

TEST_F(UploadTest, RefusalsAndBadRepliesAreNotRetried) {
    // The status is kept only when the HTTP code itself signals the failure and the body is JSON.
    // An error inside a 200 reply has none, and neither does the 502 whose body cannot be parsed.
    struct Case {
        const char *name;
        int status;
        const char *body;
        const char *message;
        std::optional<int> expectedStatus;
    } cases[] = {
        {"413", 413, R"({"message":"\"a.png\" exceeds the 10 MB upload limit"})",
         "\"a.png\" exceeds the 10 MB upload limit", 413},
        {"500 without message", 500, R"({})", "An error occurred", 500},
        {"200 with error", 200, R"({"error":"bad image"})", "bad image", std::nullopt},
        {"not json", 502, "<html>", "Invalid response format", std::nullopt},
    };
    const QString path = writeFile(QStringLiteral("a.png"), "png");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the request count, so the check for one request holds for each row by itself. The
        // reply is scripted after it.
        _http.clear();
        _http.reply("POST", "/v1/up", c.status, c.body);
        const ApiException e =
            failure(ResilientUpload::uploadFile(context().api(), QStringLiteral("/v1/up"), path, _fast));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(e.status(), c.expectedStatus);
        EXPECT_EQ(_http.requestCount(), 1u);
    }
    // An unreadable file is not a network failure either.
    EXPECT_EQ(failure(ResilientUpload::uploadFile(context().api(), QStringLiteral("/v1/up"),
                                                  tempRoot() + "/missing.png", _fast))
                  .message(),
              "An unexpected error occurred");
    // Still the one request of the last row: the missing file failed before anything was sent.
    EXPECT_EQ(_http.requestCount(), 1u);
}

TEST_F(UploadTest, RefusedConnectionIsTriedTwice) {
    // Listening and closing again yields a port that was free a moment ago, so connecting to it is
    // refused at once instead of timing out.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    useBase(QStringLiteral("http://127.0.0.1:%1").arg(port));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failure(ResilientUpload::uploadFile(context().api(), QStringLiteral("/v1/up"),
                                                  writeFile(QStringLiteral("a.png"), "x"), _fast))
                  .message(),
              "No internet connection");
    // A refusal takes almost no time, so 150 ms or more shows that the retry pause took place.
    EXPECT_GE(clock.elapsed(), 150);
}

TEST_F(UploadTest, ContentTypeFollowsTheLastExtension) {
    // Case does not matter, and only the text after the last dot counts: "archive.tar.gz" is
    // looked up as gz and falls back to the general type, as does a name without a dot. An mp4
    // file is sent as audio.
    const std::pair<const char *, const char *> cases[] = {
        {"notes.TXT", "text/plain"},    {"archive.tar.gz", "application/octet-stream"},
        {"clip.mp4", "audio/mp4"},      {"a.JPEG", "image/jpeg"},
        {"doc.pdf", "application/pdf"}, {"README", "application/octet-stream"},
        {"voice.m4a", "audio/mp4"},     {"s.ogg", "audio/ogg"},
    };
    for (const auto &[name, type] : cases) EXPECT_EQ(uploadContentType(QString::fromLatin1(name)), type) << name;
}

TEST_F(UploadTest, FieldsUpload) {
    _http.reply("POST", "/v1/card/ai/file", 200, R"({"jobId":"j1"})");
    const QString notes = writeFile(QStringLiteral("notes.TXT"), "hello");
    const QString pdf = writeFile(QStringLiteral("b.pdf"), "%PDF");
    // The main file is optional and comes before the fields, and further files follow them. The
    // second upload below leaves out both kinds of file.
    const Json reply = await(ResilientUpload::uploadFileWithFields(
        context().api(), notes, {{QStringLiteral("count"), QStringLiteral("10")}}, {pdf}, _fast));
    EXPECT_EQ(reply["jobId"], "j1");
    EXPECT_EQ(_http.requests().at(0).header("Authorization"), "Bearer tok");
    EXPECT_EQ(_http.requests().at(0).header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);

    // Fields only.
    _http.clear();
    _http.reply("POST", "/v1/card/ai/file", 200, R"({"ok":true})");
    EXPECT_EQ(await(ResilientUpload::uploadFileWithFields(
                  context().api(), std::nullopt, {{QStringLiteral("topic"), QStringLiteral("x")}}, {}, _fast))["ok"],
              true);

    // Valid JSON that is not an object is a bad format even with status 200. A message from the
    // server is passed on unchanged, and "File upload failed" stands in when there is none. A 200
    // reply can still be a failure, and then carries no status.
    struct Case {
        int status;
        const char *body;
        const char *message;
        std::optional<int> expectedStatus;
    } cases[] = {
        {200, "[1]", "Invalid response format", std::nullopt},
        {400, "{}", "File upload failed", 400},
        {429, R"({"message":"RATE_LIMIT_EXCEEDED","data":{"needed":3}})", "RATE_LIMIT_EXCEEDED", 429},
        {200, R"({"message":"an error happened"})", "an error happened", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        _http.clear();
        _http.reply("POST", "/v1/card/ai/file", c.status, c.body);
        const ApiException e = failure(ResilientUpload::uploadFileWithFields(
            context().api(), std::nullopt, {{QStringLiteral("topic"), QStringLiteral("x")}}, {}, _fast));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(e.status(), c.expectedStatus);
        EXPECT_EQ(_http.requestCount(), 1u);
    }
}

TEST_F(UploadTest, FieldsUploadTimesOutWaitingForTheReply) {
    test::ScriptedReply slow;
    // Longer than the 400 ms allowed for an upload with fields. The server already has the request
    // by then, and the single count below shows that it is not sent again.
    slow.delay = 700ms;
    _http.reply("POST", "/v1/card/ai/file", slow);
    EXPECT_EQ(failure(ResilientUpload::uploadFileWithFields(context().api(), std::nullopt,
                                                            {{QStringLiteral("a"), QStringLiteral("b")}}, {}, _fast))
                  .message(),
              "File upload timed out");
    EXPECT_EQ(_http.requestCount(), 1u);
}

}  // namespace
}  // namespace quillory
