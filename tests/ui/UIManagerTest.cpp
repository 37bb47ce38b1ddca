/*
 * Checks how UIManager finds, shows, creates and closes panels, and how it survives a scene
 * reload. Lookup by class appends to CurOpenList and sets CurPage, which CloseCurPage() then works
 * back from; lookup by kind leaves both alone and can build a missing panel from a registered
 * template. The panels come from the fixture's AddPanel() or from scene and template builders.
 * Hints are timed with a test clock of fixed steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Text.h"
#include "tests/ui/UiFixture.h"
#include "ui/AlphaLerp.h"
#include "ui/NarrationPlayer.h"

using namespace platform;

namespace furnish::testing {
namespace {

using UiManagerTest = UiTest;

// Unwraps the handles in CurOpenList to plain pointers, so that a history can be compared with an
// expected vector in one step. Order and duplicates are kept.
std::vector<BasePanel*> History(const UIManager* m) {
    std::vector<BasePanel*> out;
    for (const auto& p : m->CurOpenList)
        out.push_back(p.Get());
    return out;
}

TEST_F(UiManagerTest, LookupByClassFindsTheOldestMatchAndAppendsEveryTime) {
    auto* a = AddPanel<PanelA>("A");
    auto* b1 = AddPanel<PanelB>("B1");
    AddPanel<PanelB>("B2");
    engine->RunFrame();

    // A lookup by class that fails returns null and touches neither the history nor the current
    // page.
    EXPECT_EQ(manager->GetPanel<PanelC>(false, false), nullptr);
    EXPECT_TRUE(manager->CurOpenList.empty());
    EXPECT_EQ(manager->CurPage.Get(), nullptr);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manager->GetPanel<PanelB>(false, false), b1);
    // Each lookup adds an entry even when the panel is already the last one.
    EXPECT_EQ(History(manager), (std::vector<BasePanel*>{b1, b1, b1}));
    EXPECT_EQ(manager->CurPage.Get(), b1);
    EXPECT_FALSE(b1->isShow) << "isShow false leaves the panel as it is";

    // A base class matches the first panel derived from it.
    EXPECT_EQ(manager->GetPanel<CountingPanel>(false, false), a);
}

TEST_F(UiManagerTest, LookupCanShowInFrontAndHideTheLastPanel) {
    auto* a = AddPanel<PanelA>("A");
    auto* b = AddPanel<PanelB>("B");
    engine->RunFrame();
    manager->GetPanel<PanelA>(true, false);
    EXPECT_TRUE(a->isShow);
    EXPECT_EQ(a->transform()->GetSiblingIndex(), root->transform()->childCount() - 1);
    manager->GetPanel<PanelB>(true, true);
    EXPECT_FALSE(a->isShow);
    EXPECT_TRUE(b->isShow);
    EXPECT_EQ(manager->CurPage.Get(), b);
}

TEST_F(UiManagerTest, CloseCurPageHistories) {
    // history and current use the same indexes as lookups, and describe the state after
    // CloseCurPage(isBack).
    struct Case {
        const char* name;
        std::vector<int> lookups;  // 0: A, 1: B
        bool isBack;
        std::vector<int> history;
        int current;
        bool aShown, bShown;
    };
    // Back from [A, B] drops B, hides it and makes A current. Without going back from [A, B, B],
    // one B is dropped and the panel is hidden, yet B remains the current page and the end of the
    // history. A is still shown in both because the lookups pass false for hiding the last panel.
    const Case cases[] = {
        {"back from [A, B]", {0, 1}, true, {0}, 0, true, false},
        {"[A] alone does nothing", {0}, true, {0}, 0, true, false},
        {"without going back from [A, B, B]", {0, 1, 1}, false, {0, 1}, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one manager, so history, current page and panels are reset first.
        // DestroyImmediate() removes the old panels at once; if they lived on, lookup by class
        // would return them, as the older matches, instead of the new pair.
        manager->CurOpenList.clear();
        manager->CurPage = nullptr;
        for (const auto& p : manager->BasePanels) {
            if (p) Object::DestroyImmediate(p->gameObject());
        }
        BasePanel* panels[] = {AddPanel<PanelA>("A"), AddPanel<PanelB>("B")};
        for (int i : c.lookups) {
            if (i == 0)
                manager->GetPanel<PanelA>(true, false);
            else
                manager->GetPanel<PanelB>(true, false);
        }
        manager->CloseCurPage(c.isBack);
        std::vector<BasePanel*> want;
        for (int i : c.history)
            want.push_back(panels[i]);
        EXPECT_EQ(History(manager), want);
        EXPECT_EQ(manager->CurPage.Get(), panels[c.current]);
        EXPECT_EQ(panels[0]->isShow, c.aShown);
        EXPECT_EQ(panels[1]->isShow, c.bShown);
    }
}

TEST_F(UiManagerTest, LookupByKindUsesTheFirstPanelOfThatKindAndLeavesTheHistory) {
    auto* first = AddPanel<PanelA>("First", PanelType::ScanPanel);
    AddPanel<PanelA>("Second", PanelType::ScanPanel);
    AddPanel<PanelB>("Other");
    engine->RunFrame();
    EXPECT_EQ(manager->GetPanel<PanelA>(PanelType::ScanPanel, true), first);
    EXPECT_TRUE(first->isShow);
    EXPECT_EQ(first->transform()->GetSiblingIndex(), root->transform()->childCount() - 1);
    EXPECT_TRUE(manager->CurOpenList.empty());
    EXPECT_EQ(manager->CurPage.Get(), nullptr);
    EXPECT_EQ(manager->GetPanel<PanelB>(PanelType::ScanPanel, false), nullptr) << "wrong class";
}

TEST_F(UiManagerTest, LookupByKindMakesAMissingPanelFromItsTemplate) {
    // The template's path is UIPanel/ followed by the kind's name, and the builder fills in an
    // object that ends up under the manager's root.
    Resources::Register("UIPanel/LoadingPanel", [](GameObject& go) {
        go.AddComponent<RectTransform>()->Stretch();
        go.AddComponent<PanelC>()->PanelType = PanelType::LoadingPanel;
    });
    auto* made = manager->GetPanel<PanelC>(PanelType::LoadingPanel, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name, "LoadingPanel");
    EXPECT_EQ(made->transform()->parent(), root->transform());
    EXPECT_EQ(manager->panelDict.at(PanelType::LoadingPanel).Get(), made);
    EXPECT_EQ(manager->BasePanels.back().Get(), made);
    EXPECT_FALSE(made->isShow);
    EXPECT_EQ(manager->GetPanel<PanelC>(PanelType::LoadingPanel, false), made) << "made once";

    // Asked to show, a new panel keeps what its first activation gives it: hidden.
    Resources::Register("UIPanel/OtherPanel",
                        [](GameObject& go) { go.AddComponent<PanelC>()->PanelType = PanelType::OtherPanel; });
    auto* other = manager->GetPanel<PanelC>(PanelType::OtherPanel, true);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->inits, 0);
    engine->RunFrame();
    EXPECT_EQ(other->canvasGroup->alpha, 0.0f);

    // No template is registered for this kind: the lookup gives null and the path it tried is in
    // the log.
    EXPECT_EQ(manager->GetPanel<PanelC>(PanelType::EssayPanel, false), nullptr);
    EXPECT_TRUE(log->Contains("UIPanel/EssayPanel"));
}

TEST_F(UiManagerTest, ReloadingTheFirstSceneKeepsTheOldManagerAndItsPanels) {
    // The fixture's manager has to go first, or it would stand beside the one the First scene
    // makes.
    Object::DestroyImmediate(root);
    SceneManager::Register("First", 0, [] {
        GameObject* go = GameObject::Create("UIManager");
        go->AddComponent<RectTransform>();
        go->AddComponent<UIManager>();
        GameObject* panel = GameObject::Create("LoginPanel", go->transform());
        panel->AddComponent<PanelA>()->PanelType = PanelType::LoginPanel;
    });
    SceneManager::Register("Slam", 1, [] { GameObject::Create("SlamControl"); });
    SceneManager::LoadScene("First");
    UIManager* old = UIManager::Instance();
    ASSERT_NE(old, nullptr);
    PanelA* login = old->GetPanel<PanelA>(false, false);
    ASSERT_NE(login, nullptr);

    SceneManager::LoadScene("Slam");
    EXPECT_EQ(UIManager::Instance(), old);
    // The builder runs again and adds a second manager. The frame after it lets the duplicate be
    // removed, and the old manager with its login panel must remain.
    SceneManager::LoadScene("First");
    engine->RunFrame();
    EXPECT_EQ(Object::FindObjectsOfType<UIManager>().size(), 1u);
    EXPECT_EQ(UIManager::Instance(), old);
    EXPECT_EQ(old->GetPanel<PanelA>(false, false), login);
    EXPECT_EQ(old->panelDict.at(PanelType::LoginPanel).Get(), login);
}

TEST_F(UiManagerTest, CameraHintShowsUnderTheCameraPlaysItsNarrationAndEndsAShowHint) {
    engine->UseTestClock(0.5);
    std::vector<std::string> played;
    // The lambda holds a reference to the local vector, so the player is taken out again before
    // the test ends.
    NarrationPlayer::SetPlayer([&played](const std::string& clip) { played.push_back(clip); });

    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>();
    GameObject* node = GameObject::Create("CameraHint", camera->transform());
    auto* cameraFade = node->AddComponent<AlphaLerp>();
    auto* text = GameObject::Create("Text", node->transform())->AddComponent<Text>();

    GameObject* hint = GameObject::Create("Hint", root->transform());
    manager->Hint = hint->AddComponent<Text>();
    auto* hintFade = hint->AddComponent<AlphaLerp>();
    // Due to fade after 1 s, which is two frames at 0.5 s each; the CameraHint() below must cancel
    // that.
    manager->ShowHint("A", 1.0f, Color::white());

    manager->CameraHint(2.0f, "第一步");
    EXPECT_EQ(played, std::vector<std::string>{"第一步"});
    EXPECT_TRUE(cameraFade->IsShow);
    EXPECT_EQ(text->text(), "第一步");
    engine->RunFrames(3);  // 1.5 s: the replaced hint's fade-out never came
    EXPECT_TRUE(hintFade->IsShow);
    EXPECT_TRUE(cameraFade->IsShow);
    engine->RunFrame();  // 2 s
    EXPECT_FALSE(cameraFade->IsShow);

    manager->CameraHint(1.0f, "");
    EXPECT_EQ(text->text(), "第一步") << "an empty text keeps the one shown";
    NarrationPlayer::SetPlayer(nullptr);
    manager->CameraHint(1.0f, "x");  // plays nothing
    // The first two hints were played, the one with the empty text included; the third came after
    // the player was removed.
    EXPECT_EQ(played.size(), 2u);
}

}  // namespace
}  // namespace furnish::testing
