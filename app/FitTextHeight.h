#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Text.h"

namespace furnish {

// Keeps a label's element as tall as its text wrapped at the element's width (the content of a
// scroll view holding a long text). Measures again only when the text or the width changes.
class FitTextHeight : public platform::Component {
public:
    platform::Ref<platform::Text> label;
    float minHeight = 0.0f;

    void LateUpdate() override;

private:
    std::string measuredText_;
    float measuredWidth_ = -1.0f;
};

}  // namespace furnish
