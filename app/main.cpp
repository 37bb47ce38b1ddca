/*
 * Starts the app from the command line: it reads the options, starts the embedded service if they
 * call for it, sets up the engine, loads the first scene and hands control to the headless host.
 * Problems found before the engine exists end the program with a message on stderr.
 */
#include <cstdio>
#include <string>

#include "app/AppScenes.h"
#include "app/EmbeddedService.h"
#include "app/Options.h"
#include "platform/device/DeviceService.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/host/HeadlessHost.h"
#include "service/WebParameter.h"

int main(int argc, char** argv) {
    furnish::Options options = furnish::Options::Parse(argc, argv);
    // Checked before the help flag, so a faulty command line fails even when help was asked for
    // too.
    if (!options.error.empty()) {
        std::fprintf(stderr, "furnish: %s\n\n%s", options.error.c_str(),
                     furnish::Options::HelpText().c_str());
        // 2 stands for a bad command line, 1 for a service that did not start.
        return 2;
    }
    if (options.help) {
        std::fputs(furnish::Options::HelpText().c_str(), stdout);
        return 0;
    }

    // Declared before the engine so that it stops after everything that talks to it is gone.
    furnish::EmbeddedService embedded;
    if (options.service.UsesEmbeddedService()) {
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
    platform::DeviceService device(engine);

    // The first scene is loaded by its index, so the scenes must be registered by then.
    furnish::AppScenes::Register();
    platform::SceneManager::LoadScene(furnish::AppScenes::FirstSceneIndex);

    platform::HeadlessHost host(engine);
    host.Run(options.frames);
    return 0;
}
