/*
 * Decides from the text alone, without a name lookup, whether a host means this machine. The Host
 * header check first takes off brackets and port, then applies the same rules as the check of a
 * bare host.
 */
#include "loopback.h"

#include <arpa/inet.h>

#include <cctype>
#include <string>

namespace qserver {

namespace {

bool isPort(std::string_view text) {
    // Five digits reach at most 99999, so the sum cannot overflow before the range test; 65536 is
    // refused there.
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 65535;
}

bool isLocalhost(std::string_view host) {
    constexpr std::string_view kName = "localhost";
    if (host.size() != kName.size()) return false;
    // The lengths are equal here, so both indexes stay in range. The cast is needed because
    // tolower is undefined for negative char values.
    for (std::size_t i = 0; i < host.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(host[i])) != kName[i]) return false;
    return true;
}

bool isLoopbackQuad(std::string_view host) {
    // inet_pton takes only the full dotted-decimal form: no shortened
    // quads, no octal or hex parts, no leading zeros.
    if (host.size() > 15) return false;
    // inet_pton needs a terminated string, which a view does not promise.
    const std::string text(host);
    unsigned char bytes[4];
    return ::inet_pton(AF_INET, text.c_str(), bytes) == 1 && bytes[0] == 127;
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
    return isLocalhost(host) || host == "::1" || isLoopbackQuad(host);
}

bool isLoopbackHostHeader(std::string_view header) {
    std::string_view host = header;
    std::string_view port;
    bool hasPort = false;
    // "[::1]:8787" gives host ::1 and port 8787. An unbracketed "::1" is cut at its first colon,
    // leaving an empty host, and is refused.
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            hasPort = true;
            port = rest.substr(1);
        }
        host = host.substr(1, close - 1);
        if (host != "::1") return false;
    } else {
        if (const auto colon = host.find(':'); colon != std::string_view::npos) {
            hasPort = true;
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
        }
        if (!isLocalhost(host) && !isLoopbackQuad(host)) return false;
    }
    // hasPort is kept apart from the text so that "localhost:" is refused for its empty port while
    // "localhost" passes.
    return !hasPort || isPort(port);
}

}  // namespace qserver
