#pragma once

#include <memory>

#include "platform/assets/ModelAsset.h"
#include "platform/engine/GameObject.h"

namespace furnish {

// Turns a model read from a bundle into the scene-object template that the caches keep and the
// AR scene copies: kept inactive outside the scenes, a root named after the model carrying a
// ModelSource, whose first child "Model" is the visible model.
class ModelTemplate {
public:
    // None (and an error logged) for no model.
    static platform::GameObject* Create(std::shared_ptr<const platform::ModelAsset> model);
    // The model a template or a copy of it was made from; none for anything else.
    static std::shared_ptr<const platform::ModelAsset> ModelOf(const platform::GameObject* object);
};

}  // namespace furnish
