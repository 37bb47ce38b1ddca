#pragma once

#include <functional>
#include <string>

#include "ar/GamePanelWindow.h"
#include "platform/base/Picture.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Slider.h"

namespace furnish {

// The toolbar of the AR room, inside the game panel: leave the app, the personal centre, save
// the arrangement, scan the floor again, the picture-recognition scene, a screenshot to share,
// and the brightness of the scene's light.
class MainWindow : public GamePanelWindow {
public:
    static constexpr const char* QuitQuestion = "是否退出程序？";
    static constexpr const char* PictureModeQuestion = "是否跳转至图片识别场景";
    static constexpr const char* ScreenshotName = "onMobileSavedScreen.png";
    static constexpr float StartBrightness = 0.55f;

    // The screen as last drawn (RGB, rows top to bottom); set by the host that draws it. Unset,
    // a screenshot fails with a debug line and nothing is shared.
    using ScreenSource = std::function<bool(platform::Picture& picture, std::string& error)>;
    static inline ScreenSource CaptureScreen;

    platform::Ref<platform::Button> ResetBt;
    platform::Ref<platform::Button> PersonalBt;
    platform::Ref<platform::Button> PlanBt;
    platform::Ref<platform::Button> ShareBt;  // no action from code
    platform::Ref<platform::Button> SharePicBt;
    platform::Ref<platform::Button> ImageBtCloudBt;
    platform::Ref<platform::Button> HelpBt;  // no action from code
    platform::Ref<platform::Button> QuitBt;
    platform::Ref<platform::Slider> BrignessSlider;

    void Init() override;
    // The light of the AR scene follows the slider.
    void Update() override;
    // Hides the interface, captures the room, writes the screenshot file and shares it.
    platform::Routine TakeScreenshotAndShare();

    // The scene light's intensity for a slider value: the starting value gives the room's neutral
    // key light (the brightness in which pieces show their catalogue colour), and the light
    // follows the slider in proportion.
    static float LightIntensity(float sliderValue);
    // The screenshot's path in the persistent data folder.
    static std::string ScreenshotPath();

private:
    static platform::Routine Screenshot(platform::Ref<MainWindow> self);
    void OpenPictureMode();
    void Rescan();
};

}  // namespace furnish
