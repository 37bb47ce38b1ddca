#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "platform/render/Renderer.h"

namespace platform::test {

// A headless context and renderer, or a skipped test saying why there is none.
class HeadlessRenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Resizes the target (and the canvas keeps its logical 720 x 1280).
    void Open(int width, int height);

    // Captures the target, writes it as a PNG in the build folder named after the test, returns it.
    Picture CaptureAndSave();

    std::unique_ptr<GpuContext> context;
    std::unique_ptr<Renderer> renderer;
};

using Rgb = std::array<int, 3>;

// The pixel at (x, y), y from the top.
Rgb PixelAt(const Picture& picture, int x, int y);
// The pixel under a canvas point (canvas units, y down) on a target of the picture's size.
Rgb PixelAtCanvas(const Picture& picture, float x, float y);
bool Near(const Rgb& actual, const Rgb& expected, int tolerance);
std::string ToString(const Rgb& rgb);
bool SavePng(const Picture& picture, const std::string& name);

}  // namespace platform::test
