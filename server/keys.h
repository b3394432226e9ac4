#pragma once

#include <filesystem>
#include <string>

namespace qserver {

// Reads the secret key in `file`, or makes a new random one there (mode
// 0600, created exclusively) on first start. Refuses a key file that others
// may read. There is no built-in key.
std::string loadOrCreateKey(const std::filesystem::path &file);

}  // namespace qserver
