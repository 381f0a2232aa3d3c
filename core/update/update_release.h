#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

#include "core/update/update_public_keys.h"

// The manifest entry this build installs from.
inline constexpr char updatePlatformKey[] = "linux";

// First line of every signed release message: the signing scheme and its version. The tool
// that signs releases writes the same line.
inline constexpr char updateSignaturePrefix[] = "vexilo-update-1";

// One signed installer as the release manifest describes it.
struct UpdateRelease {
    static constexpr qint64 maxSize = 400LL * 1024 * 1024;

    QString version; // as received; parsed again where needed
    QString file;
    QString sha256;  // 64 lower-case hexadecimal digits
    qint64 size = 0; // 1 .. maxSize bytes
    QString kid;
    QString sig; // Ed25519 signature, base64url, padding optional

    // None unless the value is an object with text members "version", "file", "sha256",
    // "kid", "sig" and a whole-number "size", and file name, digest and size are acceptable.
    static std::optional<UpdateRelease> tryParse(const QJsonValue& value);

    QJsonObject toJson() const;

    // The installer's address on the maker's service (the origin is a setting).
    QUrl url(const QUrl& serviceOrigin) const;

    // The signed text: prefix, platform, version, file, digest and size, one per line.
    QByteArray message() const;

    // True only when the key id is known and the signature over message() is valid for it.
    // Verifying one signature takes microseconds, so it runs where it is called.
    bool verify(const UpdatePublicKeys& keys) const;

    friend bool operator==(const UpdateRelease&, const UpdateRelease&) = default;
};
