#include "platform/assets/PictureCodec.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "tests/platform/assets/AssetTestSupport.h"

using platform::Picture;
using platform::PictureCodec;

namespace {

std::vector<std::uint8_t> Jpeg(const Picture& p, int quality) {
    std::vector<std::uint8_t> out;
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &out, p.width, p.height, p.channels, p.pixels.data(), quality);
    return out;
}

Picture Solid(int w, int h, std::array<std::uint8_t, 3> rgb) {
    Picture p;
    p.width = w;
    p.height = h;
    p.channels = 3;
    for (int i = 0; i < w * h; ++i)
        p.pixels.insert(p.pixels.end(), rgb.begin(), rgb.end());
    return p;
}

}  // namespace

TEST(PictureCodec, PngRoundTripKeepsEveryPixel) {
    for (int channels : {3, 4}) {
        const Picture original = assettest::Gradient(37, 21, channels);
        auto png = PictureCodec::EncodePng(original);
        ASSERT_TRUE(png) << png.Error();
        auto decoded = PictureCodec::Decode(png.Value(), channels);
        ASSERT_TRUE(decoded) << decoded.Error();
        EXPECT_EQ(decoded->width, 37);
        EXPECT_EQ(decoded->height, 21);
        EXPECT_EQ(decoded->pixels, original.pixels) << channels << " channels";
    }
}

TEST(PictureCodec, DecodeConvertsChannelCount) {
    auto png = PictureCodec::EncodePng(assettest::Gradient(4, 4, 3));
    auto rgba = PictureCodec::Decode(png.Value(), 4);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->channels, 4);
    EXPECT_EQ(rgba->pixels[3], 255);  // opaque alpha added
    EXPECT_FALSE(PictureCodec::Decode(png.Value(), 2));
}

TEST(PictureCodec, JpegDecodesCloseToTheOriginalTopRowFirst) {
    // Top half red, bottom half blue: a decoder that flipped rows would swap them.
    Picture p = Solid(16, 16, {220, 30, 30});
    for (int i = 16 * 8 * 3; i < int(p.pixels.size()); i += 3) {
        p.pixels[i] = 30;
        p.pixels[i + 2] = 220;
    }
    auto decoded = PictureCodec::Decode(Jpeg(p, 95), 3);
    ASSERT_TRUE(decoded) << decoded.Error();
    ASSERT_EQ(decoded->width, 16);
    auto at = [&](int x, int y, int c) { return int(decoded->pixels[(y * 16 + x) * 3 + c]); };
    EXPECT_NEAR(at(8, 2, 0), 220, 12);
    EXPECT_NEAR(at(8, 2, 2), 30, 12);
    EXPECT_NEAR(at(8, 13, 0), 30, 12);
    EXPECT_NEAR(at(8, 13, 2), 220, 12);
}

TEST(PictureCodec, RefusesPicturesOverThePixelBudgetBeforeDecoding) {
    auto png = PictureCodec::EncodePng(assettest::Gradient(64, 64, 3)).Value();
    auto small = PictureCodec::Decode(png, 4, 64 * 64 - 1);
    ASSERT_FALSE(small);
    EXPECT_NE(small.Error().find("exceeds the budget"), std::string::npos) << small.Error();

    // The same few bytes claiming 5000 x 5000 and 65536 x 65536 pixels (IHDR width and height,
    // big-endian at 16 and 20).
    for (auto [size, text] : {std::pair{0x1388u, "5000 x 5000"}, std::pair{0x10000u, "65536 x 65536"}}) {
        for (int offset : {16, 20})
            for (int i = 0; i < 4; ++i)
                png[offset + i] = std::uint8_t(size >> (24 - 8 * i));
        auto huge = PictureCodec::Decode(png);
        ASSERT_FALSE(huge);
        EXPECT_NE(huge.Error().find(text), std::string::npos) << huge.Error();
    }
}

TEST(PictureCodec, RefusesWhatIsNotAWholePngOrJpeg) {
    const auto png = PictureCodec::EncodePng(assettest::Gradient(32, 32, 4)).Value();
    const auto bmpLike = std::vector<std::uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        bmpLike,
        std::vector<std::uint8_t>(png.begin(), png.begin() + 8),               // signature only
        std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2),  // cut in the data
    };
    for (const auto& bytes : cases) {
        auto r = PictureCodec::Decode(bytes);
        EXPECT_FALSE(r) << bytes.size() << " bytes";
        EXPECT_FALSE(r.Error().empty());
    }
}

// A small file whose image data chunk claims 2 GB (the fuzzer found one that made the decoder
// reserve 2 GB for a 4 x 4 picture) is refused before any of it is decoded.
TEST(PictureCodec, RefusesAChunkLongerThanTheFile) {
    auto png = PictureCodec::EncodePng(assettest::Gradient(4, 4, 3)).Value();
    // The first chunk after the header (IHDR, 25 bytes from offset 8) is the image data.
    const std::size_t idat = 8 + 25;
    ASSERT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    png[idat] = 0x7F, png[idat + 1] = 0xFF, png[idat + 2] = 0xFF, png[idat + 3] = 0xF0;
    auto r = PictureCodec::Decode(png);
    ASSERT_FALSE(r);
    EXPECT_NE(r.Error().find("chunk claims more bytes"), std::string::npos) << r.Error();
}

// A JPEG Huffman table listing more than 256 codes (the fuzzer found files whose tables made
// the packaged decoder write past its 256-entry tables) is refused before any of it is decoded,
// whole, cut short after the table's counts, or with counts that run on past their segment (the
// decoder reads them all the same); a sound JPEG's tables pass.
TEST(PictureCodec, RefusesAJpegHuffmanTableOfMoreThan256Codes) {
    const auto jpeg = Jpeg(Solid(16, 16, {90, 120, 200}), 90);
    ASSERT_TRUE(PictureCodec::Decode(jpeg, 3));
    std::size_t dht = 2;
    while (dht + 1 < jpeg.size() && !(jpeg[dht] == 0xFF && jpeg[dht + 1] == 0xC4))
        ++dht;
    ASSERT_LT(dht + 21, jpeg.size()) << "the encoder writes Huffman tables";
    auto hostile = jpeg;
    hostile[dht + 5 + 14] = 200;  // counts of the 15- and 16-bit codes of the segment's first table
    hostile[dht + 5 + 15] = 200;
    const std::vector<std::uint8_t> cut(hostile.begin(), hostile.begin() + std::ptrdiff_t(dht + 21));
    // A segment declaring 6 bytes whose table's counts, read on past it, add up to 617.
    const std::vector<std::uint8_t> pastTheSegment = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x08, 0x00, 0,
                                                      0,    0,    0,    0,    0xC8, 0xC8, 0xFF, 0xD9};
    for (const auto& bytes : {hostile, cut, pastTheSegment}) {
        auto r = PictureCodec::Decode(bytes, 3);
        ASSERT_FALSE(r) << bytes.size() << " bytes";
        EXPECT_NE(r.Error().find("Huffman table"), std::string::npos) << r.Error();
    }
}

TEST(PictureCodec, ResizeAveragesAndKeepsSolidColours) {
    auto half = PictureCodec::Resize(Solid(8, 6, {10, 120, 250}), 4, 3);
    ASSERT_TRUE(half) << half.Error();
    EXPECT_EQ(half->width, 4);
    EXPECT_EQ(half->height, 3);
    for (std::size_t i = 0; i < half->pixels.size(); i += 3) {
        EXPECT_NEAR(half->pixels[i], 10, 1);
        EXPECT_NEAR(half->pixels[i + 1], 120, 1);
        EXPECT_NEAR(half->pixels[i + 2], 250, 1);
    }
    // A left-black, right-white picture stays dark on the left and light on the right.
    Picture split = Solid(8, 2, {0, 0, 0});
    for (int y = 0; y < 2; ++y)
        for (int x = 4; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                split.pixels[(y * 8 + x) * 3 + c] = 255;
    auto up = PictureCodec::Resize(split, 16, 4);
    ASSERT_TRUE(up);
    EXPECT_LT(up->pixels[0], 10);
    EXPECT_GT(up->pixels[(16 - 1) * 3], 245);

    EXPECT_FALSE(PictureCodec::Resize(split, 0, 4));
    Picture broken = split;
    broken.pixels.pop_back();
    EXPECT_FALSE(PictureCodec::Resize(broken, 4, 4));
    EXPECT_FALSE(PictureCodec::EncodePng(broken));
}
