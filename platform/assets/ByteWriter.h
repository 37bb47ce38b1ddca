/*
 * Appends integers, raw bytes and text to one vector, which the caller can inspect on the way and
 * finally move out with Take.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Little-endian appends to a growing byte vector; the counterpart of ByteReader.
class ByteWriter {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v) { Little(v); }
    void U32(std::uint32_t v) { Little(v); }
    void U64(std::uint64_t v) { Little(v); }
    void Bytes(std::span<const std::uint8_t> v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }
    void Text(std::string_view v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }
    // Counts from the start of the buffer: 5 bytes padded to 16 gain 11 zeros, and 16 gain none.
    // The alignment must not be zero.
    void PadTo(std::size_t alignment) {
        while (bytes_.size() % alignment != 0)
            bytes_.push_back(0);
    }

    std::size_t Size() const { return bytes_.size(); }
    std::vector<std::uint8_t>& Buffer() { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    template <class T>
    void Little(T v) {
        // The lowest byte goes first, so 0x1234 is stored as 34 12, the order ReadLittle expects.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
