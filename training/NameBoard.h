#pragma once

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Vector3.h"

namespace platform {
class GameObject;
class Text;
class Transform;
}  // namespace platform

namespace furnish {

// The label a loose part carries: a point above the part that faces the camera, a leader line
// from it down to the part, and the part's name. The name is drawn by an interface label
// (NameText) kept at the point's place on the screen; it shows while the board is active.
class NameBoard : public platform::Component {
public:
    static constexpr std::string_view TemplateName = "UI/NameBoard";
    static constexpr float Rise = 0.6f;
    static constexpr float TweenSeconds = 0.5f;

    platform::Ref<platform::GameObject> Target;
    float YOffest = 0.1f;
    platform::Ref<platform::Text> NameText;
    // The leader line: a thin unit box stretched between its two points.
    platform::Ref<platform::Transform> lineRenderer;
    platform::TweenHandle t;
    platform::TweenHandle t2;

    void Start() override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The line's two points, last set.
    platform::Vector3 lineStart() const { return lineStart_; }
    platform::Vector3 lineEnd() const { return lineEnd_; }

private:
    void Appear();
    void SetLine(platform::Vector3 from, platform::Vector3 to);
    void PlaceText();

    platform::Vector3 lineStart_;
    platform::Vector3 lineEnd_;
};

}  // namespace furnish
