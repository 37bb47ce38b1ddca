/*
 * Connects the toolbar's buttons to their actions, sets the scene light from the slider on every
 * update, and takes the shared screenshot in a routine that spans several frames. Callbacks and
 * the routine can run after the window has gone, so they hold a Ref and test it instead of keeping
 * a bare pointer. Other panels are looked up through UIManager at the moment they are needed, and
 * a missing one is passed over.
 */
#include "plans/MainWindow.h"

#include "ar/EstimatedLighting.h"
#include "ar/GamePanel.h"
#include "ar/HostActivity.h"
#include "ar/ImageCloudPanel.h"
#include "ar/ScanPanel.h"
#include "ar/SlamControl.h"
#include "plans/ProjectPlanPanel.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/NeutralLighting.h"
#include "service/LocalFile.h"
#include "ui/MobileManager.h"
#include "ui/ShareHooks.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::Ref;

namespace {

// An unset button is skipped, so a layout may leave one out.
void OnPress(const Ref<platform::Button>& button, std::function<void()> action) {
    if (platform::Button* b = button.Get()) b->onClick.AddListener(std::move(action));
}

// Without a MobileManager nothing is asked and the action does not run; the cancel button's action
// is empty.
void Ask(const std::string& question, std::function<void()> yes) {
    if (MobileManager* mobile = MobileManager::Instance())
        mobile->OnMessageTwoButtonDialog(
            question, std::move(yes), [] {}, "确定", "取消");
}

}  // namespace

// The result is proportional: 0.55 gives KeyIntensity itself, 0.275 gives half of it.
float MainWindow::LightIntensity(float sliderValue) {
    return sliderValue * (platform::NeutralLighting::KeyIntensity / StartBrightness);
}

std::string MainWindow::ScreenshotPath() {
    return platform::Application::persistentDataPath() + "/" + ScreenshotName;
}

void MainWindow::Init() {
    Ref<MainWindow> self(this);
    OnPress(QuitBt, [] {
        Ask(QuitQuestion, [] {
            HostActivity::Call("ExitGame");
            platform::Application::Quit();
        });
    });
    OnPress(PersonalBt, [] {
        if (UIManager* manager = UIManager::Instance()) {
            // The personal centre is the account screens' (above this folder): found by its kind.
            if (BasePanel* personal = manager->GetPanel<BasePanel>(PanelType::PersonalPanel, true))
                personal->Show();
        }
    });
    OnPress(PlanBt, [] {
        if (UIManager* manager = UIManager::Instance()) {
            if (ProjectPlanPanel* plan = manager->GetPanel<ProjectPlanPanel>(false, false)) plan->Show();
        }
    });
    OnPress(ResetBt, [self] {
        if (self) self->Rescan();
    });
    OnPress(ImageBtCloudBt, [self] {
        // The answer comes later than the press, so the inner callback tests the window again.
        Ask(PictureModeQuestion, [self] {
            if (self) self->OpenPictureMode();
        });
    });
    OnPress(SharePicBt, [self] {
        if (self) self->StartRoutine(self->TakeScreenshotAndShare());
    });
    if (BrignessSlider) BrignessSlider->SetValue(StartBrightness);
}

// The value is written anew on each update, so an intensity set elsewhere does not last while this
// window updates. For an estimated light the slider becomes a factor: 0.55 / 0.55 = 1 leaves the
// estimate alone, 0.275 halves it.
void MainWindow::Update() {
    SlamControl* control = SlamControl::Instance();
    if (!control || !BrignessSlider) return;
    platform::Light* light = control->EnvironmentLight.Get();
    if (!light) return;
    // With the room's estimated light the slider scales the estimate; its start means as estimated.
    if (auto* estimated = light->GetComponent<EstimatedLighting>())
        estimated->Brightness = BrignessSlider->value() / StartBrightness;
    else
        light->intensity = LightIntensity(BrignessSlider->value());
}

void MainWindow::Rescan() {
    UIManager* manager = UIManager::Instance();
    if (!manager) return;
    if (furnish::GamePanel* game = manager->GetPanel<furnish::GamePanel>(false, false))
        game->BasePanel::Hide();
    if (ScanPanel* scan = manager->GetPanel<ScanPanel>(false, false)) scan->Show();
}

void MainWindow::OpenPictureMode() {
    // Without the scene (an app built without picture mode) the room stays as it is.
    if (!ImageCloudPanel::Enter()) {
        if (MobileManager* mobile = MobileManager::Instance()) mobile->ShowShortToast("图片识别暂不可用");
    }
}

// The work is in a static routine that takes a Ref, because a member coroutine would keep a bare
// this across its waits.
platform::Routine MainWindow::TakeScreenshotAndShare() {
    return Screenshot(Ref<MainWindow>(this));
}

platform::Routine MainWindow::Screenshot(Ref<MainWindow> self) {
    if (!self) co_return;
    UIManager* manager = UIManager::Instance();
    Ref<furnish::GamePanel> game(manager ? manager->GetPanel<furnish::GamePanel>(false, false) : nullptr);
    if (game) game->BasePanel::Hide();
    // CaptureScreen gives the screen as last drawn, so a frame has to be finished with the panel
    // hidden before the picture is taken.
    co_await platform::EndOfFrame{};

    platform::Picture picture;
    std::string error;
    const bool captured = CaptureScreen && CaptureScreen(picture, error);
    co_await platform::WaitForSeconds{0.2f};
    co_await platform::EndOfFrame{};
    co_await platform::WaitForSeconds{0.2f};

    // Stays empty unless the file was written, and so decides below between sharing and the
    // warning.
    std::string written;
    if (!captured) {
        error = CaptureScreen ? error : "no screen to capture";
    } else if (auto png = platform::PictureCodec::EncodePng(picture); !png) {
        error = png.Error();
    } else {
        // Replace returns an error text, and an empty one means the file is in place.
        error = LocalFile::Replace(ScreenshotPath(), png.Value());
        if (error.empty()) written = ScreenshotPath();
    }
    co_await platform::WaitForSeconds{0.3f};
    if (!written.empty())
        ShareHooks::ShareImage(written);
    else
        platform::Debug::LogWarning("截图失败：" + error);
    // Failed captures and failed writes come through here too, so the panel hidden at the start
    // returns in those cases as well.
    if (game) game->Show();
}

}  // namespace furnish
