/*
 * Encrypts and decrypts whole buffers in ECB mode through OpenSSL. Both public calls go through
 * Run, which has CipherFor match the key size to a cipher before OpenSSL sees the key. Failures
 * come back as ToolboxError values, and no state is kept between calls.
 */
#include "service/BlockCipher.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace furnish {
namespace {

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

ToolboxError Error(ToolboxError::Kind kind, std::string message) {
    return ToolboxError{kind, std::move(message)};
}

// OpenSSL's init call takes the key as a bare pointer and reads as many bytes as the cipher wants,
// so the size has to be settled here; a short key would be read past its end.
ToolboxResult<const EVP_CIPHER*> CipherFor(BlockCipher::Algorithm algorithm, std::size_t keySize) {
    if (algorithm == BlockCipher::Algorithm::TripleDes2Key) {
        if (keySize != 16)
            return Error(ToolboxError::Kind::WrongKeySize,
                         "two-key Triple DES needs a 16-byte key, not " + std::to_string(keySize));
        return EVP_des_ede_ecb();
    }
    switch (keySize) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return Error(ToolboxError::Kind::WrongKeySize,
                         "an AES key is 16, 24 or 32 bytes, not " + std::to_string(keySize));
    }
}

ToolboxResult<std::vector<std::uint8_t>> Run(BlockCipher::Algorithm algorithm,
                                             std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> input, bool encrypt) {
    ToolboxResult<const EVP_CIPHER*> cipher = CipherFor(algorithm, key.size());
    if (!cipher) return cipher.Error();
    const int blockSize = EVP_CIPHER_get_block_size(cipher.Value());
    // Padding adds at least one byte, so padded cipher text is not empty and fills whole blocks: 8
    // bytes each for Triple DES, 16 for AES. 24 bytes pass for Triple DES but not for AES.
    if (!encrypt && (input.empty() || input.size() % std::size_t(blockSize) != 0))
        return Error(ToolboxError::Kind::WrongLength, "the cipher text is " + std::to_string(input.size()) +
                                                          " bytes, not a whole number of " +
                                                          std::to_string(blockSize) + "-byte blocks");
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    // The IV is null because ECB uses none.
    if (!context ||
        EVP_CipherInit_ex2(context.get(), cipher.Value(), key.data(), nullptr, encrypt ? 1 : 0, nullptr) != 1)
        return Error(ToolboxError::Kind::Backend, "OpenSSL could not set up the cipher");
    // Padding can add a full block: 16 bytes of AES plain text become 32.
    std::vector<std::uint8_t> out(input.size() + std::size_t(blockSize));
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &written, input.data(), int(input.size())) != 1)
        return Error(ToolboxError::Kind::Backend, "OpenSSL failed in the cipher");
    // Final writes after what Update wrote. When decrypting, it checks and strips the padding of
    // the block Update held back, so a wrong key can show only here.
    if (EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1)
        return Error(ToolboxError::Kind::BadPadding,
                     "the padding is invalid: a wrong key, or the cipher text was changed");
    // 13 plain bytes under AES make 16 in a 29-byte buffer; the spare room is cut off.
    out.resize(std::size_t(written + last));
    return out;
}

}  // namespace

ToolboxResult<std::vector<std::uint8_t>> BlockCipher::Encrypt(Algorithm algorithm,
                                                              std::span<const std::uint8_t> key,
                                                              std::span<const std::uint8_t> plain) {
    return Run(algorithm, key, plain, true);
}

ToolboxResult<std::vector<std::uint8_t>> BlockCipher::Decrypt(Algorithm algorithm,
                                                              std::span<const std::uint8_t> key,
                                                              std::span<const std::uint8_t> cipher) {
    return Run(algorithm, key, cipher, false);
}

}  // namespace furnish
