#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace furnish::server {

// Mainland mobile numbers: 11 digits starting with 1.
bool IsPhoneNumber(std::string_view text);
// The app's password digest: 40 hex digits. Returns it in lowercase, or nullopt.
std::optional<std::string> NormalisePasswordDigest(std::string_view text);
// Number of Unicode code points, or nullopt if text is not valid UTF-8.
std::optional<std::size_t> Utf8Length(std::string_view text);
// Length of the well-formed UTF-8 character starting at text[i] (1 to 4), or 0 where the bytes
// there are not one (overlong forms, surrogates, beyond U+10FFFF, cut short, a stray continuation
// byte, past the end).
std::size_t Utf8CharacterLength(std::string_view text, std::size_t i);
// A positive decimal integer no larger than max; the empty text gives fallback.
std::optional<long> ParseCount(std::string_view text, long fallback, long max);
// Names of stored files: letters, digits, "-", "_" and one "." not at the start.
bool IsSafeFileName(std::string_view name);

}  // namespace furnish::server
