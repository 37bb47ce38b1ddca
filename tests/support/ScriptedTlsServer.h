#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestCertificateAuthority.h"

namespace testsupport {

// What a ScriptedTlsServer sends for one request: these exact bytes (a whole answer, or one cut
// anywhere), and then either a clean TLS close or, with `keepOpen`, a wait for the next request
// on the same connection.
struct ScriptedAnswer {
    std::string bytes;
    bool keepOpen = false;
    // Ends the connection with a TCP reset instead of a TLS close (as a server that drops a
    // connection while the client's request is under way).
    bool reset = false;
};

// A TLS server on a free port of 127.0.0.1 that answers every request with bytes the test
// scripts, so that tests can cut an answer at any byte of its status line, headers or body, which
// no HTTP server library lets them do. Each connection has a thread of its own; requests are read
// up to the end of their headers (and a Content-Length body).
class ScriptedTlsServer {
public:
    // Called for each request with its head (request line and headers) and the number of the
    // connection it came on (0 for the first one accepted).
    using Script = std::function<ScriptedAnswer(const std::string& head, int connection)>;

    ScriptedTlsServer(const ServerCertificate& certificate, Script script);
    ~ScriptedTlsServer();

    ScriptedTlsServer(const ScriptedTlsServer&) = delete;
    ScriptedTlsServer& operator=(const ScriptedTlsServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const;
    // Connections accepted so far.
    int Connections() const { return connections_.load(); }
    // Requests read so far, over all connections.
    int Requests() const { return requests_.load(); }

    void Stop();

private:
    struct Context;

    void Accept();
    void Serve(int socket, int connection);

    std::unique_ptr<Context> context_;
    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> requests_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<int> sockets_;
};

// A whole HTTP/1.1 answer with a Content-Length body.
std::string HttpAnswer(const std::string& body, int status = 200, const std::string& extraHeaders = "");

}  // namespace testsupport
