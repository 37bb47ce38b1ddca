/*
 * Polls the fit check in the late step and mirrors its hint into the pill and its text, touching
 * either only when its state differs.
 */
#include "ar/FitHint.h"

#include "ar/FitCheck.h"
#include "platform/engine/GameObject.h"

namespace furnish {

void FitHint::LateUpdate() {
    const FitCheck* check = FitCheck::Instance();
    const ARObject* piece = check ? check->HintPiece() : nullptr;
    const std::string hint = piece ? check->Hint(piece) : std::string();
    if (platform::GameObject* pill = Pill.Get(); pill && pill->activeSelf() != !hint.empty())
        pill->SetActive(!hint.empty());
    // The old text stays in place while the pill is hidden.
    if (platform::Text* text = HintText.Get(); text && !hint.empty() && text->text() != hint)
        text->SetText(hint);
}

}  // namespace furnish
