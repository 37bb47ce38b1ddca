#pragma once

#include <memory>
#include <string>

#include "platform/assets/ModelAsset.h"
#include "platform/base/AsyncOperation.h"

namespace platform {

class GameObject;
class Transform;

// Scene objects made from a bundle's model: a root named after the model, whose first child
// "Model" is the visible model (one child per part, each with a MeshRenderer sharing the part's
// mesh data), with a BoxCollider fitted to the model's bounds and a ContactShadow on the root.
// Materials come from the model file and are shared by every object made from the same model
// (a renderer's material() gives it its own).
class ModelObject {
public:
    // A live object under `parent` (none: a root of the active scene), at its parent's origin.
    static GameObject* Create(std::shared_ptr<const ModelAsset> model, Transform* parent = nullptr);
    // The same object as a template: kept inactive outside the scenes, never drawn or found;
    // Object::Instantiate makes independent copies of it that share its mesh data.
    static GameObject* CreateTemplate(std::shared_ptr<const ModelAsset> model);

    // Puts the model's meshes and pictures on the GPU over the next frames, a slice a frame, as the objects
    // made from it will draw them (SceneRenderSystem::PrepareMeshes): a caller that waits for this before
    // showing the model shows it whole, without a frame that stalls on its upload.
    static std::shared_ptr<AsyncOperation> PrepareForDrawing(const std::shared_ptr<const ModelAsset>& model);

    // The visible model of a model object (its first child); none for anything else.
    static GameObject* VisibleModel(const GameObject* root);

private:
    static void Build(GameObject& root, const std::shared_ptr<const ModelAsset>& model);
};

}  // namespace platform
