#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace furnish {

// Standard Base64 (RFC 4648, "+/" and "=" padding), as the cipher utilities' peers write it.
class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);
    // None unless `text` is a whole number of padded four-character groups of the alphabet.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace furnish
