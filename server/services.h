#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "faults.h"
#include "options.h"

namespace qserver {

class Store;
class FileStore;

// What every handler may use: the options, the store, the keys and the clock.
struct Services {
    ServerOptions options;
    std::unique_ptr<Store> store;
    std::unique_ptr<FileStore> files;
    std::string sessionKey;  // signs the bearer tokens
    std::string idpKey;      // signs the development identity provider's id tokens
    std::function<std::string()> baseUrl;
    FaultRules faults;
    // Set when the service ends: long work (a calendar's expansion) stops.
    std::atomic<bool> stopping{false};

    std::int64_t now() const;
    std::int64_t nowMs() const;
};

}  // namespace qserver
