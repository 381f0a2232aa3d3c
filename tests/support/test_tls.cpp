/*
 * Builds a throwaway P-256 key and self-signed certificate with OpenSSL, then hands both to Qt as
 * PEM text held in memory. loopback() keeps one identity for the process, and trustInThisProcess()
 * adds its certificate to Qt's default TLS configuration. A failure while building throws
 * std::runtime_error.
 */
#include "tests/support/test_tls.h"

#include <QSslConfiguration>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

QByteArray testTlsBioBytes(BIO* bio)
{
    char* data = nullptr;
    // The pointer refers to memory the BIO still owns; the QByteArray copies it, so the result
    // outlives the BIO.
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(size));
}

bool testTlsAddExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) return false;
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding succeeded.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

TestTlsIdentity testTlsMake()
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    if (!key || !certificate) throw std::runtime_error("no test key");
    X509* cert = certificate.get();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from one hour ago until seven days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(cert, name);
    if (!testTlsAddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
        !testTlsAddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        X509_sign(cert, key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("no test certificate");

    const std::unique_ptr<BIO, decltype(&BIO_free)> certOut(BIO_new(BIO_s_mem()), BIO_free);
    const std::unique_ptr<BIO, decltype(&BIO_free)> keyOut(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(certOut.get(), cert);
    PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    TestTlsIdentity identity;
    identity.certificate = QSslCertificate(testTlsBioBytes(certOut.get()), QSsl::Pem);
    identity.key = QSslKey(testTlsBioBytes(keyOut.get()), QSsl::Ec, QSsl::Pem);
    if (identity.certificate.isNull() || identity.key.isNull()) throw std::runtime_error("unreadable test identity");
    return identity;
}

} // namespace

const TestTlsIdentity& TestTlsIdentity::loopback()
{
    // Initialised on the first call, even with several threads; if making it throws, the next call
    // tries again.
    static const TestTlsIdentity identity = testTlsMake();
    return identity;
}

void TestTlsIdentity::trustInThisProcess() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Repeated calls leave a single copy in the CA list.
    if (configuration.caCertificates().contains(certificate)) return;
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
