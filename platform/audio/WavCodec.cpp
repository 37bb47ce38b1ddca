/*
 * Converts between WAV bytes and clips of float samples. Decode walks the chunks until it meets
 * the data chunk, relying on ReadFormat to have validated the layout before Sample turns each
 * stored value into a float. LoadFile adds the file reading and puts the path in front of decoding
 * errors. In the other direction Encode16 builds a complete 16-bit file in memory, and WriteFile
 * puts it on disk. Failures come back as null or false with a reason in the error string.
 */
#include "platform/audio/WavCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/assets/FileBytes.h"

namespace platform {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 32;
constexpr uint32_t kMaxFrequency = 768000;

// WAV numbers are little-endian; assembling them byte by byte works at any alignment and on any
// host byte order.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Format {
    uint16_t tag = 0;
    int channels = 0;
    uint32_t frequency = 0;
    int bits = 0;
    int blockAlign = 0;
};

// Fills the format from a fmt chunk body and accepts only what Sample can convert, with 1 to 32
// channels and a rate of 1 to 768000. The caller must have checked that size bytes are really
// there. On false the format may be partly filled and must not be used.
bool ReadFormat(const uint8_t* p, uint32_t size, Format& format, std::string& error) {
    if (size < 16) {
        error = "the fmt chunk is " + std::to_string(size) + " bytes, fewer than 16";
        return false;
    }
    format.tag = U16(p);
    format.channels = U16(p + 2);
    format.frequency = U32(p + 4);
    format.blockAlign = U16(p + 12);
    format.bits = U16(p + 14);
    if (format.tag == kFormatExtensible) {
        if (size < 40) {
            error = "the extensible fmt chunk is " + std::to_string(size) + " bytes, fewer than 40";
            return false;
        }
        // The sub-format GUID starts with the plain format tag.
        format.tag = U16(p + 24);
    }
    if (format.tag != kFormatPcm && format.tag != kFormatFloat) {
        error = "format " + std::to_string(format.tag) + " is neither PCM nor float";
        return false;
    }
    if (format.channels < 1 || format.channels > kMaxChannels) {
        error = std::to_string(format.channels) + " channels";
        return false;
    }
    if (format.frequency < 1 || format.frequency > kMaxFrequency) {
        error = "a sample rate of " + std::to_string(format.frequency);
        return false;
    }
    const bool bitsOk = format.tag == kFormatFloat ? format.bits == 32
                                                   : (format.bits == 8 || format.bits == 16 ||
                                                      format.bits == 24 || format.bits == 32);
    if (!bitsOk) {
        error = std::to_string(format.bits) + "-bit " + (format.tag == kFormatFloat ? "float" : "PCM");
        return false;
    }
    // Decode divides by the block size and steps through samples by their width, so the two must
    // agree: 16-bit stereo needs 2 * 2 = 4 bytes. This also rules out a zero divisor and samples
    // padded to wider containers.
    if (format.blockAlign != format.channels * (format.bits / 8)) {
        error = "a block of " + std::to_string(format.blockAlign) + " bytes for " +
                std::to_string(format.channels) + " channels of " + std::to_string(format.bits) + " bits";
        return false;
    }
    return true;
}

// Reads one sample from format.bits / 8 bytes and scales integers by the size of their negative
// range, so the lowest value becomes exactly -1 and the highest falls just short of 1.
float Sample(const uint8_t* p, const Format& format) {
    if (format.tag == kFormatFloat) {
        uint32_t bits = U32(p);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // NaN and infinities become silence, so that they cannot spread through a mix.
        return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
    switch (format.bits) {
        case 8:
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(U16(p)) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the shift back down carries the
            // sign along. Bytes 00 00 80 become 0x80000000, then -8388608, which is -1.
            int32_t v =
                static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                     static_cast<uint32_t>(p[2]) << 24) >>
                8;
            return v / 8388608.0f;
        }
        default:
            return static_cast<float>(static_cast<int32_t>(U32(p)) / 2147483648.0);
    }
}

}  // namespace

std::shared_ptr<const AudioClip> WavCodec::Decode(std::span<const uint8_t> bytes, std::string name,
                                                  std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "not a WAV file we can read: " + why;
        return nullptr;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("no RIFF WAVE header");
    Format format;
    bool haveFormat = false;
    size_t at = 12;
    // Eight bytes are the tag and length of a chunk; fewer at the end are ignored.
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        uint32_t size = U32(chunk + 4);
        size_t bodyAt = at + 8;
        size_t left = bytes.size() - bodyAt;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return fail("the data chunk comes before the fmt chunk");
            size_t length = size;
            if (size == 0 || size == 0xFFFFFFFFu) {
                length = left;
            } else if (length > left) {
                return fail("the data chunk claims " + std::to_string(size) + " bytes, the file holds " +
                            std::to_string(left));
            }
            // Rounds down, so an incomplete frame at the end is dropped: 10 bytes of 16-bit stereo
            // give 2 frames.
            size_t frames = length / static_cast<size_t>(format.blockAlign);
            std::vector<float> data(frames * static_cast<size_t>(format.channels));
            const int width = format.bits / 8;
            const uint8_t* p = bytes.data() + bodyAt;
            for (size_t i = 0; i < data.size(); ++i, p += width)
                data[i] = Sample(p, format);
            return std::make_shared<AudioClip>(std::move(name), static_cast<int>(format.frequency),
                                               format.channels, std::move(data));
        }
        // Checked before the fmt body is read, and it keeps the position from moving beyond the
        // file by more than the padding byte.
        if (size > left) return fail("a chunk claims " + std::to_string(size) + " bytes past the end");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::string why;
            if (!ReadFormat(bytes.data() + bodyAt, size, format, why)) return fail(why);
            haveFormat = true;
        }
        // A chunk body of 5 bytes at offset 20 puts the next chunk at 26, not 25.
        at = bodyAt + size + (size & 1u);  // chunks are padded to an even length
    }
    return fail(haveFormat ? "no data chunk" : "no fmt chunk");
}

std::shared_ptr<const AudioClip> WavCodec::LoadFile(const std::string& path, std::string name,
                                                    std::string& error) {
    constexpr std::uint64_t kMaxBytes = 256ull << 20;
    auto bytes = ReadFileBytes(path, kMaxBytes);
    if (!bytes) {
        error = bytes.Error();
        return nullptr;
    }
    auto clip = Decode(bytes.Value(), std::move(name), error);
    if (!clip) error = path + ": " + error;
    return clip;
}

// Writes a 44-byte header followed by the samples, in the clip's own interleaved order.
std::vector<uint8_t> WavCodec::Encode16(const AudioClip& clip) {
    const auto& data = clip.data();
    const uint32_t dataBytes = static_cast<uint32_t>(data.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    auto put = [&out](const char* tag) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(tag[i]));
    };
    auto u16 = [&out](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const uint32_t channels = static_cast<uint32_t>(clip.channels());
    const uint32_t rate = static_cast<uint32_t>(clip.frequency());
    put("RIFF");
    // The RIFF length leaves out the first 8 bytes: 44 - 8 = 36, plus the samples.
    u32(36 + dataBytes);
    put("WAVE");
    put("fmt ");
    u32(16);
    u16(kFormatPcm);
    u16(channels);
    u32(rate);
    // Bytes per second, then bytes per frame, both at 2 bytes a sample.
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    put("data");
    u32(dataBytes);
    for (float s : data) {
        // Scaling by 32767 keeps +1 within 16 bits: 0.5 gives 16383.5 and rounds to 16384. Decode
        // divides by 32768, so a full-scale sample comes back slightly lower.
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

bool WavCodec::WriteFile(const std::string& path, const AudioClip& clip, std::string& error) {
    std::vector<uint8_t> bytes = Encode16(clip);
    std::string temporary = path + ".part";
    {
        // The stream lives in its own block so that the file is closed before it is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing pushes buffered bytes out, so this one test covers a failed open, write or
        // flush; path itself is untouched in that case.
        if (!out.flush()) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) {
        error = "cannot rename " + temporary + " to " + path + ": " + code.message();
        return false;
    }
    return true;
}

}  // namespace platform
