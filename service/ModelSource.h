#pragma once

#include <memory>

#include "platform/assets/ModelAsset.h"
#include "platform/engine/Component.h"

namespace furnish {

// Sits on the root of a model template and of every copy made from it: the model as read from
// its bundle (meshes, bounds), shared by all of them.
class ModelSource : public platform::Component {
public:
    explicit ModelSource(std::shared_ptr<const platform::ModelAsset> model) : Model(std::move(model)) {}

    std::shared_ptr<const platform::ModelAsset> Model;
};

}  // namespace furnish
