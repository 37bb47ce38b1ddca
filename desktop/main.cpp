#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppScenes.h"
#include "app/ShareScreens.h"
#include "app/TrainingStudy.h"
#include "ar/HostActivity.h"
#include "desktop/ArSceneHooks.h"
#include "desktop/ArSession.h"
#include "desktop/EmbeddedService.h"
#include "desktop/Options.h"
#include "plans/MainWindow.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/device/DeviceAutomationHooks.h"
#include "platform/device/DeviceService.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/host/AutomationDriver.h"
#include "platform/host/AutomationScript.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostGraphics.h"
#include "platform/host/PhoneViewport.h"
#include "platform/host/ScreenCapture.h"
#include "platform/host/SdlAudioDevice.h"
#include "platform/social/SocialService.h"
#include "service/WebParameter.h"

namespace {

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The gallery of the avatar change: $FURNISH_PICTURES, $XDG_PICTURES_DIR or ~/Pictures as a
// phone's gallery would be; where none of them is set or exists, the demo's sample pictures.
std::filesystem::path GalleryFolder() {
    for (const char* name : {"FURNISH_PICTURES", "XDG_PICTURES_DIR"})
        if (const char* value = std::getenv(name); value && *value) return value;
    std::error_code error;
    if (const char* home = std::getenv("HOME"); home && *home)
        if (std::filesystem::is_directory(std::filesystem::path(home) / "Pictures", error))
            return std::filesystem::path(home) / "Pictures";
    const std::string demo = furnish::EmbeddedService::BuiltDemoAssetsDir();
    return demo.empty() ? std::filesystem::path() : std::filesystem::path(demo) / "sample-pictures";
}

// Runs an automation script against the app; 0 when every step passed (the app may quit in the
// last one), 1 at a failing step, 2 when the script cannot be read. Screenshots are the host's
// screen as last drawn.
int RunScript(platform::Engine& engine, platform::DeviceService& device, furnish::ArSession& ar,
              const std::string& file) {
    platform::AutomationDriver driver(engine);
    platform::DeviceAutomationHooks hooks(device);
    driver.SetDeviceHooks(&hooks);
    driver.SetCameraHooks(&ar.cameraHooks());
    furnish::ArSceneHooks scene;
    driver.SetSceneHooks(&scene);
    driver.SetScreenshotter([](const std::string& out, std::string& error) {
        return platform::ScreenCapture::CaptureToFile(out, error);
    });
    platform::AutomationScript::Result result = platform::AutomationScript::RunFile(driver, file);
    if (result.ok) {
        std::fprintf(stderr, "furnish: %s: %d steps passed%s\n", file.c_str(), result.stepsRun,
                     result.quitAtEnd ? "; the app quit in the last one" : "");
        return 0;
    }
    if (result.line == 0) {
        std::fprintf(stderr, "furnish: %s\n", result.message.c_str());
        return 2;
    }
    std::fputs(platform::AutomationScript::Describe(result, file).c_str(), stderr);
    return 1;
}

void StartApp(const furnish::Options& options) {
    furnish::AppScenes::Register();
    // The training narration and effects the build made.
    furnish::TrainingStudy::SetClipFolder(FURNISH_SOUNDS_DIR);
    if (options.sharingConsole)
        platform::SceneManager::LoadScene(furnish::ShareScreens::ConsoleSceneName);
    else if (options.training)
        platform::SceneManager::LoadScene(furnish::AppScenes::TrainingSceneIndex);
    else
        platform::SceneManager::LoadScene(furnish::AppScenes::FirstSceneIndex);
}

}  // namespace

int main(int argc, char** argv) {
    furnish::Options options = furnish::Options::Parse(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "furnish: %s\n\n%s", options.error.c_str(),
                     furnish::Options::HelpText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(furnish::Options::HelpText().c_str(), stdout);
        return 0;
    }
    std::string error;
    std::shared_ptr<const platform::RoomDescription> room = furnish::ArSession::LoadRoom(options.room, error);
    if (!room) {
        std::fprintf(stderr, "furnish: --room: %s\n", error.c_str());
        return 2;
    }
    const bool chosen = options.host.has_value();
    // Scripts run headless: their timing is the driver's, not a window's.
    furnish::HostMode mode = options.ResolveHost(DisplayAvailable() && options.script.empty());

    // Declared before the engine so that it stops after everything that talks to it is gone.
    furnish::EmbeddedService embedded;
    if (options.service.UsesEmbeddedService() && !options.training) {
        furnish::EmbeddedService::Options serviceOptions;
        serviceOptions.dataRoot = options.dataDir;
        if (std::string error = embedded.Start(serviceOptions, options.service); !error.empty()) {
            std::fprintf(stderr, "furnish: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr,
                     "furnish: the reference service runs at %s (demo account 13800138000 / demo1234)\n",
                     embedded.endpoints().UserIP.c_str());
    }
    furnish::WebParameter::Configure(options.service);

    platform::Engine engine;
    engine.UseRealClock();
    platform::Application::SetDataRoot(options.dataDir);
    platform::Application::SetPersistentDataPath(options.dataDir + "/files");
    platform::DeviceService device(engine, {GalleryFolder()});
    // The sharing SDK's stand-in: what is sent goes to DATA/social-outbox.jsonl.
    platform::SocialService social(engine,
                                   {options.dataDir + "/social-outbox.jsonl", furnish::WebParameter::CaFile});
    // Sound: the sound card in the window, a silent device on the engine's clock otherwise (the
    // driver's sound checks read what it played).
    std::unique_ptr<platform::AudioSystem> audio;

    // The host activity's exit: nothing to tidy up here; the app quits right after, which ends a
    // headless run with status 0 and closes the desktop window.
    furnish::HostActivity::SetMethod("ExitGame", [] { std::fputs("furnish: ExitGame\n", stderr); });
    // The screenshots of the toolbar and of a plan share are the host's screen as last drawn.
    furnish::MainWindow::CaptureScreen = [](platform::Picture& picture, std::string& why) {
        return platform::ScreenCapture::Capture(picture, why);
    };

    // The phone's AR device lives for the whole run, from before the first scene. It is made
    // after the host, so that the host's camera moves reach the same frame's tracking.
    // The session's camera picture for picture recognition is drawn on the host's GPU, so the
    // session goes before the host's graphics.
    std::unique_ptr<platform::HostGraphics> graphics;
    std::unique_ptr<furnish::ArSession> ar;
    if (mode == furnish::HostMode::Window) {
        auto host = platform::DesktopHost::Create(engine, {}, error);
        if (host) {
            std::unique_ptr<platform::AudioDevice> card = platform::SdlAudioDevice::Open(error);
            if (!card) {
                std::fprintf(stderr, "furnish: no sound (%s)\n", error.c_str());
                card = std::make_unique<platform::SilentAudioDevice>();
            }
            audio = std::make_unique<platform::AudioSystem>(engine, std::move(card));
            ar = std::make_unique<furnish::ArSession>(engine, room);
            ar->EnableCameraImage(host->graphics());
            // The exercise's camera is its own orbit rig, moved by the mouse.
            if (!options.training) host->DriveXrCamera(&ar->session());
            StartApp(options);
            host->Run(options.frames);
            ar.reset();
            return 0;
        }
        if (chosen) {
            std::fprintf(stderr, "furnish: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "furnish: %s; running headless instead\n", error.c_str());
        mode = furnish::HostMode::Headless;
    }
    if (mode == furnish::HostMode::Headless) {
        graphics = platform::HostGraphics::Create(engine, platform::PhoneViewport::LogicalWidth,
                                                  platform::PhoneViewport::LogicalHeight, error);
        if (!graphics) {
            std::fprintf(stderr, "furnish: cannot draw headless: %s (--no-gpu runs without drawing)\n",
                         error.c_str());
            return 1;
        }
    }
    platform::HeadlessHost host(engine);
    audio = std::make_unique<platform::AudioSystem>(engine, std::make_unique<platform::SilentAudioDevice>());
    ar = std::make_unique<furnish::ArSession>(engine, room);
    if (graphics) ar->EnableCameraImage(*graphics);
    StartApp(options);
    if (!options.script.empty()) return RunScript(engine, device, *ar, options.script);
    host.Run(options.frames);
    return 0;
}
