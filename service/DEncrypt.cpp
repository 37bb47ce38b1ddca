/*
 * Wraps Triple DES and a keyed password digest for text and byte callers. The text forms of
 * Encrypt and Decrypt add Base64 around the byte forms, which hash the key with MakeMD5 and hand
 * over to BlockCipher; an error from the cipher is passed on to the caller. EncryptPassword stands
 * apart: it uses OpenSSL's digest and MAC calls directly and reports failure by a log line and an
 * empty string.
 */
#include "service/DEncrypt.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <array>
#include <memory>

#include "platform/engine/Debug.h"
#include "service/Base64.h"
#include "service/BlockCipher.h"

namespace furnish {
namespace {

// One deleter with two overloads serves both handle types, so an early return frees whatever has
// been made.
struct MacDeleter {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};
using MacHandle = std::unique_ptr<EVP_MAC, MacDeleter>;
using MacContextHandle = std::unique_ptr<EVP_MAC_CTX, MacDeleter>;

// The high four bits come first: the byte 0xA7 becomes "a7".
std::string LowerHex(const unsigned char* bytes, size_t size) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(Hex[bytes[i] >> 4]);
        out.push_back(Hex[bytes[i] & 0x0f]);
    }
    return out;
}

std::string Failed(const char* step) {
    platform::Debug::LogError(std::string("password digest: OpenSSL failed in ") + step);
    return {};
}

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

constexpr BlockCipher::Algorithm TripleDes = BlockCipher::Algorithm::TripleDes2Key;

}  // namespace

// MD5 gives 16 bytes whatever the input's length, which is the key size two-key Triple DES
// requires, so key text of any length fits.
std::array<std::uint8_t, 16> DEncrypt::MakeMD5(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 16> hash{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), hash.data(), &size, EVP_md5(), nullptr) != 1 ||
        size != hash.size())
        Failed("MD5");
    return hash;
}

ToolboxResult<std::vector<std::uint8_t>> DEncrypt::Encrypt(std::span<const std::uint8_t> plain,
                                                           std::span<const std::uint8_t> key) {
    return BlockCipher::Encrypt(TripleDes, MakeMD5(key), plain);
}

ToolboxResult<std::vector<std::uint8_t>> DEncrypt::Decrypt(std::span<const std::uint8_t> cipher,
                                                           std::span<const std::uint8_t> key) {
    return BlockCipher::Decrypt(TripleDes, MakeMD5(key), cipher);
}

ToolboxResult<std::vector<std::uint8_t>> DEncrypt::Encrypt(std::span<const std::uint8_t> plain) {
    // _defaultKey is a mutable static read at each call, so changing it affects later calls.
    return Encrypt(plain, BytesOf(_defaultKey));
}

ToolboxResult<std::vector<std::uint8_t>> DEncrypt::Decrypt(std::span<const std::uint8_t> cipher) {
    return Decrypt(cipher, BytesOf(_defaultKey));
}

ToolboxResult<std::string> DEncrypt::Encrypt(std::string_view plain, std::string_view key) {
    // Passing spans selects the byte overload; string views here would call this function again.
    ToolboxResult<std::vector<std::uint8_t>> cipher = Encrypt(BytesOf(plain), BytesOf(key));
    if (!cipher) return cipher.Error();
    return Base64::Encode(cipher.Value());
}

ToolboxResult<std::string> DEncrypt::Encrypt(std::string_view plain) {
    return Encrypt(plain, _defaultKey);
}

ToolboxResult<std::string> DEncrypt::Decrypt(std::string_view base64, std::string_view key,
                                             TextEncoding encoding) {
    // Undoes the steps of Encrypt in reverse: Base64, cipher, then text. The encoding applies only
    // to the plain bytes, not to the key.
    std::optional<std::vector<std::uint8_t>> cipher = Base64::Decode(base64);
    if (!cipher) return ToolboxError{ToolboxError::Kind::NotBase64, "the cipher text is not Base64"};
    ToolboxResult<std::vector<std::uint8_t>> plain = Decrypt(*cipher, BytesOf(key));
    if (!plain) return plain.Error();
    return DecodeText(plain.Value(), encoding);
}

ToolboxResult<std::string> DEncrypt::Decrypt(std::string_view base64, std::string_view key) {
    return Decrypt(base64, key, TextEncoding::UTF8);
}

ToolboxResult<std::string> DEncrypt::Decrypt(std::string_view base64) {
    // "aB c" becomes "aB+c". A blank is not in the Base64 alphabet, so the exchange cannot alter
    // valid text. The copy is needed because a string_view cannot be written through.
    std::string restored(base64);
    for (char& c : restored)
        if (c == ' ') c = '+';
    return Decrypt(restored, _defaultKey, TextEncoding::UTF8);
}

std::string DEncrypt::EncryptPassword(std::string_view key, std::string_view password) {
    // The key text is hashed first, so the MAC key is 20 bytes at any key length.
    std::array<unsigned char, 20> keyHash{};
    unsigned int keyHashSize = 0;
    if (EVP_Digest(key.data(), key.size(), keyHash.data(), &keyHashSize, EVP_sha1(), nullptr) != 1 ||
        keyHashSize != keyHash.size())
        return Failed("SHA-1");

    MacHandle mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac) return Failed("EVP_MAC_fetch");
    MacContextHandle context(EVP_MAC_CTX_new(mac.get()));
    if (!context) return Failed("EVP_MAC_CTX_new");
    // A writable array, because OSSL_PARAM takes a char*. It must live until EVP_MAC_init has read
    // it; the size 0 makes OpenSSL measure the string.
    char digestName[] = "SHA1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                           OSSL_PARAM_construct_end()};
    std::array<unsigned char, 20> digest{};
    size_t digestSize = 0;
    if (EVP_MAC_init(context.get(), keyHash.data(), keyHash.size(), params) != 1 ||
        EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(password.data()),
                       password.size()) != 1 ||
        EVP_MAC_final(context.get(), digest.data(), &digestSize, digest.size()) != 1 ||
        digestSize != digest.size())
        return Failed("HMAC-SHA1");
    return LowerHex(digest.data(), digest.size());
}

}  // namespace furnish
