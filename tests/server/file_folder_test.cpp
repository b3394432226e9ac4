#include "server_fixture.h"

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
        httplib::MultipartFormDataItems items = {{"files", "bytes of " + name, "staged_copy", "text/plain"},
                                                 {"filenames", nlohmann::json::array({name}).dump(), "", ""}};
        if (!folder.empty()) items.push_back({"folderUgid", folder, "", ""});
        auto res = client->Post("/v1/file-folder/files", credentials(who), items);
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no reply");
        return res ? json(res) : nlohmann::json();
    }
    nlohmann::json list(const SignedIn &who) {
        auto res = client->Get("/v1/file-folder/files", credentials(who));
        return res ? json(res)["data"] : nlohmann::json();
    }
};

TEST_F(FileFolderRoutesTest, FoldersAndFilesFollowTheirOwner) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    const std::string folder =
        send(ada, "POST", "/v1/file-folder", {{"folderName", "Trip"}, {"folderColor", "#fff"}}, 200)["data"]["folder_ugid"];
    const auto first = upload(ada, folder, "notes.txt")["data"][0];
    upload(ada, folder, "plan.txt");
    EXPECT_EQ(first["folder_ugid"], folder);
    EXPECT_EQ(first["original_filename"], "notes.txt");
    auto files = list(ada);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1]["folder_ugid"], folder);
    EXPECT_TRUE(list(bob).empty());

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

}  // namespace
