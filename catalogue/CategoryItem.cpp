/*
 * Wires each toggle of the row once, in Awake, and looks its label up there, so that the listener
 * need not search again; empty entries are skipped.
 */
#include "catalogue/CategoryItem.h"

#include "catalogue/LabelColors.h"
#include "platform/engine/GameObject.h"

namespace furnish {

void CategoryItem::Awake() {
    toggleGroup = gameObject()->GetComponent<platform::ToggleGroup>();
    for (const auto& toggle : ToggleItem) {
        if (!toggle) continue;
        toggle->SetGroup(toggleGroup);
        platform::Ref<platform::Text> label = LabelColors::ChildText(toggle->gameObject());
        toggle->onValueChanged.AddListener([label](bool on) { LabelColors::Mark(label, on); });
    }
}

}  // namespace furnish
