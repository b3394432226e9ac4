/*
 * Drives the cloud file routes over HTTP: upload, listing, quota, ranged download, PDF preview,
 * text, annotations, a stalled reply and seeded content. The fixture keeps the quota and the
 * conversion time in fields that adjust copies into the options, so a derived fixture sets them
 * before the base SetUp starts the service. Tests mostly upload first, take the file_ugid from the
 * reply and use it in later paths. Conversion is tied to the test clock, which a test moves by
 * hand instead of waiting.
 */
#include <filesystem>
#include <fstream>
#include <regex>

#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class CloudFilesTest : public ServerTest {
protected:
    // Runs before the service starts; a later change of these fields does not reach a running
    // service by itself.
    void adjust(ServerOptions &o) override {
        o.storageLimitBytes = limit;
        o.transcodeMs = transcodeMs;
    }
    httplib::Result upload(const SignedIn &who, httplib::MultipartFormDataItems items) {
        return client->Post("/v1/file-folder/files", credentials(who), items);
    }
    // Uploads one file to the top level and returns its record. A failed upload is reported here
    // but does not end the test; without a reply the record is null.
    nlohmann::json uploadOne(const SignedIn &who, const std::string &name, const std::string &bytes,
                             const std::string &type) {
        const auto res = upload(who, {{"files", bytes, name, type}});
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no reply");
        return res ? json(res)["data"]["files"][0] : nlohmann::json();
    }
    httplib::Result get(const SignedIn &who, const std::string &path, httplib::Headers extra = {}) {
        auto headers = credentials(who);
        // The header container allows several entries with one name, so an extra header is added
        // beside the credentials and does not replace them.
        headers.insert(extra.begin(), extra.end());
        return client->Get(path, headers);
    }
    // 5 GiB, or 5,368,709,120 bytes. The LL suffix makes the product 64 bits wide; as plain int it
    // would overflow.
    std::int64_t limit = 5LL * 1024 * 1024 * 1024;
    // With 0 a conversion is ready at once, which is why the docx below is listed as "ready"
    // straight after its upload.
    std::int64_t transcodeMs = 0;
};

TEST_F(CloudFilesTest, ListingsCarryEveryKeyOfAFileAndTheFolderCounts) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const auto folder = json(client->Post("/v1/file-folder", credentials(ada), R"({"folderName":"Trip"})",
                                          "application/json"))["data"]["folder_ugid"]
                            .get<std::string>();
    // Each name tests another way to the file type: an extension in capitals, no extension at all
    // so that the MIME type has to decide, and a docx sent as a zip, where the extension wins. The
    // last item has no file name and is a plain form field that names the folder.
    const auto items = httplib::MultipartFormDataItems{{"files", "%PDF-1.4", "Scan.PDF", "application/pdf"},
                                                       {"files", "clip", "clip", "video/mp4"},
                                                       {"files", "PK", "report.docx", "application/zip"},
                                                       {"folderUgid", folder, "", ""}};
    const auto res = upload(ada, items);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const auto sent = json(res)["data"]["files"];
    ASSERT_EQ(sent.size(), 3u);

    const auto listed = json(get(ada, "/v1/file-folder/files?folderUgid=" + folder))["data"]["files"];
    // The upload reply and the listing have to agree in every key and in order. The loop below
    // depends on that order, as it pairs files and cases by index.
    ASSERT_EQ(listed, sent);
    struct Case {
        const char *type;
        const char *mime;
        const char *transcode;  // null: no such key
    } cases[] = {
        {"pdf", "application/pdf", nullptr}, {"video", "video/mp4", "ready"}, {"docx", "application/zip", "ready"}};
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (std::size_t i = 0; i < 3; ++i) {
        const auto &f = listed[i];
        SCOPED_TRACE(f.dump());
        EXPECT_EQ(f["file_type"], cases[i].type);
        EXPECT_EQ(f["mime_type"], cases[i].mime);
        EXPECT_EQ(f["source"], "cloud");
        EXPECT_EQ(f["folder_ugid"], folder);
        EXPECT_TRUE(std::regex_match(f["time_uploaded"].get<std::string>(), iso));
        // An absent key must be asked for with contains: f is const, and indexing a const json
        // with a missing key is undefined.
        if (cases[i].transcode)
            EXPECT_EQ(f["transcode_status"], cases[i].transcode);
        else
            EXPECT_FALSE(f.contains("transcode_status"));
    }
    EXPECT_TRUE(json(get(ada, "/v1/file-folder/files"))["data"]["files"].empty()) << "the top level holds none";
    const auto folders = json(get(ada, "/v1/file-folder"))["data"]["folders"];
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]["files_count"], 3);
    EXPECT_EQ(folders[0]["child_folder_count"], 0);
    EXPECT_TRUE(std::regex_match(folders[0]["time_created"].get<std::string>(), iso));
}

class SmallQuotaTest : public CloudFilesTest {
protected:
    // The limit has to be set before the base SetUp, which starts the service and so reads it.
    void SetUp() override {
        limit = 10;
        CloudFilesTest::SetUp();
    }
};

TEST_F(SmallQuotaTest, AnUploadPastTheQuotaIsRefusedWhole) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    uploadOne(ada, "a.txt", "123456", "text/plain");
    // With 6 bytes stored, the first file alone would just fit (6 + 4 = 10), but both together
    // make 11. The whole request is judged, so b.txt must not be kept either.
    const auto refused = upload(ada, {{"files", "1234", "b.txt", "text/plain"}, {"files", "5", "c.txt", "text/plain"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
    EXPECT_EQ(json(refused)["message"], "Storage quota exceeded");
    // Usage is still 6 and one file is listed: the refused request has left neither bytes nor a
    // record.
    EXPECT_EQ(json(get(ada, "/v1/file-folder/storage"))["data"],
              (nlohmann::json{{"usedBytes", 6}, {"limitBytes", 10}}));
    EXPECT_EQ(json(get(ada, "/v1/file-folder/files"))["data"]["files"].size(), 1u);
}

TEST_F(CloudFilesTest, TheProxyAnswersOneRangeAndRefusesOnePastTheEnd) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string id = uploadOne(ada, "a.bin", "0123456789", "application/octet-stream")["file_ugid"];
    const std::string path = "/v1/file-folder/files/" + id + "/proxy";
    const auto whole = get(ada, path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, "0123456789");
    EXPECT_EQ(whole->get_header_value("Content-Type"), "application/octet-stream");
    // Ranges count from 0 and include both ends, so 2-4 is three bytes. A missing end runs to the
    // last byte, -2 means the last two, and an end of 99 is cut to 9. A start of 10 equals the
    // length, so nothing can be sent and the reply is 416 with just the total.
    struct Case {
        const char *range;
        int status;
        const char *body;
        const char *contentRange;
    } cases[] = {
        {"bytes=2-4", 206, "234", "bytes 2-4/10"}, {"bytes=7-", 206, "789", "bytes 7-9/10"},
        {"bytes=-2", 206, "89", "bytes 8-9/10"},   {"bytes=8-99", 206, "89", "bytes 8-9/10"},
        {"bytes=10-", 416, nullptr, "bytes */10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.range);
        const auto res = get(ada, path, {{"Range", c.range}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // The body of a 416 reply is left open, hence the null in the table.
        if (c.body) EXPECT_EQ(res->body, c.body);
        EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange);
    }
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    EXPECT_EQ(get(bob, path)->status, 404);
    // Ids that would climb out of the files folder, or cut the path short, if they were joined to
    // it, both plain and percent-encoded. They get the same 404 as any unknown id.
    for (const std::string hostile : {"..%2F..%2Fsession.key", "../../session.key", "%2e%2e", "a%00b"})
        EXPECT_EQ(get(ada, "/v1/file-folder/files/" + hostile + "/proxy")->status, 404) << hostile;
}

class SlowConversionTest : public CloudFilesTest {
protected:
    void SetUp() override {
        // One minute in milliseconds. The test clock counts seconds, so moving it by 61 passes the
        // end of the conversion.
        transcodeMs = 60'000;
        CloudFilesTest::SetUp();
    }
};

TEST_F(SlowConversionTest, AnOfficeFileHasItsPdfPreviewOnceTheConversionIsReady) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const auto docx = uploadOne(ada, "report.docx", "PK", "application/zip");
    const auto pdf = uploadOne(ada, "a.pdf", "%PDF-1.4", "application/pdf");
    EXPECT_EQ(docx["transcode_status"], "processing");
    const std::string preview = "/v1/file-folder/files/" + docx["file_ugid"].get<std::string>() + "/proxy?preview=pdf";
    // While the conversion runs there is no preview, and the route says so with 404 and not with
    // an empty or partial file.
    EXPECT_EQ(get(ada, preview)->status, 404);
    // Moves the test clock only; nothing sleeps. The status follows from the time of the request.
    now += 61;
    // The docx was uploaded first, so it is the first in the listing.
    EXPECT_EQ(json(get(ada, "/v1/file-folder/files"))["data"]["files"][0]["transcode_status"], "ready");
    const auto ready = get(ada, preview);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->status, 200);
    EXPECT_EQ(ready->get_header_value("Content-Type"), "application/pdf");
    // The upload held just "PK", so this PDF is made by the service. Its opening and closing marks
    // are checked, not its pages.
    EXPECT_EQ(ready->body.rfind("%PDF-", 0), 0u);
    EXPECT_NE(ready->body.find("%%EOF"), std::string::npos);
    // A file that is already a PDF has no separate preview, even after the clock has moved.
    EXPECT_EQ(get(ada, "/v1/file-folder/files/" + pdf["file_ugid"].get<std::string>() + "/proxy?preview=pdf")->status,
              404);
}

TEST_F(CloudFilesTest, TextComesWithItsCharsetAndAnnotationsKeepTheirKeyOrder) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    // The last letter is two bytes in UTF-8. They have to come back unchanged, with the charset
    // added to the type that was sent.
    const std::string id = uploadOne(ada, "n.txt", "caf\xc3\xa9", "text/plain")["file_ugid"];
    const auto text = get(ada, "/v1/file-folder/files/" + id + "/content");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->body, "caf\xc3\xa9");
    EXPECT_EQ(text->get_header_value("Content-Type"), "text/plain; charset=utf-8");

    const std::string path = "/v1/file-folder/files/" + id + "/annotations";
    EXPECT_EQ(json(get(ada, path))["data"]["annotations"], nlohmann::json::array());
    // Neither object has its keys in alphabetical order. The json type used here sorts keys, so
    // the request is put together as text and the reply compared as text; parsing either would
    // hide a change of order.
    const std::string sent = R"([{"type":"ink","page":0,"id":"a1"},{"z":1,"a":2}])";
    const auto put = client->Put(path, credentials(ada), R"({"annotations":)" + sent + "}", "application/json");
    ASSERT_TRUE(put && put->status == 200);
    const auto back = get(ada, path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, R"({"data":{"annotations":)" + sent + "}}");
}

TEST_F(CloudFilesTest, UploadedNamesStayDataAndNeverPaths) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    for (const std::string name : {"../../escape.txt", "/etc/passwd", "..", "a\\..\\b"}) {
        const auto f = uploadOne(ada, name, "x", "text/plain");
        EXPECT_EQ(f["original_filename"], name);
        // The blob can be fetched by its id, whatever the name looks like.
        EXPECT_EQ(get(ada, "/v1/file-folder/files/" + f["file_ugid"].get<std::string>() + "/proxy")->body, "x");
    }
    // Only blobs named by their ids are written, all inside the files folder.
    std::size_t blobs = 0;
    // Walks the whole data directory, not just the files folder, so a file written beside it would
    // be noticed too.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        const auto relative = std::filesystem::relative(entry.path(), dir.path()).string();
        if (relative.rfind("files/", 0) == 0) {
            // Ids are 32 characters long. A blob stored under an uploaded name would fail here,
            // since none of the four names has that length.
            EXPECT_EQ(entry.path().filename().string().size(), 32u) << relative;
            ++blobs;
        }
        EXPECT_EQ(relative.find("escape"), std::string::npos) << relative;
    }
    EXPECT_EQ(blobs, 4u);
}

TEST_F(CloudFilesTest, StallSendsHalfTheBodyAndThenNothing) {
    // The rule answers by method and path before the file is looked up: the request below has no
    // credentials and names no real file, yet gets a 200-style body.
    server->services().faults.set({*parseFaultRule("GET /v1/file-folder/files/* stall")});
    // A raw socket is needed, because an HTTP client would go on waiting for the promised second
    // half.
    RawConnection stalled(server->port());
    ASSERT_TRUE(stalled.send(rawRequest("GET", "/v1/file-folder/files/x/proxy")));
    const std::string reply = stalled.readUntil("\r\n\r\n" + std::string(1024, 'x'));
    const auto head = reply.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos) << reply;
    EXPECT_NE(reply.find("Content-Length: 2048"), std::string::npos);
    // What follows the head and its four-byte blank line is 1024 bytes, half of the announced
    // 2048.
    EXPECT_EQ(reply.size() - head - 4, 1024u);
    // Nothing more comes until the connection ends.
    server.reset();
    EXPECT_EQ(stalled.readUntilClosed(), "");
}

class SeededCloudTest : public CloudFilesTest {
protected:
    void adjust(ServerOptions &o) override {
        // The base call must stay, or the quota and the conversion time of the fixture are lost.
        CloudFilesTest::adjust(o);
        const auto seed = dir.path() / "seed";
        std::filesystem::create_directories(seed);
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before the service reads the seed. The seed names the file relative to its own
        // folder.
        std::ofstream(seed / "doc.pdf", std::ios::binary) << "%PDF-1.4 seeded";
        std::ofstream(seed / "seed.json") << R"({"accounts":[{"email":"ada@example.com",
            "cloud_folders":[{"folder_ugid":"f1","folder_name":"Papers"}],
            "cloud_files":[{"original_filename":"doc.pdf","folder_ugid":"f1","mime_type":"application/pdf",
                            "content_file":"doc.pdf","annotations":[{"b":1,"a":2}]},
                           {"original_filename":"n.txt","content":"hi","source":"import"}]}]})";
        o.seedFile = (seed / "seed.json").string();
    }
};

TEST_F(SeededCloudTest, SeededFoldersAndFilesAreListedWithTheirBytes) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    // The seeded n.txt names no folder and so lands at the top level; its source is kept as given.
    const auto top = json(get(ada, "/v1/file-folder/files"))["data"]["files"];
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]["source"], "import");
    const auto papers = json(get(ada, "/v1/file-folder/files?folderUgid=f1"))["data"]["files"];
    ASSERT_EQ(papers.size(), 1u);
    const std::string id = papers[0]["file_ugid"];
    EXPECT_EQ(get(ada, "/v1/file-folder/files/" + id + "/proxy")->body, "%PDF-1.4 seeded");
    EXPECT_EQ(json(get(ada, "/v1/file-folder"))["data"]["folders"][0]["files_count"], 1);
    EXPECT_NE(get(ada, "/v1/file-folder/files/" + id + "/annotations")->body.find(R"("a":2)"), std::string::npos);
}

}  // namespace
