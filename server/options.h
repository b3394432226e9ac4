#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifndef QUILLORY_SERVER_VERSION
#define QUILLORY_SERVER_VERSION "0.0.0"
#endif

namespace qserver {

// AI-usage limits per account, in quota units; 0 leaves that period unlimited.
struct AiLimits {
    std::int64_t daily = 50;
    std::int64_t weekly = 200;
    std::int64_t monthly = 500;
};

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;  // 0 picks a free port
    std::string dataDir;
    // Lifetime of the session tokens it issues.
    std::int64_t tokenLifetimeSeconds = 30 * 24 * 3600;
    // Client ids of the development identity provider: the desktop app's own
    // (its id tokens are what the mobile Google exchange accepts) and the web
    // sign-in's.
    std::string googleClientId = "quillory-desktop.dev";
    std::string webClientId = "quillory-web.dev";
    AiLimits ai;
    // What GET /v1/version reports.
    std::string releaseVersion = QUILLORY_SERVER_VERSION;
    std::vector<std::string> releaseMessages;
    // Accounts with folders, decks and cards to put in place at start.
    std::string seedFile;
    // Where every request is written as one JSON line; empty writes none.
    std::string requestLogFile;
    // Seconds since the epoch; empty means the system clock. Tests move time.
    std::function<std::int64_t()> clock;
};

}  // namespace qserver
