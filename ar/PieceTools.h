#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"

namespace furnish {

class ARObject;

// The tools for the selected piece over the room. A remove button, shown while a piece is
// selected, takes that piece out of the room. While a finger holds a piece, a label beside it
// gives its width × depth × height in centimetres and follows it as it is dragged. The tools sit
// on an object of the toolbar that stays active, and show and hide their parts themselves.
class PieceTools : public platform::Component {
public:
    // Canvas units between the piece's top and the label's left edge.
    static constexpr float LabelOffset = 28.0f;

    platform::Ref<platform::Button> RemoveBt;
    // A dark pill (readable over any camera picture) with the label's text in it; its anchors
    // are the parent's bottom-left corner, where the canvas point of the piece is placed.
    platform::Ref<platform::RectTransform> SizeLabel;
    platform::Ref<platform::Text> SizeText;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // The piece the remove button acts on: the placement controller's selected piece, or none.
    static ARObject* Selected();
    // The size of the piece's visible model along its own axes (x wide, y high, z deep), in
    // metres at its current scale; false when it shows no mesh.
    static bool PieceSize(const ARObject* piece, platform::Vector3& size);
    // "W × D × H cm", each rounded to a whole centimetre.
    static std::string SizeLine(platform::Vector3 size);

private:
    void PlaceLabel(const ARObject* piece, platform::Vector3 size);
};

}  // namespace furnish
