#pragma once

#include <string_view>

namespace qserver {

// Whether `host` is a literal loopback address (127.0.0.0/8 as a full
// dotted quad, ::1) or the name localhost. Names that merely start like one
// ("127.0.0.1.example", "localhost.example") are not.
bool isLoopbackHost(std::string_view host);

// Whether a Host header names this service on a loopback address: such a
// host, "[::1]" for the IPv6 one, each with an optional port. Anything else
// is refused, so a web page whose name resolves to 127.0.0.1 cannot talk to
// the service.
bool isLoopbackHostHeader(std::string_view header);

}  // namespace qserver
