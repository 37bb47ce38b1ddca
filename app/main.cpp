#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Options.h"
#include "platform/engine/Engine.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostGraphics.h"
#include "platform/host/PhoneViewport.h"

namespace {

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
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
    furnish::HostMode mode = options.ResolveHost(DisplayAvailable());

    platform::Engine engine;
    engine.UseRealClock();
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
    host.Run(options.frames);
    return 0;
}
