#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

// A key and a self-signed certificate for 127.0.0.1 made at test time, for loopback servers
// that must speak https.
struct TestTlsIdentity {
    QSslCertificate certificate;
    QSslKey key;

    // Made once per process.
    static const TestTlsIdentity& loopback();
    // Makes this process (and only it) trust the certificate, for every client that uses the
    // default TLS configuration (network managers, QML images).
    void trustInThisProcess() const;
};
