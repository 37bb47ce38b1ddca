#pragma once

#include <optional>
#include <string>

namespace furnish::server {

struct TlsFiles {
    std::string caFile;      // the CA certificate that clients trust
    std::string certFile;    // server certificate followed by the CA certificate
    std::string keyFile;     // server private key (mode 0600)
    std::string spkiSha256;  // Base64 SHA-256 of the server key's SubjectPublicKeyInfo (for pinning)
};

// Makes, once, a local CA in DIR and a server certificate for host signed by it. The CA is kept
// across starts; the server certificate is made again when it does not cover host or is about to
// expire.
std::optional<TlsFiles> EnsureCertificates(const std::string& dir, const std::string& host,
                                           std::string& error);

}  // namespace furnish::server
