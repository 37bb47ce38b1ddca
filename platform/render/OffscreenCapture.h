#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/render/GlObject.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SceneView.h"

namespace platform {

// A scene view drawn into a small offscreen target of its own and read back without stalling:
// Draw starts the read into a pixel buffer, and the pixels are taken one Draw later, when the
// GPU has long finished (a sensor's picture arrives a frame late, as a camera's does). It keeps
// the caller's framebuffer binding and viewport. Everything on the context's thread; the
// context must be current when it is made, used and destroyed.
class OffscreenCapture {
public:
    bool Init(bool es, std::string& error);

    // Draws and starts reading it back; returns the slot the pixels will come in.
    int Draw(const SceneView& view, std::span<const MeshDraw> draws, int width, int height);
    // The grey levels (rows top to bottom) of the oldest drawn slot not yet taken; false when
    // nothing is waiting.
    bool TakeGrey(std::vector<std::uint8_t>& grey, int& width, int& height, int& slot);

private:
    struct Slot {
        GlBuffer buffer;
        int width = 0;
        int height = 0;
        bool waiting = false;
        std::uint64_t order = 0;
    };

    SceneRenderer scene_;
    RenderTarget target_{true};
    std::array<Slot, 2> slots_;
    int next_ = 0;
    std::uint64_t drawn_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace platform
