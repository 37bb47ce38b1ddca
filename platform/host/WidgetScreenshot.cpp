/*
 * Draws a widget list offscreen and saves the pixels as a PNG. The first capture builds the
 * context and then the renderer in it; later captures reuse both and resize the context when the
 * asked size differs. The pixel size comes from the caller, the canvas size from the list. A
 * failure returns false with a text in the error argument.
 */
#include "platform/host/WidgetScreenshot.h"

#include <fstream>

#include "platform/assets/PictureCodec.h"
#include "platform/host/EglGpuContext.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Renderer.h"
#include "platform/widgets/WidgetDrawList.h"

namespace platform {

WidgetScreenshot::WidgetScreenshot() = default;

WidgetScreenshot::~WidgetScreenshot() {
    // The members' GL objects go (in reverse order) while their context is still current.
    if (context_) context_->MakeCurrent();
}

bool WidgetScreenshot::Capture(int width, int height, const WidgetDrawList& list, const std::string& file,
                               std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the screen has no size";
        return false;
    }
    if (!context_) {
        context_ = EglGpuContext::Create(width, height, error);
        if (!context_) return false;
        renderer_ = Renderer::Create(*context_, nullptr, error);
        if (!renderer_) {
            // Dropping the context makes the next call start over; otherwise it would skip this
            // block and use a null renderer.
            context_.reset();
            return false;
        }
    }
    context_->MakeCurrent();
    if (context_->Width() != width || context_->Height() != height) context_->Resize(width, height);
    renderer_->Canvas().SetCanvasSize(list.canvasWidth, list.canvasHeight);
    renderer_->BeginFrame(Color{0.9686f, 0.9608f, 0.949f, 1});
    widgets_.Draw(*renderer_, list);
    renderer_->EndFrame();
    Picture shot = renderer_->CaptureScreen();
    auto png = PictureCodec::EncodePng(shot);
    if (!png.Ok()) {
        error = "cannot encode the picture: " + png.Error();
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.Value().data()),
              static_cast<std::streamsize>(png.Value().size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the test below,
    // as does a failed open.
    out.close();
    if (!out) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace platform
