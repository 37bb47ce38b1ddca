#include "ar/ARObject.h"

#include "ar/TouchHandler.h"
#include "platform/engine/Ease.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tween.h"
#include "platform/physics/BoxCollider.h"

namespace furnish {

namespace {

platform::GameObject* MakeIndicator(const char* name, platform::Transform* root) {
    platform::GameObject* indicator = platform::Resources::Instantiate(name, root);
    if (!indicator) return nullptr;  // logged by Resources
    indicator->transform()->SetLocalPosition(platform::Vector3::zero());
    indicator->SetActive(false);
    return indicator;
}

void SetShown(const platform::Ref<platform::GameObject>& object, bool shown) {
    if (platform::GameObject* go = object.Get(); go && go->activeSelf() != shown) go->SetActive(shown);
}

}  // namespace

void ARObject::Init(platform::Vector3 startPoint) {
    platform::Transform* root = transform();
    if (root->childCount() > 0) {
        ARShowObject = root->GetChild(0)->gameObject();
        ARShowObject->layer = ShowObjectLayer;
    }

    TouchHandler* handler = gameObject()->AddComponent<TouchHandler>();
    handler->augmentationObject = root;
    handler->SetEnabled(false);
    touchHandler = handler;

    TranslationIndicator = MakeIndicator(TranslationIndicatorName, root);
    RotationIndicator = MakeIndicator(RotationIndicatorName, root);

    TakeCollider();
    if (ObjectCollider) ObjectCollider->SetEnabled(true);

    const platform::Vector3 scale = root->localScale();
    root->SetLocalScale(platform::Vector3::zero());
    StartPoint = startPoint;
    isInit = true;
    platform::Ref<ARObject> self(this);
    platform::DOScale(root, scale, GrowSeconds)->SetEase(platform::Ease::Linear).OnComplete([self] {
        if (ARObject* object = self.Get()) object->isInit = false;
    });
}

// The bundle's model objects carry the box of their bounds on the root; picking needs it on the
// visible model, which is on the picking layer and whose parent is the piece.
void ARObject::TakeCollider() {
    platform::GameObject* shown = ARShowObject.Get();
    if (!shown) return;
    if (auto* own = shown->GetComponent<platform::Collider>()) {
        ObjectCollider = own;
        return;
    }
    auto* rootBox = GetComponent<platform::BoxCollider>();
    if (!rootBox) return;  // no collider at all: the piece cannot be picked
    const platform::Transform* child = shown->transform();
    const platform::Vector3 s = child->localScale();
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return;
    auto* box = shown->AddComponent<platform::BoxCollider>();
    // The visible model of a model object sits at the root's origin; an offset, a turn or a
    // scale of its own is taken out of the box the same way.
    const platform::Vector3 local =
        platform::Quaternion::Inverse(child->localRotation()) * (rootBox->center - child->localPosition());
    box->center = {local.x / s.x, local.y / s.y, local.z / s.z};
    box->size = {rootBox->size.x / s.x, rootBox->size.y / s.y, rootBox->size.z / s.z};
    box->isTrigger = rootBox->isTrigger;
    platform::Object::DestroyImmediate(rootBox);
    ObjectCollider = box;
}

void ARObject::BeControl() {
    if (TouchHandler* handler = touchHandler.Get()) handler->SetEnabled(true);
}

void ARObject::EnableControl() {
    if (platform::Collider* collider = ObjectCollider.Get()) collider->SetEnabled(true);
}

void ARObject::DisableControl() {
    if (TouchHandler* handler = touchHandler.Get()) handler->SetEnabled(false);
    SetShown(TranslationIndicator, false);
    SetShown(RotationIndicator, false);
    if (platform::Collider* collider = ObjectCollider.Get()) collider->SetEnabled(false);
}

void ARObject::Update() {
    if (platform::Input::touchCount() == 0) ControlType = MobileControlType::Null;

    platform::Transform* root = transform();
    TransformData.Pos = root->position();
    TransformData.Rotation = root->eulerAngles();

    // While the reader is off the indicators stay as DisableControl left them.
    if (TouchHandler* handler = touchHandler.Get(); handler && handler->enabled()) {
        SetShown(TranslationIndicator, ControlType == MobileControlType::Translation);
        SetShown(RotationIndicator, ControlType == MobileControlType::Rotation);
    }

    // The piece cannot be dragged away while it grows in.
    if (isInit) root->SetPosition(StartPoint);
}

}  // namespace furnish
