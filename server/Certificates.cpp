/*
 * Keeps a local CA and a server certificate as PEM files in one directory and makes whichever is
 * missing or no longer fits. EnsureCertificates settles the CA first, because the server
 * certificate is checked against it and signed with its key, then the server pair, and last hashes
 * the server's public key. The Read helpers return null for a file they cannot use, which leads to
 * a new one being made; a failed write ends with a message in error and no result.
 */
#include "server/Certificates.h"

#include "server/Crypto.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace furnish::server {
namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct FileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using FilePtr = std::unique_ptr<FILE, FileClose>;

PkeyPtr NewKey() {
    return PkeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

// The context supplies what some values are computed from: hash takes cert's own public key and
// keyid copies the issuer's key identifier, so both must be set before the call. X509_add_ext
// stores a copy, so ext is freed here on either outcome.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

X509Ptr NewCertificate(EVP_PKEY* key, const std::string& commonName, long days) {
    X509Ptr cert(X509_new());
    if (!cert) return nullptr;
    // Versions count from 0, so 2 means X.509 v3, which extensions need.
    X509_set_version(cert.get(), 2);
    Bytes serial = RandomBytes(16);
    // A DER integer is signed, so clearing the top bit keeps the serial within 16 bytes: 0xFF
    // becomes 0x7F.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starts an hour in the past, so that a client whose clock runs slightly behind accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Furnish"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

bool WriteKey(const std::string& path, EVP_PKEY* key) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    ::chmod(path.c_str(), 0600);
    return PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

// The order matters: a TLS chain starts with the server's own certificate, and ReadCert reads back
// only the first one in the file.
bool WriteCerts(const std::string& path, X509* first, X509* second) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    if (PEM_write_X509(file.get(), first) != 1) return false;
    return !second || PEM_write_X509(file.get(), second) == 1;
}

PkeyPtr ReadKey(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    return PkeyPtr(file ? PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

X509Ptr ReadCert(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    return X509Ptr(file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

// Covers and the name list in EnsureCertificates share this test, so a host is written and looked
// up as the same kind of entry: ::1 as IP, shop10 as DNS.
bool IsIpAddress(const std::string& host) {
    return host.find_first_not_of("0123456789.") == std::string::npos || host.find(':') != std::string::npos;
}

bool Covers(X509* cert, const std::string& host) {
    if (IsIpAddress(host)) return X509_check_ip_asc(cert, host.c_str(), 0) == 1;
    return X509_check_host(cert, host.c_str(), host.size(), 0, nullptr) == 1;
}

// True as well for a certificate that has already expired.
bool ExpiresWithin(X509* cert, long days) {
    std::time_t limit = std::time(nullptr) + days * 24 * 3600;
    return X509_cmp_time(X509_get0_notAfter(cert), &limit) < 0;
}

std::string SpkiSha256(X509* cert) {
    unsigned char* der = nullptr;
    int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
    if (length <= 0) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(der, static_cast<std::size_t>(length), digest, &digestLength, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    return Base64Encode(digest, digestLength);
}

std::nullopt_t Fail(std::string& error, std::string message) {
    error = std::move(message);
    return std::nullopt;
}

}  // namespace

std::optional<TlsFiles> EnsureCertificates(const std::string& dir, const std::string& host,
                                           std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    TlsFiles files{dir + "/ca.pem", dir + "/server.pem", dir + "/server-key.pem", {}};
    const std::string caKeyFile = dir + "/ca-key.pem";

    PkeyPtr caKey = ReadKey(caKeyFile);
    X509Ptr caCert = ReadCert(files.caFile);
    // The null tests come first because the pair check needs both. After a new CA is made, clients
    // have to be given the new ca.pem.
    if (!caKey || !caCert || X509_check_private_key(caCert.get(), caKey.get()) != 1) {
        caKey = NewKey();
        if (!caKey) return Fail(error, "cannot make the CA key");
        caCert = NewCertificate(caKey.get(), "Furnish Local CA", 3650);
        X509_set_issuer_name(caCert.get(), X509_get_subject_name(caCert.get()));
        // Signing comes last, since the signature covers the extensions. pathlen:0 lets this CA
        // sign server certificates but no further CAs.
        bool ok =
            AddExtension(caCert.get(), caCert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
            AddExtension(caCert.get(), caCert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") &&
            AddExtension(caCert.get(), caCert.get(), NID_subject_key_identifier, "hash") &&
            X509_sign(caCert.get(), caKey.get(), EVP_sha256()) > 0;
        if (!ok || !WriteKey(caKeyFile, caKey.get()) || !WriteCerts(files.caFile, caCert.get(), nullptr))
            return Fail(error, "cannot write the CA in " + dir);
        // A server certificate from the former CA is of no use now; with the file gone the check
        // below fails and a new one is made.
        std::filesystem::remove(files.certFile, ec);
    }

    X509Ptr serverCert = ReadCert(files.certFile);
    PkeyPtr serverKey = ReadKey(files.keyFile);
    // A certificate made for 825 days is replaced at the first call that finds fewer than 30 of
    // them left.
    bool valid = serverCert && serverKey && X509_check_private_key(serverCert.get(), serverKey.get()) == 1 &&
                 X509_check_issued(caCert.get(), serverCert.get()) == X509_V_OK &&
                 Covers(serverCert.get(), host) && !ExpiresWithin(serverCert.get(), 30);
    if (!valid) {
        // A new certificate comes with a new key, so spkiSha256 changes with it.
        serverKey = NewKey();
        if (!serverKey) return Fail(error, "cannot make the server key");
        serverCert = NewCertificate(serverKey.get(), host, 825);
        X509_set_issuer_name(serverCert.get(), X509_get_subject_name(caCert.get()));
        // The loopback entries are always present, and host is added unless it is one of them. For
        // a host named shop the list ends in DNS:localhost,DNS:shop.
        std::string san = "IP:127.0.0.1,DNS:localhost";
        if (host != "127.0.0.1" && host != "localhost") san += (IsIpAddress(host) ? ",IP:" : ",DNS:") + host;
        bool ok = AddExtension(serverCert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE") &&
                  AddExtension(serverCert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature") &&
                  AddExtension(serverCert.get(), caCert.get(), NID_ext_key_usage, "serverAuth") &&
                  AddExtension(serverCert.get(), caCert.get(), NID_subject_alt_name, san.c_str()) &&
                  AddExtension(serverCert.get(), caCert.get(), NID_authority_key_identifier, "keyid") &&
                  X509_sign(serverCert.get(), caKey.get(), EVP_sha256()) > 0;
        if (!ok || !WriteKey(files.keyFile, serverKey.get()) ||
            !WriteCerts(files.certFile, serverCert.get(), caCert.get()))
            return Fail(error, "cannot write the server certificate in " + dir);
    }
    files.spkiSha256 = SpkiSha256(serverCert.get());
    return files;
}

}  // namespace furnish::server
