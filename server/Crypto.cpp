/*
 * Wraps OpenSSL to draw random tokens, turn bytes into hex or Base64, and hash and compare
 * secrets. A password passes two stages: PasswordDigest makes a keyed hex digest, and HashPassword
 * stretches the secret it is given with a fresh salt into one storable string, which
 * VerifyPassword takes apart and recomputes. A failed random draw or a failed hash while storing
 * throws, while malformed text gives nullopt or false.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>

namespace furnish::server {
namespace {

std::string ToHex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: 0xA7 gives index 10, then 7, so "a7".
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0x0F]);
    }
    return out;
}

constexpr int kHashBytes = 32;

}  // namespace

Bytes RandomBytes(std::size_t count) {
    Bytes bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
        // Without a working random source no token can be trusted; stopping is the only safe choice.
        throw std::runtime_error("RAND_bytes failed");
    }
    return bytes;
}

std::string RandomDigits(std::size_t count) {
    std::string digits;
    while (digits.size() < count) {
        for (unsigned char b : RandomBytes(count)) {
            // Bytes 250 to 255 are dropped because 256 is no multiple of 10: keeping them would
            // favour the digits 0 to 5. The outer loop draws another batch when too few bytes
            // survive.
            if (b < 250 && digits.size() < count) digits.push_back(static_cast<char>('0' + b % 10));
        }
    }
    return digits;
}

std::string RandomHex(std::size_t byteCount) {
    Bytes bytes = RandomBytes(byteCount);
    return ToHex(bytes.data(), bytes.size());
}

std::string Base64Encode(const unsigned char* data, std::size_t size) {
    // Every started group of 3 bytes takes 4 characters: 16 bytes give 4 * (18 / 3) = 24.
    // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    if (size == 0) return out;
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return Bytes{};
    // Checked here because EVP_DecodeBlock itself tolerates white space around the text.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                     c == '/';
        // '=' may stand last, or second to last if another follows: "QQ==" passes, "QQ=Q" and
        // "Q===" do not.
        bool padding = c == '=' && i >= text.size() - 2 && (i == text.size() - 1 || text.back() == '=');
        if (!alpha && !padding) return std::nullopt;
    }
    Bytes out(text.size() / 4 * 3);
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (written < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding characters as decoded zero bytes.
    std::size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    // For 24 characters ending in "==", 18 bytes are reported and 16 kept.
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return ToHex(digest, length);
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same count from both sides, so the lengths must agree first; only
    // the contents are compared in constant time.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string PasswordDigest(std::string_view keyText, std::string_view password) {
    unsigned char key[EVP_MAX_MD_SIZE];
    unsigned int keyLength = 0;
    // The HMAC key is the raw 20-byte SHA-1, not its hex form.
    EVP_Digest(keyText.data(), keyText.size(), key, &keyLength, EVP_sha1(), nullptr);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    HMAC(EVP_sha1(), key, static_cast<int>(keyLength),
         reinterpret_cast<const unsigned char*>(password.data()), password.size(), mac, &macLength);
    return ToHex(mac, macLength);
}

namespace {

// `out` must have room for kHashBytes.
bool Pbkdf2(std::string_view secret, const Bytes& salt, int iterations, unsigned char* out) {
    return PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes, out) == 1;
}

}  // namespace

std::string HashPassword(std::string_view secret, int iterations) {
    // A new salt each time makes two hashes of one secret differ, so they can be checked only
    // through VerifyPassword.
    Bytes salt = RandomBytes(16);
    unsigned char hash[kHashBytes];
    if (!Pbkdf2(secret, salt, iterations, hash)) throw std::runtime_error("PBKDF2 failed");
    // '$' is not in the Base64 alphabet, so the fields split unambiguously. The iteration count
    // travels along, so hashes made with another count still verify.
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + Base64Encode(salt) + "$" +
           Base64Encode(hash, kHashBytes);
}

bool VerifyPassword(std::string_view secret, std::string_view stored) {
    constexpr std::string_view kPrefix = "pbkdf2-sha256$";
    if (stored.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view rest = stored.substr(kPrefix.size());
    std::size_t first = rest.find('$');
    // A missing first '$' carries npos into `second`, so the one test below covers both
    // separators.
    std::size_t second = first == std::string_view::npos ? first : rest.find('$', first + 1);
    if (second == std::string_view::npos) return false;
    int iterations = 0;
    auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + first, iterations);
    // The number must fill its whole field: "1000x" stops early at 'x' and is refused, as are
    // overflow and counts below 1.
    if (ec != std::errc{} || ptr != rest.data() + first || iterations < 1) return false;
    auto salt = Base64Decode(rest.substr(first + 1, second - first - 1));
    if (!salt) return false;
    unsigned char hash[kHashBytes];
    if (!Pbkdf2(secret, *salt, iterations, hash)) return false;
    // The Base64 texts are compared, so the stored hash needs no decoding; one of another length
    // fails at once.
    return ConstantTimeEquals(Base64Encode(hash, kHashBytes), rest.substr(second + 1));
}

}  // namespace furnish::server
