#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "tests/platform/engine/EngineFixture.h"
#include "ui/BasePanel.h"
#include "ui/UIManager.h"

namespace furnish::testing {

// A panel that counts its Init() and per-frame steps.
class CountingPanel : public BasePanel {
public:
    int inits = 0;
    int updates = 0;
    bool hideInInit = false;

    void Update() override { ++updates; }

protected:
    void Init() override {
        ++inits;
        if (hideInInit) Hide();
    }
};

class PanelA : public CountingPanel {};
class PanelB : public CountingPanel {};
class PanelC : public CountingPanel {};

// An interface root: a canvas holding the panel manager, with panels added below it.
class UiTest : public EngineTest {
protected:
    UiTest() {
        root = platform::GameObject::Create("UIManager");
        root->AddComponent<platform::Canvas>();
        root->AddComponent<platform::RectTransform>()->Stretch();
        manager = root->AddComponent<UIManager>();
        manager->UIRoot = root->transform();
    }

    template <class T>
    T* AddPanel(const std::string& name, furnish::PanelType type = furnish::PanelType::StartPanel,
                bool startHidden = true) {
        // Built as a scene builder would: the fields are set before the panel wakes.
        engine->BeginBatch();
        platform::GameObject* go = platform::GameObject::Create(name, root->transform());
        go->AddComponent<platform::RectTransform>()->Stretch();
        T* panel = go->AddComponent<T>();
        panel->PanelType = type;
        panel->isStartHide = startHidden;
        engine->EndBatch();
        return panel;
    }

    platform::GameObject* root = nullptr;
    UIManager* manager = nullptr;
};

}  // namespace furnish::testing
