/*
 * Loads a regular file into memory through a descriptor that closes itself on every return path.
 * The size comes from the opened descriptor, is held against the limit, and sizes the buffer once.
 * A loop then fills that buffer chunk by chunk and lets the caller stop it between chunks.
 */
#include "platform/assets/FileBytes.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    // The source is left with -1, which the destructor skips, so one descriptor is closed once.
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&&) = delete;
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

constexpr std::size_t kChunk = 4u << 20;

}  // namespace

Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::uint64_t maxBytes,
                                                const ReadProgress& progress) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return Failure{"cannot open " + path + ": " + std::strerror(errno)};
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return Failure{"cannot stat " + path + ": " + std::strerror(errno)};
    if (!S_ISREG(info.st_mode)) return Failure{"not a regular file: " + path};
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        return Failure{"file too large: " + path + " has " + std::to_string(size) + " bytes, the limit is " +
                       std::to_string(maxBytes)};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // A read may return fewer bytes than asked, so the position advances by what arrived. An empty
    // file skips the loop and never calls `progress`.
    while (done < bytes.size()) {
        const std::size_t want = std::min(kChunk, bytes.size() - done);
        const ssize_t got = ::read(fd.Get(), bytes.data() + done, want);
        // An interrupted read delivered nothing, so the same range is asked for again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Failure{"read error in " + path + ": " + std::strerror(errno)};
        if (got == 0) return Failure{"file truncated: " + path + " shrank while it was read"};
        done += static_cast<std::size_t>(got);
        if (progress && !progress(done, size)) return Failure{"read of " + path + " cancelled"};
    }
    return bytes;
}

}  // namespace platform
