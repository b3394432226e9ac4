/*
 * Keeps a 32-byte secret in a file. Creating the file is tried first and reading it is the
 * fallback when it exists, so one call serves first and later starts.
 */
#include "keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "crypto.h"

namespace qserver {

namespace {
constexpr std::size_t kKeyBytes = 32;

std::string readKey(const std::filesystem::path &file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot read " + file.string() + ": " + std::strerror(errno));
    struct stat info {};
    // The open descriptor is examined, not the path, so the file checked is the file read. 077
    // covers the group and other bits: 0600 passes, 0640 is refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 077) != 0) {
        ::close(fd);
        throw std::runtime_error(file.string() + " must be a regular file readable only by its owner (mode 0600)");
    }
    std::string key(kKeyBytes, '\0');
    const ssize_t got = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (got != static_cast<ssize_t>(kKeyBytes)) throw std::runtime_error(file.string() + " does not hold a key");
    return key;
}
}  // namespace

std::string loadOrCreateKey(const std::filesystem::path &file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return readKey(file);
        throw std::runtime_error("cannot create " + file.string() + ": " + std::strerror(errno));
    }
    const std::string key = crypto::randomBytes(kKeyBytes);
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        // A partly written file left here would be found by the next start and refused by readKey
        // for its length.
        std::filesystem::remove(file);
        throw std::runtime_error("cannot write " + file.string());
    }
    return key;
}

}  // namespace qserver
