#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MemoryLogSink.h"
#include "service/WWWManager.h"
#include "tests/support/Gate.h"
#include "tests/support/LoopbackHttpsServer.h"
#include "tests/support/RecordedRequest.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificateAuthority.h"

namespace furnish::testing {

// Stands in for a screen that starts service operations on itself.
class Screen : public platform::Component {};

// What the scripted service answers on one path.
struct Reply {
    int status = 200;
    std::string body = R"({"ReturnCode":0,"ErrorMessage":"","Data":{}})";
    std::shared_ptr<testsupport::Gate> gate;  // when set, the answer waits until it opens

    Reply() = default;
    Reply(int status, std::string body, std::shared_ptr<testsupport::Gate> gate = nullptr)
        : status(status), body(std::move(body)), gate(std::move(gate)) {}
};

// Answers a path in place of a scripted reply (a streamed body, a transfer cut short).
using ReplyHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// An engine on its test clock, a loopback HTTPS service whose certificate the app trusts, and
// the service settings pointing at it: the user service under /user/, the AR model service
// under /ar/, the picture folder under /Upload/Images/. Every path answers the envelope of a
// bare success until the test scripts it with SetReply().
class ServiceTest : public ::testing::Test {
protected:
    ServiceTest();
    ~ServiceTest() override;

    // Starts the service and points the settings at it.
    void StartServer();
    ServiceSettings Settings() const;
    void SetReply(const std::string& path, Reply reply);
    void SetHandler(const std::string& path, ReplyHandler handler);
    std::vector<testsupport::RecordedRequest> RequestsTo(const std::string& path) const;

    WWWManager* MakeManager();
    Screen* MakeScreen();
    // Runs frames until `done` holds; false after the wall-clock limit.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Runs `frames` frames, leaving the HTTP worker time to deliver what it has.
    void RunFrames(int frames);

    testsupport::TempDir dir;
    testsupport::TestCertificateAuthority ca;
    std::unique_ptr<testsupport::LoopbackHttpsServer> server;
    std::shared_ptr<platform::MemoryLogSink> log = std::make_shared<platform::MemoryLogSink>();
    std::unique_ptr<platform::Engine> engine;

private:
    Reply ReplyFor(const std::string& path);

    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, ReplyHandler> handlers_;
    std::vector<std::shared_ptr<testsupport::Gate>> gates_;
};

// One callback's calls, for checking that each operation reports exactly once.
struct Outcome {
    int calls = 0;
    WebResponds result = WebResponds::Disconnect;
    std::string text;

    RespondsCallBack Record() {
        return [this](WebResponds r, const std::string& t) {
            ++calls;
            result = r;
            text = t;
        };
    }
};

}  // namespace furnish::testing
