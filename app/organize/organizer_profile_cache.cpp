#include "app/organize/organizer_profile_cache.h"

#include "core/epg/gzip_inflating_source.h"
#include "core/epg/gzip_member_writer.h"
#include "core/organize/profile_cache_json.h"
#include "core/util/off_thread.h"
#include "core/util/safe_name.h"
#include "core/util/whole_file.h"
#include <QDir>
#include <QFile>

#include <future>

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

OrganizerProfileCache::ReadAhead FileOrganizerProfileCache::readAhead(const QString& cacheKey) const
{
    ReadAhead found;
    try {
        QFile file(pathFor(cacheKey));
        if (!file.open(QIODevice::ReadOnly)) {
            found.missing = !file.exists();
            return found;
        }
        GzipInflatingSource source(file, maxInflatedBytes);
        found.stored = readStoredProfilesJson(source);
    } catch (const std::exception&) {
        found.stored.reset();
    }
    return found;
}

std::optional<ChannelProfileList> FileOrganizerProfileCache::read(const QString& cacheKey,
                                                                  const QList<ChannelPtr>& channels) const
{
    try {
        QFile file(pathFor(cacheKey));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        // The list's fingerprint is worked out while the file inflates and is read.
        std::future<QString> fingerprint =
            std::async(std::launch::async, [&channels] { return fingerprintChannels(channels); });
        GzipInflatingSource source(file, maxInflatedBytes);
        return readProfilesJson(source, channels, [&fingerprint] { return fingerprint.get(); });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void FileOrganizerProfileCache::write(const QString& cacheKey, const QList<ChannelPtr>& channels,
                                      const ChannelProfileList& profiles) const
{
    const QString safeKey = safeName(cacheKey);
    // Every file of the source begins with the key up to its last "_" (the safe source id).
    const QString sourcePrefix = filePrefix + safeKey.left(safeKey.lastIndexOf(QLatin1Char('_')) + 1);
    try {
        makePrivateFolder(directory_);
        if (sourcePrefix != filePrefix)
            deleteFiles(directory_, sourcePrefix, filePrefix + safeKey + fileSuffix);
        // Streamed into gzip members: the list's JSON text is never held whole.
        ByteArraySink packed;
        GzipMemberWriter gzip(packed, 6, gzipMemberWriterThreads());
        writeProfilesJson(gzip, channels, profiles);
        if (!gzip.finish()) return;
        writeWholeFile(pathFor(cacheKey), packed.bytes());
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
