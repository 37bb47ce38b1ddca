#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "service/ToolboxError.h"

namespace furnish {

// One ECB pass with PKCS #7 padding over OpenSSL's EVP interface, for the cipher utilities.
class BlockCipher {
public:
    enum class Algorithm { TripleDes2Key, Aes };

    // The key must fit the algorithm: 16 bytes for two-key Triple DES; 16, 24 or 32 for AES.
    static ToolboxResult<std::vector<std::uint8_t>> Encrypt(Algorithm algorithm,
                                                            std::span<const std::uint8_t> key,
                                                            std::span<const std::uint8_t> plain);
    static ToolboxResult<std::vector<std::uint8_t>> Decrypt(Algorithm algorithm,
                                                            std::span<const std::uint8_t> key,
                                                            std::span<const std::uint8_t> cipher);
};

}  // namespace furnish
