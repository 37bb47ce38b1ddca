#pragma once

#include <string>
#include <string_view>

namespace furnish {

// The app's hashes and ciphers, over OpenSSL.
class DEncrypt {
public:
    // What the app sends in place of a password: HMAC-SHA1 of the password's UTF-8 bytes, keyed
    // with the SHA-1 of `key` (the shared key text), as 40 lowercase hexadecimal digits. The same
    // key and password give the same digest everywhere. Empty only if OpenSSL fails.
    static std::string EncryptPassword(std::string_view key, std::string_view password);
};

}  // namespace furnish
