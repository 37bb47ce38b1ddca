#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"

namespace furnish {

class ARObject;

// The tools for the selected piece over the room: a remove button, shown while a piece is
// selected, that takes that piece out of the room. It sits on an object of the toolbar that stays
// active, and shows and hides its button itself.
class PieceTools : public platform::Component {
public:
    platform::Ref<platform::Button> RemoveBt;

    void Start() override;
    void Update() override;

    // The piece the tools act on: the placement controller's selected piece, or none.
    static ARObject* Selected();
};

}  // namespace furnish
