#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/Text.h"

namespace furnish {

// The 3D progress marker shown at a model's spawn point while it downloads: a container whose
// fill level (the shared material's "_Hight2") and label follow the progress.
class LoadingObject : public platform::Component {
public:
    static constexpr const char* FillProperty = "_Hight2";

    platform::Ref<platform::MeshRenderer> Mesh;
    platform::Ref<platform::Text> LoadingText;

    // `loadingValue` from 0 to 1.
    void SetLoadingValue(float loadingValue);

    // The label for a value: the value times 100 rounded to a whole number, an exact half to
    // the even neighbour, then "%".
    static std::string PercentText(float loadingValue);
};

}  // namespace furnish
