#pragma once

#include <string>

namespace qserver {

struct Call;

// The deck a request names, when it is the caller's; else a 404 "Box not
// found!" reply.
std::string requireOwnDeck(Call &call);      // the body's boxUgid
std::string requireOwnPathDeck(Call &call);  // the path's first id

}  // namespace qserver
