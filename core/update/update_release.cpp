#include "core/update/update_release.h"

#include <openssl/evp.h>

#include <memory>

namespace {

bool isAsciiAlnum(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A letter or digit, at most 99 more letters, digits, ".", "_" or "-", and an installer
// extension: no path separator can reach the download folder.
bool isInstallerFileName(const QString& file)
{
    static constexpr QStringView extensions[] = {u".exe", u".AppImage", u".dmg"};
    for (const QStringView extension : extensions) {
        if (!file.endsWith(extension)) continue;
        const QStringView stem = QStringView(file).chopped(extension.size());
        if (stem.isEmpty() || stem.size() > 100 || !isAsciiAlnum(stem.front().unicode())) return false;
        for (const QChar c : stem) {
            const char16_t u = c.unicode();
            if (!isAsciiAlnum(u) && u != '.' && u != '_' && u != '-') return false;
        }
        return true;
    }
    return false;
}

bool isLowerHexDigest(const QString& text)
{
    if (text.size() != 64) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f'))) return false;
    }
    return true;
}

// JSON numbers without a fraction arrive as 64-bit integers; anything else is not a size.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() != QMetaType::LongLong) return std::nullopt;
    return variant.toLongLong();
}

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

bool verifyEd25519(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& message)
{
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()), 32));
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

} // namespace

std::optional<UpdateRelease> UpdateRelease::tryParse(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    for (const char* member : {"version", "file", "sha256", "kid", "sig"}) {
        if (!object.value(QLatin1String(member)).isString()) return std::nullopt;
    }
    const std::optional<qint64> size = wholeNumber(object.value(QLatin1String("size")));
    if (!size) return std::nullopt;

    UpdateRelease release;
    release.version = object.value(QLatin1String("version")).toString();
    release.file = object.value(QLatin1String("file")).toString();
    release.sha256 = object.value(QLatin1String("sha256")).toString();
    release.size = *size;
    release.kid = object.value(QLatin1String("kid")).toString();
    release.sig = object.value(QLatin1String("sig")).toString();
    if (!isInstallerFileName(release.file) || !isLowerHexDigest(release.sha256)) return std::nullopt;
    if (release.size <= 0 || release.size > maxSize) return std::nullopt;
    return release;
}

QJsonObject UpdateRelease::toJson() const
{
    return QJsonObject{{"version", version}, {"file", file}, {"sha256", sha256},
                       {"size", size},       {"kid", kid},   {"sig", sig}};
}

QUrl UpdateRelease::url(const QUrl& serviceOrigin) const
{
    QUrl address = serviceOrigin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    address.setPath(QStringLiteral("/download/") + file);
    return address;
}

QByteArray UpdateRelease::message() const
{
    const QStringList lines{QString::fromLatin1(updateSignaturePrefix),
                            QString::fromLatin1(updatePlatformKey),
                            version,
                            file,
                            sha256,
                            QString::number(size)};
    return lines.join(u'\n').toUtf8();
}

bool UpdateRelease::verify(const UpdatePublicKeys& keys) const
{
    const auto key = keys.constFind(kid);
    if (key == keys.cend()) return false;
    QByteArray encoded = sig.toLatin1(); // other characters become "?", which fails to decode
    while (encoded.size() % 4 != 0)
        encoded += '=';
    const auto signature = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!signature) return false;
    return verifyEd25519(*key, signature.decoded, message());
}
