/*
 * Checks and normalises short texts without keeping any state. A text that fails is reported
 * through the return value, as false, nullopt or 0, and not by an exception.
 */
#include "server/Validation.h"

#include <charconv>

namespace furnish::server {

bool IsPhoneNumber(std::string_view text) {
    if (text.size() != 11 || text[0] != '1') return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::string> NormalisePasswordDigest(std::string_view text) {
    if (text.size() != 40) return std::nullopt;
    std::string out(text);
    for (char& c : out) {
        // Folded before the test below, which therefore only has to know lowercase digits.
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    return out;
}

std::optional<std::size_t> Utf8Length(std::string_view text) {
    std::size_t count = 0;
    // count rises once per character while i jumps over its bytes: "aé" is 1 + 2 bytes and counts
    // as 2.
    for (std::size_t i = 0; i < text.size(); ++count) {
        auto byte = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (byte >= 0x80) {
            if ((byte & 0xE0) == 0xC0) {
                extra = 1;
            } else if ((byte & 0xF0) == 0xE0) {
                extra = 2;
            } else if ((byte & 0xF8) == 0xF0) {
                extra = 3;
            } else {
                return std::nullopt;
            }
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            // The bounds test comes first, so a character cut short at the end is not read past.
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return std::nullopt;
        }
        i += extra + 1;
    }
    return count;
}

std::size_t Utf8CharacterLength(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    auto at = [&](std::size_t k) {
        // Past the end reads as 0, which is no continuation byte, so cut-off characters fail the
        // range tests below.
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    auto tail = [](unsigned byte) { return byte >= 0x80 && byte <= 0xBF; };
    const unsigned lead = at(0);
    const unsigned second = at(1);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return tail(second) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 9F BF would be U+07FF, which fits in two bytes, and ED A0 80 would be the surrogate
        // U+D800.
        const bool secondOk = lead == 0xE0   ? second >= 0xA0 && second <= 0xBF
                              : lead == 0xED ? second >= 0x80 && second <= 0x9F
                                             : tail(second);
        return secondOk && tail(at(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 90 80 80 is U+10000, the first to need four bytes; F4 8F BF BF is U+10FFFF, the last.
        const bool secondOk = lead == 0xF0   ? second >= 0x90 && second <= 0xBF
                              : lead == 0xF4 ? second >= 0x80 && second <= 0x8F
                                             : tail(second);
        return secondOk && tail(at(2)) && tail(at(3)) ? 4 : 0;
    }
    return 0;
}

std::optional<long> ParseCount(std::string_view text, long fallback, long max) {
    if (text.empty()) return fallback;
    long value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" is caught by ptr and an
    // overflow by ec.
    if (ec != std::errc{} || ptr != text.data() + text.size() || value < 1 || value > max)
        return std::nullopt;
    return value;
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    int dots = 0;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        if (c == '.') {
            ++dots;
            ok = true;
        }
        if (!ok) return false;
    }
    // "chair.glb" passes, "a..b" does not.
    return dots <= 1;
}

}  // namespace furnish::server
