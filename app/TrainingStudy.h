#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "training/EssayItem.h"

namespace furnish {

class DesSoundControl;
class EssayPanel;
class StepSequencePanel;
class UIManager;

// The parts of the training exercise around the assembly itself: its sound (narration and
// effects from the build's clips), the mute button, the blur behind the quizzes, the panel
// manager that shows hints and narration captions, and the two quizzes at the end.
class TrainingStudy {
public:
    static constexpr std::string_view StepQuizTitle = "请按装配顺序依次点击各步骤";
    static constexpr std::string_view EssayTitle = "问答题";

    // The step-order quiz: the steps in assembly order ("number、wording").
    static std::vector<std::string> StepQuiz();
    static std::vector<EssayItem> EssayQuestions();

    // Everything of the study in the training scene being built: after the workshop's own
    // interface (its canvas "TrainingCanvas", the "Main Camera" and the "TrainingManagers"), so
    // that the page and the quizzes lie over it. The exercise then opens on the equipment page.
    static void Build();

    // Where the clips are (a clips.json and its WAV files): the launcher's setting, the build's
    // sounds folder on this machine. Unset, the exercise is silent.
    static void SetClipFolder(std::string folder);
    static const std::string& ClipFolder();

    // The sound manager with every clip of the clip folder and its narration source, and the
    // camera manager with a blur on the main camera.
    static void BuildManagers(platform::GameObject* managers, platform::Camera* mainCamera);
    // The training canvas's panel manager: the hint pill, and the narration caption the camera
    // hint shows (the child "CameraHint" of the main camera, a canvas of its own).
    static UIManager* BuildPanelManager(platform::Transform* ui, platform::Camera* mainCamera);
    static StepSequencePanel* BuildStepSequencePanel(platform::Transform* ui);
    static EssayPanel* BuildEssayPanel(platform::Transform* ui);
    // The narration's mute button, at the title bar's right end.
    static DesSoundControl* BuildMuteButton(platform::Transform* ui);
    // "UI/StepSequence", the step button.
    static void RegisterTemplates();
};

}  // namespace furnish
