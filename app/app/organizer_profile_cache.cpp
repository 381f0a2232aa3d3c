#include "app/app/organizer_profile_cache.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/util/gzip.h"
#include "core/util/off_thread.h"
#include "core/util/safe_name.h"
#include "core/util/whole_file.h"

namespace {

const QString filePrefix = QStringLiteral("organized_");
const QString fileSuffix = QStringLiteral(".json.gz");
// Profile files hold a few bytes per channel; anything far larger is not ours.
constexpr qint64 maxInflatedBytes = qint64(512) << 20;

// Deletes the files of the folder whose names begin with the prefix, except `keep`.
void deleteFiles(const QString& directory, const QString& prefix, const QString& keep = {})
{
    QDir dir(directory);
    if (!dir.exists()) return;
    const QStringList names = dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        // Safe names hold no wildcard characters, but the match is checked all the same.
        if (!name.startsWith(prefix) || name == keep) continue;
        QFile::remove(dir.filePath(name));
    }
}

} // namespace

QString FileOrganizerProfileCache::pathFor(const QString& cacheKey) const
{
    return QDir(directory_).filePath(filePrefix + safeName(cacheKey) + fileSuffix);
}

QCoro::Task<std::optional<QJsonValue>> FileOrganizerProfileCache::read(QString cacheKey) const
{
    const QString path = pathFor(cacheKey);
    try {
        auto reading = runOffThread([path]() -> std::optional<QJsonValue> {
            const std::optional<QByteArray> bytes = readWholeFile(path);
            if (!bytes) return std::nullopt;
            const std::optional<QByteArray> json = gzipDecompress(*bytes, maxInflatedBytes);
            if (!json) return std::nullopt;
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(*json, &error);
            if (error.error != QJsonParseError::NoError) return std::nullopt;
            if (document.isObject()) return QJsonValue(document.object());
            return QJsonValue(document.array());
        });
        co_return co_await std::move(reading);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> FileOrganizerProfileCache::write(QString cacheKey, QJsonObject profiles) const
{
    const QString directory = directory_;
    const QString path = pathFor(cacheKey);
    const QString safeKey = safeName(cacheKey);
    // Every file of the source begins with the key up to its last "_" (the safe source id).
    const QString sourcePrefix = filePrefix + safeKey.left(safeKey.lastIndexOf(QLatin1Char('_')) + 1);
    const QString ownName = filePrefix + safeKey + fileSuffix;
    try {
        auto writing = runOffThread([=] {
            makePrivateFolder(directory);
            if (sourcePrefix != filePrefix) deleteFiles(directory, sourcePrefix, ownName);
            writeWholeFile(path, gzipCompress(QJsonDocument(profiles).toJson(QJsonDocument::Compact)));
        });
        co_await std::move(writing);
    } catch (const std::exception&) {
        // A cache that cannot be written leaves the organizer classifying afresh.
    }
}

QCoro::Task<void> FileOrganizerProfileCache::remove(QString sourceId) const
{
    const QString directory = directory_;
    const QString prefix = filePrefix + safeName(sourceId) + QLatin1Char('_');
    try {
        auto removing = runOffThread([=] { deleteFiles(directory, prefix); });
        co_await std::move(removing);
    } catch (const std::exception&) {
    }
}
