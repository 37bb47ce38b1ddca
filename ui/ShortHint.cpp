/*
 * Puts a message in the label on its own object and runs a timed routine for it.
 */
#include "ui/ShortHint.h"

#include "platform/engine/GameObject.h"

namespace furnish {

void ShortHint::Awake() {
    AlphaLerp::Awake();
    text = gameObject()->GetComponent<platform::Text>();
}

void ShortHint::ShowHint(const std::string& msg, float time) {
    // Without this, the previous message's timer could still run and end the new one early.
    routine_.Stop();
    gameObject()->SetActive(true);
    routine_ = StartRoutine(Show(time));
    if (!text) text = gameObject()->GetComponent<platform::Text>();
    if (text) text->SetText(msg);
}

}  // namespace furnish
