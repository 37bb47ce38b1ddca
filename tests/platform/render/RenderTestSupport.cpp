/*
 * Gives render tests a windowless OpenGL context with a renderer on it, and the helpers that read
 * pixels back, compare them and store pictures as PNG files. SetUp goes through Open, which makes
 * the context first and the renderer from it. A test then draws and calls CaptureAndSave, and
 * samples the returned picture with PixelAt or PixelAtCanvas.
 */
#include "tests/platform/render/RenderTestSupport.h"

#include "platform/host/EglGpuContext.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace platform::test {

void HeadlessRenderTest::SetUp() {
    Open(720, 1280);
}

void HeadlessRenderTest::Open(int width, int height) {
    // A later call keeps the renderer and only resizes the context it draws to.
    if (context) {
        ASSERT_TRUE(context->Resize(width, height));
        return;
    }
    std::string error;
    context = EglGpuContext::Create(width, height, error);
    // The skip returns from Open alone, with renderer still null.
    if (!context) GTEST_SKIP() << "no headless OpenGL (EGL surfaceless) here: " << error;
    renderer = Renderer::Create(*context, nullptr, error);
    ASSERT_TRUE(renderer) << error;
}

void HeadlessRenderTest::TearDown() {
    // The renderer was made from the context, so it goes first.
    renderer.reset();
    context.reset();
}

Picture HeadlessRenderTest::CaptureAndSave() {
    Picture picture = renderer->CaptureScreen();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->test_suite_name();
    name.append(".").append(info->name());
    // Parameterized test names contain slashes, which would turn the file name into a path of
    // folders.
    std::replace(name.begin(), name.end(), '/', '_');
    EXPECT_TRUE(SavePng(picture, name));
    return picture;
}

Rgb PixelAt(const Picture& picture, int x, int y) {
    // Points outside the picture read the nearest edge pixel.
    x = std::clamp(x, 0, picture.width - 1);
    y = std::clamp(y, 0, picture.height - 1);
    const std::uint8_t* p =
        picture.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                                 static_cast<std::size_t>(x)) *
                                    static_cast<std::size_t>(picture.channels);
    return {p[0], p[1], p[2]};
}

Rgb PixelAtCanvas(const Picture& picture, float x, float y) {
    float scale =
        std::min(static_cast<float>(picture.width) / 720.0f, static_cast<float>(picture.height) / 1280.0f);
    // The canvas is centred: a 1440 x 1280 picture has scale 1 and offsetX 360.
    float offsetX = std::floor((static_cast<float>(picture.width) - 720.0f * scale) / 2);
    float offsetY = std::floor((static_cast<float>(picture.height) - 1280.0f * scale) / 2);
    return PixelAt(picture, static_cast<int>(x * scale + offsetX), static_cast<int>(y * scale + offsetY));
}

bool Near(const Rgb& actual, const Rgb& expected, int tolerance) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(actual[i] - expected[i]) > tolerance) return false;
    }
    return true;
}

std::string ToString(const Rgb& rgb) {
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", rgb[0], rgb[1], rgb[2]);
    return text;
}

bool SavePng(const Picture& picture, const std::string& name) {
    std::filesystem::create_directories("render-output");
    const std::string path = (std::filesystem::path("render-output") / (name + ".png")).string();
    return stbi_write_png(path.c_str(), picture.width, picture.height, picture.channels,
                          picture.pixels.data(), picture.width * picture.channels) != 0;
}

}  // namespace platform::test
