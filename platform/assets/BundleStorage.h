#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace platform {

// The bytes of an open bundle: a vector handed over by the caller, or a read-only mapping of the
// bundle file. Mapping avoids copying the file into fresh memory, which costs more than reading
// it. Bundle files are only ever replaced (written beside and renamed, or deleted and created
// anew), never rewritten in place, so a mapping keeps seeing the file it opened.
class BundleStorage {
public:
    static std::unique_ptr<BundleStorage> FromVector(std::vector<std::uint8_t> bytes);
    // Refuses anything but a regular file, and files larger than maxBytes before mapping them.
    static Result<std::unique_ptr<BundleStorage>> MapFile(const std::string& path, std::uint64_t maxBytes);

    ~BundleStorage();
    BundleStorage(const BundleStorage&) = delete;
    BundleStorage& operator=(const BundleStorage&) = delete;

    std::span<const std::uint8_t> Bytes() const { return bytes_; }

private:
    BundleStorage() = default;

    std::vector<std::uint8_t> vector_;
    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    std::span<const std::uint8_t> bytes_;
};

}  // namespace platform
