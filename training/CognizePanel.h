#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "training/CognizeObj.h"

namespace furnish {

// The equipment viewer's page: one button per part of its model (the chosen part flashes, alone
// or among the others drawn see-through, as HideBt switches), four hold-to-repeat arrows that
// zoom and turn the model, a scrolled part list, and a button back to the whole model. A page
// without a model shows its description picture and wires nothing.
class CognizePanel : public platform::Component {
public:
    static constexpr int32_t NoPart = 100;
    static constexpr float ScrollStep = 150.0f;
    static constexpr float ScrollEnd = 2143.0f;

    std::vector<platform::Ref<platform::Button>> EquBt;
    platform::Ref<platform::Button> ScrollUp;
    platform::Ref<platform::Button> ScrollDown;
    // Buttons carrying a ButtonEvent: zoom in, zoom out, turn left, turn right while held.
    platform::Ref<platform::Button> Up;
    platform::Ref<platform::Button> Down;
    platform::Ref<platform::Button> Left;
    platform::Ref<platform::Button> Right;
    platform::Ref<platform::Button> ReturnBt;  // the page's owner wires it
    platform::Ref<platform::Button> RecoverBt;
    platform::Ref<platform::Button> HideBt;
    platform::Ref<platform::GameObject> DesPirture;
    platform::Ref<platform::GameObject> EquScroll;  // carries the part list's scroll view
    platform::Ref<platform::GameObject> Video;
    platform::Ref<CognizeObj> Model;
    bool isHide = false;
    int32_t currentIndex = NoPart;

    void Recover();
    void ShowPattern(int32_t index);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Scroll(float by);
    void FlipHide();
};

}  // namespace furnish
