#include "ui/LoadingObject.h"

#include <cmath>

namespace furnish {

std::string LoadingObject::PercentText(float loadingValue) {
    // Rounded in single precision, as the value arrives; nearbyint rounds halves to even.
    float percent = std::nearbyint(loadingValue * 100.0f);
    if (!std::isfinite(percent)) percent = 0.0f;
    return std::to_string(static_cast<long long>(percent)) + "%";
}

void LoadingObject::SetLoadingValue(float loadingValue) {
    if (Mesh) {
        if (auto material = Mesh->sharedMaterial()) material->SetFloat(FillProperty, loadingValue);
    }
    if (LoadingText) LoadingText->SetText(PercentText(loadingValue));
}

}  // namespace furnish
