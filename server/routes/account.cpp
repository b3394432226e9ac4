// The signed-in account: its name, signing a device out and deleting the
// account with everything it owns.
#include <string>
#include <vector>

#include "file_store.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

// Rows of these tables name the account without a foreign key, so deleting
// the account does not take them along.
constexpr const char *kUnlinkedTables[] = {"ai_usage",         "files",      "cloud_folders", "cloud_files",
                                           "idempotency_keys", "card_images"};

nlohmann::json updateUsername(Call &call) {
    const auto &body = call.object();
    const auto it = body.find("username");
    if (it == body.end() || !it->is_string()) throw ApiError(400, "username must be a text");
    // Empty is allowed: the account then has no name.
    const std::string name = call.optionalString("username", "");
    call.services.store->exec("UPDATE accounts SET username = ? WHERE ugid = ?", {name, call.account().ugid});
    return {{"data", {{"username", name}}}};
}

nlohmann::json signOutDevice(Call &call) {
    const Session &session = call.account();
    call.services.store->exec("UPDATE devices SET active = 0 WHERE device_id = ? AND account_ugid = ?",
                              {session.deviceId, session.ugid});
    return {{"message", "Signed out"}};
}

nlohmann::json deleteAccount(Call &call) {
    Services &s = call.services;
    const std::string ugid = call.account().ugid;
    Store &store = *s.store;
    const std::vector<std::string> blobs = store.transaction([&] {
        std::vector<std::string> ids;
        for (const auto &row : store.query("SELECT id FROM files WHERE account_ugid = ?", {ugid}))
            ids.push_back(asText(row[0]));
        for (const char *table : kUnlinkedTables)
            store.exec(std::string("DELETE FROM ") + table + " WHERE account_ugid = ?", {ugid});
        // Identities, devices, decks and the rest go with it by cascade.
        store.exec("DELETE FROM accounts WHERE ugid = ?", {ugid});
        return ids;
    });
    // The bytes go once no row points at them any more.
    s.files->removeUnrecorded(blobs);
    return {{"message", "Account deleted"}};
}

}  // namespace

void addAccountRoutes(Router &router) {
    router.put("/v1/authentication/user-info", Access::Account, updateUsername);
    router.del("/v1/authentication/user-active-devices", Access::Account, signOutDevice);
    router.del("/v1/authentication/user-account", Access::Account, deleteAccount);
}

}  // namespace qserver
