#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace qserver {

class Store;

namespace calendar_feeds {

// What reading an address gave: the feed's text, or a refusal code
// ("invalid_url", "blocked_address", "unreachable", "not_calendar",
// "too_large") with its message.
struct Read {
    std::string url;
    std::string host;
    std::string name;  // the feed's own name, else the host
    std::string text;
    std::string code;
    std::string message;
};

// The host of an http(s) address, lower case; "" when it is not one.
std::string hostOf(const std::string &url);
// Loopback, private and link-local hosts, by name or address.
bool isBlockedHost(const std::string &host);

// Checks the address and reads the held feed behind it, anew each time. The
// service never fetches an address: only the feeds it holds are served.
Read read(Store &store, const std::string &url);
// A feed the service holds: `file` is read at each add and refresh.
void hold(Store &store, const std::string &url, const std::string &file);
// Stores a new subscription of the account; gives its row.
nlohmann::json insert(Store &store, const std::string &account, const Read &read, const std::string &color);

}  // namespace calendar_feeds
}  // namespace qserver
