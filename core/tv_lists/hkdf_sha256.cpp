/*
 * Derives keys and computes message authentication codes with SHA-256 through OpenSSL. The
 * algorithm objects are fetched on first use and kept for the life of the process, while each call
 * creates its own context, which is freed even when an exception is thrown. Inputs are views and
 * must stay valid until the call returns. A refused step throws, so a caller never receives
 * partial output.
 */
#include "hkdf_sha256.h"

#include "core/tv_lists/tv_lists_openssl_error.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>

namespace {

struct KdfCtxFree {
    void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

// Fetched once; OpenSSL's fetched algorithms may be shared between threads.
EVP_KDF* hkdfAlgorithm()
{
    // A null result is kept as well: after a failed fetch, each later call throws without trying
    // again.
    static EVP_KDF* const kdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr);
    if (!kdf) throw TvListsOpenSslError("HKDF no disponible");
    return kdf;
}

EVP_MAC* hmacAlgorithm()
{
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    if (!mac) throw TvListsOpenSslError("HMAC no disponible");
    return mac;
}

OSSL_PARAM octetParam(const char* name, QByteArrayView bytes)
{
    // OpenSSL only reads these buffers; the parameter type is not const.
    static char none[1] = {};
    // An empty view may hold a null pointer. The one-byte buffer gives OpenSSL a real address with
    // length 0, so an empty salt or info counts as given but empty.
    char* data = bytes.isEmpty() ? none : const_cast<char*>(bytes.data());
    return OSSL_PARAM_construct_octet_string(name, data, size_t(bytes.size()));
}

// A writable array because OpenSSL's parameter constructor takes a non-const pointer; the length 0
// passed with it means that the text ends at its null byte.
char sha256Name[] = "SHA256";

} // namespace

QByteArray hkdfSha256(QByteArrayView key, QByteArrayView salt, QByteArrayView info, int length)
{
    std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(EVP_KDF_CTX_new(hkdfAlgorithm()));
    if (!ctx) throw TvListsOpenSslError("HKDF sin contexto");
    // No mode is set, so OpenSSL runs its default of extract followed by expand. The end marker is
    // required, as the array carries no length.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, sha256Name, 0),
        octetParam(OSSL_KDF_PARAM_KEY, key),
        octetParam(OSSL_KDF_PARAM_SALT, salt),
        octetParam(OSSL_KDF_PARAM_INFO, info),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(length, Qt::Uninitialized);
    // Tested before the call, so OpenSSL never sees a zero length or a negative one converted to a
    // huge size_t. The largest length it accepts is 255 × 32 = 8160 bytes.
    if (length <= 0 ||
        EVP_KDF_derive(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), size_t(length), params) != 1)
        throw TvListsOpenSslError("HKDF fallida");
    return out;
}

QByteArray hmacSha256(QByteArrayView key, std::initializer_list<QByteArrayView> parts)
{
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(hmacAlgorithm()));
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, sha256Name, 0),
        OSSL_PARAM_construct_end(),
    };
    if (!ctx || EVP_MAC_init(ctx.get(), reinterpret_cast<const unsigned char*>(key.data()),
                             size_t(key.size()), params) != 1)
        throw TvListsOpenSslError("HMAC sin contexto");
    // The parts run together without separators: "ab", "c" gives the same result as "a", "bc". A
    // caller for whom the boundaries matter must write them into the parts.
    for (QByteArrayView part : parts) {
        if (EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(part.data()),
                           size_t(part.size())) != 1)
            throw TvListsOpenSslError("HMAC fallido");
    }
    // SHA-256 yields 32 bytes; any other count reported by OpenSSL is treated as a failure.
    QByteArray out(32, Qt::Uninitialized);
    size_t written = 0;
    if (EVP_MAC_final(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                      size_t(out.size())) != 1 ||
        written != 32)
        throw TvListsOpenSslError("HMAC fallido");
    return out;
}
