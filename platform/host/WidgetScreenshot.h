#pragma once

#include <memory>
#include <string>

#include "platform/host/WidgetRenderer.h"

namespace platform {

class GpuContext;
class Renderer;
struct WidgetDrawList;

// Renders the interface offscreen (an EGL context of its own, made on first use) and writes a
// PNG: the headless host's screenshots. Runs on the main thread.
class WidgetScreenshot {
public:
    WidgetScreenshot();
    ~WidgetScreenshot();
    WidgetScreenshot(const WidgetScreenshot&) = delete;
    WidgetScreenshot& operator=(const WidgetScreenshot&) = delete;

    bool Capture(int width, int height, const WidgetDrawList& list, const std::string& file,
                 std::string& error);

private:
    std::unique_ptr<GpuContext> context_;  // first: it outlives what is made in it
    std::unique_ptr<Renderer> renderer_;
    WidgetRenderer widgets_;
};

}  // namespace platform
