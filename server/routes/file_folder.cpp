// The personal cloud: folders and files of an account.
#include "routes/routes.h"

#include "crypto.h"
#include "file_store.h"
#include "router.h"
#include "services.h"
#include "store.h"

#include <httplib.h>

namespace qserver {

namespace {

const std::string kId = "([A-Za-z0-9_-]{1,64})";

std::string pathId(const Call &call) { return call.request.matches[1].str(); }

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

std::string formField(const httplib::Request &req, const std::string &name) {
    return req.has_file(name) ? req.get_file_value(name).content : std::string();
}

nlohmann::json fileJson(const std::string &ugid, const std::string &name, std::int64_t size, const Value &folder,
                        const std::string &source) {
    return {{"file_ugid", ugid},       {"original_filename", name}, {"file_size_bytes", size},
            {"folder_ugid", isNull(folder) ? nlohmann::json(nullptr) : nlohmann::json(asText(folder))},
            {"source", source}};
}

}  // namespace

void addFileFolderRoutes(Router &router) {
    router.post("/v1/file-folder", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string name = call.requireString("folderName");
        const auto &body = call.object();
        const std::string color = body.value("folderColor", std::string("#6366f1"));
        const Value parent = optionalFolder(call, body.value("parentFolderUgid", nlohmann::json()));
        const std::string ugid = crypto::randomHex();
        call.services.store->exec(
            "INSERT INTO cloud_folders (ugid, account_ugid, name, color, parent_ugid, created_at) VALUES (?, ?, ?, ?, ?, ?)",
            {ugid, call.account().ugid, name, color, parent, call.services.now()});
        return {{"message", "Folder created successfully"},
                {"data", {{"folder_ugid", ugid}, {"folder_name", name}, {"folder_color", color}}}};
    });
    router.put("/v1/file-folder/" + kId, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = pathId(call);
        requireFolder(call, ugid);
        const auto &body = call.object();
        Store &store = *call.services.store;
        if (body.contains("folderName")) {
            const std::string name = call.requireString("folderName");
            store.exec("UPDATE cloud_folders SET name = ? WHERE ugid = ?", {name, ugid});
        }
        if (body.contains("folderColor") && body["folderColor"].is_string())
            store.exec("UPDATE cloud_folders SET color = ? WHERE ugid = ?", {body["folderColor"].get<std::string>(), ugid});
        if (body.contains("parentFolderUgid")) {
            const Value parent = optionalFolder(call, body["parentFolderUgid"]);
            if (!isNull(parent) && asText(parent) == ugid) throw ApiError(400, "A folder cannot contain itself");
            store.exec("UPDATE cloud_folders SET parent_ugid = ? WHERE ugid = ?", {parent, ugid});
        }
        return {{"message", "Folder updated successfully"}};
    });
    router.del("/v1/file-folder/" + kId, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = pathId(call);
        requireFolder(call, ugid);
        Store &store = *call.services.store;
        store.exec("DELETE FROM cloud_folders WHERE ugid = ?", {ugid});
        store.exec("UPDATE cloud_files SET folder_ugid = NULL WHERE folder_ugid = ?", {ugid});
        return {{"message", "Folder deleted successfully"}};
    });

    router.get("/v1/file-folder/files", Access::Account, [](Call &call) -> nlohmann::json {
        nlohmann::json list = nlohmann::json::array();
        for (const auto &row : call.services.store->query(
                 "SELECT ugid, name, size, folder_ugid, source FROM cloud_files WHERE account_ugid = ? ORDER BY created_at",
                 {call.account().ugid}))
            list.push_back(fileJson(asText(row[0]), asText(row[1]), asInt(row[2]), row[3], asText(row[4])));
        return {{"data", list}};
    });
    router.post("/v1/file-folder/files", Access::Account, [](Call &call) -> nlohmann::json {
        const auto &req = call.request;
        Value folder = nullptr;
        const std::string folderField = formField(req, "folderUgid");
        if (!folderField.empty()) {
            requireFolder(call, folderField);
            folder = folderField;
        }
        const auto names = nlohmann::json::parse(formField(req, "filenames"), nullptr, false);
        std::vector<httplib::MultipartFormData> parts;
        for (auto [it, end] = req.files.equal_range("files"); it != end; ++it) parts.push_back(it->second);
        const std::size_t count = parts.size();
        if (count == 0) throw ApiError(400, "No files uploaded");
        nlohmann::json out = nlohmann::json::array();
        for (std::size_t i = 0; i < count; ++i) {
            const auto &part = parts[i];
            std::string name = part.filename;
            if (names.is_array() && i < names.size() && names[i].is_string()) name = names[i].get<std::string>();
            const std::string ugid =
                call.services.files->put(call.account().ugid, name, part.content, call.services.now());
            const auto size = static_cast<std::int64_t>(part.content.size());
            call.services.store->exec(
                "INSERT INTO cloud_files (ugid, account_ugid, folder_ugid, name, size, created_at) VALUES (?, ?, ?, ?, ?, ?)",
                {ugid, call.account().ugid, folder, name, size, call.services.now()});
            out.push_back(fileJson(ugid, name, size, folder, ""));
        }
        return {{"message", "Files uploaded successfully"}, {"data", out}};
    });
    router.put("/v1/file-folder/files/" + kId + "/rename", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = pathId(call);
        requireFile(call, ugid);
        const std::string name = call.requireString("newFilename");
        call.services.store->exec("UPDATE cloud_files SET name = ? WHERE ugid = ?", {name, ugid});
        return {{"message", "File renamed successfully"}};
    });
    router.put("/v1/file-folder/files/" + kId + "/move", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = pathId(call);
        requireFile(call, ugid);
        const Value folder = optionalFolder(call, call.object().value("folderUgid", nlohmann::json()));
        call.services.store->exec("UPDATE cloud_files SET folder_ugid = ? WHERE ugid = ?", {folder, ugid});
        return {{"message", "File moved successfully"}};
    });
    router.put("/v1/file-folder/files/" + kId + "/content", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = pathId(call);
        requireFile(call, ugid);
        if (!call.request.has_file("file")) throw ApiError(400, "No file uploaded");
        const auto size = static_cast<std::int64_t>(call.request.get_file_value("file").content.size());
        call.services.store->exec("UPDATE cloud_files SET size = ? WHERE ugid = ?", {size, ugid});
        return {{"message", "File content updated successfully"}};
    });
    router.put("/v1/file-folder/files/" + kId + "/annotations", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = pathId(call);
        requireFile(call, ugid);
        const auto &list = call.object().value("annotations", nlohmann::json());
        if (!list.is_array()) throw ApiError(400, "annotations must be a list");
        call.services.store->exec("UPDATE cloud_files SET annotations = ? WHERE ugid = ?", {list.dump(), ugid});
        return {{"message", "Annotations saved successfully"}};
    });
    router.del("/v1/file-folder/files/" + kId, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = pathId(call);
        requireFile(call, ugid);
        call.services.store->exec("DELETE FROM cloud_files WHERE ugid = ?", {ugid});
        call.services.files->remove(call.account().ugid, ugid);
        return {{"message", "File deleted successfully"}};
    });
}

}  // namespace qserver
