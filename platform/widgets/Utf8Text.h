#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Small UTF-8 helpers for text fields: typed text comes from the host and from scripts, so it
// is checked rather than trusted.
class Utf8Text {
public:
    // The length in bytes of the well-formed character at the start of `text` (no overlong
    // forms, no surrogates, nothing above U+10FFFF), or 0 when it is not one.
    static size_t CharLength(std::string_view text);
    // The code point of a character CharLength accepted.
    static char32_t Decode(std::string_view text, size_t length);
    // Characters in well-formed text.
    static size_t Count(std::string_view text);
    // The byte offset where the last character starts (0 for empty text).
    static size_t LastCharStart(std::string_view text);
};

}  // namespace platform
