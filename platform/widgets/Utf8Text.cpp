/*
 * Checks, decodes and steps over UTF-8 by its bit patterns: the lead byte gives the length, and
 * bytes of the form 10xxxxxx continue a character. Only CharLength validates; Decode reads as many
 * bytes as it is told, so CharLength has to accept them first.
 */
#include "platform/widgets/Utf8Text.h"

namespace platform {

size_t Utf8Text::CharLength(std::string_view text) {
    if (text.empty()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    size_t length;
    // The smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Has to come before the loop and Decode, which read up to `length` bytes.
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    char32_t cp = Decode(text, length);
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

char32_t Utf8Text::Decode(std::string_view text, size_t length) {
    auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    switch (length) {
        case 1:
            return byte(0);
        case 2:
            return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3:
            // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
            return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        case 4:
            return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                   (byte(3) & 0x3F);
        default:
            return 0;
    }
}

size_t Utf8Text::Count(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

size_t Utf8Text::LastCharStart(std::string_view text) {
    if (text.empty()) return 0;
    size_t i = text.size() - 1;
    // Backs over continuation bytes: for 61 C3 A9 it begins at offset 2 and stops at 1.
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

}  // namespace platform
