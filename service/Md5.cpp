/*
 * Gives a text's MD5 digest as hexadecimal and carries AES cipher text as Base64. Encrypt goes
 * from text to cipher bytes to Base64, and DecryptMd5 takes the same steps backwards; both pass
 * the cipher's error on unchanged.
 */
#include "service/Md5.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "service/Base64.h"
#include "service/BlockCipher.h"
#include "service/DEncrypt.h"
#include "service/TextEncoding.h"

namespace furnish {
namespace {

// Borrows the text's memory without copying, so the span must not outlive the text.
std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string Md5::Md5Sum(std::string_view strToEncrypt) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : DEncrypt::MakeMD5(BytesOf(strToEncrypt))) {
        // High half first, so each byte gives two digits and leading zeros stay: 0x0a becomes
        // "0a".
        out.push_back(Hex[b >> 4]);
        out.push_back(Hex[b & 0x0f]);
    }
    return out;
}

ToolboxResult<std::string> Md5::Encrypt(std::string_view Text, std::string_view sKey) {
    ToolboxResult<std::vector<std::uint8_t>> cipher =
        BlockCipher::Encrypt(BlockCipher::Algorithm::Aes, BytesOf(sKey), BytesOf(Text));
    if (!cipher) return cipher.Error();
    return Base64::Encode(cipher.Value());
}

ToolboxResult<std::string> Md5::DecryptMd5(std::string_view strToEncrypt, std::string_view sKey) {
    std::optional<std::vector<std::uint8_t>> cipher = Base64::Decode(strToEncrypt);
    // Reported as its own kind, so callers can tell damaged Base64 from a failed decryption.
    if (!cipher) return ToolboxError{ToolboxError::Kind::NotBase64, "the cipher text is not Base64"};
    ToolboxResult<std::vector<std::uint8_t>> plain =
        BlockCipher::Decrypt(BlockCipher::Algorithm::Aes, BytesOf(sKey), *cipher);
    if (!plain) return plain.Error();
    return DecodeText(plain.Value(), TextEncoding::UTF8);
}

}  // namespace furnish
