#pragma once

#include <deque>

#include "platform/engine/Vector3.h"
#include "platform/xr/RoomDescription.h"
#include "platform/xr/RoomGeometry.h"
#include "platform/xr/XrFrame.h"

namespace platform {

// Why the device cannot find a floor now, as phone frameworks give a reason with their tracking
// state. Several may hold at once; the first of this order is reported, since it is the one to
// mend first (nothing can be seen in the dark, nothing sharp while moving fast).
enum class XrTrackingReason {
    None,                  // tracking normally
    InsufficientLight,     // the room is too dark for the camera to see detail
    ExcessiveMotion,       // the camera turns or moves too fast: its pictures blur
    InsufficientFeatures,  // little detail in view: a bare wall, the ceiling
    NoFloorInView,         // the floor is not in the middle of the view: the camera points too high
};

// What the sensors made of one frame, and the reason it gives.
struct XrTrackingState {
    XrTrackingReason reason = XrTrackingReason::None;
    float brightness = 0.0f;    // the light falling on what the view sees: about 1 in a lit room
    float turnSpeed = 0.0f;     // degrees a second the view turns, over the last few frames
    float moveSpeed = 0.0f;     // metres a second, likewise
    float featureShare = 0.0f;  // part of the view with detail to track (not bare wall or ceiling)
    float floorShare = 0.0f;    // part of the view's middle that is floor, near enough to find

    // In the dark or while moving fast the trackers see no detail at all: no planes grow and no
    // feature points appear.
    bool featuresVisible() const {
        return reason != XrTrackingReason::InsufficientLight && reason != XrTrackingReason::ExcessiveMotion;
    }
};

// Judges each frame's view of the room for XrSession. The view is sampled by a fixed grid of
// 7 x 12 rays every ViewEvery-th frame (light and detail change slowly; it is most of the cost);
// motion is the median speed of the last MotionFrames frames, so a jump or two (a pose set
// by a test or a script) is not motion, while a sweep is, from its third frame.
class XrTrackingMonitor {
public:
    static constexpr float DarkBelow = 0.25f;
    static constexpr float FastTurnAbove = 150.0f;
    static constexpr float FastMoveAbove = 1.5f;
    static constexpr float FewFeaturesBelow = 0.25f;
    static constexpr float NoFloorBelow = 0.1f;
    static constexpr float MinFloorDistance = 0.3f;
    static constexpr float MaxFloorDistance = 5.0f;
    static constexpr float MinFloorViewCosine = 0.2f;
    static constexpr int MotionFrames = 5;
    static constexpr int ViewEvery = 3;

    XrTrackingState Assess(const RoomGeometry& geometry, const RoomLighting& lighting, const XrFrame& frame);
    // Forgets the motion seen so far.
    void Reset() {
        motion_.clear();
        hasView_ = false;
    }

    // The light on a surface of this normal: the ambient share plus the main light's diffuse one.
    static float Illumination(const RoomLighting& lighting, Vector3 normal);

private:
    struct Motion {
        float turn;
        float move;
    };
    struct View {
        float brightness = 0.0f;
        float featureShare = 0.0f;
        float floorShare = 0.0f;
    };
    void Track(const XrFrame& frame, XrTrackingState& state);
    void SampleView(const RoomGeometry& geometry, const RoomLighting& lighting, const XrFrame& frame);

    std::deque<Motion> motion_;
    bool hasLast_ = false;
    XrFrame last_;
    bool hasView_ = false;
    View view_;
};

}  // namespace platform
