/*
 * Drives the simulated phone: callers set a pose, and Track freezes it into an XrFrame that the
 * monitor, the pose drivers and the trackers all share. A pose set after that waits for the next
 * Track. With the camera image enabled, a second system at the end of the frame captures the same
 * frozen frame when a picture is wanted, and a later Track collects the pixels. The newest live
 * session is the current one.
 */
#include "platform/xr/XrSession.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ARPoseDriver.h"
#include "platform/xr/ARTrackingComponent.h"

namespace platform {

namespace {

// Live sessions in the order they were made; the last is the current one.
std::vector<XrSession*> live;

// Maps -90 to 270 and 450 to 90. fmod keeps the sign of its argument, hence the extra turn for
// negative results.
float NormalisedYaw(float yaw) {
    float y = std::fmod(yaw, 360.0f);
    return y < 0.0f ? y + 360.0f : y;
}

}  // namespace

XrSession::XrSession(Engine& engine, std::shared_ptr<const RoomDescription> room, std::uint64_t seed)
    : engine_(engine), room_(std::move(room)), geometry_(*room_), seed_(seed), lighting_(room_->lighting) {
    SetCameraPose(room_->camera.position, room_->camera.yaw, room_->camera.pitch);
    systemId_ = engine_.AddSystem(SystemPhase::Input, [this] { Track(); });
    live.push_back(this);
}

XrSession::~XrSession() {
    // The registered callbacks capture `this`, so they have to go with the session. When another
    // engine or none is current, engine_ is left untouched.
    if (Engine::Current() == &engine_) {
        engine_.RemoveSystem(systemId_);
        if (captureSystemId_ != 0) engine_.RemoveSystem(captureSystemId_);
    }
    // Erasing by value lets sessions end in any order; the newest one left becomes current.
    std::erase(live, this);
}

XrSession* XrSession::Current() {
    return live.empty() ? nullptr : live.back();
}

void XrSession::SetCameraPose(Vector3 position, float yaw, float pitch) {
    pose_.position = position;
    pose_.yaw = NormalisedYaw(yaw);
    pose_.pitch = std::clamp(pitch, -89.0f, 89.0f);
}

void XrSession::SetLightLevel(float level) {
    lightLevel_ = std::isfinite(level) ? std::clamp(level, 0.0f, 4.0f) : 1.0f;
    // Starts again from the room's own values, so levels replace each other: setting 0.5 twice
    // still means half.
    lighting_ = room_->lighting;
    lighting_.intensity *= lightLevel_;
    lighting_.ambientIntensity *= lightLevel_;
}

void XrSession::LookAt(Vector3 point) {
    Vector3 d = point - pose_.position;
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    if (flat < 1e-6f && std::fabs(d.y) < 1e-6f) return;
    // Straight above or below, the horizontal direction has no meaning, so the present yaw is
    // kept.
    float yaw = flat < 1e-6f ? pose_.yaw : std::atan2(d.x, d.z) * 57.29578f;
    // Pitch is positive downwards: a point 1 m ahead and 1 m lower gives atan2(-1, 1), or -45
    // degrees, negated to 45.
    float pitch = -std::atan2(d.y, flat) * 57.29578f;
    SetCameraPose(pose_.position, yaw, pitch);
}

bool XrSession::EnableCameraImage(bool es, int height, std::string& error) {
    // An existing feed is kept, so a further call with another height changes nothing.
    if (feed_) return true;
    feed_ = XrCameraFeed::Create(*room_, es, height, error);
    if (!feed_) return false;
    // After the host's own end-of-frame step, so the frame on screen is finished first.
    captureSystemId_ = engine_.AddSystem(SystemPhase::FrameEnd, [this] { CaptureCameraImage(); });
    return true;
}

void XrSession::CaptureCameraImage() {
    if (!feed_ || !imageWanted_ || !tracked_) return;
    // One request pays for one capture; the flag has to be raised again for the next.
    imageWanted_ = false;
    feed_->Capture(frame_);
}

void XrSession::Track() {
    XrFrame next;
    next.index = tracked_ ? frame_.index + 1 : 0;
    next.time = Time::timeAsDouble();
    next.deltaTime = Time::deltaTime();
    next.pose = pose_;
    next.rotation = pose_.rotation();
    next.verticalFov = fieldOfView;
    int w = Screen::width();
    int h = Screen::height();
    next.aspect = (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 9.0f / 16.0f;
    next.poseChanged = !tracked_ || !(frame_.pose == pose_);
    frame_ = next;
    tracked_ = true;
    tracking_ = monitor_.Assess(geometry_, lighting_, frame_);
    // Replaced on every Track, so image_ goes back to null when no new picture is ready. Whoever
    // still needs the last one must hold its shared_ptr.
    image_ = feed_ ? feed_->Take() : nullptr;

    // Driven objects move before the trackers run, so a tracker that reads such a transform finds
    // this frame's pose.
    for (ARPoseDriver* driver : Object::FindObjectsOfType<ARPoseDriver>()) {
        driver->transform()->SetPosition(frame_.pose.position);
        driver->transform()->SetRotation(frame_.rotation);
    }
    // Trackers may create and destroy objects (and listeners may do more), so walk handles.
    std::vector<Ref<ARTrackingComponent>> trackers;
    for (ARTrackingComponent* t : Object::FindObjectsOfType<ARTrackingComponent>())
        trackers.emplace_back(t);
    for (const auto& ref : trackers) {
        ARTrackingComponent* tracker = ref;
        if (tracker && tracker->isActiveAndEnabled()) tracker->OnTrackingFrame(*this, frame_);
    }
}

bool XrSession::RaycastPlanes(Vector3 origin, Vector3 direction, ARRaycastHit& hit, float maxDistance) const {
    Vector3 dir = direction.normalized();
    bool found = false;
    for (ARPlane* plane : Object::FindObjectsOfType<ARPlane>()) {
        Vector3 n = plane->normal();
        float denom = Vector3::Dot(dir, n);
        if (std::fabs(denom) < 1e-7f) continue;
        // Solves Dot(origin + dir * t - center, n) = 0 for t. As dir has unit length, t is a
        // distance and can be compared with maxDistance.
        float t = Vector3::Dot(plane->center() - origin, n) / denom;
        // Drops planes behind the origin, beyond reach or no nearer than the best so far; at equal
        // distance the first one found stays.
        if (t < 0.0f || t > maxDistance || (found && t >= hit.distance)) continue;
        Vector3 point = origin + dir * t;
        if (!plane->ContainsWorldPoint(point)) continue;
        hit = {point, t, plane};
        found = true;
    }
    return found;
}

}  // namespace platform
