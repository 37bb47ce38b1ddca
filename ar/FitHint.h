#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Text.h"

namespace furnish {

// The hint line of the fit check over the room: while a placed piece overlaps another or passes
// through a wall, a pill in the warning colour says so ("与沙发重叠", "穿过墙面") for the piece
// the check speaks of (FitCheck::HintPiece); it hides as soon as every piece fits. It sits on an
// object of the toolbar that stays active and shows and hides its pill itself.
class FitHint : public platform::Component {
public:
    platform::Ref<platform::GameObject> Pill;
    platform::Ref<platform::Text> HintText;

    void LateUpdate() override;
};

}  // namespace furnish
