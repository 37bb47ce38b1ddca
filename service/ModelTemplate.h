#pragma once

#include <memory>

#include "platform/assets/ModelAsset.h"
#include "platform/engine/GameObject.h"

namespace furnish {

// Turns a model read from a bundle into the scene-object template that the caches keep and the
// AR scene copies: the renderer's model object (a root named after the model with a box collider
// of its bounds, whose first child "Model" is the visible model), kept inactive outside the
// scenes, with a ModelSource on its root.
class ModelTemplate {
public:
    // None (and an error logged) for no model.
    static platform::GameObject* Create(std::shared_ptr<const platform::ModelAsset> model);
    // The model a template or a copy of it was made from; none for anything else.
    static std::shared_ptr<const platform::ModelAsset> ModelOf(const platform::GameObject* object);
};

}  // namespace furnish
