/*
 * Judges how well the simulated camera could track in one frame, from its motion and from rays
 * cast into the room. Assess drives the work: Track turns the step from the previous frame into
 * speeds, SampleView refreshes the stored view on some frames, and the figures are then tested in
 * a fixed order for the first reason that holds. Frames must come in order, because the motion
 * window and the stored view carry over between calls.
 */
#include "platform/xr/XrTrackingState.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Quaternion.h"

namespace platform {

namespace {

constexpr int kColumns = 7;
constexpr int kRows = 12;
// The floor counts where the app aims: the middle 60 % of the view each way.
constexpr float kMiddle = 0.6f;

float Luminance(const RoomRgba& c) {
    return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

bool HasDetail(RoomSurfaceKind kind) {
    return kind != RoomSurfaceKind::Wall && kind != RoomSurfaceKind::Ceiling;
}

// The middle of the values (the lower one of an even count: half slow frames count as slow).
float Median(std::vector<float> values) {
    // Needs at least one value, since size() - 1 would wrap on an empty vector. Five values pick
    // index 2 and four pick index 1.
    auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

float XrTrackingMonitor::Illumination(const RoomLighting& l, Vector3 normal) {
    Vector3 towardLight = (Quaternion::Euler(l.eulerDegrees) * Vector3::forward()) * -1.0f;
    // The clamp keeps a surface turned away from the lamp at its ambient light, where a negative
    // product would darken it.
    float diffuse = std::max(0.0f, Vector3::Dot(normal.normalized(), towardLight));
    return Luminance(l.ambientColor) * l.ambientIntensity + Luminance(l.color) * l.intensity * diffuse;
}

void XrTrackingMonitor::Track(const XrFrame& frame, XrTrackingState& state) {
    // A frame with no elapsed time adds no speed, which avoids dividing by zero, but it still
    // becomes the one to compare with next.
    if (hasLast_ && frame.deltaTime > 0.0f) {
        Vector3 was = last_.rotation * Vector3::forward();
        Vector3 now = frame.rotation * Vector3::forward();
        // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp. A
        // 4 degree turn in 0.02 s makes 200 degrees a second; a roll about the view axis counts as
        // no turn.
        float turned = std::acos(std::clamp(Vector3::Dot(was, now), -1.0f, 1.0f)) * 57.29578f;
        float moved = (frame.pose.position - last_.pose.position).magnitude();
        motion_.push_back({turned / frame.deltaTime, moved / frame.deltaTime});
        if (motion_.size() > static_cast<std::size_t>(MotionFrames)) motion_.pop_front();
    }
    last_ = frame;
    hasLast_ = true;
    // Until the window is full both speeds stay 0, so ExcessiveMotion cannot be reported yet.
    if (motion_.size() < static_cast<std::size_t>(MotionFrames)) return;
    std::vector<float> turns, moves;
    for (const Motion& m : motion_) {
        turns.push_back(m.turn);
        moves.push_back(m.move);
    }
    state.turnSpeed = Median(std::move(turns));
    state.moveSpeed = Median(std::move(moves));
}

void XrTrackingMonitor::SampleView(const RoomGeometry& geometry, const RoomLighting& lighting,
                                   const XrFrame& frame) {
    int detail = 0, middle = 0, floor = 0;
    float light = 0.0f;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            float x = -1.0f + (2.0f * static_cast<float>(c) + 1.0f) / kColumns;
            float y = -1.0f + (2.0f * static_cast<float>(r) + 1.0f) / kRows;
            bool inMiddle = std::fabs(x) <= kMiddle && std::fabs(y) <= kMiddle;
            middle += inMiddle ? 1 : 0;
            Vector3 dir = frame.ViewDirection(x, y);
            auto hit = geometry.Raycast(frame.pose.position, dir, 1.0e4f);
            // A ray that hits nothing still counts in the divisor below, so openings lower the
            // brightness and the detail share.
            if (!hit) continue;
            const RoomSurface& s = geometry.surfaces()[static_cast<std::size_t>(hit->surface)];
            // Light is added before the distance limit: a wall 8 m away brightens the view but
            // gives neither detail nor floor.
            light += Illumination(lighting, hit->normal);
            if (hit->distance > MaxFloorDistance) continue;
            if (HasDetail(s.kind)) ++detail;
            // The ray runs into the floor, so its product with the normal is negated; 0.2 drops
            // rays that graze the floor at less than about 11.5 degrees.
            if (inMiddle && s.kind == RoomSurfaceKind::Floor && hit->distance >= MinFloorDistance &&
                -Vector3::Dot(dir, s.normal) >= MinFloorViewCosine)
                ++floor;
        }
    }
    constexpr int rays = kColumns * kRows;
    view_.brightness = light / rays;
    view_.featureShare = static_cast<float>(detail) / rays;
    // The grid puts 5 columns and 8 rows in the middle, 40 rays, so 3 floor hits give 0.075, which
    // is under NoFloorBelow.
    view_.floorShare = middle > 0 ? static_cast<float>(floor) / static_cast<float>(middle) : 0.0f;
}

XrTrackingState XrTrackingMonitor::Assess(const RoomGeometry& geometry, const RoomLighting& lighting,
                                          const XrFrame& frame) {
    XrTrackingState state;
    Track(frame, state);

    if (!hasView_ || frame.index % ViewEvery == 0) {
        SampleView(geometry, lighting, frame);
        hasView_ = true;
    }
    state.brightness = view_.brightness;
    state.featureShare = view_.featureShare;
    state.floorShare = view_.floorShare;

    const bool noFloor = state.floorShare < NoFloorBelow;
    if (state.brightness < DarkBelow)
        state.reason = XrTrackingReason::InsufficientLight;
    else if (state.turnSpeed > FastTurnAbove || state.moveSpeed > FastMoveAbove)
        state.reason = XrTrackingReason::ExcessiveMotion;
    // Looking up, the way to the floor is down whatever is in view (the ceiling has no detail either).
    else if (noFloor && frame.pose.pitch < 0.0f)
        state.reason = XrTrackingReason::NoFloorInView;
    else if (state.featureShare < FewFeaturesBelow)
        state.reason = XrTrackingReason::InsufficientFeatures;
    else if (noFloor)
        state.reason = XrTrackingReason::NoFloorInView;
    return state;
}

}  // namespace platform
