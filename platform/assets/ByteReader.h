/*
 * Steps a position through bytes owned by someone else. The integer reads share ReadLittle, and
 * ReadText is built on ReadBytes. Spans and text handed out are views of the same memory, so that
 * memory must outlive them.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// Little-endian reads from a byte range that never go past its end: every read either succeeds
// whole or returns false and leaves the position unchanged.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

    bool ReadU8(std::uint8_t& out) { return ReadLittle(out); }
    bool ReadU16(std::uint16_t& out) { return ReadLittle(out); }
    bool ReadU32(std::uint32_t& out) { return ReadLittle(out); }
    bool ReadU64(std::uint64_t& out) { return ReadLittle(out); }

    bool ReadBytes(std::size_t count, std::span<const std::uint8_t>& out) {
        // Comparing with what is left avoids the sum pos_ + count, which could wrap for a huge
        // count.
        if (count > Remaining()) return false;
        out = bytes_.subspan(pos_, count);
        pos_ += count;
        return true;
    }

    bool ReadText(std::size_t count, std::string_view& out) {
        std::span<const std::uint8_t> raw;
        if (!ReadBytes(count, raw)) return false;
        out = std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size());
        return true;
    }

private:
    template <class T>
    bool ReadLittle(T& out) {
        if (sizeof(T) > Remaining()) return false;
        T value = 0;
        // Shifting makes the result independent of the host's byte order and alignment: the bytes
        // 34 12 give 0x1234.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<T>(bytes_[pos_ + i]) << (8 * i);
        out = value;
        pos_ += sizeof(T);
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    // Never larger than bytes_.size(), so the subtraction in Remaining cannot wrap.
    std::size_t pos_ = 0;
};

}  // namespace platform
