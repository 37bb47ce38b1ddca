#pragma once

#include <string>

namespace platform {

struct HttpClientOptions {
    // PEM file of the certificate authorities to trust, replacing the system's store; empty
    // trusts the system's store. Peer and host name are verified either way.
    std::string caFile;
    std::string userAgent = "Furnish/0.1";
    // Connections open at once over all hosts; requests beyond them wait for a free connection
    // (or share one where the server speaks HTTP/2). 0 sets no limit.
    int maxConnections = 32;
    // A connection idle for more than this many whole seconds is not reused (servers close idle
    // connections after a few seconds: 5 is a common default). 0 leaves libcurl's own limit.
    long maxIdleSeconds = 3;
};

}  // namespace platform
