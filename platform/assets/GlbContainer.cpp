/*
 * Takes a GLB apart into its JSON text and BIN bytes, and writes the two back as one container.
 * Split walks the chunks after the 12-byte header, checking each length before it copies. Join
 * recomputes the lengths and padding, so callers may resize either part in between.
 */
#include "platform/assets/GlbContainer.h"

#include <cstring>

#include "platform/assets/ByteReader.h"

namespace platform {
namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67;
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;
constexpr std::uint32_t kBinChunk = 0x004E4942;

// Bytes missing to the next multiple of 4: 5 gives 3, and 8 gives 0 thanks to the outer modulo.
std::size_t Padding(std::size_t n) {
    return (4 - n % 4) % 4;
}

}  // namespace

Result<GlbContainer> GlbContainer::Split(std::span<const std::uint8_t> glb) {
    ByteReader header(glb);
    std::uint32_t magic = 0, version = 0, length = 0;
    if (!header.ReadU32(magic) || !header.ReadU32(version) || !header.ReadU32(length) || magic != kGlbMagic ||
        length > glb.size() || length < 20)
        return Failure{"not a glTF binary (GLB)"};
    GlbContainer out;
    std::size_t at = 12;
    bool first = true;
    while (at + 8 <= length) {
        std::uint32_t chunkLength = 0, type = 0;
        std::memcpy(&chunkLength, glb.data() + at, 4);
        std::memcpy(&type, glb.data() + at + 4, 4);
        at += 8;
        // Compared by subtraction, since `at` is at most `length` here and adding a huge chunk
        // length could wrap.
        if (chunkLength > length - at) return Failure{"glTF binary truncated inside a chunk"};
        const std::uint8_t* data = glb.data() + at;
        if (first) {
            if (type != kJsonChunk) return Failure{"glTF binary does not start with its JSON chunk"};
            out.json.assign(reinterpret_cast<const char*>(data), chunkLength);
        } else if (type == kBinChunk && !out.hasBin) {
            out.bin.assign(data, data + chunkLength);
            out.hasBin = true;
        }
        // Later BIN chunks and chunks of other types are stepped over, not refused.
        first = false;
        at += chunkLength;
    }
    if (first) return Failure{"glTF binary without a JSON chunk"};
    return out;
}

std::vector<std::uint8_t> GlbContainer::Join() const {
    const std::size_t jsonLength = json.size() + Padding(json.size());
    const std::size_t binLength = bin.size() + Padding(bin.size());
    // With 5 bytes of JSON and 6 of BIN this is 12 + 8 + 8 + 8 + 8 = 44.
    const std::size_t total = 12 + 8 + jsonLength + (hasBin ? 8 + binLength : 0);
    std::vector<std::uint8_t> out;
    out.reserve(total);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    u32(kGlbMagic);
    u32(2);
    u32(std::uint32_t(total));
    u32(std::uint32_t(jsonLength));
    u32(kJsonChunk);
    out.insert(out.end(), json.begin(), json.end());
    // glTF pads JSON with spaces, which keeps the text parseable, and BIN with zeros.
    out.insert(out.end(), Padding(json.size()), ' ');
    if (hasBin) {
        u32(std::uint32_t(binLength));
        u32(kBinChunk);
        out.insert(out.end(), bin.begin(), bin.end());
        out.insert(out.end(), Padding(bin.size()), 0);
    }
    return out;
}

}  // namespace platform
