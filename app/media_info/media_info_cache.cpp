/*
 * Stores a panel's series list as compressed JSON and reads it back on a worker thread. Reading
 * inflates the file piece by piece into one padded buffer, parses that strictly and then checks
 * its age; any failure on the way ends as a null map. Writing streams the text through a
 * compressor into a temporary file, which takes the final name only once it is complete. The
 * awaiting coroutines swallow exceptions, so callers see either a usable list or nothing.
 */
#include "app/media_info/media_info_cache.h"

#include "app/loading/gunzip_if_needed.h"
#include "core/library/media_info_json.h"
#include "core/snapshots/snapshot_files.h"
#include "core/util/off_thread.h"
#include "core/util/safe_name.h"
#include "core/util/whole_file.h"
#include "core/util/temporary_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <simdjson.h>
#include <zlib.h>

#include <algorithm>
#include <string>

namespace {

// A damaged or hostile file is refused before it fills memory: a series list of hundreds of
// thousands of titles stays far below these.
constexpr qint64 seriesCacheMaxFile = qint64(256) << 20;
constexpr InflateLimits seriesCacheInflateLimits{qint64(1) << 30, 60, qint64(10) << 20};
// The file is read, inflated, written and compressed in pieces of this size.
constexpr qsizetype seriesCachePiece = qsizetype(256) << 10;

// Thrown from the limit callback to leave the inflating loop at once; the catch around that loop
// turns it into an empty result.
struct SeriesCacheInflateTooLarge {};

// The file's JSON text, inflated while it is read, with the parser's padding after it.
std::optional<QByteArray> seriesCacheInflate(QIODevice& file)
{
    QByteArray json;
    const auto append = [&json](std::string_view piece) {
        const qsizetype needed =
            json.size() + qsizetype(piece.size()) + qsizetype(simdjson::SIMDJSON_PADDING);
        // Capacity at least doubles, so a long text is not copied again for every piece: with 1000
        // bytes held and 1100 needed, 2000 are reserved.
        if (json.capacity() < needed) json.reserve(std::max(needed, json.capacity() * 2));
        json.append(piece.data(), qsizetype(piece.size()));
    };
    try {
        GunzipIfNeeded gunzip(
            append, seriesCacheInflateLimits, [] { throw SeriesCacheInflateTooLarge(); }, [] {});
        QByteArray piece(seriesCachePiece, Qt::Uninitialized);
        for (;;) {
            const qint64 read = file.read(piece.data(), piece.size());
            // A negative count is a read error and discards what was inflated so far; zero is the
            // end of the file.
            if (read < 0) return std::nullopt;
            if (read == 0) break;
            gunzip.feed(std::string_view(piece.constData(), size_t(read)));
        }
        gunzip.finish();
        // Input that was not inflated is no cache file, even if its text would parse.
        if (!gunzip.inflating()) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    // The appends already keep this room; the check covers a file that yielded no text at all.
    if (json.capacity() - json.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        json.reserve(json.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    return json;
}

// The members of "i", each record read with mediaInfoFromJson.
simdjson::error_code seriesCacheReadRecords(simdjson::ondemand::object records, SeriesInfoMap& series)
{
    // Only the record just before is compared, which is enough because the keys of one title are
    // written next to each other. Equal records further apart are stored separately.
    std::optional<MediaInfo> previous;
    qsizetype previousRecord = -1;
    for (auto member : records) {
        simdjson::ondemand::field field;
        if (const auto error = std::move(member).get(field)) return error;
        std::string_view key;
        if (const auto error = strictJsonKey(field, key)) return error;
        simdjson::ondemand::value value = field.value();
        simdjson::ondemand::json_type type;
        if (const auto error = value.type().get(type)) return error;
        // A member that is not an object is checked as JSON and passed over; it gets no key and
        // does not disturb the remembered record.
        if (type != simdjson::ondemand::json_type::object) {
            if (const auto error = skipStrictJson(value, 3)) return error;
            continue;
        }
        simdjson::ondemand::object object;
        if (const auto error = value.get_object().get(object)) return error;
        MediaInfo info;
        if (const auto error = mediaInfoFromJson(object, 3, info)) return error;
        // A title's second key follows its first one: the record is held once.
        if (!previous || !(*previous == info)) {
            previousRecord = series.add(info);
            previous = std::move(info);
        }
        // Runs for each key: if "a" and "b" follow each other with equal details, the record is
        // added once and both keys are filed under its number.
        series.file(QString::fromUtf8(key.data(), qsizetype(key.size())), previousRecord);
    }
    return simdjson::SUCCESS;
}

std::optional<FileMediaInfoCache::Stored> seriesCacheDecode(const QByteArray& json)
{
    // The on-demand document reads from this parser and from the text while it is walked, so both
    // must stay alive until the last member is done.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    if (parser.iterate(json.constData(), size_t(json.size()), size_t(json.capacity())).get(document))
        return std::nullopt;
    simdjson::ondemand::object root;
    if (document.get_object().get(root)) return std::nullopt;
    std::optional<QDateTime> time;
    std::shared_ptr<SeriesInfoMap> series;
    bool seenTime = false;
    for (auto member : root) {
        simdjson::ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || strictJsonKey(field, key)) return std::nullopt;
        simdjson::ondemand::value value = field.value();
        simdjson::error_code error = simdjson::SUCCESS;
        simdjson::ondemand::json_type type;
        // The first "t" and the first "i" count. A repeated one falls to the last branch, where it
        // must still be well-formed but changes nothing.
        if (key == "t" && !seenTime) {
            seenTime = true;
            std::string_view text;
            if (value.type().get(type) || type != simdjson::ondemand::json_type::string ||
                strictJsonString(value, text))
                return std::nullopt;
            QDateTime parsed = QDateTime::fromString(QString::fromUtf8(text.data(), qsizetype(text.size())),
                                                     Qt::ISODateWithMs);
            if (!parsed.isValid()) return std::nullopt;
            // A time without a zone parses as local time; its digits are taken as UTC, so the age
            // does not shift with the machine's time zone.
            if (parsed.timeSpec() == Qt::LocalTime) parsed.setTimeSpec(Qt::UTC);
            time = parsed.toUTC();
        } else if (key == "i" && !series) {
            simdjson::ondemand::object records;
            if (value.get_object().get(records)) return std::nullopt;
            series = std::make_shared<SeriesInfoMap>();
            error = seriesCacheReadRecords(records, *series);
        } else {
            error = skipStrictJson(value, 2);
        }
        if (error) return std::nullopt;
    }
    // At the end of the text current_location() gives an error; success means something follows
    // the root object, and the file is refused. Both members are required.
    if (!document.current_location().error() || !time || !series) return std::nullopt;
    return FileMediaInfoCache::Stored{std::move(series), *time};
}

SeriesInfoMapPtr seriesCacheReadFile(const QString& path, std::chrono::seconds maxAge, const QDateTime& now)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > seriesCacheMaxFile) return nullptr;
    const std::optional<QByteArray> json = seriesCacheInflate(file);
    if (!json) return nullptr;
    file.close();
    const std::optional<FileMediaInfoCache::Stored> stored = seriesCacheDecode(*json);
    if (!stored) return nullptr;
    // The limit itself is too old: with a maxAge of 3600 s, a file 3599 s old is used and one 3600
    // s old is not. A time after now gives a negative age and passes.
    if (stored->time.msecsTo(now) >= std::chrono::milliseconds(maxAge).count()) return nullptr;
    return stored->series;
}

// Compresses text into the file as it is made, so neither the whole text nor the whole
// compressed file is held.
class SeriesCacheGzipWriter {
public:
    explicit SeriesCacheGzipWriter(QFile& file) : file_(file)
    {
        // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its
        // own wrapper.
        ready_ = deflateInit2(&stream_, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~SeriesCacheGzipWriter()
    {
        if (ready_) deflateEnd(&stream_);
    }
    // A copy would share zlib's internal state and end it twice.
    SeriesCacheGzipWriter(const SeriesCacheGzipWriter&) = delete;
    SeriesCacheGzipWriter& operator=(const SeriesCacheGzipWriter&) = delete;

    // Takes the whole text before returning, so the caller may clear its buffer. The final call
    // must pass last, or the gzip trailer is missing; false means the file is unusable.
    bool write(std::string_view text, bool last)
    {
        if (!ready_) return false;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream_.avail_in = uInt(text.size());
        char out[64 * 1024];
        for (;;) {
            stream_.next_out = reinterpret_cast<Bytef*>(out);
            stream_.avail_out = uInt(sizeof out);
            const int result = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR) return false;
            const qint64 produced = qint64(sizeof out - stream_.avail_out);
            if (produced > 0 && file_.write(out, produced) != produced) return false;
            // A full output buffer may hide more output, so the loop runs again. If nothing was
            // pending, that extra deflate call returns Z_BUF_ERROR with the buffer untouched,
            // which ends the loop as success; hence only Z_STREAM_ERROR counts as failure.
            if (last ? result == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) return true;
        }
    }

private:
    QFile& file_;
    z_stream stream_{};
    bool ready_ = false;
};

bool seriesCacheWriteText(QFile& file, const SeriesInfoMap& series, const QDateTime& time)
{
    SeriesCacheGzipWriter gzip(file);
    std::string text;
    // The extra 4096 bytes leave room for the entry that carries the text past the piece size, as
    // it is tested only after a whole entry is appended.
    text.reserve(size_t(seriesCachePiece) + 4096);
    text += "{\"t\":\"";
    text += time.toUTC().toString(Qt::ISODateWithMs).toStdString();
    text += "\",\"i\":{";
    for (qsizetype entry = 0; entry < series.size(); ++entry) {
        if (entry > 0) text += ',';
        series.appendEntryJson(text, entry);
        if (qsizetype(text.size()) >= seriesCachePiece) {
            if (!gzip.write(text, false)) return false;
            text.clear();
        }
    }
    text += "}}";
    return gzip.write(text, true);
}

bool seriesCacheWriteFile(const QString& directory, const QString& path, const SeriesInfoMap& series,
                          const QDateTime& time)
{
    if (!tryMakePrivateFolder(directory)) return false;
    // A name of its own: another instance of the program may write the same panel's file.
    const QString temporary = temporaryPathFor(path);
    QFile file(temporary);
    if (!openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // The data must be flushed and synced before the rename below, so the final name does not come
    // to stand for a half-written file.
    const bool written = seriesCacheWriteText(file, series, time) && file.flush() && syncFile(file);
    file.close();
    try {
        if (written) {
            replaceFile(temporary, path);
            return true;
        }
    } catch (...) {
    }
    // Reached when writing failed or replaceFile threw; the previous cache file, if there is one,
    // was not written to.
    QFile::remove(temporary);
    return false;
}

} // namespace

FileMediaInfoCache::FileMediaInfoCache(QString directory) : directory_(std::move(directory)) {}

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
        // The worker gets copies of the path and times and does not touch this object, which may
        // be gone before it finishes.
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
        auto writing = runOffThread(
            [directory, path, series, now] { return seriesCacheWriteFile(directory, path, *series, now); });
        co_await std::move(writing);
    } catch (...) {
    }
}

// Follows the same inflate and parse steps as a file read, but applies neither the file size limit
// nor the age limit; the caller gets the time and judges it.
std::optional<FileMediaInfoCache::Stored> FileMediaInfoCache::decode(const QByteArray& fileBytes)
{
    QBuffer file;
    file.setData(fileBytes);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const std::optional<QByteArray> json = seriesCacheInflate(file);
    if (!json) return std::nullopt;
    return seriesCacheDecode(*json);
}

QCoro::Task<SeriesInfoMapPtr> NoMediaInfoCache::readSeries(QString, std::chrono::seconds, QDateTime) const
{
    co_return SeriesInfoMapPtr();
}

QCoro::Task<void> NoMediaInfoCache::writeSeries(QString, SeriesInfoMapPtr, QDateTime) const
{
    co_return;
}
