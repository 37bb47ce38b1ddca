/*
 * Draws the engine's frames into an offscreen target and leaves the last picture standing when
 * nothing in it has changed. BeginFrame builds the widget list, compares its signature with the
 * last drawn one and sets the flags that DrawInterface follows later in the same phase, after the
 * scene. Capture and ReadFrameBgrx read the target back, so after a kept frame they return the
 * earlier picture.
 */
#include "platform/host/HostGraphics.h"

#include <cstdlib>
#include <cstring>
#include <utility>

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

namespace {

// Two frames with equal signatures count as the same interface. A field that affects the drawing
// must therefore be added here too, or a change in it alone would leave the old picture up.
void SignInterface(const WidgetDrawList& list, FrameSignature& signature) {
    signature.Clear();
    signature.Add(list.canvasWidth);
    signature.Add(list.canvasHeight);
    for (const WidgetDrawCommand& c : list.commands) {
        signature.Add(c.kind);
        for (float f : {c.x, c.y, c.width, c.height, c.alpha})
            signature.Add(f);
        signature.Add(c.clipped);
        // The rectangle counts only while clipping is on, so stale values in an unclipped command
        // cause no redraw.
        if (c.clipped)
            for (float f : {c.clipX, c.clipY, c.clipWidth, c.clipHeight})
                signature.Add(f);
        signature.Add(c.color);
        if (c.kind == WidgetDrawCommand::Kind::Text) {
            signature.Add(c.text);
            // The count goes in ahead of the spans, so lists of different lengths stay distinct
            // from the fields that follow.
            signature.Add(c.spans.size());
            for (const WidgetDrawCommand::Span& span : c.spans) {
                signature.Add(span.begin);
                signature.Add(span.end);
                signature.Add(span.color);
            }
            signature.Add(c.fontSize);
            signature.Add(c.horizontal);
            signature.Add(c.vertical);
            signature.Add(c.wrap);
            signature.Add(c.ellipsis);
            signature.Add(c.lineSpacing);
            signature.Add(c.maxLines);
        } else {
            signature.Add(c.radius);
            signature.Add(c.borderWidth);
            signature.Add(c.borderColor);
            signature.Add(c.shadow);
            if (c.shadow) {
                for (float f : {c.shadowOffsetX, c.shadowOffsetY, c.shadowBlur})
                    signature.Add(f);
                signature.Add(c.shadowColor);
            }
            signature.Hold(c.picture);
        }
    }
}

}  // namespace

HostGraphics::HostGraphics(Engine& engine) : engine_(engine) {}

std::unique_ptr<HostGraphics> HostGraphics::Create(Engine& engine, int width, int height,
                                                   std::string& error) {
    std::unique_ptr<HostGraphics> graphics(new HostGraphics(engine));
    graphics->context_ = EglGpuContext::Create(width, height, error);
    // Returning here runs the destructor without a context, which is why it tests context_ first.
    if (!graphics->context_) return nullptr;
    graphics->renderer_ = Renderer::Create(*graphics->context_, nullptr, error);
    if (!graphics->renderer_) return nullptr;
    // FURNISH_REDRAW_EVERY_FRAME=1 draws every frame, kept or not (the peer of the idle
    // benchmark; the interface's layer is still redrawn only when it changed); "all" also redraws
    // the interface every frame (the peer of its cached layer).
    const char* every = std::getenv("FURNISH_REDRAW_EVERY_FRAME");
    graphics->redrawEveryFrame_ = every && (std::string(every) == "1" || std::string(every) == "all");
    graphics->redrawInterfaceEveryFrame_ = every && std::string(every) == "all";
    // The callbacks below keep this raw pointer. It stays valid because the object lives on the
    // heap and its destructor unregisters them.
    HostGraphics* self = graphics.get();
    // Systems of a phase run in the order they were added: the context is made current (another
    // context may have been used since the last frame), then the scene, then the interface on top.
    graphics->systemIds_.push_back(engine.AddSystem(SystemPhase::Render, [self] { self->BeginFrame(); }));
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

// The callbacks go first, so none can reach a half-destroyed object. The GPU users follow with the
// context current, the scene before the renderer whose pointer it was given, and the context goes
// last.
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

// A failed resize returns before the input's screen size changes. After a successful one the last
// drawn signature says nothing about the resized target, so invalidated_ forces the next frame to
// be drawn even if nothing else changed.
bool HostGraphics::Resize(int width, int height) {
    context_->MakeCurrent();
    if (!context_->Resize(width, height)) return false;
    invalidated_ = true;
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

// The caller's buffer needs a pitch of at least width * 4 bytes for each row; bytes beyond that in
// a row are left untouched. With a height of 1280, output row 0 comes from GL row 1279.
void HostGraphics::ReadFrameBgrx(std::uint8_t* topLeft, int pitch) {
    context_->MakeCurrent();
    const int width = context_->Width(), height = context_->Height();
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    readBack_.resize(row * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context_->Framebuffer());
    // Keeps the rows tightly packed. An alignment of 8 set elsewhere would pad rows of odd width
    // and write past the end of readBack_.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, readBack_.data());
    // GL's rows run bottom to top.
    for (int y = 0; y < height; ++y)
        std::memcpy(topLeft + static_cast<std::ptrdiff_t>(y) * pitch,
                    readBack_.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
}

void HostGraphics::BeginFrame() {
    context_->MakeCurrent();
    list_ = WidgetDrawList::Build();
    SignInterface(list_, interface_);
    // Both are asked every frame: the scene's answer also gathers what its drawing uses.
    const bool sceneChanged = scene_->SceneChanged();
    // Reads and clears the flag together, so one resize forces one redraw.
    const bool invalidated = std::exchange(invalidated_, false);
    const bool interfaceChanged = !(interface_ == drawnInterface_);
    // A change in the scene alone sets redrawn_ but not redrawLayer_, so the interface's layer can
    // be reused.
    redrawn_ = invalidated || redrawEveryFrame_ || sceneChanged || interfaceChanged;
    redrawLayer_ = invalidated || interfaceChanged || redrawInterfaceEveryFrame_;
    if (redrawn_) {
        // Swapping avoids a copy: this frame's signature becomes the drawn one, and the older one
        // is cleared and refilled next frame. A kept frame needs no swap, as the two are equal.
        std::swap(drawnInterface_, interface_);
        ++framesDrawn_;
    } else {
        scene_->SkipThisFrame();
        ++framesKept_;
    }
}

void HostGraphics::DrawInterface() {
    if (!redrawn_) return;
    // The interface is drawn into its layer only when it changed; a moving scene under a still
    // interface then pays one blend for it.
    if (redrawLayer_ || !renderer_->LayerValid()) {
        const bool layered = renderer_->BeginLayer();
        renderer_->Canvas().SetCanvasSize(list_.canvasWidth, list_.canvasHeight);
        widgets_->Draw(*renderer_, list_);
        // When BeginLayer returns false no layer was started, so there is nothing to end or
        // composite.
        if (!layered) return;
        renderer_->EndLayer();
    }
    // Also reached with an unchanged layer, because a redrawn scene needs the interface put on top
    // again.
    renderer_->CompositeLayer();
}

}  // namespace platform
