/*
 * Narrows access to the owner: a folder is created and given its mode outright, while something
 * already there only loses the group's and others' bits.
 */
#include "private_dirs.h"

#include <filesystem>
#include <system_error>

namespace quillory::app_dirs {

bool ensurePrivateDir(const QString &path) {
    if (path.isEmpty()) return false;
    std::error_code ec;
    const std::filesystem::path p = path.toStdString();
    std::filesystem::create_directories(p, ec);
    // Asks the disk, since create_directories() also returns false for a folder that was already
    // there.
    if (!std::filesystem::is_directory(p, ec)) return false;
    std::filesystem::permissions(p, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return true;
}

void makePrivate(const QString &path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p = path.toStdString();
    const fs::file_status status = fs::symlink_status(p, ec);
    if (ec || fs::is_symlink(status) || !fs::exists(status)) return;
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    // 0644 becomes 0600; a mode with none of these bits is left untouched.
    if ((status.permissions() & others) != fs::perms::none) fs::permissions(p, others, fs::perm_options::remove, ec);
}

}  // namespace quillory::app_dirs
