#pragma once

#include <string>
#include <string_view>

#include "service/ToolboxError.h"

namespace furnish {

// An MD5 text digest and AES helpers for peers that speak this format (AES in ECB mode with
// PKCS #7 padding, the key being the key text's UTF-8 bytes, Base64 cipher text). Like
// DEncrypt's Triple DES these are for interop only: ECB leaks patterns of the plain text, and the
// app keeps no secret with them.
class Md5 {
public:
    // 32 lowercase hexadecimal digits of the MD5 of the text's UTF-8 bytes.
    static std::string Md5Sum(std::string_view strToEncrypt);
    // `sKey` must be 16, 24 or 32 bytes of UTF-8 (AES-128, -192 or -256).
    static ToolboxResult<std::string> Encrypt(std::string_view Text, std::string_view sKey);
    static ToolboxResult<std::string> DecryptMd5(std::string_view strToEncrypt, std::string_view sKey);
};

}  // namespace furnish
