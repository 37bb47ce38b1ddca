#pragma once

#include <memory>

#include "ar/MobileControlType.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/Collider.h"
#include "service/ModelTransformData.h"

namespace furnish {

struct ModelInfo;
class TouchHandler;

// The root component of a piece of furniture standing in the room. It grows the piece into
// view when it is placed, shows which gesture acts on it through two indicator models, and
// keeps its pose current for saving plans. Dragging and the choice of the piece under control
// belong to the placement controller, which switches control on and off through the calls below.
class ARObject : public platform::Component {
public:
    // The picking layer of the visible model ("ARShowObject").
    static constexpr int ShowObjectLayer = 10;
    static constexpr float GrowSeconds = 1.0f;
    static constexpr const char* TranslationIndicatorName = "TranslationIndicator";
    static constexpr const char* RotationIndicatorName = "RotationIndicator";

    platform::Ref<platform::GameObject> ARShowObject;
    platform::Ref<platform::GameObject> TranslationIndicator;
    platform::Ref<platform::GameObject> RotationIndicator;
    platform::Ref<furnish::TouchHandler> touchHandler;
    platform::Ref<platform::Collider> ObjectCollider;
    MobileControlType ControlType = MobileControlType::Null;
    ModelTransformData TransformData;
    std::shared_ptr<ModelInfo> Info;
    platform::Vector3 StartPoint;
    bool isInit = false;

    // Prepares a piece just created at `startPoint` and starts its 1-second growth, during which
    // it stays pinned to that point.
    void Init(platform::Vector3 startPoint);
    // This piece is the one under control: its gesture reader goes on.
    void BeControl();
    // The piece can be picked again (its collider goes on); the gesture reader is left as it is.
    void EnableControl();
    // Gesture reader off, indicators hidden, collider off.
    void DisableControl();

    void Update() override;

private:
    void TakeCollider();
};

}  // namespace furnish
