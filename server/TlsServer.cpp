#include "server/TlsServer.h"

#include <netdb.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

namespace furnish::server {
namespace {

// The largest plaintext of one TLS record: an answer up to this size goes out as one record.
constexpr std::size_t kRecord = 16 * 1024;
// A blocking call that keeps timing out while the socket says it is ready is given up on.
constexpr int kMaxRetries = 1000;

// Waits up to `milliseconds` for `events` on `socket`; true when ready (or closed, or failed: the
// next call on it reports that).
bool Ready(int socket, short events, long milliseconds) {
    pollfd entry{socket, events, 0};
    int result = 0;
    do {
        result = ::poll(&entry, 1, static_cast<int>(std::min<long>(milliseconds, INT_MAX)));
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

struct Address {
    std::string ip;
    int port = 0;
};

// The numeric address and port of a socket's peer or its own end, as cpp-httplib gives them.
Address AddressOf(int socket, bool peer) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    Address result;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length)) != 0)
        return result;
    if (address.ss_family == AF_INET)
        result.port = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    else if (address.ss_family == AF_INET6)
        result.port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    else
        return result;
    std::array<char, NI_MAXHOST> host{};
    if (::getnameinfo(raw, length, host.data(), static_cast<socklen_t>(host.size()), nullptr, 0,
                      NI_NUMERICHOST) == 0)
        result.ip = host.data();
    return result;
}

// One TLS connection's stream for cpp-httplib, buffered both ways (see TlsServer.h). The socket is
// blocking with SO_RCVTIMEO and SO_SNDTIMEO set by the accept loop, so a call that waits too long
// returns with a time-out; one that times out while poll(2) still sees the socket ready is tried
// again, as the library's own stream does.
class TlsStream final : public httplib::Stream {
public:
    TlsStream(int socket, SSL* ssl, long readTimeoutMs, long writeTimeoutMs)
        : socket_(socket), ssl_(ssl), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}

    bool is_readable() const override { return Buffered() || Ready(socket_, POLLIN, readTimeoutMs_); }
    bool is_writable() const override { return Ready(socket_, POLLOUT, writeTimeoutMs_); }

    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        if (start_ == end_) {
            // Whatever was written goes out before this waits for the client (a "100 Continue").
            if (!Flush()) return -1;
            if (size >= in_.size()) return Receive(ptr, size);
            const ssize_t got = Receive(in_.data(), in_.size());
            if (got <= 0) return got;
            start_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const std::size_t n = std::min(size, end_ - start_);
        std::memcpy(ptr, in_.data() + start_, n);
        start_ += n;
        return static_cast<ssize_t>(n);
    }

    // Takes all of it or fails: cpp-httplib does not write the rest of a short write.
    ssize_t write(const char* ptr, size_t size) override {
        const auto whole = static_cast<ssize_t>(size);
        if (out_.size() + size > kRecord) {
            if (!out_.empty()) {
                // The pending record is filled up and sent; the rest follows.
                const std::size_t take = kRecord - out_.size();
                out_.append(ptr, take);
                ptr += take;
                size -= take;
                if (!Flush()) return -1;
            }
            if (size >= kRecord) return Send(ptr, size) ? whole : -1;
        }
        out_.append(ptr, size);
        return whole;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        if (!remote_) remote_ = AddressOf(socket_, true);
        ip = remote_->ip;
        port = remote_->port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        if (!local_) local_ = AddressOf(socket_, false);
        ip = local_->ip;
        port = local_->port;
    }
    socket_t socket() const override { return socket_; }

    // Reads exactly `size` bytes; false when the connection ended or failed first.
    bool ReadExactly(char* ptr, std::size_t size) {
        for (std::size_t done = 0; done < size;) {
            const ssize_t got = read(ptr + done, size - done);
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

    // Sends what is kept; false when the connection failed.
    bool Flush() {
        if (out_.empty()) return true;
        const bool sent = Send(out_.data(), out_.size());
        out_.clear();
        return sent;
    }

    // Waits for the next request, for as long as the socket's receive time-out (the keep-alive
    // time, see process_and_close_socket), inside the read itself; true when it has begun to
    // arrive.
    bool AwaitRequest() {
        if (Buffered()) return true;
        ssize_t got = SSL_read(ssl_, in_.data(), static_cast<int>(in_.size()));
        // Part of a record and then nothing for that long: a request has begun, and is waited
        // for as any read within one. Otherwise the time is up, or the connection ended.
        if (got <= 0 && SSL_get_error(ssl_, static_cast<int>(got)) == SSL_ERROR_WANT_READ &&
            SSL_has_pending(ssl_) == 1)
            got = Receive(in_.data(), in_.size());
        if (got <= 0) return false;
        start_ = 0;
        end_ = static_cast<std::size_t>(got);
        return true;
    }

private:
    // Bytes read and not yet taken, here or inside OpenSSL.
    bool Buffered() const { return start_ != end_ || SSL_pending(ssl_) > 0 || SSL_has_pending(ssl_) == 1; }

    ssize_t Receive(char* ptr, std::size_t size) {
        const int wanted = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
        for (int attempt = 0; attempt < kMaxRetries; ++attempt) {
            const int got = SSL_read(ssl_, ptr, wanted);
            if (got > 0) return got;
            const int error = SSL_get_error(ssl_, got);
            if (error == SSL_ERROR_ZERO_RETURN) return 0;
            if (error == SSL_ERROR_WANT_READ && Ready(socket_, POLLIN, readTimeoutMs_)) continue;
            if (error == SSL_ERROR_WANT_WRITE && Ready(socket_, POLLOUT, writeTimeoutMs_)) continue;
            return -1;
        }
        return -1;
    }

    bool Send(const char* ptr, std::size_t size) {
        int attempts = 0;
        while (size > 0) {
            const int piece = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
            // Blocking and without partial writes: all of `piece`, or an error.
            const int sent = SSL_write(ssl_, ptr, piece);
            if (sent > 0) {
                ptr += sent;
                size -= static_cast<std::size_t>(sent);
                continue;
            }
            const int error = SSL_get_error(ssl_, sent);
            if (++attempts >= kMaxRetries) return false;
            if (error == SSL_ERROR_WANT_WRITE && Ready(socket_, POLLOUT, writeTimeoutMs_)) continue;
            if (error == SSL_ERROR_WANT_READ && Ready(socket_, POLLIN, readTimeoutMs_)) continue;
            return false;
        }
        return true;
    }

    const int socket_;
    SSL* const ssl_;
    const long readTimeoutMs_;
    const long writeTimeoutMs_;
    std::array<char, 4096> in_{};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::string out_;
    mutable std::optional<Address> remote_;
    mutable std::optional<Address> local_;
};

// The stream of the connection this thread serves, while its request is handled.
thread_local TlsStream* current = nullptr;

// The length of a plain body, or nothing where the library's own reading is needed.
std::optional<std::size_t> PlainBodyLength(const httplib::Request& req, std::size_t limit) {
    if (req.has_header("Transfer-Encoding") || req.has_header("Content-Encoding")) return std::nullopt;
    // The library parses form bodies into parameters.
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
        return std::nullopt;
    const std::string text = req.get_header_value("Content-Length");
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || length > limit)
        return std::nullopt;
    return length;
}

long Milliseconds(time_t seconds, time_t microseconds) {
    return static_cast<long>(seconds) * 1000 + static_cast<long>(microseconds) / 1000;
}

}  // namespace

bool TlsServer::process_and_close_socket(socket_t sock) {
    bool ok = false;
    if (SSL* ssl = SSL_new(ssl_context())) {
        BIO* bio = BIO_new_socket(sock, BIO_NOCLOSE);
        SSL_set_bio(ssl, bio, bio);
        // Reads take whatever has arrived (a whole request at once); the stream asks OpenSSL
        // whether it holds unread bytes before it waits on the socket.
        SSL_set_read_ahead(ssl, 1);
        if (bio && SSL_accept(ssl) == 1) {
            TlsStream stream(sock, ssl, Milliseconds(read_timeout_sec_, read_timeout_usec_),
                             Milliseconds(write_timeout_sec_, write_timeout_usec_));
            const auto setup = [ssl](httplib::Request& req) { req.ssl = ssl; };
            // A read that waits longer than the keep-alive time returns: between requests that
            // ends the connection; within one the stream waits on for the read time-out. A zero
            // time-out would mean none at all to the socket: a keep-alive time of 0 (close unless
            // the next request is already there) waits the least the socket can, a clock tick.
            const timeval keepAlive{static_cast<time_t>(keep_alive_timeout_sec_),
                                    keep_alive_timeout_sec_ > 0 ? 0 : 1};
            ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &keepAlive, sizeof keepAlive);
            for (std::size_t left = keep_alive_max_count_;
                 svr_sock_ != INVALID_SOCKET && left > 0 && stream.AwaitRequest(); --left) {
                bool closed = false;
                current = &stream;
                ok = process_request(stream, left == 1, closed, setup);
                current = nullptr;
                // The answer (or what was written of it) goes out now, in one piece.
                if (!stream.Flush()) ok = false;
                if (!ok || closed) break;
            }
            // A graceful close_notify only where the last exchange went well.
            if (ok) SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

void TlsServer::RouteDirectly(Handler handler) {
    set_pre_routing_handler(
        [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            if (!current) return HandlerResponse::Unhandled;
            if (req.method == "GET" || req.method == "HEAD") {
                handler(req, res);
                return HandlerResponse::Handled;
            }
            if (req.method != "POST") return HandlerResponse::Unhandled;
            const std::optional<std::size_t> length = PlainBodyLength(req, payload_max_length_);
            if (!length) return HandlerResponse::Unhandled;
            // The request is the library's own object, made before routing; only its body is filled.
            std::string& body = const_cast<httplib::Request&>(req).body;
            body.resize(*length);
            if (!current->ReadExactly(body.data(), body.size())) {
                res.status = 400;  // as the library answers a body cut short
                return HandlerResponse::Handled;
            }
            handler(req, res);
            return HandlerResponse::Handled;
        });
}

}  // namespace furnish::server
