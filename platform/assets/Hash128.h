#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace platform {

// A 128-bit content hash: the first 16 bytes of the SHA-256 of a bundle file. All zero means
// "no hash known", which always counts as changed.
struct Hash128 {
    std::array<std::uint8_t, 16> bytes{};

    bool IsZero() const;
    // 32 lower-case hex digits.
    std::string ToString() const;
    static std::optional<Hash128> Parse(std::string_view hex);

    static Hash128 OfBytes(std::span<const std::uint8_t> data);
    static Result<Hash128> OfFile(const std::string& path);

    friend bool operator==(const Hash128&, const Hash128&) = default;
};

}  // namespace platform
