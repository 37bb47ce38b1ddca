/*
 * Runs an HTTPS server on a thread of its own and keeps a copy of what clients send to handlers
 * added through Get() and Post(). Those handlers are wrapped by Recording(), which stores the
 * request under `mutex_` on a worker thread and then calls the test's handler, while Requests()
 * copies the list out under the same lock. Start() binds before it launches the thread, so the
 * port is known when it returns. Stop() ends the accept loop and joins, and the destructor calls
 * it.
 */
#include "tests/support/LoopbackHttpsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace testsupport {
namespace {

// cpp-httplib listens with a backlog of 5, so a burst of connections (a client opening dozens at
// once) overflows it and the dropped ones wait a second for the SYN to be resent.
class DeepBacklogServer : public httplib::SSLServer {
public:
    using httplib::SSLServer::SSLServer;

    // A second listen() on a socket that already listens only changes its backlog, so this must
    // run after the bind.
    void DeepenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

}  // namespace

LoopbackHttpsServer::LoopbackHttpsServer(const ServerCertificate& certificate, Options options)
    : server_(
          std::make_unique<DeepBacklogServer>(certificate.certFile.c_str(), certificate.keyFile.c_str())) {
    if (!server_->is_valid()) throw std::runtime_error("cannot load " + certificate.certFile.string());
    const std::size_t threads = options.threads;
    // httplib calls this when it begins to listen and deletes the pool itself. `threads` is
    // captured by value because `options` is gone by then.
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_->set_keep_alive_max_count(options.keepAliveMaxCount);
    server_->set_keep_alive_timeout(options.keepAliveTimeoutSeconds);
    server_->set_tcp_nodelay(true);
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
    Stop();
}

httplib::Server::Handler LoopbackHttpsServer::Recording(httplib::Server::Handler handler) {
    return
        [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            RecordedRequest recorded;
            recorded.method = request.method;
            recorded.path = request.path;
            // `path` has lost the query, so it is cut from the raw target: "/a?x=%20" records
            // "x=%20", and a target without "?" leaves it empty.
            const auto mark = request.target.find('?');
            if (mark != std::string::npos) recorded.query = request.target.substr(mark + 1);
            recorded.headers.insert(request.headers.begin(), request.headers.end());
            recorded.body = request.body;
            recorded.remotePort = request.remote_port;
            {
                // The lock ends before the handler runs, so a handler waiting on a Gate holds up
                // neither other requests nor Requests().
                std::lock_guard lock(mutex_);
                requests_.push_back(std::move(recorded));
            }
            handler(request, response);
        };
}

void LoopbackHttpsServer::Get(const std::string& pattern, httplib::Server::Handler handler) {
    server_->Get(pattern, Recording(std::move(handler)));
}

void LoopbackHttpsServer::Post(const std::string& pattern, httplib::Server::Handler handler) {
    server_->Post(pattern, Recording(std::move(handler)));
}

void LoopbackHttpsServer::Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    // The cast holds because the constructor makes a DeepBacklogServer.
    static_cast<DeepBacklogServer&>(*server_).DeepenBacklog();
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Stopping before the accept loop runs would leave it running, so wait for it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("the server did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LoopbackHttpsServer::Stop() {
    // Makes a second Stop(), or one without a Start(), do nothing.
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

std::string LoopbackHttpsServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RecordedRequest> LoopbackHttpsServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int UnusedLoopbackPort() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname() then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(sock);
        throw std::runtime_error("cannot bind a loopback port");
    }
    ::close(sock);
    return ntohs(address.sin_port);
}

}  // namespace testsupport
