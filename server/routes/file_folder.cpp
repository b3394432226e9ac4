// The personal cloud: folders and files of an account.
#include <httplib.h>

#include <set>

#include "crypto.h"
#include "decks.h"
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

std::string lower(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name's extension lower-cased, else the content type's kind.
std::string fileTypeOf(const std::string &name, const std::string &mime) {
    const auto slash = name.find_last_of("/\\");
    const std::string segment = slash == std::string::npos ? name : name.substr(slash + 1);
    const auto dot = segment.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < segment.size()) return lower(segment.substr(dot + 1));
    const std::string kind = lower(mime.substr(0, mime.find('/')));
    for (const char *k : {"audio", "video", "image", "text"})
        if (kind == k) return kind;
    return "";
}

bool isConverted(const std::string &type) {
    static const std::set<std::string> kinds = {
        "video", "mp4", "mov",  "avi", "mkv", "webm",  "m4v", "wmv",  "flv", "3gp", "mpg",  "mpeg", "ts",     "m2ts",
        "vob",   "doc", "docx", "odt", "rtf", "pages", "ppt", "pptx", "key", "xls", "xlsx", "csv",  "numbers"};
    return kinds.count(type) > 0;
}

bool isOffice(const std::string &type) {
    static const std::set<std::string> kinds = {"doc",  "docx", "odt", "rtf",  "pages", "ppt",
                                                "pptx", "key",  "xls", "xlsx", "csv",   "numbers"};
    return kinds.count(type) > 0;
}

// "processing" for the first `--transcode-ms` after the upload, then "ready".
std::string transcodeStatus(const Services &s, std::int64_t createdMs) {
    return s.nowMs() < createdMs + s.options.transcodeMs ? "processing" : "ready";
}

const char *kFileColumns = "ugid, name, size, folder_ugid, source, mime_type, created_ms";

nlohmann::json fileJson(const Services &s, const Row &row) {
    const std::string name = asText(row[1]);
    const std::string mime = asText(row[5]);
    const std::string type = fileTypeOf(name, mime);
    nlohmann::json out = {{"file_ugid", asText(row[0])},
                          {"original_filename", name},
                          {"file_size_bytes", asInt(row[2])},
                          {"file_type", type},
                          {"mime_type", mime},
                          {"time_uploaded", decks::isoUtcMillis(asInt(row[6]))},
                          {"source", asText(row[4])},
                          {"folder_ugid", isNull(row[3]) ? nlohmann::json(nullptr) : nlohmann::json(asText(row[3]))}};
    if (isConverted(type)) out["transcode_status"] = transcodeStatus(s, asInt(row[6]));
    return out;
}

std::optional<Row> fileRow(Call &call, const std::string &ugid) {
    return call.services.store->queryOne(
        std::string("SELECT ") + kFileColumns + " FROM cloud_files WHERE ugid = ? AND account_ugid = ?",
        {ugid, call.account().ugid});
}

std::int64_t usedBytes(Call &call) {
    const auto row = call.services.store->queryOne(
        "SELECT COALESCE(SUM(size), 0) FROM cloud_files WHERE account_ugid = ?", {call.account().ugid});
    return row ? asInt((*row)[0]) : 0;
}

// A one-page PDF naming the file, as the preview of an office document.
std::string previewPdf(const std::string &title) {
    std::string safe;
    for (const char c : title)
        if (c >= 32 && c < 127 && c != '(' && c != ')' && c != '\\') safe += c;
    const std::string stream = "BT /F1 18 Tf 72 720 Td (" + safe + ") Tj ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> "
        ">> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// One "bytes=a-b", "bytes=a-" or "bytes=-n" range within `size`; nullopt
// when it lies past the end (416). Several ranges are answered whole.
struct ByteRange {
    std::size_t from = 0;
    std::size_t to = 0;  // inclusive
};
std::optional<std::optional<ByteRange>> parseRange(const std::string &header, std::size_t size) {
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos) return std::optional<ByteRange>();
    const std::string spec = header.substr(6);
    const auto dash = spec.find('-');
    if (dash == std::string::npos) return std::optional<ByteRange>();
    const auto number = [](const std::string &t) -> std::optional<std::size_t> {
        if (t.empty() || t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return static_cast<std::size_t>(std::stoull(t));
    };
    const auto a = number(spec.substr(0, dash));
    const auto b = number(spec.substr(dash + 1));
    if (!a && !b) return std::optional<ByteRange>();
    if (!a) {
        if (*b == 0 || size == 0) return std::nullopt;
        return std::optional<ByteRange>(ByteRange{size - std::min(*b, size), size - 1});
    }
    if (*a >= size || (b && *b < *a)) return std::nullopt;
    return std::optional<ByteRange>(ByteRange{*a, b ? std::min(*b, size - 1) : size - 1});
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

// One "files" part per file, each under its own file name and type.
nlohmann::json uploadFiles(Call &call) {
    Value folder = nullptr;
    const std::string folderField = call.partText("folderUgid");
    if (!folderField.empty()) {
        requireFolder(call, folderField);
        folder = folderField;
    }
    const auto parts = call.parts("files");
    if (parts.empty()) throw ApiError(400, "No files uploaded");
    std::vector<std::string> chosen;
    std::int64_t incoming = 0;
    for (const auto *part : parts) {
        chosen.push_back(checkedFilename(part->filename.empty() ? std::string("file") : part->filename));
        incoming += static_cast<std::int64_t>(part->content.size());
    }
    Services &s = call.services;
    if (usedBytes(call) + incoming > s.options.storageLimitBytes) throw ApiError(413, "Storage quota exceeded");
    std::vector<std::string> stored;
    try {
        // All files or none: a failure part-way removes the blobs written so far.
        return s.store->transaction([&] {
            nlohmann::json out = nlohmann::json::array();
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const std::string &content = parts[i]->content;
                const std::string mime =
                    parts[i]->content_type.empty() ? "application/octet-stream" : parts[i]->content_type;
                const std::string ugid = s.files->put(call.account().ugid, chosen[i], content, s.now());
                stored.push_back(ugid);
                const auto size = static_cast<std::int64_t>(content.size());
                s.store->exec(
                    "INSERT INTO cloud_files (ugid, account_ugid, folder_ugid, name, size, source, mime_type, "
                    "created_at, created_ms) VALUES (?, ?, ?, ?, ?, 'cloud', ?, ?, ?)",
                    {ugid, call.account().ugid, folder, chosen[i], size, mime, s.now(), s.nowMs()});
                out.push_back(fileJson(s, *fileRow(call, ugid)));
            }
            return nlohmann::json{{"message", "Files uploaded successfully"}, {"data", {{"files", out}}}};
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

nlohmann::json listFolders(Call &call) {
    nlohmann::json list = nlohmann::json::array();
    const std::string &account = call.account().ugid;
    for (const auto &row : call.services.store->query(
             "SELECT f.ugid, f.name, f.color, f.parent_ugid, f.created_at, "
             "(SELECT COUNT(*) FROM cloud_files c WHERE c.folder_ugid = f.ugid AND c.account_ugid = f.account_ugid), "
             "(SELECT COUNT(*) FROM cloud_folders k WHERE k.parent_ugid = f.ugid AND k.account_ugid = f.account_ugid) "
             "FROM cloud_folders f WHERE f.account_ugid = ? ORDER BY f.created_at, f.ugid",
             {account}))
        list.push_back(
            {{"folder_ugid", asText(row[0])},
             {"folder_name", asText(row[1])},
             {"folder_color", asText(row[2])},
             {"parent_folder_ugid", isNull(row[3]) ? nlohmann::json(nullptr) : nlohmann::json(asText(row[3]))},
             {"files_count", asInt(row[5])},
             {"child_folder_count", asInt(row[6])},
             {"time_created", decks::isoUtcMillis(asInt(row[4]) * 1000)}});
    return {{"data", {{"folders", list}}}};
}

// The top level, or with ?folderUgid= that folder's files.
nlohmann::json listFiles(Call &call) {
    const std::string folder = call.request.get_param_value("folderUgid");
    if (!folder.empty()) requireFolder(call, folder);
    const std::string where = folder.empty() ? "folder_ugid IS NULL" : "folder_ugid = ?";
    std::vector<Value> params{call.account().ugid};
    if (!folder.empty()) params.push_back(folder);
    nlohmann::json list = nlohmann::json::array();
    for (const auto &row : call.services.store->query(std::string("SELECT ") + kFileColumns +
                                                          " FROM cloud_files WHERE account_ugid = ? AND " + where +
                                                          " ORDER BY created_ms, rowid",
                                                      params))
        list.push_back(fileJson(call.services, row));
    return {{"data", {{"files", list}}}};
}

// The file's bytes with their type; one byte range answered 206. With
// ?preview=pdf, a ready office file's PDF preview.
nlohmann::json proxy(Call &call) {
    const std::string ugid = pathId(call);
    const auto row = fileRow(call, ugid);
    if (!row) throw ApiError(404, "File not found");
    const std::string type = fileTypeOf(asText((*row)[1]), asText((*row)[5]));
    if (call.request.get_param_value("preview") == "pdf") {
        if (!isOffice(type) || transcodeStatus(call.services, asInt((*row)[6])) != "ready")
            throw ApiError(404, "No preview");
        call.replyRaw(previewPdf(asText((*row)[1])), "application/pdf");
        return nullptr;
    }
    auto bytes = call.services.files->read(call.account().ugid, ugid);
    if (!bytes) throw ApiError(404, "File not found");
    std::string mime = asText((*row)[5]);
    if (mime.empty()) mime = "application/octet-stream";
    call.response.set_header("Accept-Ranges", "bytes");
    const std::string range = call.request.get_header_value("Range");
    // Answered here, never again by the library (it would cut the part).
    const_cast<httplib::Request &>(call.request).ranges.clear();
    if (!range.empty()) {
        const auto parsed = parseRange(range, bytes->size());
        if (!parsed) {
            call.response.set_header("Content-Range", "bytes */" + std::to_string(bytes->size()));
            throw ApiError(416, "Range not satisfiable");
        }
        if (*parsed) {
            const ByteRange r = **parsed;
            call.response.set_header("Content-Range", "bytes " + std::to_string(r.from) + "-" + std::to_string(r.to) +
                                                          "/" + std::to_string(bytes->size()));
            call.status = 206;
            call.replyRaw(bytes->substr(r.from, r.to - r.from + 1), mime);
            return nullptr;
        }
    }
    call.replyRaw(std::move(*bytes), mime);
    return nullptr;
}

}  // namespace file_folder_routes

void addFileFolderRoutes(Router &router) {
    router.post("/v1/file-folder", Access::Account, idempotent(file_folder_routes::createFolder));
    router.put("/v1/file-folder/" + file_folder_routes::kId, Access::Account, file_folder_routes::updateFolder);
    router.del("/v1/file-folder/" + file_folder_routes::kId, Access::Account, file_folder_routes::deleteFolder);

    router.get("/v1/file-folder", Access::Account, file_folder_routes::listFolders);
    router.get("/v1/file-folder/files", Access::Account, file_folder_routes::listFiles);
    router.get("/v1/file-folder/storage", Access::Account, [](Call &call) -> nlohmann::json {
        return {{"data",
                 {{"usedBytes", file_folder_routes::usedBytes(call)},
                  {"limitBytes", call.services.options.storageLimitBytes}}}};
    });
    router.get("/v1/file-folder/files/" + file_folder_routes::kId + "/proxy", Access::Account,
               file_folder_routes::proxy);
    router.get("/v1/file-folder/files/" + file_folder_routes::kId + "/content", Access::Account,
               [](Call &call) -> nlohmann::json {
                   const std::string ugid = file_folder_routes::pathId(call);
                   file_folder_routes::requireFile(call, ugid);
                   const auto bytes = call.services.files->read(call.account().ugid, ugid);
                   if (!bytes) throw ApiError(404, "File not found");
                   call.replyRaw(*bytes, "text/plain; charset=utf-8");
                   return nullptr;
               });
    router.get("/v1/file-folder/files/" + file_folder_routes::kId + "/annotations", Access::Account,
               [](Call &call) -> nlohmann::json {
                   const std::string ugid = file_folder_routes::pathId(call);
                   file_folder_routes::requireFile(call, ugid);
                   const auto row = call.services.store->queryOne(
                       "SELECT annotations FROM cloud_files WHERE ugid = ? AND account_ugid = ?",
                       {ugid, call.account().ugid});
                   const std::string stored = row && !isNull((*row)[0]) ? asText((*row)[0]) : "[]";
                   // Sent as stored, so each annotation keeps the order of its keys.
                   call.replyRaw("{\"data\":{\"annotations\":" + stored + "}}", kJsonType);
                   return nullptr;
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
    router.put("/v1/file-folder/files/" + file_folder_routes::kId + "/annotations", Access::Account,
               [](Call &call) -> nlohmann::json {
                   const std::string ugid = file_folder_routes::pathId(call);
                   file_folder_routes::requireFile(call, ugid);
                   const auto &list = call.object().value("annotations", nlohmann::json());
                   if (!list.is_array()) throw ApiError(400, "annotations must be a list");
                   // Kept as sent: the members of each annotation in their order.
                   const auto ordered = nlohmann::ordered_json::parse(call.bodyText, nullptr, false);
                   const std::string text = ordered.is_object() && ordered.contains("annotations")
                                                ? ordered["annotations"].dump()
                                                : list.dump();
                   call.services.store->exec("UPDATE cloud_files SET annotations = ? WHERE ugid = ?", {text, ugid});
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
