#pragma once

#include <httplib.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RecordedRequest.h"
#include "tests/support/TestCertificateAuthority.h"

namespace testsupport {

struct LoopbackHttpsServerOptions {
    // Worker threads; each open keep-alive connection holds one.
    std::size_t threads = 64;
    std::size_t keepAliveMaxCount = 1000;
    // Short, because stopping waits for idle keep-alive connections to time out.
    std::time_t keepAliveTimeoutSeconds = 1;
};

// A cpp-httplib HTTPS server on a free port of 127.0.0.1 with handlers scripted by the test.
// Register handlers before Start(); Get() and Post() record each request (with its body) before
// the handler runs. Destroy HTTP clients before the server, so that their idle connections close
// rather than time out, and open any Gate a handler waits on before Stop().
class LoopbackHttpsServer {
public:
    using Options = LoopbackHttpsServerOptions;

    explicit LoopbackHttpsServer(const ServerCertificate& certificate, Options options = {});
    ~LoopbackHttpsServer();

    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    void Get(const std::string& pattern, httplib::Server::Handler handler);
    void Post(const std::string& pattern, httplib::Server::Handler handler);
    // The underlying server, for anything else.
    httplib::Server& Http() { return *server_; }

    // Binds and starts listening; throws std::runtime_error when it cannot.
    void Start();
    void Stop();

    int Port() const { return port_; }
    // "https://127.0.0.1:<port>" followed by `path` (which should start with "/").
    std::string Url(const std::string& path = "/") const;

    std::vector<RecordedRequest> Requests() const;

private:
    httplib::Server::Handler Recording(httplib::Server::Handler handler);

    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
};

// A loopback port that nothing listens on (bound and released at once), for refused connections.
int UnusedLoopbackPort();

}  // namespace testsupport
