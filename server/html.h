#pragma once

#include <string>

namespace qserver::html {

// Text made safe for element content and quoted attribute values.
std::string escape(const std::string &text);
// A small complete page around `body` (already markup).
std::string page(const std::string &title, const std::string &body);

}  // namespace qserver::html
