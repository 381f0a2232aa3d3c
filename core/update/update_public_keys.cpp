/*
 * Decodes the compiled-in key table into a hash from key id to raw bytes. The work happens on the
 * first call, and later calls get a reference to the same hash.
 */
#include "core/update/update_public_keys.h"

namespace {

struct EncodedKey {
    const char* kid;
    const char* publicKey; // unpadded base64url
};

constexpr EncodedKey encodedKeys[] = {
    {"2026-12", "gwW2Da3_SlIj6GaclgHy1dy9QrS_dLN11Xq2XqYXMR8"},
};

UpdatePublicKeys decodeKeys()
{
    UpdatePublicKeys keys;
    for (const EncodedKey& entry : encodedKeys) {
        // Without the abort option Qt skips invalid characters, and a mistyped key could still
        // decode.
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray(entry.publicKey), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                             QByteArray::AbortOnBase64DecodingErrors);
        // An entry of another length is left out, so its id is then simply unknown.
        if (decoded && decoded.decoded.size() == 32)
            keys.insert(QString::fromLatin1(entry.kid), decoded.decoded);
    }
    return keys;
}

} // namespace

const UpdatePublicKeys& updatePublicKeys()
{
    static const UpdatePublicKeys keys = decodeKeys();
    return keys;
}
