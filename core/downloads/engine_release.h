#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

#include "core/update/update_public_keys.h"

// The converter's platform key in the converter manifest ("linux-x64", "linux-arm64", ...) for
// a kernel and processor as QSysInfo names them; none for a system no build is made for.
std::optional<QString> enginePlatformKeyFor(QStringView kernelType, QStringView cpuArchitecture);
// The key of the running system.
std::optional<QString> enginePlatformKey();

// First lines of the signed converter messages, plain and gzip-encoded builds. The tool that
// signs converter builds writes the same lines; both differ from the program's release line, so
// a release signature never passes for a converter build.
inline constexpr char enginePlainSignaturePrefix[] = "vexilo-ffmpeg-1";
inline constexpr char engineGzipSignaturePrefix[] = "vexilo-ffmpgz-1";

// One published build of the converter, as the converter manifest describes it.
struct EngineRelease {
    static constexpr qint64 maxSize = 150LL * 1024 * 1024;
    static constexpr qint64 maxBinarySize = 300LL * 1024 * 1024;

    QString version;
    QString file;
    QString sha256;
    qint64 size = 0;
    QString license;
    QString source;
    std::optional<QString> encoding; // "gzip" or none
    std::optional<QString> binarySha256;
    std::optional<qint64> binarySize;
    QString kid;
    QString sig;

    // None unless every member has its type and rule; "encoding" must be "gzip" when present,
    // and then "binarySha256" and "binarySize" are required.
    static std::optional<EngineRelease> tryParse(const QJsonValue& value);
    // The entry as JSON text, its keys in the manifest's order: "version", "file", "sha256",
    // "size", "license", "source", the three encoding keys when encoded, "kid", "sig".
    QByteArray toJson() const;

    bool isGzip() const { return encoding.has_value(); }
    // The executable's digest and length: after decompression for an encoded build.
    QString executableSha256() const { return binarySha256.value_or(sha256); }
    qint64 executableSize() const { return binarySize.value_or(size); }
    // The executable's file name in the engine folder: "file" without ".gz" when encoded, with
    // ".exe" unless it ends so already.
    QString executableName() const;

    // The signed text: the prefix, the platform key, "version", "file", "sha256", "size",
    // "license" and, for an encoded build, "encoding", "binarySha256", "binarySize"; one per line.
    QByteArray message(const QString& platformKey) const;
    bool verify(const QString& platformKey, const UpdatePublicKeys& keys) const;

    friend bool operator==(const EngineRelease&, const EngineRelease&) = default;
};

// The installed converter, as "engine.json" records it.
struct InstalledEngine {
    QString version;
    QString file;
    QString sha256;
    qint64 size = 0;
    QString license;

    // None unless "version", "file", "sha256", "license" are texts and "size" is a whole number.
    static std::optional<InstalledEngine> tryParse(const QJsonValue& value);
    // "version", "file", "sha256", "size", "license", in that order.
    QByteArray toJson() const;

    friend bool operator==(const InstalledEngine&, const InstalledEngine&) = default;
};

enum class EngineProblem { notPublished, network, signature, integrity, license, io, cancelled };

QString nameOf(EngineProblem problem);

// Why the converter could not be fetched or installed; detail is Spanish, for logs.
class EngineException : public std::runtime_error {
public:
    explicit EngineException(EngineProblem problem, std::optional<QString> detail = std::nullopt);
    EngineProblem problem() const { return problem_; }
    const std::optional<QString>& detail() const { return detail_; }
    // "EngineException(EngineProblem.<name>: <detail>)".
    QString text() const;

private:
    EngineProblem problem_;
    std::optional<QString> detail_;
};
