/*
 * Turns converter manifest entries into typed values, writes them back as JSON and checks their
 * signatures. EngineRelease::tryParse gives a complete release or none, but does not look at the
 * signature; verify does that separately, over the text message() builds for one platform. Because
 * the members are public, toJson and message have fallbacks for a gzip release whose binary
 * members were not set. InstalledEngine is the smaller record of what was installed, read with the
 * same helpers.
 */
#include "core/downloads/engine_release.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>
#include <QVariant>

#include "core/update/release_signature.h"
#include "core/util/json_string.h"

namespace {

// Upper-case digits are refused, so a digest has a single spelling and can be compared as text.
bool isEngineDigest(const QString& text)
{
    if (text.size() != 64) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f'))) return false;
    }
    return true;
}

bool isEngineFileName(const QString& file)
{
    // The allowed characters include no slash or backslash, so the name cannot lead into another
    // folder. At most 80 characters may follow "ffmpeg-", the first of them a letter or digit.
    static const QRegularExpression pattern(QStringLiteral("^ffmpeg-[A-Za-z0-9][A-Za-z0-9._-]{0,79}$"));
    return pattern.match(file).hasMatch();
}

// JSON numbers without a fraction arrive as 64-bit integers; anything else is not a size.
std::optional<qint64> engineWholeNumber(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    // The variant shows which kind of number it was: 12 comes as a LongLong, 12.5 as a Double,
    // which gives none instead of being rounded.
    const QVariant variant = value.toVariant();
    if (variant.typeId() != QMetaType::LongLong) return std::nullopt;
    return variant.toLongLong();
}

std::optional<QString> engineText(const QJsonObject& object, const char* member)
{
    const QJsonValue value = object.value(QLatin1String(member));
    // A missing member and one of another type both give none; an empty text is passed on as it
    // is.
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

void appendEngineMember(QString& out, const char* name, const QString& text)
{
    // The caller starts the text with "{", so a length above 1 means a member is already there and
    // a comma is due.
    if (out.size() > 1) out += u',';
    appendJsonString(out, QString::fromLatin1(name));
    out += u':';
    appendJsonString(out, text);
}

void appendEngineMember(QString& out, const char* name, qint64 number)
{
    if (out.size() > 1) out += u',';
    appendJsonString(out, QString::fromLatin1(name));
    out += u':' + QString::number(number);
}

std::string engineExceptionText(EngineProblem problem, const std::optional<QString>& detail)
{
    QString text = QStringLiteral("EngineException(EngineProblem.") + nameOf(problem);
    if (detail) text += QStringLiteral(": ") + *detail;
    return (text + u')').toStdString();
}

} // namespace

// Both names must match exactly: "winnt" with "x86_64" gives "windows-x64", while "linux" with
// "i386" gives none.
std::optional<QString> enginePlatformKeyFor(QStringView kernelType, QStringView cpuArchitecture)
{
    QString system;
    if (kernelType == u"linux")
        system = QStringLiteral("linux");
    else if (kernelType == u"winnt")
        system = QStringLiteral("windows");
    else if (kernelType == u"darwin")
        system = QStringLiteral("macos");
    else
        return std::nullopt;
    if (cpuArchitecture == u"x86_64") return system + QStringLiteral("-x64");
    if (cpuArchitecture == u"arm64") return system + QStringLiteral("-arm64");
    return std::nullopt;
}

std::optional<QString> enginePlatformKey()
{
    return enginePlatformKeyFor(QSysInfo::kernelType(), QSysInfo::currentCpuArchitecture());
}

std::optional<EngineRelease> EngineRelease::tryParse(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    EngineRelease release;
    const auto version = engineText(object, "version");
    const auto file = engineText(object, "file");
    const auto sha256 = engineText(object, "sha256");
    const auto license = engineText(object, "license");
    const auto source = engineText(object, "source");
    const auto kid = engineText(object, "kid");
    const auto sig = engineText(object, "sig");
    const std::optional<qint64> size = engineWholeNumber(object.value(QLatin1String("size")));
    // Must come before the checks below, which read through these optionals.
    if (!version || !file || !sha256 || !license || !source || !kid || !sig || !size) return std::nullopt;
    if (!isEngineFileName(*file) || !isEngineDigest(*sha256)) return std::nullopt;
    // Both ends are allowed: 1 byte up to 150 MiB, which is 157286400 bytes.
    if (*size < 1 || *size > maxSize) return std::nullopt;
    if (*license != QLatin1String("LGPL-2.1-or-later") && *license != QLatin1String("LGPL-3.0-or-later"))
        return std::nullopt;
    release.version = *version;
    release.file = *file;
    release.sha256 = *sha256;
    release.size = *size;
    release.license = *license;
    release.source = *source;
    release.kid = *kid;
    release.sig = *sig;

    const QJsonValue encoding = object.value(QLatin1String("encoding"));
    // A null encoding counts as a missing one. The build is then plain, and binary members in the
    // entry are ignored.
    if (encoding.isUndefined() || encoding.isNull()) return release;
    // toString gives an empty text for a value that is not a string, so an encoding of the wrong
    // type is refused here too.
    if (encoding.toString() != QLatin1String("gzip")) return std::nullopt;
    const auto binarySha256 = engineText(object, "binarySha256");
    const std::optional<qint64> binarySize = engineWholeNumber(object.value(QLatin1String("binarySize")));
    if (!binarySha256 || !isEngineDigest(*binarySha256) || !binarySize) return std::nullopt;
    // The decompressed executable has a limit of its own, twice that of the published file.
    if (*binarySize < 1 || *binarySize > maxBinarySize) return std::nullopt;
    release.encoding = QStringLiteral("gzip");
    release.binarySha256 = *binarySha256;
    release.binarySize = *binarySize;
    return release;
}

QByteArray EngineRelease::toJson() const
{
    // Written by hand because QJsonObject sorts its keys and would lose the manifest's order.
    QString out(1, u'{');
    appendEngineMember(out, "version", version);
    appendEngineMember(out, "file", file);
    appendEngineMember(out, "sha256", sha256);
    appendEngineMember(out, "size", size);
    appendEngineMember(out, "license", license);
    appendEngineMember(out, "source", source);
    if (isGzip()) {
        appendEngineMember(out, "encoding", *encoding);
        appendEngineMember(out, "binarySha256", binarySha256.value_or(QString()));
        appendEngineMember(out, "binarySize", binarySize.value_or(0));
    }
    appendEngineMember(out, "kid", kid);
    appendEngineMember(out, "sig", sig);
    out += u'}';
    return out.toUtf8();
}

QString EngineRelease::executableName() const
{
    QString name = file;
    // An encoded "ffmpeg-7.exe.gz" becomes "ffmpeg-7.exe", and an encoded "ffmpeg-7.gz" becomes
    // the same.
    if (isGzip() && name.endsWith(QLatin1String(".gz"))) name.chop(3);
    if (!name.endsWith(QLatin1String(".exe"))) name += QLatin1String(".exe");
    return name;
}

QByteArray EngineRelease::message(const QString& platformKey) const
{
    // These lines must equal the signed ones byte for byte: another order, separator or number
    // format makes existing signatures fail. The prefix depends on the encoding, so a gzip entry
    // without its encoding gives a different text.
    QStringList lines{QString::fromLatin1(isGzip() ? engineGzipSignaturePrefix : enginePlainSignaturePrefix),
                      platformKey,
                      version,
                      file,
                      sha256,
                      QString::number(size),
                      license};
    if (isGzip()) {
        lines << *encoding << binarySha256.value_or(QString()) << QString::number(binarySize.value_or(0));
    }
    return lines.join(u'\n').toUtf8();
}

bool EngineRelease::verify(const QString& platformKey, const UpdatePublicKeys& keys) const
{
    // The platform key comes from the caller, not from the entry, so a build signed for one
    // platform does not verify for another.
    return verifyReleaseSignature(keys, kid, sig, message(platformKey));
}

std::optional<InstalledEngine> InstalledEngine::tryParse(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto version = engineText(object, "version");
    const auto file = engineText(object, "file");
    const auto sha256 = engineText(object, "sha256");
    const auto license = engineText(object, "license");
    const std::optional<qint64> size = engineWholeNumber(object.value(QLatin1String("size")));
    // Only presence and type are checked here: the name, digest, size and licence rules of
    // EngineRelease are not applied to this record.
    if (!version || !file || !sha256 || !license || !size) return std::nullopt;
    return InstalledEngine{*version, *file, *sha256, *size, *license};
}

QByteArray InstalledEngine::toJson() const
{
    QString out(1, u'{');
    appendEngineMember(out, "version", version);
    appendEngineMember(out, "file", file);
    appendEngineMember(out, "sha256", sha256);
    appendEngineMember(out, "size", size);
    appendEngineMember(out, "license", license);
    out += u'}';
    return out.toUtf8();
}

QString nameOf(EngineProblem problem)
{
    switch (problem) {
    case EngineProblem::notPublished:
        return QStringLiteral("notPublished");
    case EngineProblem::network:
        return QStringLiteral("network");
    case EngineProblem::signature:
        return QStringLiteral("signature");
    case EngineProblem::integrity:
        return QStringLiteral("integrity");
    case EngineProblem::license:
        return QStringLiteral("license");
    case EngineProblem::io:
        return QStringLiteral("io");
    // Leaves the switch for the return below, which also names a value that has no case.
    case EngineProblem::cancelled:
        break;
    }
    return QStringLiteral("cancelled");
}

// The base is built first, while detail still holds its text; only then is it moved into the
// member.
EngineException::EngineException(EngineProblem problem, std::optional<QString> detail)
    : std::runtime_error(engineExceptionText(problem, detail)), problem_(problem), detail_(std::move(detail))
{
}

QString EngineException::text() const
{
    return QString::fromStdString(what());
}
