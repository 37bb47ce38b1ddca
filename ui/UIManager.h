#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/Text.h"
#include "ui/BasePanel.h"
#include "ui/MonoSingleton.h"
#include "ui/PanelType.h"

namespace furnish {

// The panel manager: knows every panel, hands one out by its class (keeping a history of those
// handed out) or by its kind (creating it from its template when there is none yet), and shows
// short timed hints over the interface. It survives scene loads with the interface below it; a
// second manager, from the first scene loaded again, removes itself.
class UIManager : public MonoSingleton<UIManager> {
public:
    // Every panel created, in creation order; entries are never removed (a destroyed panel's
    // handle reads as none and is passed over).
    std::vector<platform::Ref<BasePanel>> BasePanels;
    // Where panels made from templates are placed.
    platform::Ref<platform::Transform> UIRoot;
    // The label ShowHint uses; it carries an AlphaLerp.
    platform::Ref<platform::Text> Hint;
    // Panels handed out by the lookup by class, oldest first, once per lookup.
    std::vector<platform::Ref<BasePanel>> CurOpenList;
    platform::Ref<BasePanel> CurPage;
    // The first panel created of each kind.
    std::map<furnish::PanelType, platform::Ref<BasePanel>> panelDict;

    void Awake() override;

    // Called by each panel when it is created.
    void RegisterPanel(BasePanel* panel);

    // The first panel (oldest first) whose object has a T; none if there is none, and then
    // nothing changes. The panel becomes current and joins the history.
    template <class T>
    T* GetPanel(bool isShow, bool isHideLast);

    // The panel of a kind, made from "UIPanel/<kind>" under UIRoot when there is none yet. The
    // history and the current panel are left alone.
    template <class T>
    T* GetPanel(furnish::PanelType panelType, bool isShow);

    // Hides the newest panel of the history and takes it out; with isBack the one before it is
    // shown and becomes current. Nothing happens with fewer than two entries.
    void CloseCurPage(bool isBack);

    // Shows `des` in the Hint label in `color`, fading in, and fades it out `delay` seconds
    // later. A new hint of either kind replaces a running one at once.
    void ShowHint(const std::string& des, float delay, platform::Color color);
    // The same for the "CameraHint" under the main camera, with its narration clip.
    void CameraHint(float time, const std::string& des);

    const platform::RoutineHandle& hintRoutine() const { return hintRoutine_; }

private:
    void RemoveOpenList(BasePanel* go);
    BasePanel* PanelOfKind(furnish::PanelType panelType);
    BasePanel* CreatePanel(furnish::PanelType panelType);

    static platform::Routine HintRoutine(platform::Ref<UIManager> self, platform::Ref<platform::Text> label,
                                         std::string des, float delay, platform::Color color);
    static platform::Routine CameraHintRoutine(float time, std::string des);

    platform::RoutineHandle hintRoutine_;
};

template <class T>
T* UIManager::GetPanel(bool isShow, bool isHideLast) {
    auto panels = BasePanels;  // Show() may create panels
    for (const auto& entry : panels) {
        BasePanel* panel = entry.Get();
        if (!panel) continue;
        T* match = panel->gameObject()->GetComponent<T>();
        if (!match) continue;
        if (CurPage && isHideLast) CurPage->Hide();
        if (isShow) {
            panel->Show();
            panel->transform()->SetAsLastSibling();
        }
        CurPage = panel;
        CurOpenList.push_back(platform::Ref<BasePanel>(panel));
        return match;
    }
    return nullptr;
}

template <class T>
T* UIManager::GetPanel(furnish::PanelType panelType, bool isShow) {
    if (BasePanel* panel = PanelOfKind(panelType)) {
        T* match = panel->gameObject()->GetComponent<T>();
        panel->transform()->SetAsLastSibling();
        if (isShow) panel->Show();
        return match;
    }
    BasePanel* created = CreatePanel(panelType);
    if (!created) return nullptr;
    if (!isShow) created->Hide();
    return created->gameObject()->GetComponent<T>();
}

}  // namespace furnish
