/*
 * Speaks just enough HTTP/1.1 over OpenSSL to read a request and send back whatever bytes the
 * script returns. The constructor listens and starts the acceptor thread, which gives each
 * connection a worker running Serve(). `mutex_` guards the lists of workers and open sockets,
 * which Stop() uses to wake blocked threads and join them. The counters are atomic, so a test can
 * read them while connections are served.
 */
#include "tests/support/ScriptedTlsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

struct ScriptedTlsServer::Context {
    SSL_CTX* ctx = nullptr;
    ~Context() { SSL_CTX_free(ctx); }
};

namespace {

// The value of Content-Length in a request head, 0 when it has none.
std::size_t RequestBodyLength(const std::string& head) {
    std::size_t at = 0;
    // Each search starts at a line's end, so the request line is skipped. The 15 is the length of
    // "Content-Length:", and strtoull passes over the space after it: "content-length: 12" gives
    // 12.
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        if (strncasecmp(head.c_str() + at, "Content-Length:", 15) == 0)
            return static_cast<std::size_t>(std::strtoull(head.c_str() + at + 15, nullptr, 10));
    }
    return 0;
}

bool WriteAll(SSL* ssl, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int wrote = SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
        if (wrote <= 0) return false;
        sent += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

ScriptedTlsServer::ScriptedTlsServer(const ServerCertificate& certificate, Script script)
    : context_(std::make_unique<Context>()), script_(std::move(script)) {
    context_->ctx = SSL_CTX_new(TLS_server_method());
    if (!context_->ctx ||
        SSL_CTX_use_certificate_chain_file(context_->ctx, certificate.certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_->ctx, certificate.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("cannot load the scripted server's certificate");
    // HTTP/1.1 only: the cuts are byte offsets of an HTTP/1.1 answer.
    static const unsigned char kAlpn[] = "\x08http/1.1";
    // The protocol list is one length byte, 8, and the eight letters of "http/1.1"; `sizeof kAlpn
    // - 1` drops the terminating zero. A client that offers no match gets NOACK, and the handshake
    // goes on without ALPN.
    SSL_CTX_set_alpn_select_cb(
        context_->ctx,
        [](SSL*, const unsigned char** out, unsigned char* outLength, const unsigned char* in,
           unsigned int inLength, void*) {
            unsigned char* selected = nullptr;
            if (SSL_select_next_proto(&selected, outLength, kAlpn, sizeof kAlpn - 1, in, inLength) !=
                OPENSSL_NPN_NEGOTIATED)
                return SSL_TLSEXT_ERR_NOACK;
            *out = selected;
            return SSL_TLSEXT_ERR_OK;
        },
        nullptr);

    // The address leaves the port at 0, so the kernel picks one. Listening begins before the
    // thread exists, so clients can connect as soon as the constructor returns.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 128) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

ScriptedTlsServer::~ScriptedTlsServer() {
    Stop();
}

std::string ScriptedTlsServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void ScriptedTlsServer::Stop() {
    // Only the first call does the work. Shutting the listener down wakes accept4(), and it is
    // closed only after the join, so the acceptor cannot use a descriptor number that has been
    // given out again.
    if (stopping_.exchange(true)) return;
    ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listener_);
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Wakes workers blocked in a read or write; each worker closes its own socket.
        for (int socket : sockets_)
            ::shutdown(socket, SHUT_RDWR);
        workers.swap(workers_);
    }
    // Joined without the lock, because Serve() takes it to remove its socket and would otherwise
    // deadlock with this thread.
    for (std::thread& worker : workers)
        worker.join();
}

void ScriptedTlsServer::Accept() {
    for (;;) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (stopping_) return;
            continue;
        }
        const int one = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard lock(mutex_);
        // Checked again because Stop() may have begun since accept4() returned; such a connection
        // is dropped unserved.
        if (stopping_) {
            ::close(socket);
            return;
        }
        sockets_.push_back(socket);
        const int connection = connections_++;
        workers_.emplace_back([this, socket, connection] { Serve(socket, connection); });
    }
}

void ScriptedTlsServer::Serve(int socket, int connection) {
    SSL* ssl = SSL_new(context_->ctx);
    SSL_set_fd(ssl, socket);
    bool reset = false;
    if (SSL_accept(ssl) == 1) {
        // Lives as long as the connection, since one read may also bring the start of the next
        // request.
        std::string buffer;
        bool open = true;
        while (open && !stopping_) {
            std::size_t end;
            char chunk[4096];
            while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
                const int got = SSL_read(ssl, chunk, sizeof chunk);
                if (got <= 0) {
                    open = false;
                    break;
                }
                buffer.append(chunk, static_cast<std::size_t>(got));
            }
            if (!open) break;
            const std::string head = buffer.substr(0, end + 4);
            // The end of the body, counted from the buffer's start: with the blank line at 56 and
            // a Content-Length of 5, 56 + 4 + 5 = 65 bytes.
            const std::size_t need = end + 4 + RequestBodyLength(head);
            while (buffer.size() < need) {
                const int got = SSL_read(ssl, chunk, sizeof chunk);
                if (got <= 0) {
                    open = false;
                    break;
                }
                buffer.append(chunk, static_cast<std::size_t>(got));
            }
            if (!open) break;
            buffer.erase(0, need);
            ++requests_;
            // Runs on the connection's thread without a lock, so a script serving several
            // connections must guard the state it shares.
            const ScriptedAnswer answer = script_(head, connection);
            open = WriteAll(ssl, answer.bytes) && answer.keepOpen;
            if (answer.reset) {
                // Lingering switched on with a time of 0 makes close() send a reset. The TLS
                // shutdown is then skipped, so the client sees no orderly end.
                const linger abort{1, 0};
                ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                reset = true;
                open = false;
            }
        }
        if (!reset) SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ERR_clear_error();
    {
        // Removed before the close, or Stop() could shut down an unrelated descriptor that had
        // taken the same number.
        std::lock_guard lock(mutex_);
        sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
    }
    ::close(socket);
}

// `extraHeaders` goes in unchanged, so each header line in it must end with "\r\n".
std::string HttpAnswer(const std::string& body, int status, const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " " + (status == 200 ? "OK" : "Status") +
           "\r\nContent-Type: application/octet-stream\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace testsupport
