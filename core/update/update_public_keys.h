#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Release signing keys by key id ("2026-12"): raw 32-byte Ed25519 public keys.
using UpdatePublicKeys = QHash<QString, QByteArray>;

// The keys this build trusts. They are compiled in on purpose: a key the user could edit
// would let anyone who can write the settings sign an installer.
const UpdatePublicKeys& updatePublicKeys();
