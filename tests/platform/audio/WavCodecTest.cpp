/*
 * Builds WAV files byte by byte in memory and checks what the codec makes of them. The builder
 * appends a header and chunks in the order called, and lets a test state a block size or data
 * length that disagrees with the content. Decoding is covered for the sample formats, for odd or
 * streamed chunks, and for broken input, where a fragment of the error text is matched. A last
 * test encodes a clip to 16 bits and decodes it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/WavCodec.h"

using namespace platform;

namespace {

// A WAV file put together by hand: the header fields as given, then the chunks.
struct WavBuilder {
    std::vector<uint8_t> bytes;
    // Reads exactly four characters, so a shorter name needs padding, as in "fmt " with its
    // trailing space.
    void Tag(const char* t) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(t[i]));
    }
    // WAV numbers are stored low byte first. The casts drop whatever lies above 16 bits.
    void U16(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    // The low half goes first, so 0x01020304 is written as 04 03 02 01.
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Bytes(const std::vector<uint8_t>& b) {
        for (uint8_t v : b)
            bytes.push_back(v);
    }
    // Writes a 16-byte format chunk. A negative blockAlign means it is derived from the other
    // fields: 2 channels of 16 bits give 4 bytes. Passing a value overrides that, either to
    // contradict the header or because the integer division falls short, as with 12 bits, where 12
    // / 8 gives 1.
    void Fmt(uint16_t tag, int channels, uint32_t rate, int bits, int blockAlign = -1) {
        Tag("fmt ");
        U32(16);
        U16(tag);
        U16(static_cast<uint32_t>(channels));
        U32(rate);
        U32(rate * static_cast<uint32_t>(channels * bits / 8));
        U16(static_cast<uint32_t>(blockAlign < 0 ? channels * bits / 8 : blockAlign));
        U16(static_cast<uint32_t>(bits));
    }
    // The claimed length replaces the real one in the chunk header while the body is written
    // unchanged. No pad byte is added after an odd body.
    void Data(const std::vector<uint8_t>& body, std::optional<uint32_t> claimed = std::nullopt) {
        Tag("data");
        U32(claimed.value_or(static_cast<uint32_t>(body.size())));
        Bytes(body);
    }
    static WavBuilder Riff() {
        WavBuilder b;
        b.Tag("RIFF");
        b.U32(0);  // readers do not rely on the RIFF length
        b.Tag("WAVE");
        return b;
    }
};

// Copies the floats in the host's byte order, which matches the file's order on a little-endian
// machine.
std::vector<uint8_t> Float32(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float v : values) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

struct FormatCase {
    const char* what;
    uint16_t tag;
    int channels;
    int bits;
    std::vector<uint8_t> body;
    std::vector<float> expected;
};

TEST(WavCodec, DecodesEachSampleFormat) {
    // Integer samples are divided by half their range. For 8 bits, 0xFF is (255 - 128) / 128. For
    // 16 bits, the bytes 00 40 are 0x4000, or 16384 / 32768 = 0.5. For 24 bits, FF FF FF is -1, or
    // -1 / 8388608.
    const std::vector<FormatCase> cases = {
        {"8-bit unsigned", 1, 1, 8, {0x80, 0xFF, 0x00}, {0.0f, 127 / 128.0f, -1.0f}},
        {"16-bit", 1, 1, 16, {0x00, 0x40, 0x00, 0x80}, {0.5f, -1.0f}},
        {"24-bit", 1, 1, 24, {0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF}, {0.5f, -1 / 8388608.0f}},
        {"32-bit", 1, 1, 32, {0x00, 0x00, 0x00, 0xC0}, {-0.5f}},
        {"float, out of range clipped", 3, 1, 32, Float32({0.25f, 3.0f}), {0.25f, 1.0f}},
        {"16-bit stereo", 1, 2, 16, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
    };
    for (const FormatCase& c : cases) {
        WavBuilder b = WavBuilder::Riff();
        b.Fmt(c.tag, c.channels, 22050, c.bits);
        b.Data(c.body);
        std::string error;
        auto clip = WavCodec::Decode(b.bytes, "clip", error);
        // The assertion stops the test here on failure, because the lines below dereference the
        // clip.
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        EXPECT_EQ(clip->frequency(), 22050) << c.what;
        ASSERT_EQ(clip->data().size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(clip->data()[i], c.expected[i], 1e-6) << c.what << " sample " << i;
    }
}

TEST(WavCodec, SkipsUnknownAndOddChunksAndReadsStreamedLengths) {
    WavBuilder b = WavBuilder::Riff();
    // The chunk states 3 bytes but takes up 4. A reader that ignored the padding would look for
    // the next chunk one byte too early and miss the format.
    b.Tag("LIST");
    b.U32(3);
    b.Bytes({1, 2, 3, 0});  // odd length, padded
    b.Fmt(1, 1, 8000, 16);
    b.Data({0x00, 0x40, 0x00, 0x40, 0x01}, 0xFFFFFFFFu);  // streamed: to the end, partial frame dropped
    std::string error;
    auto clip = WavCodec::Decode(b.bytes, "streamed", error);
    ASSERT_TRUE(clip) << error;
    // Five bytes at two bytes a frame leave two whole frames.
    EXPECT_EQ(clip->samples(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 2 / 8000.0f);
}

TEST(WavCodec, RefusesBrokenFilesWithAReason) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each case starts from a valid RIFF header, and fill appends the chunks that carry the fault.
    auto make = [](auto fill) {
        WavBuilder b = WavBuilder::Riff();
        fill(b);
        return b.bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "no RIFF WAVE header"},
        {"no format", make([](WavBuilder& b) {
             b.Data({0, 0});
         }),
         "before the fmt chunk"},
        {"no data", make([](WavBuilder& b) { b.Fmt(1, 1, 8000, 16); }), "no data chunk"},
        {"compressed", make([](WavBuilder& b) {
             // The block size is given because 4 bits / 8 would come out as 0.
             b.Fmt(2, 1, 8000, 4, 1);
             b.Data({0});
         }),
         "neither PCM nor float"},
        {"12-bit", make([](WavBuilder& b) {
             b.Fmt(1, 1, 8000, 12, 2);
             b.Data({0, 0});
         }),
         "12-bit PCM"},
        {"no channels", make([](WavBuilder& b) {
             b.Fmt(1, 0, 8000, 16, 0);
             b.Data({0, 0});
         }),
         "0 channels"},
        {"rate 0", make([](WavBuilder& b) {
             b.Fmt(1, 1, 0, 16);
             b.Data({0, 0});
         }),
         "sample rate of 0"},
        {"wrong block", make([](WavBuilder& b) {
             // Two channels of 16 bits need 4 bytes a block, but the header says 2.
             b.Fmt(1, 2, 8000, 16, 2);
             b.Data({0, 0});
         }),
         "a block of 2 bytes"},
        {"data past the end", make([](WavBuilder& b) {
             b.Fmt(1, 1, 8000, 16);
             b.Data({0, 0}, 1000);
         }),
         "claims 1000 bytes"},
        {"chunk past the end", make([](WavBuilder& b) {
             b.Tag("LIST");
             b.U32(99);
         }),
         "past the end"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WavCodec::Decode(c.bytes, "x", error)) << c.what;
        // Only a fragment of the message is matched, so its wording may change around the part
        // that names the reason.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(WavCodec, EncodedClipsDecodeToTheSameSamples) {
    std::vector<float> samples;
    for (int i = 0; i < 200; ++i)
        samples.push_back(std::sin(i * 0.1f) * 0.8f);
    // The 200 values are interleaved for two channels, which makes 100 samples per channel. Their
    // peak of 0.8 stays clear of clipping.
    AudioClip clip("tone", 16000, 2, samples);
    std::string error;
    auto back = WavCodec::Decode(WavCodec::Encode16(clip), "tone", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->samples(), 100);
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(back->data()[i], samples[i], 2.0 / 32767);
}

}  // namespace
