#include "platform/host/HostGraphics.h"

#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/engine/InputState.h"
#include "platform/host/EglGpuContext.h"
#include "platform/host/ScreenCapture.h"
#include "platform/host/WidgetRenderer.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderSystem.h"
#include "platform/widgets/WidgetDrawList.h"

namespace platform {

HostGraphics::HostGraphics(Engine& engine) : engine_(engine) {}

std::unique_ptr<HostGraphics> HostGraphics::Create(Engine& engine, int width, int height,
                                                   std::string& error) {
    std::unique_ptr<HostGraphics> graphics(new HostGraphics(engine));
    graphics->context_ = EglGpuContext::Create(width, height, error);
    if (!graphics->context_) return nullptr;
    graphics->renderer_ = Renderer::Create(*graphics->context_, nullptr, error);
    if (!graphics->renderer_) return nullptr;
    HostGraphics* self = graphics.get();
    // Systems of a phase run in the order they were added: the context is made current (another
    // context may have been used since the last frame), then the scene, then the interface on top.
    graphics->systemIds_.push_back(
        engine.AddSystem(SystemPhase::Render, [self] { self->context_->MakeCurrent(); }));
    graphics->scene_ = std::make_unique<SceneRenderSystem>(engine, graphics->renderer_.get());
    graphics->widgets_ = std::make_unique<WidgetRenderer>();
    graphics->systemIds_.push_back(engine.AddSystem(SystemPhase::Render, [self] { self->DrawInterface(); }));
    graphics->captureToken_ = ScreenCapture::SetSource([self](Picture& picture, std::string& why) {
        picture = self->Capture();
        if (picture.Empty()) {
            why = "the screen could not be read back";
            return false;
        }
        return true;
    });
    engine.input().SetScreenSize(width, height);
    return graphics;
}

HostGraphics::~HostGraphics() {
    ScreenCapture::ClearSource(captureToken_);
    for (int id : systemIds_)
        engine_.RemoveSystem(id);
    if (context_) context_->MakeCurrent();
    widgets_.reset();
    scene_.reset();
    renderer_.reset();
    context_.reset();
}

bool HostGraphics::Resize(int width, int height) {
    context_->MakeCurrent();
    if (!context_->Resize(width, height)) return false;
    engine_.input().SetScreenSize(width, height);
    return true;
}

int HostGraphics::Width() const {
    return context_->Width();
}

int HostGraphics::Height() const {
    return context_->Height();
}

Picture HostGraphics::Capture() {
    context_->MakeCurrent();
    return renderer_->CaptureScreen();
}

void HostGraphics::ReadFrameBgrx(std::uint8_t* topLeft, int pitch) {
    context_->MakeCurrent();
    const int width = context_->Width(), height = context_->Height();
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    readBack_.resize(row * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context_->Framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, readBack_.data());
    // GL's rows run bottom to top.
    for (int y = 0; y < height; ++y)
        std::memcpy(topLeft + static_cast<std::ptrdiff_t>(y) * pitch,
                    readBack_.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
}

void HostGraphics::DrawInterface() {
    WidgetDrawList list = WidgetDrawList::Build();
    renderer_->Canvas().SetCanvasSize(list.canvasWidth, list.canvasHeight);
    widgets_->Draw(*renderer_, list);
}

}  // namespace platform
