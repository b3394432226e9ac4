#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qserver {

class Store;

// Blobs kept under <data dir>/files, named by ids this service makes. A name
// from a request never becomes part of a path: lookups take only ids of the
// exact generated form, anything else is simply unknown.
class FileStore {
public:
    FileStore(std::filesystem::path root, Store &store);

    struct Info {
        std::string id;
        std::string accountUgid;
        std::string name;  // the uploader's name, kept as data only
        std::int64_t size = 0;
    };

    // Stores the bytes for the account; gives the new id.
    std::string put(const std::string &accountUgid, const std::string &name, const std::string &bytes,
                    std::int64_t now);
    // The file's record and content when the id is well-formed, known and
    // owned by the account.
    std::optional<Info> info(const std::string &accountUgid, const std::string &id);
    std::optional<std::string> read(const std::string &accountUgid, const std::string &id);
    // Puts new bytes in place of the file's (whole, or not at all); false
    // when the account has no such file.
    bool replace(const std::string &accountUgid, const std::string &id, const std::string &bytes);
    bool remove(const std::string &accountUgid, const std::string &id);
    // Deletes what an interrupted write left: ".part" files, and blobs
    // without a record.
    void removeLeftovers();
    // Deletes the blobs of these ids that no record names any more (after
    // their records were deleted in a transaction of their own).
    void removeUnrecorded(const std::vector<std::string> &ids);

    static bool isValidId(const std::string &id);

private:
    std::filesystem::path pathOf(const std::string &id) const;
    // Writes the bytes next to `target` and renames them over it.
    void writeWhole(const std::filesystem::path &target, const std::string &bytes) const;

    std::filesystem::path _root;
    Store &_store;
};

}  // namespace qserver
