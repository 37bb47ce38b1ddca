#pragma once

#include <httplib.h>
#include <sys/socket.h>

namespace furnish::server {

// cpp-httplib's TLS server with a connection loop of its own (the requests themselves are still
// read, routed and answered by cpp-httplib's process_request):
// - an answer goes out in one write: the library writes the status line and headers, then the
//   body, each in an SSL_write of its own — two TLS records, two system calls and two TCP
//   segments, for which the client wakes twice. Here what is written is kept until the request
//   has been answered, until 16 KB (a record) have gathered, or until the connection reads again
//   (a "100 Continue" goes out before the body is awaited).
// - the request is read through a buffer: the library reads headers a byte at a time, each an
//   SSL_read of its own; with OpenSSL's read-ahead a request takes one read(2).
// - no poll(2) before each read and write: the socket is blocking with the library's write
//   time-out and the keep-alive time as its receive time-out, so the wait for the next request is
//   the read itself (the library polled every 10 ms); a read within a request that waits that
//   long waits on for the library's read time-out.
// - the peer's and the local address are read once for the connection, not for every request.
// The listen backlog is widened for many clients connecting at once (the library's own is 5, which
// makes a burst of connections wait for SYN retries).
class TlsServer : public httplib::SSLServer {
public:
    using httplib::SSLServer::SSLServer;

    void WidenBacklog(int backlog) { ::listen(svr_sock_, backlog); }

    // Answers GET and HEAD requests, and POST requests whose body has the plain form (a
    // Content-Length within the payload limit, no transfer or content encoding, not a form), with
    // `handler` ahead of the library's routing, which matches every request against a regular
    // expression and reads bodies through its decoding reader. Other requests take the library's
    // way, so its handlers are registered as before.
    void RouteDirectly(Handler handler);

private:
    bool process_and_close_socket(socket_t sock) override;
};

}  // namespace furnish::server
