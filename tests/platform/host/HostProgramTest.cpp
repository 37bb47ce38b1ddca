#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/assets/PictureCodec.h"
#include "tests/support/TempDir.h"

namespace platform {
namespace {

// The furnish program's choice of host, run as a user would; the display variables are cleared
// unless a case sets them, so that the machine's own display does not pick the host.
struct Outcome {
    int status = -1;
    std::string output;
};

Outcome RunFurnish(const std::string& environment, const std::string& args,
                   const testsupport::TempDir& data) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + environment + " " +
                          FURNISH_BINARY + " --data " + data.Path().string() + " " + args + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        outcome.output += buffer;
    int status = pipe ? pclose(pipe) : -1;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(HostProgram, PicksTheHostFromItsFlagsAndTheDisplay) {
    testsupport::TempDir dir;
    struct Case {
        const char* environment;
        const char* args;
        int status;
        const char* output;  // a part of what it prints
    };
    const Case cases[] = {
        {"", "--frames 2", 0, ""},                           // no display: headless
        {"SDL_VIDEODRIVER=offscreen", "--frames 2", 0, ""},  // a display: the window
        {"", "--no-gpu --headless --frames 2", 0, ""},       // the two headless flags agree
        {"", "--window --no-gpu", 2, "--window cannot be combined"},
        {"", "--window --script x.txt", 2, "--script runs headless"},
        {"SDL_VIDEODRIVER=nosuchdriver", "--window --frames 2", 1, "cannot open the desktop window"},
        {"SDL_VIDEODRIVER=nosuchdriver", "--frames 2", 0, "running headless instead"},
        {"", "--help", 0, "F5 / F6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " " + c.args);
        Outcome o = RunFurnish(c.environment, c.args, dir);
        EXPECT_EQ(o.status, c.status) << o.output;
        EXPECT_NE(o.output.find(c.output), std::string::npos) << o.output;
    }
}

// A script's screenshot is the host's own frame; without a GPU there is none to take.
TEST(HostProgram, ScriptScreenshotsComeFromTheHostsCapture) {
    testsupport::TempDir dir;
    const std::string shot = (dir.Path() / "shot.png").string();
    const std::string script = (dir.Path() / "shot.txt").string();
    std::ofstream(script) << "frames 2\nscreenshot " << shot << "\n";

    Outcome drawn = RunFurnish("", "--script " + script, dir);
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    std::ifstream in(shot, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto picture = PictureCodec::Decode(bytes, 3);
    ASSERT_TRUE(picture.Ok()) << picture.Error();
    EXPECT_EQ(picture->width, 720);
    EXPECT_EQ(picture->height, 1280);

    Outcome none = RunFurnish("", "--no-gpu --script " + script, dir);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("no screen to capture"), std::string::npos) << none.output;
}

}  // namespace
}  // namespace platform
