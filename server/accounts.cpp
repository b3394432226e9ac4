/*
 * Keeps accounts, their sign-in identities and their devices in the store. A provider and subject
 * pair leads to an account's ugid; that ugid is what registerDevice files a device under, and ugid
 * and device id together go into the session token.
 */
#include "accounts.h"

#include "crypto.h"
#include "jwt.h"
#include "services.h"
#include "store.h"

namespace qserver {

bool hasAccount(Store &store, const std::string &provider, const std::string &subject) {
    return store.queryOne("SELECT 1 FROM identities WHERE provider = ? AND subject = ?", {provider, subject})
        .has_value();
}

std::string findOrCreateAccount(Store &store, const Identity &identity, std::int64_t now) {
    return store.transaction([&] {
        // A known identity returns here, so the stored email and name stay as first written even
        // if the identity now carries others.
        if (const auto row = store.queryOne("SELECT account_ugid FROM identities WHERE provider = ? AND subject = ?",
                                            {identity.provider, identity.subject}))
            return asText((*row)[0]);
        const std::string ugid = crypto::randomHex(12);
        store.exec("INSERT INTO accounts (ugid, email, username, created_at) VALUES (?, ?, ?, ?)",
                   {ugid, identity.email, identity.name, now});
        store.exec("INSERT INTO identities (provider, subject, account_ugid) VALUES (?, ?, ?)",
                   {identity.provider, identity.subject, ugid});
        return ugid;
    });
}

std::string registerDevice(Store &store, const std::string &ugid, const std::string &label, std::int64_t now) {
    const std::string deviceId = crypto::randomHex(16);
    // The label is cut at 200 bytes, not characters.
    store.exec("INSERT INTO devices (device_id, account_ugid, label, created_at) VALUES (?, ?, ?, ?)",
               {deviceId, ugid, label.substr(0, 200), now});
    return deviceId;
}

std::string issueSessionToken(const Services &services, const std::string &ugid, const std::string &deviceId) {
    const std::int64_t now = services.now();
    // Both times come from one clock reading: with a lifetime of 3600, iat 1000 gives exp 4600.
    const nlohmann::json claims = {
        {"ugid", ugid}, {"device_id", deviceId}, {"iat", now}, {"exp", now + services.options.tokenLifetimeSeconds}};
    return jwt::sign(claims, services.sessionKey);
}

nlohmann::json userInfo(Store &store, const std::string &ugid) {
    const auto row = store.queryOne("SELECT ugid, email, username, location FROM accounts WHERE ugid = ?", {ugid});
    // An unknown ugid gives JSON null, not an empty object.
    if (!row) return nullptr;
    return {{"ugid", asText((*row)[0])},
            {"email", asText((*row)[1])},
            {"username", asText((*row)[2])},
            {"location", asText((*row)[3])}};
}

}  // namespace qserver
