/*
 * Turns a loaded model into scene objects, either live ones or templates. Create and
 * CreateTemplate both go through Build, which makes the part hierarchy and then puts the collider
 * and shadow on the root. The renderers share ownership of the model asset, and PrepareForDrawing
 * passes the same meshes to the render system ahead of time. VisibleModel relies on the child
 * order and name that Build sets up.
 */
#include "platform/model/ModelObject.h"

#include <atomic>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ContactShadow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneRenderSystem.h"

namespace platform {

namespace {

// Build gives this name and VisibleModel tests for it, so both must use the same constant.
constexpr const char* kVisibleModelName = "Model";

// The model's bounds are in the root's space, which is the collider's.
void FitCollider(GameObject& root, const ModelBounds& bounds) {
    // A model with empty bounds gets no collider at all, rather than one of meaningless size.
    if (bounds.Empty()) return;
    auto* collider = root.AddComponent<BoxCollider>();
    const auto center = bounds.Center(), size = bounds.Size();
    collider->center = {center[0], center[1], center[2]};
    collider->size = {size[0], size[1], size[2]};
}

std::string ModelName(const ModelAsset& model) {
    return model.data.name.empty() ? std::string("Model") : model.data.name;
}

}  // namespace

void ModelObject::Build(GameObject& root, const std::shared_ptr<const ModelAsset>& model) {
    // Made before anything else is added to the root, so that it is child 0, where VisibleModel
    // looks.
    GameObject* visible = GameObject::Create(kVisibleModelName, root.transform());
    int index = 0;
    for (const ModelPart& part : model->data.parts) {
        // The index counts named parts too: parts named "Hull", "" and "" become "Hull", "Part1"
        // and "Part2".
        std::string name = part.mesh.name.empty() ? "Part" + std::to_string(index) : part.mesh.name;
        GameObject* child = GameObject::Create(std::move(name), visible->transform());
        child->transform()->SetLocalPosition({part.position[0], part.position[1], part.position[2]});
        child->transform()->SetLocalEulerAngles(
            {part.eulerDegrees[0], part.eulerDegrees[1], part.eulerDegrees[2]});
        child->transform()->SetLocalScale({part.scale[0], part.scale[1], part.scale[2]});
        // The mesh stays inside the model asset: renderers hold the asset alive, nothing is copied.
        std::shared_ptr<const MeshData> mesh(model, &part.mesh);
        child->AddComponent<MeshRenderer>(mesh,
                                          std::make_shared<Material>(Material::FromMeshData(part.mesh)));
        ++index;
    }
    FitCollider(root, model->bounds);
    root.AddComponent<ContactShadow>();
}

GameObject* ModelObject::Create(std::shared_ptr<const ModelAsset> model, Transform* parent) {
    if (!model) {
        Debug::LogError("ModelObject::Create: no model");
        return nullptr;
    }
    Engine& engine = Engine::Get();
    // Every path from here on must reach EndBatch; an early return added in between would leave
    // the batch open.
    engine.BeginBatch();
    GameObject* root = GameObject::Create(ModelName(*model), parent);
    Build(*root, model);
    engine.EndBatch();
    return root;
}

GameObject* ModelObject::CreateTemplate(std::shared_ptr<const ModelAsset> model) {
    if (!model) {
        Debug::LogError("ModelObject::CreateTemplate: no model");
        return nullptr;
    }
    // Templates are the engine's resources; each model gets a name of its own among them.
    static std::atomic<unsigned long long> serial{0};
    // The first key is "ModelObject/1/template", the next has 2, so two models of the same name,
    // or one model used twice, do not collide. The atomic counter keeps keys distinct across
    // threads as well.
    const std::string key = "ModelObject/" + std::to_string(++serial) + "/template";
    // Capturing the pointer by value keeps the model alive for as long as the registered function
    // exists.
    Resources::Register(key, [model](GameObject& root) { Build(root, model); });
    GameObject* root = Resources::Load(key);
    // A failed load is passed on to the caller as null.
    if (root) root->name = ModelName(*model);
    return root;
}

std::shared_ptr<AsyncOperation> ModelObject::PrepareForDrawing(
    const std::shared_ptr<const ModelAsset>& model) {
    std::vector<std::shared_ptr<const MeshData>> meshes;
    std::vector<std::shared_ptr<const Picture>> pictures;
    // A null model is not an error here: the render system is called with empty lists, and its
    // operation is returned.
    if (model)
        for (const ModelPart& part : model->data.parts) {
            meshes.emplace_back(model, &part.mesh);  // as Build hands them to the renderers
            // Parts that share a texture list it once each; duplicates are not filtered here.
            if (part.mesh.baseColorTexture) pictures.push_back(part.mesh.baseColorTexture);
        }
    return SceneRenderSystem::PrepareMeshes(std::move(meshes), std::move(pictures));
}

GameObject* ModelObject::VisibleModel(const GameObject* root) {
    // Checked first because GetChild(0) needs a child to exist.
    if (!root || root->transform()->childCount() == 0) return nullptr;
    GameObject* first = root->transform()->GetChild(0)->gameObject();
    return first->name == kVisibleModelName ? first : nullptr;
}

}  // namespace platform
