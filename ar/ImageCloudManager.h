#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/xr/ARTrackedImageManager.h"
#include "ui/MonoSingleton.h"

namespace furnish {

// The picture-recognition scene's manager: the search hint shows when the scene starts and
// hides after 6 s or at the first recognised picture; a picture lost brings it back. What is
// shown on a picture is the tracked-image service's configuration, not this code's.
class ImageCloudManager : public MonoSingleton<ImageCloudManager> {
public:
    static constexpr float HintSeconds = 6.0f;

    platform::Ref<platform::ARTrackedImageManager> arTrackedImageManager;

    void Start() override;
    void OnTrackedImagesChanged(const platform::ARTrackedImagesChangedEventArgs& eventArgs);

protected:
    void OnDestroy() override;

private:
    static platform::Routine StartRoutineSteps(platform::Ref<furnish::ImageCloudManager> self);
    static void ShowHint(bool show);

    int listenerId_ = 0;
};

}  // namespace furnish
