/*
 * Reads one release from JSON, checks its form, and rebuilds the exact text that its signature
 * covers. tryParse judges form only and never looks at the signature, so a caller has to run
 * verify with the keys before relying on the fields. The texts are kept as received because
 * message() puts them back together byte for byte.
 */
#include "core/update/update_release.h"

#include "core/update/release_signature.h"

namespace {

bool isAsciiAlnum(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A letter or digit, at most 99 more letters, digits, ".", "_" or "-", and an installer
// extension: no path separator can reach the download folder.
bool isInstallerFileName(const QString& file)
{
    // The match is case-sensitive: "setup.exe" passes and "setup.EXE" is refused.
    static constexpr QStringView extensions[] = {u".exe", u".AppImage", u".dmg"};
    for (const QStringView extension : extensions) {
        if (!file.endsWith(extension)) continue;
        const QStringView stem = QStringView(file).chopped(extension.size());
        // The limit of 100 counts the stem without its extension. The first character must be a
        // letter or digit, so a name cannot begin with "." or "-".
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
        // Upper-case digits are refused, which leaves each digest a single spelling in the signed
        // text.
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f'))) return false;
    }
    return true;
}

// JSON numbers without a fraction arrive as 64-bit integers; anything else is not a size.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    // For example, 1048576 becomes a LongLong and 1.5 a Double, which the type test turns away.
    const QVariant variant = value.toVariant();
    if (variant.typeId() != QMetaType::LongLong) return std::nullopt;
    return variant.toLongLong();
}

} // namespace

std::optional<UpdateRelease> UpdateRelease::tryParse(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    for (const char* member : {"version", "file", "sha256", "kid", "sig"}) {
        // A missing member reads as an undefined value, so it fails here just like one of the
        // wrong type.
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
    // The upper bound is 400 * 1024 * 1024 = 419430400 bytes, and that size itself is still
    // accepted.
    if (release.size <= 0 || release.size > maxSize) return std::nullopt;
    return release;
}

QJsonObject UpdateRelease::toJson() const
{
    // Uses the member names that tryParse reads, so the object can be parsed back into an equal
    // release.
    return QJsonObject{{"version", version}, {"file", file}, {"sha256", sha256},
                       {"size", size},       {"kid", kid},   {"sig", sig}};
}

QUrl UpdateRelease::url(const QUrl& serviceOrigin) const
{
    // Only the origin survives: a setting that ends in "/a?x=1" still gives "/download/" plus the
    // file name.
    QUrl address = serviceOrigin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    address.setPath(QStringLiteral("/download/") + file);
    return address;
}

QByteArray UpdateRelease::message() const
{
    // Order, separators and the lack of a final newline are all part of what was signed, so
    // changing any of them invalidates existing signatures. The platform comes from the build and
    // not from the manifest, so a release signed for another platform does not match.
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
    return verifyReleaseSignature(keys, kid, sig, message());
}
