/*
 * Keeps category lists on disk as gzip-compressed JSON and gives them back while they are fresh
 * enough. Both coroutines work out the path on the calling thread, then hand a static or free
 * function to a worker and await it, so file access, compression and parsing stay off the caller.
 * Failures end as an empty optional or false on the worker, not as exceptions. Age is judged after
 * decoding, since the save time is inside the file. One process-wide lock orders the writes.
 */
#include "app/loading/xtream_categories_cache.h"

#include "core/util/gzip.h"
#include "core/util/safe_name.h"
#include "core/util/whole_file.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QMutex>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <simdjson.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Far above any real panel (a few MB for hundreds of thousands of streams); a damaged or
// hostile file is refused before it is inflated into memory.
constexpr qint64 maxFileSize = qint64(64) * 1024 * 1024;
constexpr qint64 maxJsonSize = qint64(512) * 1024 * 1024;

// Writers of every cache file share one temporary name per file: a whole write at a time.
QMutex& fileWriteLock()
{
    static QMutex lock;
    return lock;
}

std::optional<FileXtreamCategoriesCache::Saved> readFileSync(const QString& path)
{
    try {
        narrowToOwner(path); // written by an older version with the umask's mode
        QFile file(path);
        // The size is checked before readAll, so an oversized file costs no memory; exactly 64 MiB
        // (67108864 bytes) still passes.
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize) return std::nullopt;
        return FileXtreamCategoriesCache::decode(file.readAll());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

FileXtreamCategoriesCache::FileXtreamCategoriesCache(QString folder) : m_folder(std::move(folder)) {}

QString FileXtreamCategoriesCache::pathFor(const QString& key) const
{
    return QDir(m_folder).filePath(QStringLiteral("categories_") + safeName(key) +
                                   QStringLiteral(".json.gz"));
}

QCoro::Task<std::optional<XtreamCategories>>
FileXtreamCategoriesCache::read(QString key, std::chrono::seconds maxAge, QDateTime now) const
{
    const QString path = pathFor(key);
    // A missing file reads as nothing on the worker: no lookup on the calling (UI) thread.
    QFuture<std::optional<Saved>> reading = QtConcurrent::run([path] { return readFileSync(path); });
    const std::optional<Saved> saved = co_await reading;
    if (!saved) co_return std::nullopt;
    const qint64 ageMs = saved->time.msecsTo(now);
    // The age must lie in [0, maxAge): with maxAge of 60 s, 59999 ms is a hit, while 60000 ms and
    // -1 ms are misses.
    if (ageMs < 0 || ageMs >= std::chrono::milliseconds(maxAge).count()) co_return std::nullopt;
    co_return saved->categories;
}

QCoro::Task<void> FileXtreamCategoriesCache::write(QString key, XtreamCategories categories,
                                                   QDateTime now) const
{
    const QString path = pathFor(key);
    QFuture<bool> writing =
        QtConcurrent::run([path, categories, now] { return writeFileSync(path, now, categories); });
    // The worker's bool is dropped here, so the caller is not told whether the file was written.
    co_await writing;
}

QByteArray FileXtreamCategoriesCache::encode(const QDateTime& time, const XtreamCategories& categories)
{
    QByteArray json;
    json.append(R"({"v":)").append(QByteArray::number(formatVersion));
    // Saved in UTC with milliseconds, so the age does not depend on the time zone at reading.
    json.append(R"(,"t":")").append(time.toUTC().toString(Qt::ISODateWithMs).toUtf8());
    json.append(R"(","c":)");
    categories.appendJson(json);
    json.append('}');
    return gzipCompress(json, 6);
}

std::optional<FileXtreamCategoriesCache::Saved> FileXtreamCategoriesCache::decode(const QByteArray& fileBytes)
{
    const std::optional<QByteArray> json = gzipDecompress(fileBytes, maxJsonSize);
    if (!json) return std::nullopt;

    // The parser also rejects text that is not valid UTF-8.
    simdjson::dom::parser parser;
    simdjson::dom::object root;
    // simdjson's get returns an error code, so a true condition here and below means failure.
    if (parser.parse(json->constData(), size_t(json->size())).get_object().get(root)) return std::nullopt;

    double version = 0;
    if (root["v"].get_double().get(version) || version != formatVersion) return std::nullopt;

    std::string_view timeText;
    if (root["t"].get_string().get(timeText)) return std::nullopt;
    const QDateTime time = QDateTime::fromString(
        QString::fromUtf8(timeText.data(), qsizetype(timeText.size())), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;

    simdjson::dom::element content;
    if (root["c"].get(content)) return std::nullopt;
    XtreamCategories categories = XtreamCategories::fromJson(content);
    // An empty list counts as no save, so the caller sees a miss.
    if (categories.isEmpty()) return std::nullopt;
    return Saved{std::move(categories), time};
}

bool FileXtreamCategoriesCache::writeFileSync(const QString& file, const QDateTime& time,
                                              const XtreamCategories& categories)
{
    try {
        // Encoded before the lock is taken, so slow compression does not hold up other writers;
        // for one path, the last to get the lock wins.
        const QByteArray bytes = encode(time, categories);
        const QMutexLocker locker(&fileWriteLock());
        writeWholeFile(file, bytes);
        return true;
    } catch (...) {
        return false;
    }
}

QCoro::Task<std::optional<XtreamCategories>> NoXtreamCategoriesCache::read(QString, std::chrono::seconds,
                                                                           QDateTime) const
{
    co_return std::nullopt;
}

QCoro::Task<void> NoXtreamCategoriesCache::write(QString, XtreamCategories, QDateTime) const
{
    co_return;
}
