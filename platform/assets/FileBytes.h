#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace platform {

// Called after each chunk with the bytes read so far and the file size; returning false stops
// the read.
using ReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Reads a whole regular file, refusing one larger than maxBytes before reading anything.
Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::uint64_t maxBytes,
                                                const ReadProgress& progress = {});

}  // namespace platform
