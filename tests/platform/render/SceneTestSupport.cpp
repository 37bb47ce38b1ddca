/*
 * Sets up an engine, a headless GPU context, a renderer and a render system for each test, draws
 * single frames through them, and takes them down in the reverse order.
 */
#include "tests/platform/render/SceneTestSupport.h"

#include "platform/host/EglGpuContext.h"

#include <algorithm>

namespace platform::test {

void SceneRenderTest::SetUp() {
    engine = std::make_unique<Engine>();
    std::string error;
    context = EglGpuContext::Create(kWidth, kHeight, error);
    if (!context) GTEST_SKIP() << "no headless OpenGL (EGL surfaceless) here: " << error;
    renderer = Renderer::Create(*context, nullptr, error);
    ASSERT_TRUE(renderer) << error;
    system = std::make_unique<SceneRenderSystem>(*engine, renderer.get(), SceneRenderSystem::Options{false});
}

// This also runs after SetUp has skipped or failed, when later members are still null; resetting
// those does nothing.
void SceneRenderTest::TearDown() {
    system.reset();
    renderer.reset();
    context.reset();
    engine.reset();
}

Picture SceneRenderTest::Frame() {
    engine->RunFrame();
    lastFrame = renderer->CaptureScreen();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->test_suite_name();
    name.append(".").append(info->name());
    // Parameterised tests have '/' in their names, which a file path would take for a directory.
    std::replace(name.begin(), name.end(), '/', '_');
    SavePng(lastFrame, name);
    return lastFrame;
}

}  // namespace platform::test
