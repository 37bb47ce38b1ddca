#include "platform/assets/PictureScreen.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

bool IsPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::memcmp(b.data(), kSignature, 8) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

bool PngChunksFit(std::span<const std::uint8_t> b) {
    std::size_t at = 8;
    while (at + 12 <= b.size()) {
        const std::uint64_t length = std::uint64_t(b[at]) << 24 | std::uint64_t(b[at + 1]) << 16 |
                                     std::uint64_t(b[at + 2]) << 8 | b[at + 3];
        if (length > b.size() - at - 12) return false;
        if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0) return true;
        at += 12 + std::size_t(length);
    }
    return true;
}

// One DHT segment's tables, read as the decoder reads them: `b` runs from the segment's first
// table to the end of the file and `length` is what the segment declares. Each table is a
// class/slot byte, sixteen counts and as many codes as the counts add up to, at most 256. The
// decoder reads a table's counts even where they run past the segment (and zeros past the end of
// the file), so they are counted here the same way; a segment that does not end where its last
// table does the decoder refuses itself.
bool HuffmanTablesFit(std::span<const std::uint8_t> b, std::size_t length) {
    std::size_t at = 0;
    while (at < length) {
        std::size_t codes = 0;
        for (std::size_t i = at + 1; i <= at + 16 && i < b.size(); ++i)
            codes += b[i];
        if (codes > 256) return false;
        at += 17 + codes;
    }
    return true;
}

// Walks the JPEG's markers as the decoder reads them: bytes between segments that are no marker
// are stepped over one by one, and so is the entropy-coded data after each start of scan, where
// 0xFF 0x00 is a data byte and 0xFF 0xD0-0xD7 a restart (a progressive file defines further
// tables between its scans).
bool JpegTablesFit(std::span<const std::uint8_t> b) {
    std::size_t at = 2;
    bool inScan = false;
    while (at < b.size()) {
        if (b[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < b.size() && b[at] == 0xFF)  // fill bytes
            ++at;
        if (at >= b.size()) return true;
        const std::uint8_t marker = b[at++];
        const bool restart = marker >= 0xD0 && marker <= 0xD7;
        if (inScan && (marker == 0x00 || restart)) continue;
        inScan = false;
        if (marker == 0xD9) return true;                                              // end of image
        if (marker == 0x00 || marker == 0x01 || restart || marker == 0xD8) continue;  // no length
        if (at + 2 > b.size()) return true;
        const std::size_t length = std::size_t(b[at]) << 8 | b[at + 1];
        if (length < 2) return true;  // the decoder refuses it
        if (marker == 0xC4 && !HuffmanTablesFit(b.subspan(at + 2), length - 2)) return false;
        at += std::min(length, b.size() - at);
        if (marker == 0xDA) inScan = true;
    }
    return true;
}

}  // namespace

Status ScreenPicture(std::span<const std::uint8_t> bytes) {
    if (IsPng(bytes) && !PngChunksFit(bytes))
        return Failure{"picture decode: a PNG chunk claims more bytes than the file holds"};
    if (IsJpeg(bytes) && !JpegTablesFit(bytes))
        return Failure{"picture decode: a JPEG Huffman table lists more codes than it may hold"};
    return Done{};
}

}  // namespace platform
