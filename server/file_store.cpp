/*
 * Keeps blobs as files in one directory and their owner, name and size as rows in the files table.
 * New content goes through writeWhole, which renames a finished file into place, and put adds the
 * row after that. The account-facing read, replace and remove first ask info, which matches id and
 * account together, so another account's file looks the same as an unknown one. File and row can't
 * change in one transaction, so the order of steps lets a failure leave a blob without a row,
 * which the two cleanup methods delete.
 */
#include "file_store.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "crypto.h"
#include "store.h"

namespace qserver {

namespace {
constexpr std::size_t kIdBytes = 16;
}

FileStore::FileStore(std::filesystem::path root, Store &store) : _root(std::move(root)), _store(store) {
    std::filesystem::create_directories(_root);
    // Replaces the whole mode, so a directory that already existed with wider access also ends up
    // owner-only.
    std::filesystem::permissions(_root, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

bool FileStore::isValidId(const std::string &id) {
    // Two hex digits per random byte, so 32 characters; uppercase digits are refused because one
    // id must have one spelling.
    if (id.size() != kIdBytes * 2) return false;
    for (const char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::filesystem::path FileStore::pathOf(const std::string &id) const {
    if (!isValidId(id)) throw std::invalid_argument("not a file id");
    return _root / id;
}

std::string FileStore::put(const std::string &accountUgid, const std::string &name, const std::string &bytes,
                           std::int64_t now) {
    const std::string id = crypto::randomHex(kIdBytes);
    // The blob comes before its row: if the insert throws, a blob without a row remains, which
    // removeLeftovers can find.
    writeWhole(pathOf(id), bytes);
    _store.exec("INSERT INTO files (id, account_ugid, name, size, created_at) VALUES (?, ?, ?, ?, ?)",
                {id, accountUgid, name, static_cast<std::int64_t>(bytes.size()), now});
    return id;
}

std::optional<FileStore::Info> FileStore::info(const std::string &accountUgid, const std::string &id) {
    if (!isValidId(id)) return std::nullopt;
    const auto row = _store.queryOne("SELECT id, account_ugid, name, size FROM files WHERE id = ? AND account_ugid = ?",
                                     {id, accountUgid});
    if (!row) return std::nullopt;
    return Info{asText((*row)[0]), asText((*row)[1]), asText((*row)[2]), asInt((*row)[3])};
}

std::optional<std::string> FileStore::read(const std::string &accountUgid, const std::string &id) {
    if (!info(accountUgid, id)) return std::nullopt;
    std::ifstream in(pathOf(id), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void FileStore::writeWhole(const std::filesystem::path &target, const std::string &bytes) const {
    // A name of its own per write, so that two writes of one file never mix.
    const auto partial = _root / (target.filename().string() + "." + crypto::randomHex(4) + ".part");
    try {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        // The mode is narrowed while the file is still empty, before content reaches it.
        std::filesystem::permissions(partial, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered write errors show up at the flush, which must therefore come before the rename
        // replaces the old content.
        if (!out.flush()) throw std::runtime_error("cannot write a stored file");
        out.close();
        std::filesystem::rename(partial, target);
    } catch (...) {
        // The error code overload keeps a failed cleanup from replacing the exception that is
        // passed on.
        std::error_code ec;
        std::filesystem::remove(partial, ec);
        throw;
    }
}

bool FileStore::replace(const std::string &accountUgid, const std::string &id, const std::string &bytes) {
    if (!info(accountUgid, id)) return false;
    // Bytes go first: if the write throws, the old content and the old size both stay.
    writeWhole(pathOf(id), bytes);
    _store.exec("UPDATE files SET size = ? WHERE id = ? AND account_ugid = ?",
                {static_cast<std::int64_t>(bytes.size()), id, accountUgid});
    return true;
}

// Between its rename and its insert put also has a blob without a row, so this must not run while
// files are being written.
void FileStore::removeLeftovers() {
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(_root, ec)) {
        const std::string name = entry.path().filename().string();
        const bool partial = name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
        const bool unrecorded =
            isValidId(name) && !_store.queryOne("SELECT 1 FROM files WHERE id = ?", {name}).has_value();
        if (partial || unrecorded) std::filesystem::remove(entry.path(), ec);
    }
}

void FileStore::removeUnrecorded(const std::vector<std::string> &ids) {
    std::error_code ec;
    for (const std::string &id : ids) {
        // The form is checked first because pathOf throws on a malformed id, which would end the
        // loop early.
        if (!isValidId(id) || _store.queryOne("SELECT 1 FROM files WHERE id = ?", {id})) continue;
        std::filesystem::remove(pathOf(id), ec);
    }
}

bool FileStore::remove(const std::string &accountUgid, const std::string &id) {
    if (!info(accountUgid, id)) return false;
    _store.exec("DELETE FROM files WHERE id = ? AND account_ugid = ?", {id, accountUgid});
    std::error_code ec;
    // The row is already gone, so a failed deletion is ignored and the file stays unreachable
    // through info.
    std::filesystem::remove(pathOf(id), ec);
    return true;
}

}  // namespace qserver
