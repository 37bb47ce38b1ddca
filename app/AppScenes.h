#pragma once

#include <string_view>

namespace furnish {

// The app's scenes, registered by name and build index: the first scene (build index 0) with the
// service manager, the panel manager and the whole interface below it, the AR scene "Slam" and
// the picture-recognition scene "ImageCloud".
class AppScenes {
public:
    static constexpr std::string_view FirstSceneName = "Main";
    static constexpr int FirstSceneIndex = 0;
    static constexpr std::string_view SlamSceneName = "Slam";
    static constexpr int SlamSceneIndex = 1;
    static constexpr std::string_view ImageCloudSceneName = "ImageCloud";
    static constexpr int ImageCloudSceneIndex = 2;
    // The training exercise, started on its own with --training.
    static constexpr std::string_view TrainingSceneName = "Training";
    static constexpr int TrainingSceneIndex = 3;

    static void Register();

    static void BuildFirstScene();
    static void BuildSlamScene();
    static void BuildTrainingScene();
};

}  // namespace furnish
