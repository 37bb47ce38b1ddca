#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace furnish {

// The text encodings a decrypted byte array may be read in. Every result is UTF-8.
enum class TextEncoding {
    UTF8,     // invalid sequences become U+FFFD
    Unicode,  // UTF-16, little-endian; an unpaired surrogate becomes U+FFFD
    ASCII,    // bytes above 0x7F become "?"
};

std::string DecodeText(std::span<const std::uint8_t> bytes, TextEncoding encoding);

}  // namespace furnish
