#include <cstdio>

#include "app/Options.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/host/HeadlessHost.h"
#include "service/WebParameter.h"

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
    platform::HeadlessHost host(engine);
    host.Run(options.frames);
    return 0;
}
