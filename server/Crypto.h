#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace furnish::server {

using Bytes = std::vector<unsigned char>;

// Thin, exception-free helpers over OpenSSL 3 EVP.
Bytes RandomBytes(std::size_t count);
std::string RandomDigits(std::size_t count);
std::string RandomHex(std::size_t byteCount);

std::string Base64Encode(const unsigned char* data, std::size_t size);
inline std::string Base64Encode(const Bytes& bytes) {
    return Base64Encode(bytes.data(), bytes.size());
}
// Standard alphabet with padding; white space, a wrong length or a stray character give nullopt.
std::optional<Bytes> Base64Decode(std::string_view text);

std::string Sha256Hex(std::string_view text);
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// The digest the app sends in place of a password: HMAC-SHA1 of the password, keyed with the
// SHA-1 of the shared key text, as 40 lowercase hex digits.
std::string PasswordDigest(std::string_view keyText, std::string_view password);

// Slow salted storage form of a password digest: "pbkdf2-sha256$<iterations>$<salt>$<hash>".
std::string HashPassword(std::string_view secret, int iterations);
bool VerifyPassword(std::string_view secret, std::string_view stored);

}  // namespace furnish::server
