#include "service/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <limits>

namespace furnish {

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    // EVP_EncodeBlock takes an int length: encode in pieces that are a multiple of 3 bytes long,
    // so that no padding appears inside the text.
    constexpr std::size_t Piece = 3u * 1024u * 1024u;
    static_assert(Piece % 3 == 0 && Piece < std::numeric_limits<int>::max() / 2);
    std::string out;
    out.resize((bytes.size() + 2) / 3 * 4 + 1);  // EVP_EncodeBlock closes with a NUL
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += Piece) {
        const std::size_t size = std::min(Piece, bytes.size() - offset);
        written +=
            static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                     bytes.data() + offset, static_cast<int>(size)));
    }
    out.resize(written);
    return out;
}

}  // namespace furnish
