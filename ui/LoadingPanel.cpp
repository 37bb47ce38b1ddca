/*
 * Passes progress and hint to whichever of the two widgets is set.
 */
#include "ui/LoadingPanel.h"

namespace furnish {

void LoadingPanel::SetLoadingValue(float value, const std::string& hint) {
    if (UiLoadSlider) UiLoadSlider->SetValue(value);
    if (HintText) HintText->SetText(hint);
}

}  // namespace furnish
