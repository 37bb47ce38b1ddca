/*
 * Creates model templates and finds the model behind one again, through the ModelSource that
 * Create puts on the root.
 */
#include "service/ModelTemplate.h"

#include "platform/engine/Debug.h"
#include "platform/model/ModelObject.h"
#include "service/ModelSource.h"

namespace furnish {

platform::GameObject* ModelTemplate::Create(std::shared_ptr<const platform::ModelAsset> model) {
    if (!model) {
        platform::Debug::LogError("ModelTemplate::Create: no model");
        return nullptr;
    }
    platform::GameObject* root = platform::ModelObject::CreateTemplate(model);
    // The model is moved only here, after CreateTemplate has used it; moving it earlier would pass
    // on an empty pointer.
    if (root) root->AddComponent<ModelSource>(std::move(model));
    return root;
}

std::shared_ptr<const platform::ModelAsset> ModelTemplate::ModelOf(const platform::GameObject* object) {
    const ModelSource* source = object ? object->GetComponent<ModelSource>() : nullptr;
    return source ? source->Model : nullptr;
}

}  // namespace furnish
