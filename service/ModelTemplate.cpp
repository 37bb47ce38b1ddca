#include "service/ModelTemplate.h"

#include <string>

#include "platform/engine/Debug.h"
#include "platform/engine/Resources.h"
#include "service/ModelSource.h"

namespace furnish {

platform::GameObject* ModelTemplate::Create(std::shared_ptr<const platform::ModelAsset> model) {
    if (!model) {
        platform::Debug::LogError("ModelTemplate::Create: no model");
        return nullptr;
    }
    // Templates are the engine's resources, so each loaded model is registered under a name of
    // its own. The visible child carries no renderer yet: the renderer's model objects take over
    // building it once they are part of the build.
    static unsigned long long serial = 0;
    const std::string key = "LoadedModel/" + std::to_string(++serial);
    platform::Resources::Register(key, [model](platform::GameObject& root) {
        root.AddComponent<ModelSource>(model);
        platform::GameObject::Create("Model", root.transform());
    });
    platform::GameObject* root = platform::Resources::Load(key);
    if (root) root->name = model->data.name.empty() ? std::string("Model") : model->data.name;
    return root;
}

std::shared_ptr<const platform::ModelAsset> ModelTemplate::ModelOf(const platform::GameObject* object) {
    const ModelSource* source = object ? object->GetComponent<ModelSource>() : nullptr;
    return source ? source->Model : nullptr;
}

}  // namespace furnish
