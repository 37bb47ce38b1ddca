/*
 * Drives the training scene headless from the equipment page through the narrated steps to the two
 * quizzes, checking what is shown, heard and blurred. One fixture owns the engine, a silent audio
 * system and an automation driver, and each test gets a fresh one with the scene loaded and two
 * frames run. Tests act through taps, keys and holds, then read the page, step chain and flow
 * objects the scene created. Pictures are drawn only in the derived fixture, whose test opens the
 * quizzes by hand; the flow test reaches them by finishing the steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppScenes.h"
#include "app/EquipmentPage.h"
#include "app/ExerciseFlow.h"
#include "app/TrainingStudy.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/host/AutomationDriver.h"
#include "platform/host/HostGraphics.h"
#include "platform/host/ScreenCapture.h"
#include "platform/render/BlurEffect.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"
#include "training/CameraManager.h"
#include "training/CognizePanel.h"
#include "training/EssayPanel.h"
#include "training/ExerciseSounds.h"
#include "training/GrabManager.h"
#include "training/ModuleManager.h"
#include "training/SoundManager.h"
#include "training/StepSequencePanel.h"
#include "training/THManager.h"

namespace furnish::testing {
namespace {

using platform::AutomationResult;

// The training exercise as a trainee meets it, headless with pixels (screenshots land in
// training-output/): the equipment page, the narrated steps, the quizzes over the blur.
class TrainingStudyFlow : public ::testing::Test {
protected:
    explicit TrainingStudyFlow(bool pixels = false) {
        std::string error;
        // Drawing costs some 25 ms a frame here: only the screenshot run draws.
        if (pixels) graphics = platform::HostGraphics::Create(engine, 720, 1280, error);
        driver.SetScreenshotter([](const std::string& file, std::string& why) {
            return platform::ScreenCapture::CaptureToFile(file, why);
        });
        std::filesystem::create_directories("training-output");
        TrainingStudy::SetClipFolder(FURNISH_SOUNDS_DIR);
        AppScenes::Register();
        platform::SceneManager::LoadScene(AppScenes::TrainingSceneIndex);
        driver.Frames(2);
    }

    // A failed ASSERT returns from this helper only, so the calling test records the failure and
    // carries on with its next line.
    void Ok(const AutomationResult& r) { ASSERT_TRUE(r.ok) << r.message; }
    void Shot(const std::string& name) {
        if (graphics) Ok(driver.Screenshot("training-output/" + name));
    }
    // ASSERT cannot be used in a function that returns a value, so an unknown step is reported
    // through EXPECT and yields an empty string.
    static std::string Line(std::string_view step) {
        const NarrationLine* line = ExerciseSounds::LineForStep(step);
        EXPECT_NE(line, nullptr) << step;
        return line ? std::string(line->text) : "";
    }
    // Passing true includes inactive objects: the flow test calls this after the page has been
    // closed. A page must exist, as front() on an empty list is undefined.
    CognizePanel* Page() { return platform::Object::FindObjectsOfType<CognizePanel>(true).front(); }
    // Compares material pointers, not looks: a part counts as see-through when its first material
    // is the shared ReplaceMat itself.
    static bool SeeThrough(platform::GameObject* part) {
        auto* renderer = part->GetComponent<platform::MeshRenderer>();
        return renderer->sharedMaterials().front() == THManager::Instance()->ReplaceMat;
    }

    // Declared first because the audio system, the graphics and the driver are built on it;
    // members are destroyed in reverse order, so the engine outlives them.
    platform::Engine engine;
    platform::AudioSystem audio{engine, std::make_unique<platform::SilentAudioDevice>()};
    std::unique_ptr<platform::HostGraphics> graphics;
    platform::AutomationDriver driver{engine};
};

TEST_F(TrainingStudyFlow, TheEquipmentPageShowsEachPartAloneOrAmongSeeThroughOnes) {
    Ok(driver.UntilSound(std::string(ExerciseSounds::Intro()), 2));
    CognizePanel* page = Page();
    CognizeObj* model = page->Model;
    ASSERT_EQ(model->Equs.size(), page->EquBt.size());
    // Only the page's camera draws the piece; the workshop's camera still draws the loose parts.
    const int mainMask = platform::Camera::main()->cullingMask;
    EXPECT_EQ(mainMask & platform::LayerMask::Of(EquipmentPage::Layer), 0);
    EXPECT_NE(mainMask & platform::LayerMask::Of(GrabManager::PartLayer), 0);
    EXPECT_NE(mainMask & platform::LayerMask::Of(GrabManager::GhostLayer), 0);

    Ok(driver.Tap("EquBt_左侧板"));
    platform::GameObject* left = platform::GameObject::Find("EquipmentModel/Piece/左侧板");
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(SeeThrough(left));
    // Choosing a part hides nothing: the others stay active and only swap their material.
    for (auto& part : model->Equs) {
        EXPECT_TRUE(part->activeSelf());
        if (part.Get() != left) {
            EXPECT_TRUE(SeeThrough(part)) << part->name;
        }
    }
    Ok(driver.Tap("HideBt"));
    for (auto& part : model->Equs)
        EXPECT_EQ(part->activeSelf(), part.Get() == left) << part->name << ": alone";
    // While the part is shown alone, the button's label offers the way back to showing it among
    // the others.
    Ok(driver.ExpectText("HideBt", std::string(EquipmentPage::AmongText)));
    Ok(driver.Tap("HideBt"));
    EXPECT_TRUE(SeeThrough(model->Equs.front()));

    // Zoom in held 20 s from 60 degrees stops at the first value not above 18; zoom out at 85.
    Ok(driver.Hold("Up", 20));
    // The limit is tested after a step is taken, so the angle may pass 18 by less than one step of
    // 3.5/60, about 0.058 degrees: anything from about 17.94 to 18 is right. The extra 1e-4 allows
    // for float rounding.
    EXPECT_LE(model->ObjCamera->fieldOfView, 18.0f);
    EXPECT_GT(model->ObjCamera->fieldOfView, 18.0f - 3.5f / 60 - 1e-4f);
    Ok(driver.Hold("Down", 30));
    // The mirror case: the last step may end up to about 0.058 degrees above 85.
    EXPECT_GE(model->ObjCamera->fieldOfView, 85.0f);
    EXPECT_LT(model->ObjCamera->fieldOfView, 85.0f + 3.5f / 60 + 1e-4f);
    const platform::Quaternion before = model->EquOBj->transform()->localRotation();
    Ok(driver.Hold("Left", 1));
    // One second of holding turns the piece by about 20 degrees. Angle has no sign, so this checks
    // the amount and not the direction.
    EXPECT_NEAR(platform::Quaternion::Angle(before, model->EquOBj->transform()->localRotation()), 20.0f,
                1.0f);

    // The list at its top does not move up; 整体 brings the whole piece back.
    Ok(driver.Tap("ScrollUp"));
    auto* content = page->EquScroll->GetComponent<platform::ScrollRect>()->content.Get();
    EXPECT_LE(content->anchoredPosition.y, 0.5f);
    Ok(driver.Tap("RecoverBt"));
    EXPECT_EQ(page->currentIndex, CognizePanel::NoPart);
    for (auto& part : model->Equs)
        EXPECT_FALSE(SeeThrough(part)) << part->name;
    EXPECT_EQ(model->EquOBj->transform()->localScale().x, 2.0f);
}

// TEST_F builds its fixture without arguments, so a derived class is what passes true for pixels.
class TrainingStudyPictures : public TrainingStudyFlow {
protected:
    TrainingStudyPictures() : TrainingStudyFlow(true) {}
};

TEST_F(TrainingStudyPictures, TheEquipmentPageAndTheQuizzesOverTheBlur) {
    // Graphics stay null when they cannot be created, and Shot would then silently do nothing, so
    // the test is reported as skipped instead.
    if (!graphics) GTEST_SKIP() << "no headless OpenGL here";
    Ok(driver.Frames(5));
    Shot("equipment.png");
    Ok(driver.Tap("EquBt_左侧板"));
    Ok(driver.Hold("Left", 1));
    Shot("equipment-part.png");
    Ok(driver.Tap("ReturnBt"));
    Ok(driver.Key(platform::KeyCode::F));
    Ok(driver.UntilSound(Line("安装底板"), 2));
    Shot("step-narration.png");
    auto* quiz = platform::Object::FindObjectsOfType<StepSequencePanel>().front();
    // Blur and quiz are switched on directly here, without walking the step chain; the 40 frames
    // that follow give the blur time to reach full strength.
    CameraManager::Instance()->Blur();
    quiz->GetStep(TrainingStudy::StepQuiz());
    Ok(driver.Frames(40));
    // Buttons are named after the wording that Split takes out of a quiz entry, not after the
    // whole entry. Only two are tapped, so the picture shows a half-answered quiz.
    Ok(driver.Tap("StepBt_" + StepSequencePanel::Split(TrainingStudy::StepQuiz()[0]).wording));
    Ok(driver.Tap("StepBt_" + StepSequencePanel::Split(TrainingStudy::StepQuiz()[1]).wording));
    Shot("step-quiz.png");
    quiz->Hide();
    auto* essay = platform::Object::FindObjectsOfType<EssayPanel>().front();
    essay->SetExam(std::make_shared<std::vector<EssayItem>>(TrainingStudy::EssayQuestions()));
    Ok(driver.Type("EssayPanel/Card/Answer", "木销让侧板对准底板"));
    Shot("essay.png");
}

TEST_F(TrainingStudyFlow, StepsAreNarratedThenTheQuizzesComeOverTheBlur) {
    Ok(driver.Tap("ReturnBt"));
    Ok(driver.ExpectVisible("CognizePanel", false));
    EXPECT_FALSE(Page()->Model->gameObject()->activeSelf()) << "the page's model goes with it";
    const std::string first = Line("安装底板");
    // Read before the key press, so the difference below covers the whole wait from request to
    // start of sound. The tolerance of 2.5 frames is about 0.042 s.
    const double asked = platform::Time::timeAsDouble();
    Ok(driver.Key(platform::KeyCode::F));
    Ok(driver.ExpectSound(first, false));
    Ok(driver.UntilSound(first, 2));
    EXPECT_NEAR(audio.records().back().startTime - asked, SoundManager::NarrationDelay, 2.5 / 60);
    Ok(driver.ExpectText("Main Camera/CameraHint/Text", first));
    // The first tap silences the line and shows the Close mark; the second brings the same line
    // back.
    Ok(driver.Tap("SoundBt"));
    Ok(driver.ExpectSound(first, false));
    Ok(driver.ExpectVisible("SoundBt/Close", true));
    Ok(driver.Tap("SoundBt"));
    Ok(driver.ExpectSound(first, true));

    // Each step the chain enters speaks its line; the last one done opens the quiz.
    Ok(driver.Key(platform::KeyCode::F));
    Ok(driver.UntilSound(Line("插入木销"), 2));
    ModuleManager* chain = ModuleManager::Instance();
    ASSERT_NE(chain, nullptr);
    // Each F must move NextIndex on for this loop to end. It stops once the last module has been
    // entered, which is not yet finished, so the blur is still off below.
    while (chain->NextIndex < static_cast<int>(chain->CurrentModules.size()))
        Ok(driver.Key(platform::KeyCode::F));
    Ok(driver.UntilSound(Line("收好橡胶锤"), 2));
    ASSERT_NE(platform::Camera::main(), nullptr);
    auto* blur = platform::Camera::main()->GetComponent<platform::BlurEffect>();
    ASSERT_NE(blur, nullptr);
    EXPECT_FALSE(blur->enabled());
    // Setting the flag stands in for dragging the mallet; the flow has to notice it by itself and
    // open the quiz within a second.
    chain->CurrentModule->isOver = true;  // the mallet back in its tray
    Ok(driver.UntilVisible("StepSequencePanel", true, 1));
    EXPECT_TRUE(blur->enabled());
    Ok(driver.Frames(40));
    EXPECT_EQ(blur->spread, 1.0f) << "fully blurred behind the quiz";

    // Wrong, reported and started over; then right, and the essay follows.
    const std::vector<std::string> steps = TrainingStudy::StepQuiz();
    std::vector<std::string> words;
    for (const std::string& s : steps)
        words.push_back(StepSequencePanel::Split(s).wording);
    std::vector<std::string> wrong = words;
    // Swapping just the first two entries keeps every step present, so the order alone is what
    // gets refused.
    std::swap(wrong[0], wrong[1]);
    for (const std::string& w : wrong)
        Ok(driver.Tap("StepBt_" + w));
    Ok(driver.ExpectText("StepBt_" + wrong[0] + "/Text", "1"));
    Ok(driver.Tap("ConfirmBt"));
    Ok(driver.ExpectText("Hint", "顺序错误"));
    Ok(driver.ExpectVisible("StepSequencePanel", true));
    // The refusal clears the numbers, so all the buttons can be tapped afresh in the right order.
    Ok(driver.ExpectText("StepBt_" + wrong[0] + "/Text", ""));
    for (const std::string& w : words)
        Ok(driver.Tap("StepBt_" + w));
    Ok(driver.Tap("ConfirmBt"));
    Ok(driver.UntilVisible("EssayPanel", true, 1));
    Ok(driver.ExpectVisible("StepSequencePanel", false));

    const auto questions = TrainingStudy::EssayQuestions();
    Ok(driver.ExpectText("EssayPanel/Card/Qustion", questions[0].Question));
    Ok(driver.Type("EssayPanel/Card/Answer", "木销让侧板对准底板"));
    Ok(driver.Tap("NextBt"));
    Ok(driver.ExpectText("NextBt", "提交"));
    Ok(driver.Type("EssayPanel/Card/Answer", "顶板盖上后层板就放不进去了"));
    Ok(driver.Tap("LastBt"));
    Ok(driver.ExpectText("NextBt", "下一题"));
    Ok(driver.ExpectText("EssayPanel/Card/Answer", "木销让侧板对准底板"));
    // The first tap moves on to the second question and the next one submits. The second answer is
    // not typed again, so finding it in Answers below shows it survived the trip back.
    Ok(driver.Tap("NextBt"));
    Ok(driver.Tap("NextBt"));
    Ok(driver.ExpectText("Hint", "试卷已提交"));
    Ok(driver.UntilVisible("EssayPanel", false, 1));
    auto* flow = platform::Object::FindObjectsOfType<ExerciseFlow>().front();
    // Checked with ASSERT because the lines below dereference the pointer.
    ASSERT_TRUE(flow->Answers);
    EXPECT_EQ((*flow->Answers)[0].Answer, "木销让侧板对准底板");
    EXPECT_EQ((*flow->Answers)[1].Answer, "顶板盖上后层板就放不进去了");
    EXPECT_EQ(flow->stage, ExerciseFlow::Stage::Done);
    // The blur fades out after the essay.
    Ok(driver.Frames(20));
    EXPECT_FALSE(blur->enabled());
}

}  // namespace
}  // namespace furnish::testing
