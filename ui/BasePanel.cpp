/*
 * Registers the panel with the manager and switches it through its canvas group. Show and Hide
 * each fetch the group themselves, so they don't depend on Awake having run.
 */
#include "ui/BasePanel.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "ui/UIManager.h"

namespace furnish {

void BasePanel::Awake() {
    if (UIManager* manager = UIManager::Instance()) manager->RegisterPanel(this);
    TakeGroup();
}

void BasePanel::Start() {
    if (isStartHide) Hide();
}

void BasePanel::TakeGroup() {
    if (canvasGroup) return;
    canvasGroup = gameObject()->GetComponent<platform::CanvasGroup>();
    if (!canvasGroup) canvasGroup = gameObject()->AddComponent<platform::CanvasGroup>();
}

void BasePanel::ShowControl(bool show) {
    if (show) Show();
}

void BasePanel::Show() {
    TakeGroup();
    canvasGroup->alpha = 1.0f;
    canvasGroup->blocksRaycasts = true;
    canvasGroup->interactable = true;
    // isInit is still false while Init runs, so an Init that called Show would recurse without
    // end.
    if (!isInit) Init();
    isShow = true;
    isInit = true;
    transform()->SetAsLastSibling();
}

void BasePanel::Hide() {
    TakeGroup();
    canvasGroup->alpha = 0.0f;
    canvasGroup->blocksRaycasts = false;
    canvasGroup->interactable = false;
    isShow = false;
}

}  // namespace furnish
