/*
 * Moves the user between the furniture scene and the picture-recognition scene and swaps the
 * panels to match. Enter requests the scene first and touches the panels only if that succeeds;
 * Hide starts a routine that loads the furniture scene and then shows the scan panel.
 */
#include "ar/ImageCloudPanel.h"

#include "ar/GamePanel.h"
#include "ar/ScanPanel.h"
#include "platform/engine/Debug.h"
#include "platform/engine/SceneManager.h"
#include "ui/UIManager.h"

namespace furnish {

namespace {
constexpr const char* kImageCloudScene = "ImageCloud";
constexpr const char* kSlamScene = "Slam";
}  // namespace

void ImageCloudPanel::Init() {
    if (HideBt) HideBt->onClick.AddListener([this] { Hide(); });
}

void ImageCloudPanel::Show() {
    BasePanel::Show();
}

void ImageCloudPanel::Hide() {
    BasePanel::Hide();
    // The first hide of a panel that starts hidden comes before any Show: no scene to leave.
    if (isInit) StartRoutine(LoadSlamScene(this));
}

bool ImageCloudPanel::Enter() {
    if (!platform::SceneManager::LoadSceneAsync(kImageCloudScene)) return false;
    UIManager* manager = UIManager::Instance();
    if (!manager) return true;
    // The qualified call skips any Hide override of GamePanel and runs the base version directly.
    if (GamePanel* game = manager->GetPanel<GamePanel>(false, false))
        game->BasePanel::Hide();  // transparent at once
    if (ImageCloudPanel* panel = manager->GetPanel<ImageCloudPanel>(false, false)) panel->Show();
    return true;
}

platform::Routine ImageCloudPanel::LoadSlamScene(platform::Ref<furnish::ImageCloudPanel> self) {
    std::shared_ptr<platform::SceneLoadOperation> load = platform::SceneManager::LoadSceneAsync(kSlamScene);
    if (!load) {
        platform::Debug::LogError("ImageCloudPanel: the AR scene is not registered");
        co_return;
    }
    co_await load;
    co_await platform::WaitForSeconds{0.1f};
    // The panel may have gone while the scene loaded. The scan panel comes last because its Show
    // calls InitScan on whichever placement controller exists at that moment.
    if (!self) co_return;
    if (UIManager* manager = UIManager::Instance())
        if (ScanPanel* scan = manager->GetPanel<ScanPanel>(false, false)) scan->Show();
}

}  // namespace furnish
