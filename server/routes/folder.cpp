// Deck folders of an account, and moving a deck between them.
#include <httplib.h>

#include "crypto.h"
#include "decks.h"
#include "quota.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace folder_routes {

const std::string kSegment = "([^/]{1,200})";

std::string requireOwnFolder(Call &call, const std::string &folderUgid) {
    if (!call.services.store->queryOne("SELECT 1 FROM deck_folders WHERE folder_ugid = ? AND account_ugid = ?",
                                       {folderUgid, call.account().ugid}))
        throw ApiError(404, "Folder not found");
    return folderUgid;
}

// A colour as "#" and six or eight hex digits.
std::string requireColor(const Call &call) {
    const auto &o = call.object();
    const auto it = o.find("folderColor");
    if (it == o.end() || it->is_null()) return "#6366f1";
    const std::string text = it->is_string() ? it->get<std::string>() : std::string();
    const bool hex =
        text.size() > 1 && text[0] == '#' && text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex || (text.size() != 7 && text.size() != 9)) throw ApiError(400, "Missing or invalid field: folderColor");
    return text;
}

}  // namespace folder_routes

void addFolderRoutes(Router &router) {
    router.get("/v1/folder", Access::Account, [](Call &call) -> nlohmann::json {
        nlohmann::json folders = nlohmann::json::array();
        for (const auto &row : call.services.store->query(
                 "SELECT f.folder_ugid, f.folder_name, f.folder_color, f.time_created, "
                 "(SELECT COUNT(*) FROM decks d WHERE d.folder_ugid = f.folder_ugid AND d.archived = 0) "
                 "FROM deck_folders f WHERE f.account_ugid = ? ORDER BY f.time_created, f.rowid",
                 {call.account().ugid}))
            folders.push_back({{"folder_ugid", asText(row[0])},
                               {"folder_name", asText(row[1])},
                               {"folder_color", asText(row[2])},
                               {"time_created", asText(row[3])},
                               {"boxes_count", asInt(row[4])}});
        return {{"data", {{"folders", folders}}}};
    });
    router.post("/v1/folder", Access::Account, idempotent([](Call &call) -> nlohmann::json {
                    const std::string name = call.requireString("folderName");
                    const std::string color = folder_routes::requireColor(call);
                    const std::string ugid = crypto::randomHex(12);
                    call.services.store->exec(
                        "INSERT INTO deck_folders (folder_ugid, account_ugid, folder_name, folder_color, time_created) "
                        "VALUES (?, "
                        "?, ?, ?, ?)",
                        {ugid, call.account().ugid, name, color, isoUtc(call.services.now())});
                    return {{"message", "Folder created successfully"},
                            {"data", {{"folder_ugid", ugid}, {"folder_name", name}, {"folder_color", color}}}};
                }));
    router.put("/v1/folder/" + folder_routes::kSegment, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = folder_routes::requireOwnFolder(call, call.request.matches[1].str());
        const std::string name = call.requireString("folderName");
        const std::string color = folder_routes::requireColor(call);
        call.services.store->exec("UPDATE deck_folders SET folder_name = ?, folder_color = ? WHERE folder_ugid = ?",
                                  {name, color, ugid});
        return {{"message", "Folder updated successfully"}};
    });
    router.del("/v1/folder/" + folder_routes::kSegment, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string ugid = folder_routes::requireOwnFolder(call, call.request.matches[1].str());
        Services &s = call.services;
        s.store->transaction([&] {
            for (const auto &row : s.store->query("SELECT box_ugid FROM decks WHERE folder_ugid = ?", {ugid})) {
                s.store->exec("UPDATE decks SET folder_ugid = NULL WHERE box_ugid = ?", {row[0]});
                decks::touch(s, asText(row[0]));
            }
            s.store->exec("DELETE FROM deck_folders WHERE folder_ugid = ?", {ugid});
        });
        return {{"message", "Folder deleted successfully"}};
    });
    router.put("/v1/folder/box/" + folder_routes::kSegment + "/move", Access::Account,
               [](Call &call) -> nlohmann::json {
                   const std::string boxUgid = call.request.matches[1].str();
                   if (!decks::owns(*call.services.store, call.account().ugid, boxUgid))
                       throw ApiError(404, "Box not found!");
                   const auto &body = call.object();
                   const auto it = body.find("folderUgid");
                   Value target = nullptr;
                   if (it != body.end() && !it->is_null()) {
                       if (!it->is_string()) throw ApiError(400, "Missing or invalid field: folderUgid");
                       target = folder_routes::requireOwnFolder(call, it->get<std::string>());
                   }
                   call.services.store->exec("UPDATE decks SET folder_ugid = ? WHERE box_ugid = ?", {target, boxUgid});
                   decks::touch(call.services, boxUgid);
                   return {{"message", "Box moved successfully"}};
               });
}

}  // namespace qserver
