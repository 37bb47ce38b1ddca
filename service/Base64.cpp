/*
 * Converts between bytes and padded base64 text, three bytes to four characters, through a 24-bit
 * group. Decode is strict: a wrong length, a line break or misplaced padding gives nullopt, not a
 * partial result.
 */
#include "service/Base64.h"

namespace furnish {
namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of Alphabet, so the two must change together.
int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes make 2 groups, so 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        // Absent bytes stay zero bits: the single byte 0x4D becomes "TQ==".
        if (left > 1) group |= std::uint32_t(bytes[i + 1]) << 8;
        if (left > 2) group |= bytes[i + 2];
        out.push_back(Alphabet[(group >> 18) & 63]);
        out.push_back(Alphabet[(group >> 12) & 63]);
        out.push_back(left > 1 ? Alphabet[(group >> 6) & 63] : '=');
        out.push_back(left > 2 ? Alphabet[group & 63] : '=');
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
    // Empty text passes and decodes to an empty vector.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            int value = 0;
            if (c == '=') {
                // Padding only at the end, only in the last two places, and never followed by data.
                if (!last || j < 2) return std::nullopt;
                ++padding;
            } else {
                if (padding > 0) return std::nullopt;
                value = ValueOf(c);
                if (value < 0) return std::nullopt;
            }
            // Padding shifts in six zero bits, which keeps the real bytes in their places.
            group = (group << 6) | std::uint32_t(value);
        }
        out.push_back(std::uint8_t(group >> 16));
        // Each "=" stands for one byte less: "TQ==" has two, so only 0x4D comes out.
        if (padding < 2) out.push_back(std::uint8_t(group >> 8));
        if (padding < 1) out.push_back(std::uint8_t(group));
    }
    return out;
}

}  // namespace furnish
