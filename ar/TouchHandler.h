#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Touch.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

namespace furnish {

class ARObject;

// Reads two-finger gestures on the piece under control: turning the finger line turns the piece
// about the vertical three times as far the other way; spreading or closing the fingers scales
// it while pinch scaling is on. Six fingers at once switch pinch scaling on, five switch it off.
class TouchHandler : public platform::Component {
public:
    static constexpr float ScaleRangeMin = 0.1f;
    static constexpr float ScaleRangeMax = 2.0f;
    // Degrees the piece turns for each degree the finger line turns.
    static constexpr float RotationFactor = 3.0f;

    platform::Ref<platform::Transform> augmentationObject;
    bool enableRotation = true;
    bool enablePinchScaling = false;
    std::vector<platform::Touch> touches;
    bool isFirstFrameWithTwoTouches = false;
    float cachedTouchAngle = 0.0f;
    float cachedTouchDistance = 0.0f;
    float cachedAugmentationScale = 0.0f;
    platform::Vector3 cachedAugmentationRotation;
    platform::Ref<furnish::ARObject> arObject;

    // Shared by every reader: the touch count last seen at zero or at two and more.
    static inline int lastTouchCount = 0;

    void Start() override;
    void Update() override;

    // Exactly one touch, finger 0, and every finger was lifted since the last multi-finger touch.
    bool IsSingleFingerDown();
    bool IsSingleFingerStationary();
    bool IsSingleFingerDragging();
    bool DoubleTap() const;

private:
    void CacheNodeState();
};

}  // namespace furnish
