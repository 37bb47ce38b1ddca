/*
 * Finds a toggle's label through its "Text" child and recolours it, with a missing object, child
 * or component giving null, which recolouring ignores.
 */
#include "catalogue/LabelColors.h"

#include "platform/engine/Transform.h"

namespace furnish {

platform::Text* LabelColors::ChildText(platform::GameObject* go) {
    if (!go) return nullptr;
    platform::Transform* child = go->transform()->Find("Text");
    return child ? child->gameObject()->GetComponent<platform::Text>() : nullptr;
}

void LabelColors::Mark(platform::Text* label, bool on) {
    if (label) label->color = on ? Chosen : Plain;
}

}  // namespace furnish
