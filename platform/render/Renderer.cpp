/*
 * Runs one frame over the context's framebuffer: BeginFrame takes the target's size and points the
 * canvas at it, 3D views and batched 2D are drawn into it, and EndFrame flushes the rest. The
 * canvas holds 2D back until a flush, so DrawScene, BeginLayer, EndLayer, CompositeLayer and
 * ReadScreen flush first to keep the order of drawing. The interface can instead go to a layer
 * texture, which EndLayer scans for tiles that are not clear so that CompositeLayer can pass on
 * just those rectangles.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

std::unique_ptr<Renderer> Renderer::Create(GpuContext& context, std::shared_ptr<Font> font,
                                           std::string& error) {
    if (!context.MakeCurrent()) {
        error = "the GPU context cannot be made current";
        return nullptr;
    }
    if (!font) font = Font::LoadDefault(error);
    if (!font) return nullptr;
    // The constructor is private, so make_unique cannot reach it; when an Init fails, the
    // unique_ptr frees the half-built renderer.
    std::unique_ptr<Renderer> renderer(new Renderer(context));
    renderer->font_ = font;
    if (!renderer->scene_.Init(context.IsEs(), error)) return nullptr;
    if (!renderer->canvas_.Init(context.IsEs(), font, error)) return nullptr;
    return renderer;
}

void Renderer::BeginFrame(std::optional<Color> clearColor) {
    width_ = context_.Width();
    height_ = context_.Height();
    canvas_.Atlas().BeginFrame();
    canvas_.Begin(context_.Framebuffer(), width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, context_.Framebuffer());
    glViewport(0, 0, width_, height_);
    // glClear obeys the scissor box and the depth mask, so both are reset before it; state left by
    // an earlier pass would otherwise keep part of the target from being cleared.
    glDisable(GL_SCISSOR_TEST);
    if (clearColor) {
        glClearColor(clearColor->r, clearColor->g, clearColor->b, clearColor->a);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
}

void Renderer::DrawScene(const SceneView& view, std::span<const MeshDraw> draws) {
    canvas_.Flush();  // 2D drawn before this view stays below it
    scene_.Draw(view, draws, context_.Framebuffer(), width_, height_);
}

void Renderer::EndFrame() {
    // Closes a layer the caller left open, so the canvas points at the frame again; without an
    // open layer this does nothing.
    EndLayer();
    canvas_.Flush();
}

bool Renderer::BeginLayer() {
    canvas_.Flush();
    // Reset before Ensure can fail, so LayerValid stays false until EndLayer completes a new
    // layer.
    layerDrawn_ = false;
    if (!layer_.Ensure(width_, height_)) return false;
    layer_.Bind();
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    canvas_.Begin(layer_.Framebuffer(), width_, height_);
    inLayer_ = true;
    return true;
}

void Renderer::EndLayer() {
    if (!inLayer_) return;
    canvas_.Flush();
    // The flush has to come first: the scan reads the layer's pixels back and would miss 2D still
    // waiting in the canvas.
    FindLayerParts();
    canvas_.Begin(context_.Framebuffer(), width_, height_);
    inLayer_ = false;
    layerDrawn_ = true;
}

void Renderer::FindLayerParts() {
    constexpr int kTile = 32;
    layerParts_.clear();
    const int width = layer_.Width(), height = layer_.Height();
    layerPixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, layer_.Framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, layerPixels_.data());
    // Per band of tile rows, the runs of tiles holding a pixel that is not clear; a run that
    // continues the one above it grows that one instead.
    const auto tileHasInk = [&](int tx, int y0, int y1) {
        const int x0 = tx * kTile, x1 = std::min(x0 + kTile, width);
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* row = layerPixels_.data() + static_cast<std::size_t>(y) * width;
            // A pixel counts as clear only when all four of its bytes are zero, which is what
            // BeginLayer's clear colour leaves.
            for (int x = x0; x < x1; ++x)
                if (row[x] != 0) return true;
        }
        return false;
    };
    std::size_t previousBand = 0;
    for (int y0 = 0; y0 < height; y0 += kTile) {
        const int y1 = std::min(y0 + kTile, height);
        const std::size_t bandStart = layerParts_.size();
        // Rounds up, so a width of 70 gives (70 + 31) / 32 = 3 tiles, the last one 6 pixels wide.
        const int tiles = (width + kTile - 1) / kTile;
        for (int tx = 0; tx < tiles;) {
            if (!tileHasInk(tx, y0, y1)) {
                ++tx;
                continue;
            }
            int end = tx + 1;
            while (end < tiles && tileHasInk(end, y0, y1))
                ++end;
            const SceneRenderer::PixelRect run{tx * kTile, y0, std::min(end * kTile, width), y1};
            bool grown = false;
            for (std::size_t i = previousBand; i < bandStart; ++i) {
                SceneRenderer::PixelRect& above = layerParts_[i];
                // Growing needs the same left and right edges and an end exactly at this band's
                // start. Runs from 0 to 64 in two bands in a row become one rectangle, while a run
                // from 0 to 96 in the next band starts a new one.
                if (above.x0 == run.x0 && above.x1 == run.x1 && above.y1 == y0) {
                    above.y1 = y1;
                    grown = true;
                    break;
                }
            }
            if (!grown) layerParts_.push_back(run);
            tx = end;
        }
        // Rectangles grown from the band above stay candidates for the next band too.
        std::size_t keep = previousBand;
        // Moves the start past rectangles that ended before this band. Some after it may have
        // ended too, which the y1 test above sorts out.
        for (std::size_t i = previousBand; i < layerParts_.size(); ++i)
            if (layerParts_[i].y1 == y1) {
                keep = i;
                break;
            }
        previousBand = keep;
    }
}

bool Renderer::LayerValid() const {
    return layerDrawn_ && layer_.Width() == context_.Width() && layer_.Height() == context_.Height();
}

void Renderer::CompositeLayer() {
    if (!LayerValid()) return;
    canvas_.Flush();
    scene_.Composite(layer_.ColorTexture(), context_.Framebuffer(), width_, height_, layerParts_);
}

Picture Renderer::CaptureScreen() {
    return ReadScreen(0, 0, context_.Width(), context_.Height());
}

Picture Renderer::ReadScreen(int x, int y, int width, int height) {
    canvas_.Flush();
    const int targetWidth = context_.Width(), targetHeight = context_.Height();
    int left = std::clamp(x, 0, targetWidth), bottom = std::clamp(y, 0, targetHeight);
    // The edges are clamped rather than the size, so x = -10 with width 50 gives left 0, right 40
    // and a picture 40 wide. A negative width counts as 0 and ends in the empty picture below.
    int right = std::clamp(x + std::max(width, 0), 0, targetWidth);
    int top = std::clamp(y + std::max(height, 0), 0, targetHeight);
    Picture picture;
    picture.channels = 3;
    picture.width = right - left;
    picture.height = top - bottom;
    if (picture.width <= 0 || picture.height <= 0) {
        picture.width = picture.height = 0;
        return picture;
    }
    const std::size_t w = static_cast<std::size_t>(picture.width),
                      h = static_cast<std::size_t>(picture.height);
    std::vector<std::uint8_t> rgba(w * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context_.Framebuffer());
    // Only the default framebuffer, number 0, has a back buffer; GL refuses GL_BACK for a
    // framebuffer object.
    if (context_.Framebuffer() == 0) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first; pictures run top to bottom.
    picture.pixels.resize(w * h * 3);
    for (std::size_t row = 0; row < h; ++row) {
        // With h = 3, row 0 of the picture comes from row 2 of the read. The fourth byte, alpha,
        // is dropped below.
        const std::uint8_t* source = rgba.data() + (h - 1 - row) * w * 4;
        std::uint8_t* target = picture.pixels.data() + row * w * 3;
        for (std::size_t col = 0; col < w; ++col) {
            target[col * 3 + 0] = source[col * 4 + 0];
            target[col * 3 + 1] = source[col * 4 + 1];
            target[col * 3 + 2] = source[col * 4 + 2];
        }
    }
    return picture;
}

}  // namespace platform
