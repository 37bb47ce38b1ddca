#pragma once

#include "platform/engine/Component.h"
#include "platform/widgets/PointerEventData.h"

namespace furnish {

// A sub-page that closes when tapped: a tap anywhere on it deactivates its own object. The
// object needs a graphic that catches touches.
class HelpWindow : public platform::Component, public platform::IPointerClickHandler {
public:
    void OnPointerClick(platform::PointerEventData& eventData) override;
};

}  // namespace furnish
