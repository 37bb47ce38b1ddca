#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace testsupport {

// PEM files of a server certificate and its private key.
struct ServerCertificate {
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

// A throw-away certificate authority made with OpenSSL for one test: its certificate goes to
// `<folder>/<name>-ca.pem`, the file a client trusts; servers' certificates are issued for
// 127.0.0.1 and localhost. Keys are P-256, so making one costs about a millisecond.
class TestCertificateAuthority {
public:
    TestCertificateAuthority(std::filesystem::path folder, std::string name);
    ~TestCertificateAuthority();

    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const std::filesystem::path& CaFile() const { return caFile_; }

    // A certificate for `altNames` (OpenSSL's subjectAltName syntax) signed by this authority,
    // valid from an hour ago for 30 days; throws std::runtime_error if OpenSSL fails.
    ServerCertificate IssueServerCertificate(const std::string& fileStem,
                                             const std::string& altNames = "DNS:localhost,IP:127.0.0.1");

private:
    struct Keys;

    std::filesystem::path folder_;
    std::string name_;
    std::filesystem::path caFile_;
    std::unique_ptr<Keys> keys_;
};

}  // namespace testsupport
