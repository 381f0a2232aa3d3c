#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <initializer_list>

// HKDF with SHA-256 (RFC 5869), extract and expand, through OpenSSL's KDF. Throws
// TvListsOpenSslError when OpenSSL refuses (length over 255 × 32 included).
QByteArray hkdfSha256(QByteArrayView key, QByteArrayView salt, QByteArrayView info, int length);

// HMAC-SHA256 of the parts one after the other.
QByteArray hmacSha256(QByteArrayView key, std::initializer_list<QByteArrayView> parts);
