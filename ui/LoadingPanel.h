#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "ui/BasePanel.h"

namespace furnish {

// The full-screen progress display shown while a plan's models load.
class LoadingPanel : public BasePanel {
public:
    platform::Ref<platform::Slider> UiLoadSlider;
    platform::Ref<platform::Text> HintText;

    void SetLoadingValue(float value, const std::string& hint);
};

}  // namespace furnish
