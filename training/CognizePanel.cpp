/*
 * Connects the page's buttons to the model and keeps track of the chosen part. Start wires the
 * buttons once, while enabling and disabling the page shows and hides the model, with a full reset
 * each time it appears. ShowPattern redraws all parts from isHide and the chosen index, so a new
 * choice and a switch of mode take the same path.
 */
#include "training/CognizePanel.h"

#include "platform/engine/Debug.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"
#include "training/THManager.h"
#include "ui/ButtonEvent.h"

namespace furnish {

namespace {

using Action = void (CognizeObj::*)();

void HoldToRepeat(platform::Button* button, platform::Ref<CognizeObj> model, Action action) {
    auto* repeat = button ? button->GetComponent<ButtonEvent>() : nullptr;
    if (!repeat) {
        platform::Debug::LogError("CognizePanel: an arrow button without a ButtonEvent");
        return;
    }
    // The handler outlives this call, so it holds a checked reference to the model and does
    // nothing once that is gone.
    repeat->PointerDown.push_back([model, action] {
        if (CognizeObj* m = model) (m->*action)();
    });
}

// Skips a missing button, and calls f only while the panel still exists.
template <class F>
void Wire(platform::Button* button, platform::Ref<CognizePanel> self, F f) {
    if (button)
        button->onClick.AddListener([self, f] {
            if (CognizePanel* p = self) f(*p);
        });
}

}  // namespace

void CognizePanel::Start() {
    if (!Model) {
        if (DesPirture) DesPirture->SetActive(true);
        if (EquScroll) EquScroll->SetActive(false);
        return;
    }
    if (DesPirture) DesPirture->SetActive(false);
    if (Video) Video->SetActive(false);
    if (EquScroll) EquScroll->SetActive(true);
    HoldToRepeat(Up, Model, &CognizeObj::Magnify);
    HoldToRepeat(Down, Model, &CognizeObj::Shrink);
    HoldToRepeat(Left, Model, &CognizeObj::Left);
    HoldToRepeat(Right, Model, &CognizeObj::Right);
    platform::Ref<CognizePanel> self = this;
    Wire(ScrollUp, self, [](CognizePanel& p) { p.Scroll(-ScrollStep); });
    Wire(ScrollDown, self, [](CognizePanel& p) { p.Scroll(ScrollStep); });
    Wire(RecoverBt, self, [](CognizePanel& p) { p.Recover(); });
    Wire(HideBt, self, [](CognizePanel& p) { p.FlipHide(); });
    for (size_t i = 0; i < EquBt.size(); ++i) {
        // The index is captured by value, so each button keeps its own part number.
        const auto index = static_cast<int32_t>(i);
        Wire(EquBt[i], self, [index](CognizePanel& p) { p.ShowPattern(index); });
    }
}

void CognizePanel::OnEnable() {
    if (!Model) return;
    Model->gameObject()->SetActive(true);
    Recover();
}

void CognizePanel::OnDisable() {
    if (Model) Model->gameObject()->SetActive(false);
}

void CognizePanel::Scroll(float by) {
    auto* scroll = EquScroll ? EquScroll->GetComponent<platform::ScrollRect>() : nullptr;
    platform::RectTransform* content = scroll ? scroll->content.Get() : nullptr;
    if (!content) return;
    float& y = content->anchoredPosition.y;
    // The limit is tested before the step, so the list can overshoot by less than one step: from
    // 2100 it moves to 2250 and stops there, and from 100 upwards it ends at -50.
    if (by < 0 ? y > 0.0f : y < ScrollEnd) y += by;
}

void CognizePanel::FlipHide() {
    isHide = !isHide;
    // With no part chosen, the new mode waits for the next choice.
    if (currentIndex != NoPart) ShowPattern(currentIndex);
}

void CognizePanel::Recover() {
    THManager* th = THManager::Instance();
    if (Model && th) {
        for (auto& part : Model->Equs) {
            if (!part) continue;
            // Hide mode may have left parts inactive, so they are switched on again.
            part->SetActive(true);
            th->RestoreAlphaAllChild(part);
            th->HighlightCancel(part);
        }
    }
    // Also puts the root back to its starting scale and rotation.
    if (Model) Model->Recover();
    currentIndex = NoPart;
}

void CognizePanel::ShowPattern(int32_t index) {
    THManager* th = THManager::Instance();
    if (!Model || !th || index < 0 || index >= static_cast<int32_t>(Model->Equs.size())) return;
    platform::GameObject* chosen = Model->Equs[static_cast<size_t>(index)];
    // Returning before currentIndex is set keeps the earlier choice when the part is gone.
    if (!chosen) return;
    currentIndex = index;
    for (auto& part : Model->Equs) {
        if (!part) continue;
        // Every part is first treated as not chosen, which also stops the flashing of the previous
        // choice.
        part->SetActive(!isHide);
        if (isHide)
            th->RestoreAlphaAllChild(part);
        else
            th->TransparentAllChild(part);
        th->HighlightCancel(part);
    }
    // Undoes the loop's treatment for the chosen part; its highlight must follow the loop, which
    // would cancel it.
    if (isHide)
        chosen->SetActive(true);
    else
        th->RestoreAlphaAllChild(chosen);
    th->HighlightObject(chosen);
}

}  // namespace furnish
