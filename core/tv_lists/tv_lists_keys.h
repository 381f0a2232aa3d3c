#pragma once

#include <QByteArray>
#include <QString>

// The keys of one pairing. The relay only ever sees `id`; the pairing key travels to the phone
// in the fragment of the pairing link, which browsers never send to a server.
struct TvListsKeys {
    QByteArray key;    // the pairing key, 16 bytes
    QString id;        // 32 lower-case hexadecimal digits
    QByteArray encKey; // AES-256 key, 32 bytes
    QByteArray macKey; // HMAC-SHA256 key, 32 bytes

    // A fresh random pairing key and its derived keys.
    static TvListsKeys generate();
    // Throws std::invalid_argument unless `key` holds 16 bytes.
    static TvListsKeys derive(const QByteArray& key);

    // The pairing key in base64url without "=": 22 characters.
    QString fragment() const;
    // The phone page's address with the pairing key as its fragment.
    QString qrUrl(const QString& pageUrl) const;
};
