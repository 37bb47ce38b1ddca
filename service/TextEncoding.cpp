/*
 * Turns a byte array in one of three encodings into UTF-8 text. DecodeText walks the bytes by the
 * chosen encoding; the UTF-8 and UTF-16 paths hand each code point to Append, which writes the
 * multi-byte sequences. Malformed input does not fail the call but leaves U+FFFD or a question
 * mark in the text.
 */
#include "service/TextEncoding.h"

namespace furnish {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Checks nothing itself: callers must put Replacement in place of surrogates and of values above
// 0x10FFFF.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// One UTF-8 sequence starting at bytes[i]; advances i past it (one byte for an invalid one).
char32_t NextUtf8(std::span<const std::uint8_t> bytes, std::size_t& i) {
    const std::uint8_t lead = bytes[i++];
    if (lead < 0x80) return lead;
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 1, c = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 2, c = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 3, c = lead & 0x07, minimum = 0x10000;
    else
        return Replacement;
    // Reading ahead on j leaves i just past the lead byte when the sequence proves bad, so a valid
    // character after it is kept: E2 41 gives U+FFFD, then "A".
    std::size_t j = i;
    for (int k = 0; k < length; ++k, ++j) {
        if (j >= bytes.size() || (bytes[j] & 0xC0) != 0x80) return Replacement;
        c = (c << 6) | (bytes[j] & 0x3F);
    }
    // Refuses overlong forms too: C0 80 decodes to 0, below its minimum of 0x80.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Replacement;
    i = j;
    return c;
}

}  // namespace

std::string DecodeText(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
    std::string out;
    out.reserve(bytes.size());
    switch (encoding) {
        case TextEncoding::UTF8:
            for (std::size_t i = 0; i < bytes.size();)
                Append(out, NextUtf8(bytes, i));
            break;
        case TextEncoding::ASCII:
            for (std::uint8_t b : bytes)
                out.push_back(b < 0x80 ? char(b) : '?');
            break;
        case TextEncoding::Unicode: {
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                char32_t unit = bytes[i] | (char32_t(bytes[i + 1]) << 8);
                if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
                    const char32_t low = bytes[i + 2] | (char32_t(bytes[i + 3]) << 8);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2
                        // skips the low unit, the loop's own step the high one.
                        Append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                        i += 2;
                        continue;
                    }
                }
                Append(out, unit >= 0xD800 && unit <= 0xDFFF ? Replacement : unit);
            }
            // The loop stops short of an odd last byte, which is marked here rather than dropped.
            if (bytes.size() % 2 != 0) Append(out, Replacement);
            break;
        }
    }
    return out;
}

}  // namespace furnish
