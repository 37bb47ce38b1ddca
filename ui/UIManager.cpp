/*
 * Keeps a registry of panels, a history of those handed out by class, and one handle for timed
 * hints. RegisterPanel fills both the full list and the by-kind map, which the two GetPanel
 * templates search; a kind with no live panel goes on to CreatePanel. CloseCurPage works on the
 * history that the lookup by class builds. Both hint methods share the handle, so starting either
 * one stops the other's routine.
 */
#include "ui/UIManager.h"

#include <algorithm>

#include "platform/engine/Debug.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "ui/AlphaLerp.h"
#include "ui/NarrationPlayer.h"

namespace furnish {

void UIManager::Awake() {
    if (platform::Object::FindObjectsOfType<UIManager>().size() >= 2) platform::Object::Destroy(gameObject());
    platform::Object::DontDestroyOnLoad(this);
}

void UIManager::RegisterPanel(BasePanel* panel) {
    BasePanels.push_back(platform::Ref<BasePanel>(panel));
    auto& first = panelDict[panel->PanelType];
    // The handle is empty for a new kind or a destroyed panel, so a live panel keeps its slot and
    // a dead one yields it to the next registered.
    if (!first) first = panel;
}

BasePanel* UIManager::PanelOfKind(furnish::PanelType panelType) {
    // Unlike operator[], find adds no entry for an unknown kind. A destroyed panel also comes back
    // as null, which makes GetPanel create another.
    auto it = panelDict.find(panelType);
    return it == panelDict.end() ? nullptr : it->second.Get();
}

BasePanel* UIManager::CreatePanel(furnish::PanelType panelType) {
    const std::string name = PanelTemplateName(panelType);
    if (!platform::Resources::Exists(name)) {
        platform::Debug::LogError("UIManager: no panel template \"" + name + "\"");
        return nullptr;
    }
    platform::GameObject* go = platform::Resources::Instantiate(name, UIRoot.Get());
    BasePanel* panel = go ? go->GetComponent<BasePanel>() : nullptr;
    if (!panel) platform::Debug::LogError("UIManager: template \"" + name + "\" holds no panel");
    return panel;
}

void UIManager::CloseCurPage(bool isBack) {
    if (CurOpenList.size() < 2) return;
    const size_t i = CurOpenList.size() - 1;
    if (isBack) {
        if (BasePanel* previous = CurOpenList[i - 1]) previous->Show();
    }
    if (BasePanel* newest = CurOpenList[i]) newest->Hide();
    RemoveOpenList(CurPage);
    // i dates from before the removal: with three entries it is 2, and once one is erased, index 1
    // is the last of the two left.
    if (isBack) CurPage = CurOpenList[i - 1];
}

void UIManager::RemoveOpenList(BasePanel* go) {
    auto it = std::find_if(CurOpenList.begin(), CurOpenList.end(),
                           [go](const platform::Ref<BasePanel>& p) { return p.Get() == go; });
    // Erases only the oldest match, so a panel handed out twice keeps its later entry.
    if (it != CurOpenList.end()) CurOpenList.erase(it);
}

void UIManager::ShowHint(const std::string& des, float delay, platform::Color color) {
    hintRoutine_.Stop();
    if (!Hint) {
        platform::Debug::LogError("UIManager: no Hint label to show \"" + des + "\"");
        return;
    }
    hintRoutine_ = StartRoutine(HintRoutine(platform::Ref<UIManager>(this), Hint, des, delay, color));
    if (Hint) Hint->transform()->SetAsLastSibling();
}

// Takes its arguments by value because the coroutine runs on after the caller's strings may be
// gone. The fade and the manager are tested after the wait, since either may be destroyed
// meanwhile.
platform::Routine UIManager::HintRoutine(platform::Ref<UIManager> self, platform::Ref<platform::Text> label,
                                         std::string des, float delay, platform::Color color) {
    if (!label) co_return;
    label->SetText(des);
    label->color = color;
    platform::Ref<AlphaLerp> fade = label->gameObject()->GetComponent<AlphaLerp>();
    if (fade) fade->Show(true);
    co_await platform::WaitForSeconds{delay};
    if (fade) fade->Hide(true);
    if (self) self->hintRoutine_ = {};
}

void UIManager::CameraHint(float time, const std::string& des) {
    hintRoutine_.Stop();
    hintRoutine_ = StartRoutine(CameraHintRoutine(time, des));
    // The same string is caption and clip name, and it is sent even when the routine finds no hint
    // node.
    NarrationPlayer::PlayDes(des);
}

platform::Routine UIManager::CameraHintRoutine(float time, std::string des) {
    platform::Camera* camera = platform::Camera::main();
    platform::Transform* node = camera ? camera->transform()->Find("CameraHint") : nullptr;
    platform::Ref<AlphaLerp> fade = node ? node->gameObject()->GetComponent<AlphaLerp>() : nullptr;
    if (!fade) {
        platform::Debug::LogError("UIManager: the main camera has no \"CameraHint\" with a fade");
        co_return;
    }
    fade->Show(true);
    // An empty text leaves the label's present wording in place.
    if (!des.empty()) {
        if (platform::Transform* textNode = node->Find("Text")) {
            if (auto* text = textNode->gameObject()->GetComponent<platform::Text>()) text->SetText(des);
        }
    }
    co_await platform::WaitForSeconds{time};
    if (fade) fade->Hide(true);
}

}  // namespace furnish
