/*
 * Draws the room offscreen for one frame and hands the grey pixels back on a later call. Capture
 * files the frame's pose, time and field of view under the read-back slot that the draw returned,
 * and Take joins them again with the pixels that come out of the same slot.
 */
#include "platform/xr/XrCameraFeed.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::unique_ptr<XrCameraFeed> XrCameraFeed::Create(const RoomDescription& room, bool es, int height,
                                                   std::string& error) {
    if (height < 64 || height > 4096) {
        error = "the camera picture's height must be 64 to 4096 pixels";
        return nullptr;
    }
    std::unique_ptr<XrCameraFeed> feed(new XrCameraFeed());
    feed->height_ = height;
    feed->room_ = XrCameraPicture::Create(room, error);
    if (!feed->room_) return nullptr;
    if (!feed->capture_.Init(es, error)) return nullptr;
    return feed;
}

void XrCameraFeed::Capture(const XrFrame& frame) {
    // A 640-pixel-high picture at aspect 9/16 comes out 360 wide; the clamp bounds extreme view
    // shapes.
    int width = std::clamp(static_cast<int>(std::lround(height_ * frame.aspect)), 16, 4096);
    int slot = room_->DrawInto(capture_, frame.pose, frame.verticalFov, width, height_);
    // A negative slot leaves the stored records alone, so they still match pictures waiting to be
    // taken.
    if (slot < 0) return;
    XrCameraImage& meta = slots_[static_cast<std::size_t>(slot)];
    meta.frameIndex = frame.index;
    meta.time = frame.time;
    meta.pose = frame.pose;
    meta.verticalFov = frame.verticalFov;
}

std::shared_ptr<const XrCameraImage> XrCameraFeed::Take() {
    auto image = std::make_shared<XrCameraImage>();
    int slot = -1;
    if (!capture_.TakeGrey(image->grey, image->width, image->height, slot)) return nullptr;
    const XrCameraImage& meta = slots_[static_cast<std::size_t>(slot)];
    image->frameIndex = meta.frameIndex;
    image->time = meta.time;
    image->pose = meta.pose;
    image->verticalFov = meta.verticalFov;
    return image;
}

}  // namespace platform
