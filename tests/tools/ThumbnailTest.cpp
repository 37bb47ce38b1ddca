#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/assets/GltfCompressor.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/render/Primitives.h"
#include "tools/FurnitureGenerator.h"
#include "tools/ModelThumbnail.h"

using furnish::tools::FurnitureGenerator;
using furnish::tools::FurnitureSpec;
using furnish::tools::ModelThumbnail;

namespace {

platform::ModelAsset Generated(const FurnitureSpec& spec) {
    auto model = FurnitureGenerator::Build(spec);
    EXPECT_TRUE(model) << model.Error();
    auto glb = platform::GltfModelWriter::WriteBinary(model.Value());
    EXPECT_TRUE(glb);
    auto asset = platform::GltfModelReader::ReadBinary(glb.Value(), spec.code);
    EXPECT_TRUE(asset) << asset.Error();
    return std::move(asset.Value());
}

struct Silhouette {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    double share = 0;  // of all pixels
};

// Pixels that differ from the background (the model and its shadow).
Silhouette Find(const platform::Picture& picture) {
    const int background[3] = {0xF7, 0xF5, 0xF2};
    Silhouette s;
    long covered = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = &picture.pixels[(std::size_t(y) * picture.width + x) * picture.channels];
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(p[c] - background[c]) > 6;
            if (!differs) continue;
            ++covered;
            s.left = std::min(s.left, x), s.right = std::max(s.right, x);
            s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y);
        }
    }
    s.share = double(covered) / (double(picture.width) * picture.height);
    return s;
}

}  // namespace

// Wide, tall, flat and boxy models: each is framed whole, fills a fair share of the picture, and
// sits on the catalogue's background.
TEST(Thumbnail, ModelsAreFramedWholeOnTheCatalogueBackground) {
    std::string error;
    auto thumbnails = ModelThumbnail::Create(error);
    if (!thumbnails) GTEST_SKIP() << error;
    const FurnitureSpec specs[] = {
        {"sofa", "", "sofa", "北欧", "#8A9BA8", {3.2f, 0.9f, 1.0f}},
        {"lamp", "", "lamp", "日式", "#F3E9D2", {0.3f, 1.7f, 0.3f}},
        {"rug", "", "rug", "圆形", "#9C8F80", {2.0f, 0.015f, 1.4f}},
        {"wardrobe", "", "wardrobe", "现代", "#2F2F2F", {1.6f, 2.2f, 0.6f}},
    };
    for (const FurnitureSpec& spec : specs) {
        SCOPED_TRACE(spec.code);
        auto picture = thumbnails->Render(Generated(spec));
        ASSERT_TRUE(picture) << picture.Error();
        ASSERT_EQ(picture->width, ModelThumbnail::DefaultWidth);
        ASSERT_EQ(picture->height, ModelThumbnail::DefaultHeight);
        ASSERT_GE(picture->channels, 3);
        const std::uint8_t* corner = picture->pixels.data();
        EXPECT_EQ((int(corner[0]) << 16) | (int(corner[1]) << 8) | corner[2],
                  int(ModelThumbnail::BackgroundRgb));

        const Silhouette s = Find(picture.Value());
        ASSERT_GE(s.right, 0) << "nothing drawn";
        EXPECT_GT(s.left, 4);
        EXPECT_GT(s.top, 4);
        EXPECT_LT(s.right, picture->width - 5);
        EXPECT_LT(s.bottom, picture->height - 5);
        // The tighter direction is filled well, and the middle is the model's.
        const double spanX = double(s.right - s.left) / picture->width;
        const double spanY = double(s.bottom - s.top) / picture->height;
        EXPECT_GT(std::max(spanX, spanY), 0.7);
        EXPECT_GT(s.share, 0.04);
        EXPECT_LT(s.share, 0.75);
        EXPECT_NEAR((s.left + s.right) / 2.0, picture->width / 2.0, picture->width * 0.08);
        EXPECT_NEAR((s.top + s.bottom) / 2.0, picture->height / 2.0, picture->height * 0.08);
    }
}

// A catalogue colour as the model file stores it (linear) and as it shows (display values).
constexpr std::uint8_t kSlate[3] = {0x8A, 0x9B, 0xA8};

float Linear(std::uint8_t v) {
    const float c = float(v) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The picture shows the colour the catalogue gives: a panel whose front fills the middle of the
// picture is drawn there within a few steps of its catalogue colour, as in the room (the same
// light model; see the room's test in tests/ar).
TEST(Thumbnail, TheFrontShowsItsCatalogueColour) {
    std::string error;
    auto thumbnails = ModelThumbnail::Create(error);
    if (!thumbnails) GTEST_SKIP() << error;
    platform::ModelAsset panel;
    platform::MeshData mesh = platform::primitives::Box(1.0f, 1.0f, 0.05f);
    for (auto& p : mesh.positions)
        p[1] += 0.5f;
    mesh.baseColor = {Linear(kSlate[0]), Linear(kSlate[1]), Linear(kSlate[2]), 1.0f};
    panel.data.parts.push_back({mesh});
    panel.bounds = {{-0.5f, 0.0f, -0.025f}, {0.5f, 1.0f, 0.025f}};
    auto picture = thumbnails->Render(panel);
    ASSERT_TRUE(picture) << picture.Error();
    const std::uint8_t* middle =
        &picture->pixels[(std::size_t(picture->height / 2) * picture->width + picture->width / 2) *
                         picture->channels];
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(int(middle[c]), int(kSlate[c]), 16) << "channel " << c;
}

TEST(Thumbnail, AnEmptyModelIsRefused) {
    std::string error;
    auto thumbnails = ModelThumbnail::Create(error);
    if (!thumbnails) GTEST_SKIP() << error;
    EXPECT_FALSE(thumbnails->Render(platform::ModelAsset{}));
}

// A compressed model looks like its uncompressed self: the thumbnails of a sofa, a round table
// and a lamp differ by no more than a small pixel distance with either method.
TEST(Thumbnail, CompressedModelsLookTheSame) {
    std::string error;
    auto thumbnails = ModelThumbnail::Create(error);
    if (!thumbnails) GTEST_SKIP() << error;
    const FurnitureSpec specs[] = {
        {"sofa", "", "sofa", "北欧", "#8A9BA8", {2.1f, 0.85f, 0.9f}},
        {"table", "圆桌", "dining-table", "现代", "#EDEAE4", {1.2f, 0.75f, 1.2f}},
        {"lamp", "", "lamp", "日式", "#F3E9D2", {0.3f, 1.7f, 0.3f}},
    };
    for (const FurnitureSpec& spec : specs) {
        auto model = FurnitureGenerator::Build(spec);
        ASSERT_TRUE(model) << model.Error();
        const auto glb = platform::GltfModelWriter::WriteBinary(model.Value()).Value();
        auto plain = thumbnails->Render(platform::GltfModelReader::ReadBinary(glb, spec.code).Value());
        ASSERT_TRUE(plain);
        for (auto method :
             {platform::GltfCompressor::Method::Draco, platform::GltfCompressor::Method::Meshopt}) {
            SCOPED_TRACE(spec.code +
                         (method == platform::GltfCompressor::Method::Draco ? " draco" : " meshopt"));
            auto compressed = platform::GltfCompressor::Compress(glb, method);
            ASSERT_TRUE(compressed) << compressed.Error();
            auto read = platform::GltfModelReader::ReadBinary(compressed.Value(), spec.code);
            ASSERT_TRUE(read) << read.Error();
            auto picture = thumbnails->Render(read.Value());
            ASSERT_TRUE(picture);
            ASSERT_EQ(picture->pixels.size(), plain->pixels.size());
            double sum = 0;
            for (std::size_t i = 0; i < picture->pixels.size(); ++i) {
                sum += std::abs(int(picture->pixels[i]) - int(plain->pixels[i]));
            }
            // Mean over every channel of every pixel, out of 255: edges may move by a pixel.
            EXPECT_LT(sum / double(picture->pixels.size()), 0.5);
        }
    }
}
