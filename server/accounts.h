#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace qserver {

struct Services;
class Store;

struct Identity {
    std::string provider;  // "google" or "apple"
    std::string subject;
    std::string email;
    std::string name;
};

// The account linked to the identity, made on first sign-in; its ugid.
std::string findOrCreateAccount(Store &store, const Identity &identity, std::int64_t now);
// Whether an account is linked to that identity already.
bool hasAccount(Store &store, const std::string &provider, const std::string &subject);
// A new active device of the account; its id (what the token's device_id carries).
std::string registerDevice(Store &store, const std::string &ugid, const std::string &label, std::int64_t now);
// Bearer token for the account on that device.
std::string issueSessionToken(const Services &services, const std::string &ugid, const std::string &deviceId);
// {ugid, email, username, location}
nlohmann::json userInfo(Store &store, const std::string &ugid);

}  // namespace qserver
