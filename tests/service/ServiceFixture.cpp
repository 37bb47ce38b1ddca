/*
 * Sets up an engine on a test clock, a loopback HTTPS server and the tables that decide its
 * answers. A request is looked up by path, first among the handlers, then among the replies, and
 * gets a default Reply when neither has an entry. The test writes these tables while server
 * threads read them, so mutex_ guards both.
 */
#include "tests/service/ServiceFixture.h"

#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"

namespace furnish::testing {

// Members are built in the order the header declares them, and this list relies on it: ca needs
// the path of dir, and server needs a certificate issued by ca.
ServiceTest::ServiceTest()
    : ca(dir.Path(), "trusted"),
      server(std::make_unique<testsupport::LoopbackHttpsServer>(ca.IssueServerCertificate("service"))) {
    // The sink is added before the engine exists and removed after it is gone, so messages from
    // its start and its end can be recorded too.
    platform::Debug::AddSink(log);
    engine = std::make_unique<platform::Engine>();
    engine->UseTestClock();
    platform::Application::SetDataRoot(dir.Path().string());
    auto answer = [this](const httplib::Request& request, httplib::Response& response) {
        ReplyHandler handler;
        {
            // The handler is copied under the lock and called after its release. A handler may
            // therefore block, or call SetReply(), without deadlocking on mutex_.
            std::lock_guard lock(mutex_);
            if (auto found = handlers_.find(request.path); found != handlers_.end()) handler = found->second;
        }
        if (handler) return handler(request, response);
        Reply reply = ReplyFor(request.path);
        // ReplyFor() returned a copy, so this wait holds no lock. Waiting under mutex_ would block
        // the destructor, which needs it to open the gates.
        if (reply.gate) reply.gate->Wait();
        response.status = reply.status;
        response.set_content(reply.body, "application/json; charset=utf-8");
    };
    server->Get(".*", answer);
    server->Post(".*", answer);
}

ServiceTest::~ServiceTest() {
    {
        // A request still waiting at a closed gate could not finish, and stopping the server would
        // hang on it.
        std::lock_guard lock(mutex_);
        for (auto& gate : gates_)
            gate->Open();
    }
    // The engine takes the app's HTTP client with it, before the service stops.
    engine.reset();
    server->Stop();
    platform::Debug::RemoveSink(log);
    // The settings are shared by the whole process, so the defaults go back in before the next
    // test.
    WebParameter::Configure(ServiceSettings{});
}

void ServiceTest::StartServer() {
    server->Start();
    ServiceSettings settings = Settings();
    ASSERT_EQ(settings.Complete(), "");
    WebParameter::Configure(settings);
}

// Leaves the picture folder and the verification address to Complete(), which derives the folder
// by adding Upload/Images/ to the picture service address.
ServiceSettings ServiceTest::Settings() const {
    ServiceSettings settings;
    settings.userUrl = server->Url("/user/");
    settings.arUrl = server->Url("/ar/");
    settings.pictureServiceUrl = server->Url("/");
    settings.caFile = ca.CaFile().string();
    return settings;
}

void ServiceTest::SetReply(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    // The gate is noted before the move below empties reply. It stays in gates_ even when a later
    // reply replaces this one, as an earlier request may still wait on it.
    if (reply.gate) gates_.push_back(reply.gate);
    replies_[path] = std::move(reply);
}

void ServiceTest::SetHandler(const std::string& path, ReplyHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
}

Reply ServiceTest::ReplyFor(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto found = replies_.find(path);
    return found == replies_.end() ? Reply{} : found->second;
}

std::vector<testsupport::RecordedRequest> ServiceTest::RequestsTo(const std::string& path) const {
    std::vector<testsupport::RecordedRequest> out;
    for (auto& request : server->Requests()) {
        if (request.path == path) out.push_back(request);
    }
    return out;
}

WWWManager* ServiceTest::MakeManager() {
    return platform::GameObject::Create("WWWManager")->AddComponent<WWWManager>();
}

Screen* ServiceTest::MakeScreen() {
    return platform::GameObject::Create("Screen")->AddComponent<Screen>();
}

bool ServiceTest::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // A frame runs before the first check, so a condition that already holds still costs one
        // frame.
        engine->RunFrame();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        // The frames themselves are instant on the test clock; this leaves the cores to the HTTP
        // worker and the server.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void ServiceTest::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine->RunFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace furnish::testing
