#pragma once

#include <httplib.h>
#include <sys/socket.h>

namespace furnish::server {

// cpp-httplib's TLS server, with a listen backlog wide enough for many clients connecting at
// once (the library's own is 5, which makes a burst of connections wait for SYN retries).
class TlsServer : public httplib::SSLServer {
public:
    using httplib::SSLServer::SSLServer;

    void WidenBacklog(int backlog) { ::listen(svr_sock_, backlog); }
};

}  // namespace furnish::server
