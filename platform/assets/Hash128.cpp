/*
 * Computes 128-bit content hashes by cutting a SHA-256 digest to its first 16 bytes, and converts
 * them to and from hex text. OfBytes hashes memory in one call and OfFile streams a file in
 * chunks; both end in Truncate, so equal content gives equal hashes by either route.
 */
#include "platform/assets/Hash128.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace platform {
namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

// The digest must hold at least 16 bytes; SHA-256 supplies 32.
Hash128 Truncate(const unsigned char* digest) {
    Hash128 hash;
    std::memcpy(hash.bytes.data(), digest, hash.bytes.size());
    return hash;
}

}  // namespace

bool Hash128::IsZero() const {
    for (auto b : bytes)
        if (b != 0) return false;
    return true;
}

std::string Hash128::ToString() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (auto b : bytes) {
        // The high half goes first, so byte 0x3f becomes "3f", the order Parse expects.
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

// Takes exactly 32 digits in either case, without prefix or spaces; one bad character rejects the
// whole text.
std::optional<Hash128> Hash128::Parse(std::string_view hex) {
    if (hex.size() != 32) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Hash128 hash;
    for (std::size_t i = 0; i < 16; ++i) {
        const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        hash.bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return hash;
}

Hash128 Hash128::OfBytes(std::span<const std::uint8_t> data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    return Truncate(digest);
}

Result<Hash128> Hash128::OfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure{"cannot open " + path + ": " + std::strerror(errno)};
    DigestContext ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        return Failure{"SHA-256 is not available"};
    }
    std::vector<char> chunk(1 << 20);
    // The last, short read puts the stream in a failed state but still reports its bytes through
    // gcount, so they are hashed before the loop ends.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = in.gcount();
        if (got > 0) EVP_DigestUpdate(ctx.get(), chunk.data(), static_cast<std::size_t>(got));
    }
    // Reaching the end of the file also sets failbit, so bad() is what singles out a real read
    // error.
    if (in.bad()) return Failure{"read error in " + path};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    return Truncate(digest);
}

}  // namespace platform
