/*
 * Renders a view, has the GPU copy the picture into one of two pixel buffers, and later turns that
 * copy into grey levels on the CPU. Init must succeed before the first Draw, as it creates the
 * buffers. Draw fills the slots in turn and stamps each with a rising number; TakeGrey picks the
 * waiting slot with the lowest stamp. A third Draw with nothing taken overwrites the oldest
 * picture.
 */
#include "platform/render/OffscreenCapture.h"

#include <cstring>

namespace platform {

bool OffscreenCapture::Init(bool es, std::string& error) {
    if (!scene_.Init(es, error)) return false;
    for (Slot& slot : slots_)
        slot.buffer = GlBuffer(GenBuffer());
    return true;
}

int OffscreenCapture::Draw(const SceneView& view, std::span<const MeshDraw> draws, int width, int height) {
    GLint framebuffer = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (!target_.Ensure(width, height)) return -1;
    scene_.Draw(view, draws, target_.Framebuffer(), width, height);

    int index = next_;
    next_ = (next_ + 1) % static_cast<int>(slots_.size());
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.Framebuffer());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer.Id());
    const auto bytes = static_cast<GLsizeiptr>(width) * height * 4;
    // A slot starts at 0 x 0, so its first use allocates storage; after that only a change of size
    // does.
    if (slot.width != width || slot.height != height)
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound the last argument is an offset into it, so nullptr means its start
    // and the call need not wait for the pixels.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    slot.width = width;
    slot.height = height;
    slot.waiting = true;
    slot.order = ++drawn_;

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return index;
}

bool OffscreenCapture::TakeGrey(std::vector<std::uint8_t>& grey, int& width, int& height, int& slotIndex) {
    Slot* oldest = nullptr;
    for (Slot& slot : slots_) {
        if (slot.waiting && (!oldest || slot.order < oldest->order)) oldest = &slot;
    }
    if (!oldest) return false;
    // Cleared before mapping, so a failed map drops this picture instead of offering it again.
    oldest->waiting = false;
    const std::size_t w = static_cast<std::size_t>(oldest->width),
                      h = static_cast<std::size_t>(oldest->height);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, oldest->buffer.Id());
    const void* mapped =
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(w * h * 4), GL_MAP_READ_BIT);
    if (!mapped) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return false;
    }
    rgba_.resize(w * h * 4);
    std::memcpy(rgba_.data(), mapped, rgba_.size());
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // GL reads the bottom row first; pictures run top to bottom. Grey as Rec. 601 luma.
    grey.resize(w * h);
    for (std::size_t row = 0; row < h; ++row) {
        const std::uint8_t* source = rgba_.data() + (h - 1 - row) * w * 4;
        std::uint8_t* target = grey.data() + row * w;
        for (std::size_t col = 0; col < w; ++col) {
            const std::uint8_t* p = source + col * 4;
            // The weights add up to 256 and 128 rounds: white gives (255 * 256 + 128) >> 8 = 255,
            // pure red 77.
            target[col] = static_cast<std::uint8_t>((p[0] * 77u + p[1] * 150u + p[2] * 29u + 128u) >> 8);
        }
    }
    width = oldest->width;
    height = oldest->height;
    slotIndex = static_cast<int>(oldest - slots_.data());
    return true;
}

}  // namespace platform
