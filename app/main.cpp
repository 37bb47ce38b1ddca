#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Options.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/host/AutomationDriver.h"
#include "platform/host/AutomationScript.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostGraphics.h"
#include "platform/host/PhoneViewport.h"
#include "platform/host/ScreenCapture.h"
#include "service/WebParameter.h"

namespace {

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Runs an automation script against the app; 0 when every step passed, 1 at a failing step,
// 2 when the script cannot be read. Screenshots are the host's screen as last drawn.
int RunScript(platform::Engine& engine, const std::string& file) {
    platform::AutomationDriver driver(engine);
    driver.SetScreenshotter([](const std::string& out, std::string& error) {
        return platform::ScreenCapture::CaptureToFile(out, error);
    });
    platform::AutomationScript::Result result = platform::AutomationScript::RunFile(driver, file);
    if (result.ok) {
        std::fprintf(stderr, "furnish: %s: %d steps passed\n", file.c_str(), result.stepsRun);
        return 0;
    }
    if (result.line == 0) {
        std::fprintf(stderr, "furnish: %s\n", result.message.c_str());
        return 2;
    }
    std::fputs(platform::AutomationScript::Describe(result, file).c_str(), stderr);
    return 1;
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
    const bool chosen = options.host.has_value();
    // Scripts run headless: their timing is the driver's, not a window's.
    furnish::HostMode mode = options.ResolveHost(DisplayAvailable() && options.script.empty());

    platform::Engine engine;
    engine.UseRealClock();
    platform::Application::SetDataRoot(options.dataDir);
    platform::Application::SetPersistentDataPath(options.dataDir + "/files");
    if (options.service.UsesEmbeddedService()) {
        // No service address given: this is where the embedded reference service starts and
        // fills the addresses in (server/Service.h); until then the app runs without a service.
        std::fputs("furnish: no service address given (--user-url, --ar-url, ...)\n", stderr);
    }
    furnish::WebParameter::Configure(options.service);

    std::string error;
    if (mode == furnish::HostMode::Window) {
        auto host = platform::DesktopHost::Create(engine, {}, error);
        if (host) {
            host->Run(options.frames);
            return 0;
        }
        if (chosen) {
            std::fprintf(stderr, "furnish: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "furnish: %s; running headless instead\n", error.c_str());
        mode = furnish::HostMode::Headless;
    }
    std::unique_ptr<platform::HostGraphics> graphics;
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
    if (!options.script.empty()) return RunScript(engine, options.script);
    host.Run(options.frames);
    return 0;
}
