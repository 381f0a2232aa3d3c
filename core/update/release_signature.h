#pragma once

#include <QByteArray>
#include <QString>

#include "core/update/update_public_keys.h"

// True only when `kid` names a key of `keys` and `signature` (base64url, padding optional) is a
// valid Ed25519 signature of `message` under that key. Every signed manifest of the maker's
// service (releases of the program, builds of the converter) is checked here; what keeps one kind
// of signature from passing for the other is the distinct first line of each signed message.
bool verifyReleaseSignature(const UpdatePublicKeys& keys, const QString& kid, const QString& signature,
                            const QByteArray& message);
