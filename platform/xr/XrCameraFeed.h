#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/render/OffscreenCapture.h"
#include "platform/xr/RoomDescription.h"
#include "platform/xr/XrCameraImage.h"
#include "platform/xr/XrCameraPicture.h"
#include "platform/xr/XrFrame.h"

namespace platform {

// The camera's picture as the trackers see it: the room drawn from a frame's pose at a reduced
// size into an offscreen target and read back a frame later without stalling the GPU. Made,
// used and destroyed on the thread of the current GPU context.
class XrCameraFeed {
public:
    // `height` is the picture's height in pixels; its width follows each frame's aspect.
    static std::unique_ptr<XrCameraFeed> Create(const RoomDescription& room, bool es, int height,
                                                std::string& error);

    int height() const { return height_; }
    void Capture(const XrFrame& frame);
    // The oldest captured picture not yet taken, or none.
    std::shared_ptr<const XrCameraImage> Take();

private:
    XrCameraFeed() = default;

    std::unique_ptr<XrCameraPicture> room_;
    OffscreenCapture capture_;
    std::array<XrCameraImage, 2> slots_;  // what each read-back slot was taken from
    int height_ = 640;
};

}  // namespace platform
