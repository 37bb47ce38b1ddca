/*
 * Creates a throwaway certificate authority with OpenSSL and issues server certificates signed by
 * it, all written as PEM files. The constructor makes the CA's key and self-signed certificate and
 * keeps both in memory, where IssueServerCertificate() uses them to sign. Both paths build an
 * unsigned certificate with MakeCertificate(), add extensions and sign last, because the signature
 * covers everything before it. Check() turns an OpenSSL failure into an exception.
 */
#include "tests/support/TestCertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>
#include <utility>

namespace testsupport {
namespace {

// These deleters let unique_ptr release OpenSSL objects when Check() throws halfway.
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Deleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using Cert = std::unique_ptr<X509, X509Deleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}

Pkey MakeKey() {
    Pkey key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

// `value` is in OpenSSL's configuration syntax, where a leading "critical," marks the extension as
// critical.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Values such as "hash" and "keyid:always" are computed from the certificates in this context,
    // so the subject's public key must already be set.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Check(extension != nullptr, "extension");
    // X509_add_ext stores a copy, so the extension is freed here either way, before Check() can
    // throw.
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    Check(added, "adding an extension");
}

// A certificate of `key` named `commonName`; self-issued when `issuer` is null.
Cert MakeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer) {
    Cert cert(X509_new());
    Check(cert != nullptr, "X509_new");
    // Versions count from zero: 2 means X.509 v3, the one that allows extensions.
    Check(X509_set_version(cert.get(), 2) == 1, "version");
    // Random serials keep certificates of one issuer distinct without a stored counter.
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    serial[0] &= 0x7f;  // positive
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    Check(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get())) != nullptr,
          "serial");
    BN_free(number);
    // Valid from an hour ago, so a clock slightly behind still accepts it, until 30 days from now.
    Check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr, "validity");
    Check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600) != nullptr, "validity");
    Check(X509_set_pubkey(cert.get(), key) == 1, "public key");
    X509_NAME* subject = X509_get_subject_name(cert.get());
    Check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                                     0) == 1,
          "subject");
    // A self-issued certificate carries its own subject as issuer, so the subject must be filled
    // in first.
    Check(X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject) == 1, "issuer");
    return cert;
}

void WritePem(const std::filesystem::path& file, X509* cert) {
    Bio bio(BIO_new_file(file.c_str(), "w"));
    Check(bio != nullptr && PEM_write_bio_X509(bio.get(), cert) == 1, "writing a certificate");
}

// No cipher or passphrase is given, so the key is written unencrypted and a server can load it
// without a prompt.
void WritePem(const std::filesystem::path& file, EVP_PKEY* key) {
    Bio bio(BIO_new_file(file.c_str(), "w"));
    Check(bio != nullptr &&
              PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "writing a key");
}

}  // namespace

struct TestCertificateAuthority::Keys {
    Pkey key;
    Cert cert;
};

TestCertificateAuthority::TestCertificateAuthority(std::filesystem::path folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)), keys_(std::make_unique<Keys>()) {
    keys_->key = MakeKey();
    keys_->cert = MakeCertificate(keys_->key.get(), "Furnish test CA " + name_, nullptr);
    X509* cert = keys_->cert.get();
    AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Needed before any server certificate is issued: "keyid:always" copies this identifier from
    // the issuer and fails when there is none.
    AddExtension(cert, cert, NID_subject_key_identifier, "hash");
    // X509_sign returns the signature's size, not 1, hence the test for more than 0.
    Check(X509_sign(cert, keys_->key.get(), EVP_sha256()) > 0, "signing the CA");
    caFile_ = folder_ / (name_ + "-ca.pem");
    WritePem(caFile_, cert);
}

// Defined here, where Keys is complete, as unique_ptr needs to delete it.
TestCertificateAuthority::~TestCertificateAuthority() = default;

ServerCertificate TestCertificateAuthority::IssueServerCertificate(const std::string& fileStem,
                                                                   const std::string& altNames) {
    Pkey key = MakeKey();
    Cert cert = MakeCertificate(key.get(), "localhost", keys_->cert.get());
    X509* issuer = keys_->cert.get();
    AddExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
    // Signing is enough for an EC key, since the TLS key exchange uses ephemeral keys.
    AddExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), issuer, NID_subject_alt_name, altNames.c_str());
    AddExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
    Check(X509_sign(cert.get(), keys_->key.get(), EVP_sha256()) > 0, "signing a server certificate");
    ServerCertificate files{folder_ / (fileStem + "-cert.pem"), folder_ / (fileStem + "-key.pem")};
    WritePem(files.certFile, cert.get());
    WritePem(files.keyFile, key.get());
    return files;
}

}  // namespace testsupport
