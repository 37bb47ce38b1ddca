/*
 * Drives the search hint from two sources: a routine begun in Start, which shows it and hides it
 * after a fixed wait, and the image tracker's change events. The manager keeps no hint state of
 * its own; ShowHint looks the panel up at each call and does nothing without it.
 */
#include "ar/ImageCloudManager.h"

#include "ar/ImageCloudPanel.h"
#include "ui/UIManager.h"

namespace furnish {

void ImageCloudManager::Start() {
    StartRoutine(StartRoutineSteps(this));
}

void ImageCloudManager::OnDestroy() {
    if (platform::ARTrackedImageManager* images = arTrackedImageManager)
        images->trackedImagesChanged.RemoveListener(listenerId_);
    MonoSingleton<ImageCloudManager>::OnDestroy();
}

void ImageCloudManager::ShowHint(bool show) {
    UIManager* manager = UIManager::Instance();
    ImageCloudPanel* panel = manager ? manager->GetPanel<ImageCloudPanel>(false, false) : nullptr;
    if (panel && panel->HintText) panel->HintText->SetActive(show);
}

// Static, with a Ref in place of `this`: the manager can be destroyed during the wait, and the Ref
// is tested again afterwards.
platform::Routine ImageCloudManager::StartRoutineSteps(platform::Ref<furnish::ImageCloudManager> self) {
    if (!self) co_return;
    self->arTrackedImageManager = self->GetComponent<platform::ARTrackedImageManager>();
    if (platform::ARTrackedImageManager* images = self->arTrackedImageManager) {
        platform::Ref<furnish::ImageCloudManager> weak = self;
        self->listenerId_ = images->trackedImagesChanged.AddListener(
            [weak](const platform::ARTrackedImagesChangedEventArgs& args) {
                if (ImageCloudManager* manager = weak) manager->OnTrackedImagesChanged(args);
            });
    }
    ShowHint(true);
    co_await platform::WaitForSeconds{HintSeconds};
    if (!self) co_return;
    ShowHint(false);
}

// Removed pictures are handled last, so an event that both adds and removes pictures ends with the
// hint shown.
void ImageCloudManager::OnTrackedImagesChanged(const platform::ARTrackedImagesChangedEventArgs& eventArgs) {
    for (std::size_t i = 0; i < eventArgs.added.size(); ++i)
        ShowHint(false);
    // The updated list is not looked at.
    for (std::size_t i = 0; i < eventArgs.removed.size(); ++i)
        ShowHint(true);
}

}  // namespace furnish
