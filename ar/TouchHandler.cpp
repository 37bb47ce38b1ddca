/*
 * Turns and scales a node by comparing two touches with a baseline: the angle and distance from
 * the gesture's first two-finger frame, and the node's rotation and scale cached while fewer than
 * two fingers were down. Each frame starts again from that baseline, so errors don't add up. The
 * single-finger tests work apart from this, on a static count that only their own calls update.
 */
#include "ar/TouchHandler.h"

#include <cmath>

#include "ar/ARObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Mathf.h"

namespace furnish {

void TouchHandler::Start() {
    CacheNodeState();
    arObject = GetComponent<ARObject>();
    // The reader may first run with two fingers already down: that frame starts a gesture from
    // the state just cached instead of from a zero angle and distance.
    isFirstFrameWithTwoTouches = true;
}

void TouchHandler::CacheNodeState() {
    if (platform::Transform* node = augmentationObject.Get()) {
        cachedAugmentationScale = node->localScale().x;
        cachedAugmentationRotation = node->localEulerAngles();
    }
}

void TouchHandler::Update() {
    touches = platform::Input::touches();
    const size_t count = touches.size();
    if (count == 2) {
        const platform::Vector2 p0 = touches[0].position, p1 = touches[1].position;
        const float dx = p0.x - p1.x, dy = p0.y - p1.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float angle = std::atan2(dy, dx) * 57.29578f;
        if (isFirstFrameWithTwoTouches) {
            cachedTouchAngle = angle;
            cachedTouchDistance = distance;
            isFirstFrameWithTwoTouches = false;
        }
        platform::Transform* node = augmentationObject.Get();
        if (enableRotation && node) {
            // A line turned from 10 to 20 degrees gives 30, so a cached y of 90 becomes 60. When
            // atan2 jumps by 360 the turn jumps by 1080, three whole turns, so a whole-number
            // factor hides the jump.
            const float turn = (angle - cachedTouchAngle) * RotationFactor;
            node->SetLocalEulerAngles(cachedAugmentationRotation - platform::Vector3(0.0f, turn, 0.0f));
            if (ARObject* object = arObject.Get()) object->ControlType = MobileControlType::Rotation;
            // Fingers that started at one point give no ratio: that gesture leaves the scale.
            if (enablePinchScaling && cachedTouchDistance > 0.0f) {
                // Cached scale 1 with fingers going from 200 to 300 apart gives 1.5; at 500 apart,
                // 2.5 is clamped to 2.
                const float scale = platform::Mathf::Clamp(
                    cachedAugmentationScale * (distance / cachedTouchDistance), ScaleRangeMin, ScaleRangeMax);
                node->SetLocalScale({scale, scale, scale});
            }
        }
    } else if (count < 2) {
        // Refreshed every such frame, so the next gesture starts from the node's current pose,
        // whatever moved it.
        CacheNodeState();
        isFirstFrameWithTwoTouches = true;
    } else if (count == 6) {
        enablePinchScaling = true;
    } else if (count == 5) {
        enablePinchScaling = false;
    }
}

bool TouchHandler::IsSingleFingerDown() {
    const int count = platform::Input::touchCount();
    // A count of one leaves the stored value alone: going from two fingers to one keeps 2 here,
    // and the test fails until a call sees zero touches.
    if (count == 0 || count >= 2) lastTouchCount = count;
    return count == 1 && platform::Input::GetTouch(0).fingerId == 0 && lastTouchCount == 0;
}

bool TouchHandler::IsSingleFingerStationary() {
    return IsSingleFingerDown() && platform::Input::GetTouch(0).phase == platform::TouchPhase::Stationary;
}

bool TouchHandler::IsSingleFingerDragging() {
    return IsSingleFingerDown() && platform::Input::GetTouch(0).phase == platform::TouchPhase::Moved;
}

bool TouchHandler::DoubleTap() const {
    return platform::Input::touchSupported() && platform::Input::touchCount() > 0 &&
           platform::Input::GetTouch(0).tapCount == 2;
}

}  // namespace furnish
