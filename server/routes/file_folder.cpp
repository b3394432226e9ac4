// The personal cloud: folders and files of an account.
#include <httplib.h>

#include <set>

#include "crypto.h"
#include "file_store.h"
#include "request_body.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace file_folder_routes {

const std::string kId = "([A-Za-z0-9_-]{1,64})";
// Colours are short codes such as "#6366f1".
constexpr std::size_t kMaxColorLength = 32;
const std::string kDefaultColor = "#6366f1";

std::string pathId(const Call &call) {
    return call.request.matches[1].str();
}

bool folderExists(Call &call, const std::string &ugid) {
    return call.services.store
        ->queryOne("SELECT 1 FROM cloud_folders WHERE ugid = ? AND account_ugid = ?", {ugid, call.account().ugid})
        .has_value();
}

void requireFolder(Call &call, const std::string &ugid) {
    if (!folderExists(call, ugid)) throw ApiError(404, "Folder not found");
}

void requireFile(Call &call, const std::string &ugid) {
    if (!call.services.store->queryOne("SELECT 1 FROM cloud_files WHERE ugid = ? AND account_ugid = ?",
                                       {ugid, call.account().ugid}))
        throw ApiError(404, "File not found");
}

// An optional id member: absent or null gives null, else a known folder.
Value optionalFolder(Call &call, const nlohmann::json &value) {
    if (value.is_null()) return nullptr;
    if (!value.is_string()) throw ApiError(400, "Folder id must be text");
    requireFolder(call, value.get<std::string>());
    return value.get<std::string>();
}

// Whether `ancestor` is `folder` itself or one of the folders it lies in.
bool liesWithin(Call &call, const std::string &folder, const std::string &ancestor) {
    std::set<std::string> seen;
    std::string at = folder;
    while (!at.empty() && seen.insert(at).second) {
        if (at == ancestor) return true;
        const auto row = call.services.store->queryOne(
            "SELECT parent_ugid FROM cloud_folders WHERE ugid = ? AND account_ugid = ?", {at, call.account().ugid});
        at = row ? asText((*row)[0]) : std::string();
    }
    return false;
}

// A file name sent with an upload, within the name length.
std::string checkedFilename(const std::string &name) {
    if (request::characterCount(name) > kMaxNameLength)
        throw ApiError(400, "File name too long (at most " + std::to_string(kMaxNameLength) + " characters)");
    return name;
}

nlohmann::json fileJson(const std::string &ugid, const std::string &name, std::int64_t size, const Value &folder,
                        const std::string &source) {
    return {{"file_ugid", ugid},
            {"original_filename", name},
            {"file_size_bytes", size},
            {"folder_ugid", isNull(folder) ? nlohmann::json(nullptr) : nlohmann::json(asText(folder))},
            {"source", source}};
}

nlohmann::json createFolder(Call &call) {
    const std::string name = call.requireString("folderName");
    const std::string color = call.optionalString("folderColor", kDefaultColor, kMaxColorLength);
    const Value parent = optionalFolder(call, call.object().value("parentFolderUgid", nlohmann::json()));
    const std::string ugid = crypto::randomHex();
    call.services.store->exec(
        "INSERT INTO cloud_folders (ugid, account_ugid, name, color, parent_ugid, created_at) VALUES (?, ?, ?, ?, ?, "
        "?)",
        {ugid, call.account().ugid, name, color, parent, call.services.now()});
    return {{"message", "Folder created successfully"},
            {"data", {{"folder_ugid", ugid}, {"folder_name", name}, {"folder_color", color}}}};
}

nlohmann::json updateFolder(Call &call) {
    const std::string ugid = pathId(call);
    requireFolder(call, ugid);
    const auto &body = call.object();
    Store &store = *call.services.store;
    // Every field is checked before anything is written.
    const std::optional<std::string> name =
        body.contains("folderName") ? std::optional(call.requireString("folderName")) : std::nullopt;
    const std::optional<std::string> color =
        body.contains("folderColor") ? std::optional(call.optionalString("folderColor", kDefaultColor, kMaxColorLength))
                                     : std::nullopt;
    std::optional<Value> parent;
    if (body.contains("parentFolderUgid")) {
        parent = optionalFolder(call, body["parentFolderUgid"]);
        if (!isNull(*parent) && liesWithin(call, asText(*parent), ugid))
            throw ApiError(400, "A folder cannot be moved into itself or one of its sub-folders");
    }
    store.transaction([&] {
        if (name) store.exec("UPDATE cloud_folders SET name = ? WHERE ugid = ?", {*name, ugid});
        if (color) store.exec("UPDATE cloud_folders SET color = ? WHERE ugid = ?", {*color, ugid});
        if (parent) store.exec("UPDATE cloud_folders SET parent_ugid = ? WHERE ugid = ?", {*parent, ugid});
    });
    return {{"message", "Folder updated successfully"}};
}

// The folder goes; what it held moves to the top level, as the app does
// with the files of a folder it deletes.
nlohmann::json deleteFolder(Call &call) {
    const std::string ugid = pathId(call);
    requireFolder(call, ugid);
    Store &store = *call.services.store;
    const std::string &account = call.account().ugid;
    store.transaction([&] {
        store.exec("UPDATE cloud_folders SET parent_ugid = NULL WHERE parent_ugid = ? AND account_ugid = ?",
                   {ugid, account});
        store.exec("UPDATE cloud_files SET folder_ugid = NULL WHERE folder_ugid = ? AND account_ugid = ?",
                   {ugid, account});
        store.exec("DELETE FROM cloud_folders WHERE ugid = ?", {ugid});
    });
    return {{"message", "Folder deleted successfully"}};
}

nlohmann::json uploadFiles(Call &call) {
    Value folder = nullptr;
    const std::string folderField = call.partText("folderUgid");
    if (!folderField.empty()) {
        requireFolder(call, folderField);
        folder = folderField;
    }
    const auto names = request::parseJson(call.partText("filenames")).value;
    const auto parts = call.parts("files");
    if (parts.empty()) throw ApiError(400, "No files uploaded");
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool named = names.is_array() && i < names.size() && names[i].is_string();
        chosen.push_back(checkedFilename(named ? names[i].get<std::string>() : parts[i]->filename));
    }
    Services &s = call.services;
    std::vector<std::string> stored;
    try {
        // All files or none: a failure part-way removes the blobs written so far.
        return s.store->transaction([&] {
            nlohmann::json out = nlohmann::json::array();
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const std::string &content = parts[i]->content;
                const std::string ugid = s.files->put(call.account().ugid, chosen[i], content, s.now());
                stored.push_back(ugid);
                const auto size = static_cast<std::int64_t>(content.size());
                s.store->exec(
                    "INSERT INTO cloud_files (ugid, account_ugid, folder_ugid, name, size, created_at) VALUES (?, ?, "
                    "?, ?, ?, ?)",
                    {ugid, call.account().ugid, folder, chosen[i], size, s.now()});
                out.push_back(fileJson(ugid, chosen[i], size, folder, ""));
            }
            return nlohmann::json{{"message", "Files uploaded successfully"}, {"data", out}};
        });
    } catch (...) {
        for (const auto &ugid : stored) s.files->remove(call.account().ugid, ugid);
        throw;
    }
}

nlohmann::json replaceContent(Call &call) {
    const std::string ugid = pathId(call);
    requireFile(call, ugid);
    const auto parts = call.parts("file");
    if (parts.empty()) throw ApiError(400, "No file uploaded");
    const std::string &content = parts.front()->content;
    Services &s = call.services;
    if (!s.files->replace(call.account().ugid, ugid, content)) throw ApiError(404, "File not found");
    s.store->exec("UPDATE cloud_files SET size = ? WHERE ugid = ?", {static_cast<std::int64_t>(content.size()), ugid});
    return {{"message", "File content updated successfully"}};
}

}  // namespace file_folder_routes

void addFileFolderRoutes(Router &router) {
    router.post("/v1/file-folder", Access::Account, idempotent(file_folder_routes::createFolder));
    router.put("/v1/file-folder/" + file_folder_routes::kId, Access::Account, file_folder_routes::updateFolder);
    router.del("/v1/file-folder/" + file_folder_routes::kId, Access::Account, file_folder_routes::deleteFolder);

    router.get("/v1/file-folder/files", Access::Account, [](Call &call) -> nlohmann::json {
        nlohmann::json list = nlohmann::json::array();
        for (const auto &row : call.services.store->query("SELECT ugid, name, size, folder_ugid, source FROM "
                                                          "cloud_files WHERE account_ugid = ? ORDER BY created_at",
                                                          {call.account().ugid}))
            list.push_back(
                file_folder_routes::fileJson(asText(row[0]), asText(row[1]), asInt(row[2]), row[3], asText(row[4])));
        return {{"data", list}};
    });
    router.postForm("/v1/file-folder/files", Access::Account, idempotent(file_folder_routes::uploadFiles));
    router.put("/v1/file-folder/files/" + file_folder_routes::kId + "/rename", Access::Account,
               [](Call &call) -> nlohmann::json {
                   const std::string ugid = file_folder_routes::pathId(call);
                   file_folder_routes::requireFile(call, ugid);
                   const std::string name = call.requireString("newFilename");
                   call.services.store->exec("UPDATE cloud_files SET name = ? WHERE ugid = ?", {name, ugid});
                   return {{"message", "File renamed successfully"}};
               });
    router.put("/v1/file-folder/files/" + file_folder_routes::kId + "/move", Access::Account,
               [](Call &call) -> nlohmann::json {
                   const std::string ugid = file_folder_routes::pathId(call);
                   file_folder_routes::requireFile(call, ugid);
                   const Value folder =
                       file_folder_routes::optionalFolder(call, call.object().value("folderUgid", nlohmann::json()));
                   call.services.store->exec("UPDATE cloud_files SET folder_ugid = ? WHERE ugid = ?", {folder, ugid});
                   return {{"message", "File moved successfully"}};
               });
    router.putForm("/v1/file-folder/files/" + file_folder_routes::kId + "/content", Access::Account,
                   file_folder_routes::replaceContent);
    router.put(
        "/v1/file-folder/files/" + file_folder_routes::kId + "/annotations", Access::Account,
        [](Call &call) -> nlohmann::json {
            const std::string ugid = file_folder_routes::pathId(call);
            file_folder_routes::requireFile(call, ugid);
            const auto &list = call.object().value("annotations", nlohmann::json());
            if (!list.is_array()) throw ApiError(400, "annotations must be a list");
            call.services.store->exec("UPDATE cloud_files SET annotations = ? WHERE ugid = ?", {list.dump(), ugid});
            return {{"message", "Annotations saved successfully"}};
        });
    router.del("/v1/file-folder/files/" + file_folder_routes::kId, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = file_folder_routes::pathId(call);
        file_folder_routes::requireFile(call, ugid);
        call.services.store->exec("DELETE FROM cloud_files WHERE ugid = ?", {ugid});
        call.services.files->remove(call.account().ugid, ugid);
        return {{"message", "File deleted successfully"}};
    });
}

}  // namespace qserver
