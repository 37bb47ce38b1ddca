#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/AppScenes.h"
#include "app/ExerciseStepHint.h"
#include "app/FlatPackKit.h"
#include "app/TrainingScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputState.h"
#include "platform/engine/SceneManager.h"
#include "platform/host/AutomationDriver.h"
#include "platform/host/AutomationScript.h"
#include "platform/render/Highlighter.h"
#include "training/ModuleManager.h"

namespace furnish::testing {
namespace {

// The exercise as the program runs it headless, on the test clock, with the phone-sized screen
// the script's pixel points were taken on.
class TrainingExerciseTest : public ::testing::Test {
protected:
    TrainingExerciseTest() {
        engine.input().SetScreenSize(720, 1280);
        AppScenes::Register();
        platform::SceneManager::LoadScene(AppScenes::TrainingSceneIndex);
    }

    platform::Engine engine;
    platform::AutomationDriver driver{engine};
};

// docs/screens/training-flow.txt walks the whole exercise: F starts it, each part is dragged onto
// its flashing ghost, one is dropped away and glides back, the mallet is carried to its tray, and
// F after the last step changes nothing. Run here without its screenshots.
TEST_F(TrainingExerciseTest, TheDocumentedRunGoesFromStartToFinish) {
    std::ifstream in(std::string(FURNISH_SOURCE_DIR) + "/docs/screens/training-flow.txt");
    ASSERT_TRUE(in.good());
    std::string script, line;
    while (std::getline(in, line))
        if (line.rfind("screenshot ", 0) != 0) script += line + "\n";
    const platform::AutomationScript::Result result = platform::AutomationScript::Run(driver, script);
    EXPECT_TRUE(result.ok) << platform::AutomationScript::Describe(result, "training-flow.txt");
    ModuleManager* chain = ModuleManager::Instance();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->CurrentModule.Get(), chain->CurrentModules.back().Get());
    EXPECT_TRUE(chain->CurrentModule->isActive);
}

TEST_F(TrainingExerciseTest, EveryPartHasAGhostALoosePartAndAStepInAssemblyOrder) {
    driver.Frames(2);
    ModuleManager* chain = ModuleManager::Instance();
    ASSERT_NE(chain, nullptr);
    const FlatPackKit kit = FlatPackKit::Bookcase(
        "", TrainingScene::PieceSize, std::string(TrainingScene::PieceColour), TrainingScene::Shelves);
    ASSERT_EQ(chain->CurrentModules.size(), kit.parts.size() + 1);  // and the mallet's
    for (size_t i = 0; i < kit.parts.size(); ++i) {
        const std::string& name = kit.parts[i].name;
        EXPECT_NE(driver.Find("Assembled/" + name), nullptr) << name;
        EXPECT_NE(driver.Find("Loose/" + name), nullptr) << name;
        EXPECT_EQ(static_cast<int>(chain->CurrentModules[i]->Module), static_cast<int>(i) + 1) << name;
    }
    EXPECT_TRUE(driver.ExpectText("StepText", ExerciseStepHint::StartText).ok);
}

// Skipping with F puts out the skipped step's flashing ghost; the current one flashes.
TEST_F(TrainingExerciseTest, SkippingAStepPutsItsGhostOut) {
    ASSERT_TRUE(platform::AutomationScript::Run(driver, "frames 2\nkey f\nkey f\nkey f\n").ok);
    auto flashing = [&](const char* name) {
        platform::GameObject* ghost = driver.Find(std::string("Assembled/") + name);
        auto* h = ghost ? ghost->GetComponent<platform::Highlighter>() : nullptr;
        return h && h->flashing();
    };
    EXPECT_FALSE(flashing("底板"));
    EXPECT_FALSE(flashing("木销"));
    EXPECT_TRUE(flashing("左侧板"));
    EXPECT_TRUE(driver.ExpectText("StepText", "第 3 / 11 步  安装左侧板").ok);
}

// The kit is the catalogue's five-tier bookcase to the millimetre.
TEST(FlatPackKitTest, TheAssembledPartsFillThePieceExactly) {
    const FlatPackKit kit = FlatPackKit::Bookcase("五层书架", {0.8f, 1.8f, 0.3f}, "#8B6A4E", 4);
    std::array<float, 3> lo{}, hi{};
    kit.Bounds(lo, hi);
    const std::array<float, 3> expectLo{-0.4f, 0.0f, -0.15f}, expectHi{0.4f, 1.8f, 0.15f};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], expectLo[k], 1e-4f) << "axis " << k;
        EXPECT_NEAR(hi[k], expectHi[k], 1e-4f) << "axis " << k;
    }
    ASSERT_EQ(kit.parts.size(), 10u);
    EXPECT_EQ(kit.parts.front().name, "底板");
    EXPECT_EQ(kit.parts.back().name, "背板");
    // Laid flat, every board has its thinnest side up.
    for (const KitPart& part : kit.parts) {
        const float thinnest = std::min({part.size[0], part.size[1], part.size[2]});
        EXPECT_NEAR(part.restHeight, thinnest / 2, 1e-6f) << part.name;
    }
}

}  // namespace
}  // namespace furnish::testing
