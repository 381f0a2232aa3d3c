#include "random_hex.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <openssl/rand.h>

QString randomHex(int count)
{
    if (count <= 0) return {};
    QByteArray bytes(count, Qt::Uninitialized);
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    if (RAND_bytes(data, count) != 1) {
        // The kernel's generator is just as secure; OpenSSL only fails when it cannot seed.
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    }
    return QString::fromLatin1(bytes.toHex().toUpper());
}
