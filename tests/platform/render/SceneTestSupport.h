#pragma once

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/render/SceneRenderSystem.h"
#include "tests/platform/render/RenderTestSupport.h"

namespace platform::test {

// An engine drawn by the scene render system into a small headless target, or a skipped test
// saying why there is no GPU context. Members go in the order they must be torn down: the
// system first (it holds GPU copies), the context last but the engine.
class SceneRenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;

    void SetUp() override;
    void TearDown() override;
    // Runs one frame and returns what it drew (saved as a PNG named after the test).
    Picture Frame();

    std::unique_ptr<Engine> engine;
    std::unique_ptr<GpuContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SceneRenderSystem> system;
    Picture lastFrame;
};

}  // namespace platform::test
