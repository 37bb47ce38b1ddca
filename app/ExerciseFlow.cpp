/*
 * Runs the exercise as a state machine that Update polls: it watches the assembly chain and the
 * two panels' isShow flags and moves `stage` forwards. Start and BeginAssembly only settle when
 * the study page gives way to the assembly; the step narration, the quiz and the essay are started
 * from Update. The page, quiz and essay references may be empty, and a stage whose panel is
 * missing is passed over.
 */
#include "app/ExerciseFlow.h"

#include "app/TrainingStudy.h"
#include "app/UiStyle.h"
#include "training/CameraManager.h"
#include "training/EssayPanel.h"
#include "training/ExerciseSounds.h"
#include "training/ModuleManager.h"
#include "training/SoundManager.h"
#include "training/StepSequencePanel.h"
#include "ui/UIManager.h"

namespace furnish {

void ExerciseFlow::Start() {
    platform::Ref<ExerciseFlow> self = this;
    // The listener holds a Ref and tests it, so a click that arrives after this component is gone
    // does nothing.
    if (ReturnBt)
        ReturnBt->onClick.AddListener([self] {
            if (self) self->BeginAssembly();
        });
    if (EquipmentPage && EquipmentPage->activeSelf())
        Narrate(ExerciseSounds::Intro());
    else
        stage = Stage::Assembly;
}

void ExerciseFlow::BeginAssembly() {
    // The F key may have started the chain already; a late click must not pull a further stage
    // back to Assembly.
    if (stage != Stage::Study) return;
    if (EquipmentPage) EquipmentPage->SetActive(false);
    stage = Stage::Assembly;
}

void ExerciseFlow::Narrate(std::string_view line) {
    if (UIManager* manager = UIManager::Instance()) manager->CameraHint(NarrationSeconds, std::string(line));
}

bool ExerciseFlow::ChainDone() const {
    ModuleManager* chain = ModuleManager::Instance();
    if (!chain || chain->CurrentModules.empty()) return false;
    // NextIndex past the end is not enough, since the current module must also be over before the
    // quiz may start.
    return chain->NextIndex >= static_cast<int>(chain->CurrentModules.size()) && chain->CurrentModule &&
           chain->CurrentModule->isOver;
}

void ExerciseFlow::Update() {
    switch (stage) {
        case Stage::Study:
        case Stage::Assembly: {
            // The F key may start the chain from the page too.
            ModuleManager* chain = ModuleManager::Instance();
            BaseModule* current = chain ? chain->CurrentModule.Get() : nullptr;
            // narrated_ keeps the module handled last, so its line is shown once on entry and not
            // again every frame. A null current means that the chain has not started.
            if (current && current != narrated_.Get()) {
                if (stage == Stage::Study && EquipmentPage) EquipmentPage->SetActive(false);
                stage = Stage::Assembly;
                narrated_ = current;
                if (const NarrationLine* line = ExerciseSounds::LineForStep(current->gameObject()->name))
                    Narrate(line->text);
            }
            if (stage == Stage::Assembly && ChainDone()) {
                Narrate(ExerciseSounds::Done());
                if (CameraManager* cameras = CameraManager::Instance()) cameras->Blur();
                if (StepQuiz) StepQuiz->GetStep(TrainingStudy::StepQuiz());
                // From the next Update on, a quiz with isShow false counts as finished, so GetStep
                // comes before the change of stage.
                stage = Stage::StepQuiz;
            }
            break;
        }
        case Stage::StepQuiz:
            if (StepQuiz && StepQuiz->isShow) break;
            if (SoundManager* sounds = SoundManager::Instance())
                sounds->Play(std::string(ExerciseSounds::Right), gameObject());
            // A list already set in Answers is kept; the questions are loaded only when there is
            // none.
            if (!Answers) Answers = std::make_shared<std::vector<EssayItem>>(TrainingStudy::EssayQuestions());
            if (Essay) Essay->SetExam(Answers);
            stage = Stage::Essay;
            break;
        case Stage::Essay:
            if (Essay && Essay->isShow) break;
            if (CameraManager* cameras = CameraManager::Instance()) cameras->Clear();
            stage = Stage::Done;
            break;
        case Stage::Done:
            break;
    }
}

}  // namespace furnish
