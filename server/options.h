#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "faults.h"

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

// How long one connection may take over each step before it is closed.
struct ConnectionLimits {
    // The request line and headers, from their first byte.
    std::chrono::milliseconds headers{10'000};
    // The body, from the end of the headers.
    std::chrono::milliseconds body{120'000};
    // Any single wait for more bytes from the client, or for room to send.
    std::chrono::milliseconds idle{5'000};
    // An idle kept-alive connection.
    std::chrono::milliseconds keepAlive{1'000};
    // Connections served at once; more wait in the listen queue.
    std::size_t workers = 32;
    int backlog = 128;
};

// The largest request bodies read, by kind. Everything is read into memory,
// so these bound what one request can cost.
struct BodyLimits {
    std::size_t json = 1u * 1024 * 1024;
    std::size_t upload = 64u * 1024 * 1024;
};

// How the stand-in builds notes' study guides.
struct NoteOptions {
    // From the first attach to the finished guide.
    std::int64_t delayMs = 8000;
    // PDFs with more pages are refused.
    std::int64_t maxPages = 300;
    // A note whose title holds this text ends in "error" (empty: none does).
    std::string failText;
    // Files over this many MB are refused.
    std::int64_t maxFileMb = 40;
};

// What one account's todos may hold and cost.
struct TodoLimits {
    // The stored text of the live todos and lists together.
    std::size_t accountBytes = 2u * 1024 * 1024;
    // Tombstones kept per account; the oldest go first.
    std::int64_t tombstones = 5000;
    // Whole-set replies built at once for one account; more get 429.
    int readersPerAccount = 2;
};

// What expanding one calendar reply may cost; over it, the feed gives its
// events so far and is marked "parse_timeout".
struct FeedBudget {
    // Rule steps per calendar.
    std::int64_t steps = 200'000;
    std::chrono::milliseconds perCalendar{250};
    std::chrono::milliseconds perRequest{700};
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
    // Card picture requests of POST /v1/card/ai fail as too slow.
    bool aiImageSlow = false;
    // The image proxy answers {"data": "<base64>"} instead of the bytes.
    bool imageProxyBase64 = false;
    // What GET /v1/version reports.
    std::string releaseVersion = QUILLORY_SERVER_VERSION;
    std::vector<std::string> releaseMessages;
    // How many outside calendars an account may subscribe to.
    int maxCalendarSubscriptions = 10;
    FeedBudget feeds;
    TodoLimits todos;
    NoteOptions notes;
    // Accounts with folders, decks and cards to put in place at start.
    std::string seedFile;
    // Where every request is written as one JSON line; empty writes none.
    std::string requestLogFile;
    // Seconds since the epoch; empty means the system clock. Tests move time.
    std::function<std::int64_t()> clock;
    // Milliseconds since the epoch for the timer service's stamps; empty
    // follows `clock` (its seconds × 1000) or the system clock.
    std::function<std::int64_t()> clockMs;
    ConnectionLimits connection;
    BodyLimits bodies;
    // The weekly review's AI: a refused request over the monthly quota
    // carries only `resets_at`; each answer is held this long first.
    bool reviewBareLimit = false;
    std::int64_t reviewAiDelayMs = 0;
    // Called while an answer is held (after the delay), so that a test can
    // keep one in the making for as long as it needs.
    std::function<void()> reviewAiHold;
    // The cloud's storage quota per account.
    std::int64_t storageLimitBytes = 5LL * 1024 * 1024 * 1024;
    // How long a video or office file's conversion stays "processing".
    std::int64_t transcodeMs = 0;
    // Failures shown on purpose (see FaultRule); tests may also change them
    // while the service runs, through Services::faults.
    std::vector<FaultRule> failures;
    // The copy of a library deck waits this long inside its transaction after
    // half of the cards (a test kills the service there); 0 waits not.
    std::int64_t libraryCopyPauseMs = 0;
};

}  // namespace qserver
