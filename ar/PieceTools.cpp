#include "ar/PieceTools.h"

#include "ar/SlamControl.h"
#include "platform/engine/GameObject.h"

namespace furnish {

ARObject* PieceTools::Selected() {
    SlamControl* control = SlamControl::Instance();
    return control ? control->selectedArObject.Get() : nullptr;
}

void PieceTools::Start() {
    if (RemoveBt)
        RemoveBt->onClick.AddListener([] {
            if (ARObject* piece = Selected()) SlamControl::Instance()->RemoveArObject(piece);
        });
}

void PieceTools::Update() {
    if (platform::Button* remove = RemoveBt.Get()) {
        const bool shown = Selected() != nullptr;
        if (remove->gameObject()->activeSelf() != shown) remove->gameObject()->SetActive(shown);
    }
}

}  // namespace furnish
