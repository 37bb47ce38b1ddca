/*
 * Drives a chain of modules through the manager and checks when each is entered, left and followed
 * by the next. The chain moves on by the F key, by NextModule, by a module setting isOver, or by
 * an explicit ChangeModule with a value. NextIndex counts the moves rather than naming the current
 * module, so the two can drift apart, as with an unknown value. The last tests cover what entering
 * and leaving do to scene objects and how an installation step ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/render/Highlighter.h"
#include "tests/training/SceneFixture.h"
#include "training/BaseMod_Install.h"
#include "training/GrabManager.h"
#include "training/ModuleManager.h"

namespace furnish::testing {
namespace {

using platform::GameObject;

// A module that counts its entries and leaves, finishing when told.
class StepModule : public BaseModule {
public:
    int entered = 0;
    int left = 0;
    // The base version runs first, so activation and the scene effects stay those of BaseModule
    // and the counters only add to them.
    void DoBeforeEnter() override {
        BaseModule::DoBeforeEnter();
        ++entered;
    }
    void DoBeforeOver() override {
        BaseModule::DoBeforeOver();
        ++left;
    }
};

class ModuleFlowTest : public SceneTest {
protected:
    ModuleFlowTest() { manager = GameObject::Create("Modules")->AddComponent<ModuleManager>(); }

    // List order is chain order, so tests add modules in the sequence they expect. The value is
    // given separately from the position, which lets two modules carry the same one.
    StepModule* Add(const std::string& name, Module value) {
        auto* m = GameObject::Create(name, manager->transform())->AddComponent<StepModule>();
        m->Module = value;
        manager->CurrentModules.emplace_back(m);
        return m;
    }
    // Down for one frame and up for the next, so that a second call is seen as a new press rather
    // than a held key.
    void PressF() {
        platform::Input::State().SetKey(platform::KeyCode::F, true);
        Frames(1);
        platform::Input::State().SetKey(platform::KeyCode::F, false);
        Frames(1);
    }

    ModuleManager* manager = nullptr;
};

TEST_F(ModuleFlowTest, NothingStartsByItselfAndFWalksTheChainUntilItsEnd) {
    StepModule* one = Add("One", Module::One);
    StepModule* two = Add("Two", Module::Two);
    Frames(30);
    EXPECT_FALSE(manager->CurrentModule);
    EXPECT_EQ(manager->NextIndex, 0);

    PressF();
    EXPECT_EQ(manager->CurrentModule.Get(), one);
    EXPECT_TRUE(one->isActive);
    EXPECT_TRUE(log->Contains("进入One"));

    PressF();
    EXPECT_EQ(manager->CurrentModule.Get(), two);
    EXPECT_FALSE(one->isActive);
    EXPECT_EQ(one->left, 1);
    EXPECT_TRUE(two->isActive);

    // On the last module F only moves the index on: the module stays, nothing is left or entered.
    PressF();
    PressF();
    EXPECT_EQ(manager->CurrentModule.Get(), two);
    EXPECT_TRUE(two->isActive);
    EXPECT_EQ(two->entered, 1);
    EXPECT_EQ(two->left, 0);
}

TEST_F(ModuleFlowTest, AFinishedModuleHandsOverAndTheLastOneStaysCurrent) {
    StepModule* one = Add("One", Module::One);
    StepModule* two = Add("Two", Module::Two);
    manager->NextModule();
    one->isOver = true;
    Frames(1);
    EXPECT_EQ(manager->CurrentModule.Get(), two);
    two->isOver = true;
    Frames(10);
    EXPECT_EQ(manager->CurrentModule.Get(), two);
    EXPECT_TRUE(two->isActive);
    // One move by NextModule and one by the handover make 2; the ten frames with the last module
    // finished must not add more.
    EXPECT_EQ(manager->NextIndex, 2);
}

TEST_F(ModuleFlowTest, ADuplicateValueEntersTheFirstModuleBothTimes) {
    StepModule* first = Add("First", Module::Three);
    StepModule* second = Add("Second", Module::Three);
    manager->NextModule();
    // The index does reach the second module, but entry goes by value and the first match in the
    // list wins: First is left once and entered again, Second is not entered.
    manager->NextModule();
    EXPECT_EQ(manager->CurrentModule.Get(), first);
    EXPECT_EQ(first->entered, 2);
    EXPECT_EQ(first->left, 1);
    EXPECT_EQ(second->entered, 0);
}

TEST_F(ModuleFlowTest, AnUnknownValueOnlyAdvancesTheIndex) {
    StepModule* one = Add("One", Module::One);
    manager->ChangeModule(Module::Seven);
    EXPECT_FALSE(manager->CurrentModule);
    EXPECT_EQ(manager->NextIndex, 1);
    // The chain has moved past its only module: NextModule has nothing left to enter.
    manager->NextModule();
    EXPECT_EQ(one->entered, 0);
    // An explicit change still enters it.
    manager->ChangeModule(Module::One);
    EXPECT_EQ(manager->CurrentModule.Get(), one);
}

TEST_F(ModuleFlowTest, OverStopsTheChecksAtOnceAndFinishesAfterItsSeconds) {
    StepModule* one = Add("One", Module::One);
    Add("Two", Module::Two);
    manager->NextModule();
    one->Over(2.0f);
    EXPECT_FALSE(one->isUpdate);
    // 1.9 s is just short of the 2 s asked for and the further 0.2 s goes past it, so the end is
    // pinned between 1.9 s and 2.1 s.
    engine->RunSeconds(1.9);
    EXPECT_EQ(manager->CurrentModule.Get(), one);
    EXPECT_FALSE(one->isOver);
    engine->RunSeconds(0.2);
    EXPECT_TRUE(one->isOver);
    EXPECT_EQ(manager->CurrentModule->gameObject()->name, "Two");
}

TEST_F(ModuleFlowTest, EnteringFlashesAndSeesThroughLeavingPutsEverythingBack) {
    GameObject* flash = Solid("Flash", {0, 0, 0});
    // Switched off beforehand, so that finding it enabled later proves entering did it.
    flash->GetComponent<platform::Collider>()->SetEnabled(false);
    GameObject* glass = Solid("Glass", {1, 0, 0});
    GameObject* child = Solid("Child", {1, 1, 0}, glass->transform());
    const auto own = glass->GetComponent<platform::MeshRenderer>()->sharedMaterials();
    StepModule* one = Add("One", Module::One);
    one->HighLightObjects = {flash};
    one->TransparentObjects = {glass};
    Add("Two", Module::Two);

    manager->NextModule();
    Frames(1);
    EXPECT_TRUE(flash->GetComponent<platform::Collider>()->enabled());
    EXPECT_TRUE(flash->GetComponent<platform::Highlighter>()->flashing());
    EXPECT_EQ(glass->GetComponent<platform::MeshRenderer>()->sharedMaterials()[0], seeThrough);
    // Entering draws the object itself see-through, not what is below it.
    EXPECT_NE(child->GetComponent<platform::MeshRenderer>()->sharedMaterials()[0], seeThrough);

    // Moving to Two leaves One, and the undoing is checked at once, with no frame between.
    manager->NextModule();
    EXPECT_FALSE(flash->GetComponent<platform::Highlighter>()->flashing());
    EXPECT_EQ(glass->GetComponent<platform::MeshRenderer>()->sharedMaterials(), own);
}

// An installation module finds its ghost and ends when fitting the part deactivates it.
TEST_F(ModuleFlowTest, AnInstallModuleEndsWhenItsGhostGoesAway) {
    GameObject* rig = GameObject::Create("Rig");
    GameObject* pack = GameObject::Create("Pack", rig->transform());
    GameObject::Create("Unpack", rig->transform());
    GameObject* ghost = Solid("顶板", {0, 1, 0}, pack->transform());
    rig->AddComponent<GrabManager>();
    auto* install = GameObject::Create("安装顶板", manager->transform())->AddComponent<BaseMod_Install>();
    install->Module = Module::One;
    // The module looks for its ghost by this name, so it has to equal the name of the object under
    // Pack.
    install->ComponentName = "顶板";
    manager->CurrentModules.emplace_back(install);
    Add("Two", Module::Two);
    Frames(1);

    manager->NextModule();
    EXPECT_EQ(install->Component.Get(), ghost);
    Frames(5);
    EXPECT_TRUE(install->isActive);
    // Deactivating the ghost by hand takes the place of fitting a part; until here, five frames
    // with the ghost active have left the module running.
    ghost->SetActive(false);
    Frames(1);
    EXPECT_EQ(manager->CurrentModule->gameObject()->name, "Two");
}

}  // namespace
}  // namespace furnish::testing
