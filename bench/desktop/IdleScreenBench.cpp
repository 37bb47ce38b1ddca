// The CPU cost of a static screen: the app's sign-in panel left alone for a few seconds on the
// real clock (60 frames a second), headless with drawing on llvmpipe. Each round runs the app
// twice with scripts that differ only in the seconds waited on the panel, so start-up and
// shut-down cancel out; the cost per idle frame is then set against the 16.7 ms frame, once as
// built (unchanged frames kept) and once with FURNISH_REDRAW_EVERY_FRAME=1 (every frame drawn).
// Usage: idle_screen_bench [--app PATH] [--rounds N] [--seconds S]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/CommandTiming.h"

namespace {

// CPU seconds (user + system) of one run of the app with the script, or -1 on failure.
double RunCpu(const std::string& app, const std::string& script, bool redrawEveryFrame) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (redrawEveryFrame)
            setenv("FURNISH_REDRAW_EVERY_FRAME", "1", 1);
        else
            unsetenv("FURNISH_REDRAW_EVERY_FRAME");
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(app.c_str(), app.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "idle_screen_bench: %s --script %s failed\n", app.c_str(), script.c_str());
        return -1;
    }
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string WriteScript(const std::string& name, double waitSeconds) {
    const std::string path = "/tmp/furnish-idle-" + std::to_string(getpid()) + "-" + name + ".txt";
    std::ofstream(path) << "until visible LoginWindow/LoginBt 60\nwait " << waitSeconds << "\n";
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    std::string app = FURNISH_APP_PATH;
    int rounds = 3;
    double seconds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--app"))
            app = argv[i + 1];
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
    }
    const std::string shortScript = WriteScript("short", 1), longScript = WriteScript("long", 1 + seconds);
    const double frames = seconds * 60;
    std::vector<double> kept, drawn;
    for (int round = 0; round < rounds; ++round) {
        for (bool every : {false, true}) {
            const double a = RunCpu(app, shortScript, every), b = RunCpu(app, longScript, every);
            if (a < 0 || b < 0) return 1;
            (every ? drawn : kept).push_back((b - a) / frames * 1000);
        }
    }
    std::remove(shortScript.c_str());
    std::remove(longScript.c_str());
    const double keptMs = benchsupport::Median(kept), drawnMs = benchsupport::Median(drawn);
    std::printf("static sign-in panel, CPU per idle frame (median of %d rounds, %.0f frames each):\n", rounds,
                frames);
    std::printf("  unchanged frames kept:  %.3f ms = %.3f of a 16.7 ms frame\n", keptMs,
                keptMs / (1000.0 / 60));
    std::printf("  every frame drawn:      %.3f ms = %.3f of a 16.7 ms frame\n", drawnMs,
                drawnMs / (1000.0 / 60));
    std::printf("  kept / drawn:           %.3f\n", keptMs / drawnMs);
    return 0;
}
