/*
 * Keeps series records on disk as one gzipped JSON file per host key and gives them back while
 * they are younger than the age the caller allows. readSeries and writeSeries work out the path
 * first, then leave reading, writing and the encode or decode step to a worker thread. encode and
 * decode mirror each other and must change together: "t" holds the time of writing, "i" maps each
 * key to its record. A missing, damaged or expired file reads as a null pointer, and a failed
 * write is dropped silently.
 */
#include "app/loading/media_info_cache.h"

#include "app/loading/gunzip_if_needed.h"
#include "core/snapshots/snapshot_files.h"
#include "core/util/gzip.h"
#include "core/util/json_string.h"
#include "core/util/off_thread.h"
#include "core/util/safe_name.h"
#include "core/util/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <simdjson.h>

namespace {

// A damaged or hostile file is refused before it fills memory: a series list of hundreds of
// thousands of titles stays far below these.
constexpr qint64 seriesCacheMaxFile = qint64(256) << 20;
constexpr InflateLimits seriesCacheInflateLimits{qint64(1) << 30, 60, qint64(10) << 20};

// Thrown by the size callback to break out of the inflation; the catch-all in seriesCacheInflate
// turns it into an empty result.
struct SeriesCacheInflateTooLarge {};

std::optional<QByteArray> seriesCacheInflate(const QByteArray& fileBytes)
{
    QByteArray json;
    try {
        GunzipIfNeeded gunzip(
            [&json](std::string_view piece) { json.append(piece.data(), qsizetype(piece.size())); },
            seriesCacheInflateLimits, [] { throw SeriesCacheInflateTooLarge(); }, [] {});
        gunzip.feed(std::string_view(fileBytes.constData(), size_t(fileBytes.size())));
        gunzip.finish();
        // Bytes that were not gzip are refused too, although the sink has already collected them.
        if (!gunzip.inflating()) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    // decode has the parser read this buffer in place, so the spare room must exist past the end;
    // the size stays that of the text.
    json.reserve(json.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    return json;
}

SeriesInfoMapPtr seriesCacheReadFile(const QString& path, std::chrono::seconds maxAge, const QDateTime& now)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > seriesCacheMaxFile) return nullptr;
    const std::optional<FileMediaInfoCache::Stored> stored = FileMediaInfoCache::decode(file.readAll());
    if (!stored) return nullptr;
    // An age equal to the limit already counts as expired: with 60 s allowed, 59,999 ms is served
    // and 60,000 ms is not.
    if (stored->time.msecsTo(now) >= std::chrono::milliseconds(maxAge).count()) return nullptr;
    return stored->series;
}

// True only once the new file has replaced the old one. Until then `path` is untouched, so a
// failed write leaves the earlier copy readable.
bool seriesCacheWriteFile(const QString& directory, const QString& path, const QByteArray& bytes)
{
    if (!tryMakePrivateFolder(directory)) return false;
    // A name of its own: another instance of the program may write the same panel's file.
    const QString temporary = snapshot_files::uniqueTemporaryPath(path);
    QFile file(temporary);
    if (!openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write or a failed sync counts as not written, so a partial file never takes the
    // place of a whole one.
    const bool written = file.write(bytes) == bytes.size() && syncFile(file);
    file.close();
    try {
        if (written) {
            replaceFile(temporary, path);
            return true;
        }
    } catch (...) {
    }
    // Reached after a short write, a failed sync or a replacement that threw: the temporary must
    // not stay behind.
    QFile::remove(temporary);
    return false;
}

} // namespace

FileMediaInfoCache::FileMediaInfoCache(QString directory) : directory_(std::move(directory)) {}

// Reading and writing both get their path here, so a change to the name orphans the files already
// saved.
QString FileMediaInfoCache::pathFor(const QString& hostKey) const
{
    return QDir(directory_)
        .filePath(QStringLiteral("series_") + safeName(hostKey) + QStringLiteral(".json.gz"));
}

QCoro::Task<SeriesInfoMapPtr> FileMediaInfoCache::readSeries(QString hostKey, std::chrono::seconds maxAge,
                                                             QDateTime now) const
{
    const QString path = pathFor(hostKey);
    if (!QFileInfo::exists(path)) co_return SeriesInfoMapPtr();
    try {
        // The job holds copies and never touches the cache object.
        auto reading = runOffThread([path, maxAge, now] { return seriesCacheReadFile(path, maxAge, now); });
        co_return co_await std::move(reading);
    } catch (...) {
        co_return SeriesInfoMapPtr();
    }
}

QCoro::Task<void> FileMediaInfoCache::writeSeries(QString hostKey, SeriesInfoMapPtr series,
                                                  QDateTime now) const
{
    if (!series) co_return;
    const QString directory = directory_;
    const QString path = pathFor(hostKey);
    try {
        // The captured pointer keeps the map alive while the worker encodes it. The job's true or
        // false is not passed on.
        auto writing = runOffThread([directory, path, series, now] {
            return seriesCacheWriteFile(directory, path, encode(*series, now));
        });
        co_await std::move(writing);
    } catch (...) {
    }
}

QByteArray FileMediaInfoCache::encode(const SeriesInfoMap& series, const QDateTime& time)
{
    QString json;
    json += QLatin1String("{\"t\":");
    appendJsonString(json, time.toUTC().toString(Qt::ISODateWithMs));
    json += QLatin1String(",\"i\":{");
    bool first = true;
    for (const SeriesInfoMap::Entry& entry : series.entries()) {
        // Skipped before the comma is placed, so a null record leaves no stray comma, even as the
        // first entry.
        if (!entry.second) continue;
        if (!first) json += QLatin1Char(',');
        first = false;
        appendJsonString(json, entry.first);
        json += QLatin1Char(':');
        entry.second->appendJson(json);
    }
    json += QLatin1String("}}");
    return gzipCompress(json.toUtf8(), 6);
}

std::optional<FileMediaInfoCache::Stored> FileMediaInfoCache::decode(const QByteArray& fileBytes)
{
    const std::optional<QByteArray> json = seriesCacheInflate(fileBytes);
    if (!json) return std::nullopt;
    // The parser also refuses text that is not UTF-8.
    simdjson::dom::parser parser;
    simdjson::dom::object root;
    // The false tells the parser not to copy the input, relying on the padding reserved by
    // seriesCacheInflate. A root that is not an object fails here as well.
    if (parser.parse(json->constData(), size_t(json->size()), false).get_object().get(root))
        return std::nullopt;

    std::string_view timeText;
    if (root["t"].get_string().get(timeText)) return std::nullopt;
    QDateTime time = QDateTime::fromString(QString::fromUtf8(timeText.data(), qsizetype(timeText.size())),
                                           Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    // A time without a zone suffix parses as local. It is relabelled, not converted: 10:00 stays
    // 10:00, now UTC.
    if (time.timeSpec() == Qt::LocalTime) time.setTimeSpec(Qt::UTC);

    simdjson::dom::object records;
    if (root["i"].get_object().get(records)) return std::nullopt;
    auto series = std::make_shared<SeriesInfoMap>();
    MediaInfoPtr previous;
    for (const simdjson::dom::key_value_pair member : records) {
        // One odd member costs only itself; the other records still load.
        if (!member.value.is_object()) continue;
        MediaInfo info = MediaInfo::fromJson(member.value);
        // A title's second key follows its first one: the record is held once.
        if (!previous || !(*previous == info)) previous = std::make_shared<const MediaInfo>(std::move(info));
        // Only neighbours are compared: records A, A, B, A become three objects, the first shared
        // by two keys.
        series->file(QString::fromUtf8(member.key.data(), qsizetype(member.key.size())), previous);
    }
    return Stored{std::move(series), time.toUTC()};
}

// Answers as a missing file would, so callers need no separate path for running without a cache.
QCoro::Task<SeriesInfoMapPtr> NoMediaInfoCache::readSeries(QString, std::chrono::seconds, QDateTime) const
{
    co_return SeriesInfoMapPtr();
}

QCoro::Task<void> NoMediaInfoCache::writeSeries(QString, SeriesInfoMapPtr, QDateTime) const
{
    co_return;
}
