#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "service/TextEncoding.h"
#include "service/ToolboxError.h"

namespace furnish {

// The app's hashes and ciphers, over OpenSSL.
//
// The Triple DES routines exist to exchange data with peers that use the same format (two-key
// Triple DES, the key being the MD5 of the key text, ECB, PKCS #7, Base64). They are interop
// helpers, not protection: ECB encrypts equal blocks to equal blocks, so patterns of the plain
// text show through, and with the empty default key anybody can decrypt. Nothing the app keeps
// is protected with them.
class DEncrypt {
public:
    // The key the one-argument forms use: empty.
    static inline std::string _defaultKey;

    // What the app sends in place of a password: HMAC-SHA1 of the password's UTF-8 bytes, keyed
    // with the SHA-1 of `key` (the shared key text), as 40 lowercase hexadecimal digits. The same
    // key and password give the same digest everywhere. Empty only if OpenSSL fails.
    static std::string EncryptPassword(std::string_view key, std::string_view password);

    // Base64 of the Triple DES encryption of the text's UTF-8 bytes, with `_defaultKey` or `key`.
    static ToolboxResult<std::string> Encrypt(std::string_view plain);
    static ToolboxResult<std::string> Encrypt(std::string_view plain, std::string_view key);
    // The one-argument form first turns blanks back into "+" (a Base64 text that travelled
    // unescaped in a URL query arrives with its "+" read as blanks) and uses `_defaultKey`.
    static ToolboxResult<std::string> Decrypt(std::string_view base64);
    static ToolboxResult<std::string> Decrypt(std::string_view base64, std::string_view key);
    static ToolboxResult<std::string> Decrypt(std::string_view base64, std::string_view key,
                                              TextEncoding encoding);

    // The byte forms, with the UTF-8 bytes of `_defaultKey` or the given key bytes.
    static ToolboxResult<std::vector<std::uint8_t>> Encrypt(std::span<const std::uint8_t> plain);
    static ToolboxResult<std::vector<std::uint8_t>> Encrypt(std::span<const std::uint8_t> plain,
                                                            std::span<const std::uint8_t> key);
    static ToolboxResult<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> cipher);
    static ToolboxResult<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> cipher,
                                                            std::span<const std::uint8_t> key);

    static std::array<std::uint8_t, 16> MakeMD5(std::span<const std::uint8_t> bytes);
};

}  // namespace furnish
