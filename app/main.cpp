#include <cstdio>

#include "app/Options.h"
#include "platform/engine/Engine.h"
#include "platform/host/HeadlessHost.h"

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
    platform::HeadlessHost host(engine);
    host.Run(options.frames);
    return 0;
}
