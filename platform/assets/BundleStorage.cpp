/*
 * Keeps the bytes of a bundle alive behind one span, whether they sit in a vector or in a mapped
 * file. MapFile opens the file, checks its type and size, and maps it last, returning a Failure if
 * a step goes wrong. The destructor undoes the mapping.
 */
#include "platform/assets/BundleStorage.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::unique_ptr<BundleStorage> BundleStorage::FromVector(std::vector<std::uint8_t> bytes) {
    std::unique_ptr<BundleStorage> storage(new BundleStorage());
    storage->vector_ = std::move(bytes);
    // The span is taken after the move, so it refers to the vector in its final place.
    storage->bytes_ = storage->vector_;
    return storage;
}

Result<std::unique_ptr<BundleStorage>> BundleStorage::MapFile(const std::string& path,
                                                              std::uint64_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure{"cannot open " + path + ": " + std::strerror(errno)};
    // Closes the descriptor on every way out, success included; a mapping stays valid after its
    // descriptor is closed.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asking the open descriptor, not the path, makes sure the type and size belong to the file
    // that gets mapped.
    if (::fstat(fd, &info) != 0) return Failure{"cannot stat " + path + ": " + std::strerror(errno)};
    if (!S_ISREG(info.st_mode)) return Failure{"not a regular file: " + path};
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        return Failure{"file too large: " + path + " has " + std::to_string(size) + " bytes, the limit is " +
                       std::to_string(maxBytes)};
    }
    std::unique_ptr<BundleStorage> storage(new BundleStorage());
    if (size == 0) return storage;  // nothing to map; the reader reports the missing header
    void* mapping =
        ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapping == MAP_FAILED) return Failure{"cannot map " + path + ": " + std::strerror(errno)};
    storage->mapping_ = mapping;
    storage->mappingSize_ = static_cast<std::size_t>(size);
    storage->bytes_ = std::span(static_cast<const std::uint8_t*>(mapping), storage->mappingSize_);
    return storage;
}

BundleStorage::~BundleStorage() {
    // Null for vector storage and for an empty file, where there is nothing to unmap.
    if (mapping_) ::munmap(mapping_, mappingSize_);
}

}  // namespace platform
