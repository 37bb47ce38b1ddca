/*
 * Runs the built program once through a shell and checks the sign-in from outside, by exit status,
 * printed output and the files it leaves.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

// The program itself on its embedded default: no service address, so it starts the reference
// service in its data folder, and the demo account signs in through a script.
TEST(AppProgramTest, EmbeddedDefaultSignsInTheDemoAccount) {
    testsupport::TempDir dir;
    const std::string script = (dir.Path() / "signin.txt").string();
    // The temporary stream is closed when the statement ends, so the file is complete before the
    // program opens it.
    std::ofstream(script) << "frames 3\n"
                             "toggle ProtocolToggle on\n"
                             "type UsernameInput 13800138000\n"
                             "type PasswordInput demo1234\n"
                             "tap LoginBt\n"
                             "until visible ScanPanel 30\n"
                             "expect hidden LoginPanel\n";
    const std::string data = (dir.Path() / "data").string();
    // Unsetting the addresses keeps those of the test's environment from replacing the embedded
    // service.
    const std::string command = std::string("env -u FURNISH_USER_URL -u FURNISH_AR_URL -u FURNISH_PIC_URL ") +
                                "-u FURNISH_PICTURE_SERVICE_URL -u FURNISH_VERIFICATION_URL " +
                                FURNISH_BINARY + " --script " + script + " --data " + data + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string output;
    char buffer[512];
    // The pipe is emptied before pclose, which waits for a child that might be blocked writing to
    // it.
    while (size_t n = fread(buffer, 1, sizeof buffer, out))
        output.append(buffer, n);
    const int status = pclose(out);
    // pclose gives a wait status, and the exit code in it means something only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("7 steps passed"), std::string::npos) << output;
    std::ifstream endpoints(dir.Path() / "data" / "service" / "endpoints.json");
    EXPECT_TRUE(endpoints.good()) << "the service keeps its data below the app's";
    EXPECT_TRUE(std::ifstream(dir.Path() / "data" / "prefs.json").good()) << "the token is stored";
}

}  // namespace
