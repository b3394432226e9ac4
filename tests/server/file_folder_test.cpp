#include "file_store.h"
#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class FileFolderRoutesTest : public ServerTest {
protected:
    nlohmann::json send(const SignedIn &who, const std::string &method, const std::string &path,
                        const nlohmann::json &body, int expected) {
        httplib::Result res = method == "POST"  ? client->Post(path, credentials(who), body.dump(), "application/json")
                              : method == "PUT" ? client->Put(path, credentials(who), body.dump(), "application/json")
                                                : client->Delete(path, credentials(who));
        EXPECT_TRUE(res) << path;
        if (!res) return nullptr;
        EXPECT_EQ(res->status, expected) << method << " " << path << " " << res->body;
        return json(res);
    }
    nlohmann::json upload(const SignedIn &who, const std::string &folder, const std::string &name) {
        httplib::MultipartFormDataItems items = {{"files", "bytes of " + name, name, "text/plain"}};
        if (!folder.empty()) items.push_back({"folderUgid", folder, "", ""});
        auto res = client->Post("/v1/file-folder/files", credentials(who), items);
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no reply");
        return res ? json(res) : nlohmann::json();
    }
    // A create with an Idempotency-Key; gives status and body.
    std::pair<int, nlohmann::json> createWithKey(const SignedIn &who, const std::string &key,
                                                 const nlohmann::json &body) {
        auto headers = credentials(who);
        headers.emplace("Idempotency-Key", key);
        const auto res = client->Post("/v1/file-folder", headers, body.dump(), "application/json");
        if (!res) return {0, nullptr};
        return {res->status, json(res)};
    }
    std::int64_t count(const std::string &table) {
        return asInt(server->services().store->queryOne("SELECT COUNT(*) FROM " + table)->at(0));
    }
    // The top level, or the folder's files.
    nlohmann::json list(const SignedIn &who, const std::string &folder = "") {
        auto res =
            client->Get("/v1/file-folder/files" + (folder.empty() ? "" : "?folderUgid=" + folder), credentials(who));
        return res ? json(res)["data"]["files"] : nlohmann::json();
    }
};

TEST_F(FileFolderRoutesTest, FoldersAndFilesFollowTheirOwner) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    const std::string folder = send(ada, "POST", "/v1/file-folder", {{"folderName", "Trip"}, {"folderColor", "#fff"}},
                                    200)["data"]["folder_ugid"];
    const auto first = upload(ada, folder, "notes.txt")["data"]["files"][0];
    upload(ada, folder, "plan.txt");
    EXPECT_EQ(first["folder_ugid"], folder);
    EXPECT_EQ(first["original_filename"], "notes.txt");
    EXPECT_TRUE(list(ada).empty());
    auto files = list(ada, folder);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1]["folder_ugid"], folder);
    EXPECT_TRUE(list(bob).empty());
    EXPECT_EQ(client->Get("/v1/file-folder/files?folderUgid=" + folder, credentials(bob))->status, 404);

    const std::string file = first["file_ugid"];
    send(ada, "PUT", "/v1/file-folder/files/" + file + "/rename", {{"newFilename", "n.txt"}, {"source", ""}}, 200);
    send(ada, "PUT", "/v1/file-folder/files/" + file + "/move", {{"folderUgid", nullptr}, {"source", ""}}, 200);
    EXPECT_TRUE(list(ada)[0]["folder_ugid"].is_null());
    send(bob, "PUT", "/v1/file-folder/files/" + file + "/rename", {{"newFilename", "x"}}, 404);
    send(ada, "PUT", "/v1/file-folder/files/" + file + "/annotations", {{"annotations", "no"}}, 400);
    send(ada, "PUT", "/v1/file-folder/files/" + file + "/annotations", {{"annotations", nlohmann::json::array()}}, 200);
    send(ada, "POST", "/v1/file-folder", {{"folderName", "Sub"}, {"parentFolderUgid", "missing"}}, 404);
    send(ada, "PUT", "/v1/file-folder/" + folder, {{"parentFolderUgid", folder}}, 400);
    send(ada, "DELETE", "/v1/file-folder/files/" + file, nullptr, 200);
    send(ada, "DELETE", "/v1/file-folder/files/" + file, nullptr, 404);
    send(ada, "DELETE", "/v1/file-folder/" + folder, nullptr, 200);
    EXPECT_TRUE(list(ada)[0]["folder_ugid"].is_null());  // the other file lost its folder
}

TEST_F(FileFolderRoutesTest, RequiresAnActiveDevice) {
    SignedIn ada = signInWithGoogle("ada@example.com");
    ada.deviceId = "someone-else";
    send(ada, "POST", "/v1/file-folder", {{"folderName", "Trip"}}, 400);
}

TEST_F(FileFolderRoutesTest, ARepeatedCreateKeyGivesTheFirstReplyAndMakesNothingNew) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const auto first = createWithKey(ada, "op-1", {{"folderName", "Trip"}});
    ASSERT_EQ(first.first, 200);
    const std::string folder = first.second["data"]["folder_ugid"];
    // A repeat, even one whose body changed, is answered from the first.
    EXPECT_EQ(createWithKey(ada, "op-1", {{"folderName", "Trip"}}), first);
    EXPECT_EQ(createWithKey(ada, "op-1", {{"folderName", "Other"}}), first);
    EXPECT_EQ(count("cloud_folders"), 1);
    restart();  // the kept replies survive a restart of the service
    EXPECT_EQ(createWithKey(ada, "op-1", {{"folderName", "Trip"}}), first);
    EXPECT_EQ(count("cloud_folders"), 1);

    // Keys belong to their account; other keys make new folders.
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    const auto bobs = createWithKey(bob, "op-1", {{"folderName", "Trip"}});
    ASSERT_EQ(bobs.first, 200);
    EXPECT_NE(bobs.second["data"]["folder_ugid"], folder);
    EXPECT_EQ(createWithKey(ada, "op-2", {{"folderName", "Trip"}}).first, 200);
    EXPECT_EQ(count("cloud_folders"), 3);

    // A refused create keeps nothing: its key can still be used.
    EXPECT_EQ(createWithKey(ada, "op-3", {{"folderName", "Sub"}, {"parentFolderUgid", "missing"}}).first, 404);
    EXPECT_EQ(createWithKey(ada, "op-3", {{"folderName", "Sub"}, {"parentFolderUgid", folder}}).first, 200);
    EXPECT_EQ(count("cloud_folders"), 4);

    EXPECT_EQ(createWithKey(ada, std::string(201, 'k'), {{"folderName", "Trip"}}).first, 400);
    EXPECT_EQ(createWithKey(ada, "with space", {{"folderName", "Trip"}}).first, 400);
}

TEST_F(FileFolderRoutesTest, ARepeatedUploadKeyStoresTheFilesOnce) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    auto headers = credentials(ada);
    headers.emplace("Idempotency-Key", "upload-1");
    const httplib::MultipartFormDataItems items = {{"files", "first", "a.txt", "text/plain"},
                                                   {"files", "second", "b.txt", "text/plain"}};
    const auto first = client->Post("/v1/file-folder/files", headers, items);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    const auto again = client->Post("/v1/file-folder/files", headers, items);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(json(again), json(first));
    EXPECT_EQ(count("cloud_files"), 2);
    EXPECT_EQ(count("files"), 2);
    EXPECT_EQ(list(ada).size(), 2u);
}

TEST_F(FileFolderRoutesTest, FoldersNeverContainThemselvesAndDeletingOneKeepsWhatItHeld) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    auto create = [&](const std::string &name, const nlohmann::json &parent) {
        nlohmann::json body = {{"folderName", name}};
        if (!parent.is_null()) body["parentFolderUgid"] = parent;
        return send(ada, "POST", "/v1/file-folder", body, 200)["data"]["folder_ugid"].get<std::string>();
    };
    const std::string top = create("Top", nullptr);
    const std::string middle = create("Middle", top);
    const std::string bottom = create("Bottom", middle);
    for (const auto &target : {top, middle, bottom}) {
        const auto refused = send(ada, "PUT", "/v1/file-folder/" + top, {{"parentFolderUgid", target}}, 400);
        EXPECT_NE(refused["message"].get<std::string>().find("sub-folders"), std::string::npos);
    }
    // A refused move changes nothing else of the request either.
    send(ada, "PUT", "/v1/file-folder/" + top, {{"folderName", "Renamed"}, {"parentFolderUgid", bottom}}, 400);
    Store &store = *server->services().store;
    EXPECT_EQ(asText(store.queryOne("SELECT name FROM cloud_folders WHERE ugid = ?", {top})->at(0)), "Top");
    send(ada, "PUT", "/v1/file-folder/" + bottom, {{"parentFolderUgid", top}}, 200);
    send(ada, "PUT", "/v1/file-folder/" + bottom, {{"parentFolderUgid", nullptr}, {"folderColor", "#000"}}, 200);
    send(ada, "PUT", "/v1/file-folder/" + bottom, {{"parentFolderUgid", middle}}, 200);

    const std::string file = upload(ada, middle, "inside.txt")["data"]["files"][0]["file_ugid"];
    send(ada, "DELETE", "/v1/file-folder/" + middle, nullptr, 200);
    const auto parent = store.queryOne("SELECT parent_ugid FROM cloud_folders WHERE ugid = ?", {bottom});
    ASSERT_TRUE(parent);
    EXPECT_TRUE(isNull(parent->at(0)));  // the sub-folder moved to the top level
    EXPECT_TRUE(list(ada)[0]["folder_ugid"].is_null());
    EXPECT_EQ(list(ada)[0]["file_ugid"], file);
}

TEST_F(FileFolderRoutesTest, NewContentReplacesTheStoredBytes) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string file = upload(ada, "", "doc.pdf")["data"]["files"][0]["file_ugid"];
    const std::string content = std::string("%PDF-1.7\n\0binary\xff", 18) + std::string(100'000, 'z');
    const httplib::MultipartFormDataItems items = {{"file", content, "doc.pdf", "application/pdf"}};
    const auto res = client->Put("/v1/file-folder/files/" + file + "/content", credentials(ada), items);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(server->services().files->read(ada.ugid, file), content);
    EXPECT_EQ(list(ada)[0]["file_size_bytes"], content.size());
    restart();
    EXPECT_EQ(server->services().files->read(ada.ugid, file), content);

    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    const auto foreign = client->Put("/v1/file-folder/files/" + file + "/content", credentials(bob), items);
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 404);
    const auto empty = client->Put("/v1/file-folder/files/" + file + "/content", credentials(ada),
                                   httplib::MultipartFormDataItems{{"other", "x", "", ""}});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 400);
    EXPECT_EQ(server->services().files->read(ada.ugid, file), content);
}

}  // namespace
