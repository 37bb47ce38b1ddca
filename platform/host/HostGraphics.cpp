#include "platform/host/HostGraphics.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/host/ScreenCapture.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Renderer.h"

namespace platform {

HostGraphics::HostGraphics(Engine& engine) : engine_(engine) {}

std::unique_ptr<HostGraphics> HostGraphics::Create(Engine& engine, int width, int height,
                                                   std::string& error) {
    std::unique_ptr<HostGraphics> graphics(new HostGraphics(engine));
    graphics->context_ = GpuContext::CreateHeadless(width, height, error);
    if (!graphics->context_) return nullptr;
    graphics->renderer_ = Renderer::Create(*graphics->context_, nullptr, error);
    if (!graphics->renderer_) return nullptr;
    HostGraphics* self = graphics.get();
    graphics->systemIds_.push_back(engine.AddSystem(SystemPhase::Render, [self] { self->BeginFrame(); }));
    graphics->systemIds_.push_back(engine.AddSystem(SystemPhase::FrameEnd, [self] { self->FinishFrame(); }));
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
    renderer_.reset();
    context_.reset();
}

bool HostGraphics::Resize(int width, int height) {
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

void HostGraphics::BeginFrame() {
    context_->MakeCurrent();
    engine_.input().SetScreenSize(context_->Width(), context_->Height());
    renderer_->BeginFrame(clearColor);
    frameOpen_ = true;
}

void HostGraphics::FinishFrame() {
    if (!frameOpen_) return;
    renderer_->EndFrame();
    frameOpen_ = false;
    context_->Present();
}

}  // namespace platform
