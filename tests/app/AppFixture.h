#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "app/AppScenes.h"
#include "desktop/EmbeddedService.h"
#include "platform/device/DeviceAutomationHooks.h"
#include "platform/device/DeviceService.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneManager.h"
#include "platform/host/AutomationDriver.h"
#include "service/WWWManager.h"
#include "service/WebParameter.h"
#include "tests/support/TempDir.h"

namespace furnish::testing {

// One run of the app, from its start to its end: an engine on the test clock with the device
// stand-in, the automation driver and the first scene loaded, keeping its preferences in
// `dataRoot` (so a later run over the same folder is the next start of the app).
class AppRun {
public:
    explicit AppRun(const std::string& dataRoot) {
        platform::Application::SetDataRoot(dataRoot);
        platform::Application::SetPersistentDataPath(dataRoot + "/files");
        driver.SetDeviceHooks(&hooks);
        AppScenes::Register();
        platform::SceneManager::LoadScene(AppScenes::FirstSceneIndex);
    }

    // Runs frames, pausing briefly between them so that replies arriving on other threads are
    // taken in, until `done` holds or `realSeconds` of wall-clock time have passed. The test
    // clock moves on meanwhile; the timings this checks start at the reply.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    bool RunUntilVisible(std::string_view path, bool visible = true) {
        return RunUntil([&] { return driver.ExpectVisible(path, visible).ok; });
    }
    bool RunUntilText(std::string_view path, std::string_view text) {
        return RunUntil([&] { return driver.ExpectText(path, text).ok; });
    }
    // The agreement fetched at start has arrived.
    bool RunUntilAgreement() {
        return RunUntil([] { return WWWManager::Instance() && !WWWManager::Instance()->Protocol.empty(); });
    }

    platform::Engine engine;
    platform::DeviceService device{engine};
    platform::DeviceAutomationHooks hooks{device};
    platform::AutomationDriver driver{engine};
};

// The reference service in this process, with the app's settings pointing at it, and a data
// folder for the app that outlives each run.
class AppTest : public ::testing::Test {
protected:
    static constexpr const char* DemoPhone = "13800138000";
    static constexpr const char* DemoPassword = "demo1234";

    AppTest() { StartService(); }
    ~AppTest() override {
        service.Stop();
        WebParameter::Configure(ServiceSettings{});
    }

    void StartService() {
        EmbeddedService::Options options;
        options.dataRoot = (dir.Path() / "service-root").string();
        options.passwordIterations = 1000;  // the stored hash's cost is not what is tested here
        options.quiet = true;
        ServiceSettings settings;
        std::string error = service.Start(options, settings);
        ASSERT_EQ(error, "");
        WebParameter::Configure(settings);
    }

    std::unique_ptr<AppRun> Start() { return std::make_unique<AppRun>((dir.Path() / "app").string()); }

    // Signs in with the demo account on the form and waits for the scan panel.
    void SignInByPassword(AppRun& app) {
        auto& d = app.driver;
        d.Frames(2);  // the form shows in its first frame
        auto toggled = d.SetToggle("ProtocolToggle", true);
        ASSERT_TRUE(toggled.ok) << toggled.message;
        ASSERT_TRUE(d.Type("LoginWindow/UsernameInput", DemoPhone).ok);
        ASSERT_TRUE(d.Type("LoginWindow/PasswordInput", DemoPassword).ok);
        auto tapped = d.Tap("LoginWindow/LoginBt");
        ASSERT_TRUE(tapped.ok) << tapped.message;
        ASSERT_TRUE(app.RunUntilVisible("ScanPanel")) << d.DumpTree().dump(1);
    }

    static std::string StoredToken() { return platform::PlayerPrefs::GetString("Token"); }
    static bool HasStoredToken() { return platform::PlayerPrefs::HasKey("Token"); }

    testsupport::TempDir dir;
    EmbeddedService service;
};

}  // namespace furnish::testing
