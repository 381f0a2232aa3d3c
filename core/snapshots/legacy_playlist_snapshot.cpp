/*
 * Rebuilds a playlist from gzip-compressed JSON and writes playlists as binary snapshots. A
 * conversion unpacks the old copy, parses it, builds the model and hands it to the writer, which
 * can also be called alone with any playlist. In the JSON, channels are stored once and everything
 * else refers to them by position, so the entries are built first, then the series, then the
 * catalog. The small readers throw BadDocument on a wrong shape, and playlistFromJson turns that
 * into a null playlist, so no half-built result gets out.
 */
#include "legacy_playlist_snapshot.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <simdjson.h>

#include <cmath>

#include "core/models/catalog.h"
#include "core/models/playlist_binary_writer.h"
#include "core/snapshots/snapshot_files.h"
#include "core/util/console_log.h"
#include "core/util/error_text.h"
#include "core/util/gzip.h"
#include "core/util/utf8_decoder.h"
#include "core/util/whole_file.h"
#include "core/util/temporary_files.h"

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// Any shape error aborts the whole conversion.
struct BadDocument {};

QString textOf(element value)
{
    std::string_view text;
    // simdjson's get returns an error code, and a non-zero one means failure; null is not a string
    // either, so a required text that is null rejects the document.
    if (value.get_string().get(text)) throw BadDocument{};
    return decodeUtf8(QByteArrayView(text.data(), qsizetype(text.size())));
}

std::optional<QString> optionalText(element value)
{
    if (value.is_null()) return std::nullopt;
    return textOf(value);
}

std::optional<qint64> optionalNumber(element value)
{
    if (value.is_null()) return std::nullopt;
    int64_t whole = 0;
    // Whole numbers take this path. A value written as a real is still accepted below when it has
    // no fraction: 3.0 gives 3, while 3.5 rejects the document.
    if (!value.get_int64().get(whole)) return qint64(whole);
    double real = 0;
    // In range before the cast (a cast of a value outside 64 bits is undefined); NaN fails too.
    if (!value.get_double().get(real) && real >= -0x1p63 && real < 0x1p63 && real == std::trunc(real))
        return qint64(real);
    throw BadDocument{};
}

array arrayOf(element value)
{
    array items;
    if (value.get_array().get(items)) throw BadDocument{};
    return items;
}

object objectOf(element value)
{
    object fields;
    if (value.get_object().get(fields)) throw BadDocument{};
    return fields;
}

// For required keys only: a missing one rejects the document. Optional keys call at_key directly
// and treat its error as absence.
element field(object fields, const char* key)
{
    element value;
    if (fields.at_key(key).get(value)) throw BadDocument{};
    return value;
}

// simdjson walks an array from its start to reach an index, so this suits the short fixed rows
// here; long lists are iterated instead.
element at(array items, size_t index)
{
    element value;
    if (items.at(index).get(value)) throw BadDocument{};
    return value;
}

template <typename T> const T& pick(const QList<T>& list, element index)
{
    const std::optional<qint64> position = optionalNumber(index);
    // Null, negative and too large positions all reject the document: a list of 3 accepts 0 to 2.
    // Without this check a damaged index would read outside the list.
    if (!position || *position < 0 || *position >= list.size()) throw BadDocument{};
    return list[*position];
}

ChannelPtr entryFrom(element value)
{
    const array fields = arrayOf(value);
    // A row has seven fixed positions, of which only name and URL may not be null, and an optional
    // eighth with an object of rarer fields.
    if (fields.size() < 7) throw BadDocument{};
    ChannelFields channel;
    channel.name = textOf(at(fields, 0));
    channel.url = textOf(at(fields, 1));
    channel.tvgId = optionalText(at(fields, 2));
    channel.tvgName = optionalText(at(fields, 3));
    channel.logo = optionalText(at(fields, 4));
    channel.group = optionalText(at(fields, 5));
    channel.number = optionalNumber(at(fields, 6));
    if (fields.size() >= 8) {
        const object extra = objectOf(at(fields, 7));
        element part;
        // An absent key skips the block, but a key that is present must hold an array of at least
        // three items; null there rejects the document.
        if (!extra.at_key("cu").get(part)) {
            const array catchup = arrayOf(part);
            if (catchup.size() < 3) throw BadDocument{};
            auto info = std::make_shared<CatchupInfo>();
            info->type = optionalText(at(catchup, 0));
            info->days = optionalNumber(at(catchup, 1));
            info->source = optionalText(at(catchup, 2));
            channel.catchup = std::move(info);
        }
        if (!extra.at_key("h").get(part)) {
            for (auto [key, headerValue] : objectOf(part))
                channel.headers.insert(decodeUtf8(QByteArrayView(key.data(), qsizetype(key.size()))),
                                       textOf(headerValue));
        }
        if (!extra.at_key("c").get(part)) channel.country = optionalText(part);
        if (!extra.at_key("l").get(part)) channel.language = optionalText(part);
    }
    return Channel::create(channel);
}

QList<ChannelPtr> entryList(element indices, const QList<ChannelPtr>& entries)
{
    QList<ChannelPtr> list;
    // The lists share the channel objects of the entry list rather than making new ones, so a
    // channel in several categories remains one object.
    for (element index : arrayOf(indices))
        list.append(pick(entries, index));
    return list;
}

// Each category is a pair of a name, which may be null, and a list of positions. The caller's
// function resolves the positions, which lets channels and series use the same reader.
template <typename T, typename Pick> QList<Category<T>> categoriesFrom(element value, Pick pickItems)
{
    QList<Category<T>> categories;
    for (element item : arrayOf(value)) {
        const array pair = arrayOf(item);
        if (pair.size() < 2) throw BadDocument{};
        categories.append(Category<T>{optionalText(at(pair, 0)), pickItems(at(pair, 1))});
    }
    return categories;
}

QStringList legacyTextList(element value)
{
    QStringList list;
    for (element item : arrayOf(value))
        list.append(textOf(item));
    return list;
}

PlaylistPtr buildPlaylist(element root)
{
    const object document = objectOf(root);
    // A null version compares unequal to 1 and ends here, while a missing or non-numeric one
    // throws; the caller gets a null playlist either way.
    if (optionalNumber(field(document, "v")) != 1) return nullptr;

    QList<ChannelPtr> entries;
    for (element entry : arrayOf(field(document, "ch")))
        entries.append(entryFrom(entry));

    QList<SeriesPtr> seriesList;
    for (element item : arrayOf(field(document, "series"))) {
        const array parts = arrayOf(item);
        if (parts.size() < 4) throw BadDocument{};
        auto series = std::make_shared<Series>();
        series->title = textOf(at(parts, 0));
        series->groups = legacyTextList(at(parts, 1));
        series->logo = optionalText(at(parts, 2));
        for (element episodeValue : arrayOf(at(parts, 3))) {
            const array episode = arrayOf(episodeValue);
            if (episode.size() < 3) throw BadDocument{};
            // An episode is a position in the entry list followed by two numbers that may each be
            // null. The entries must be complete by now for the position to resolve.
            series->episodes.append(Episode{pick(entries, at(episode, 0)), optionalNumber(at(episode, 1)),
                                            optionalNumber(at(episode, 2))});
        }
        seriesList.append(std::move(series));
    }

    auto catalog = std::make_shared<Catalog>();
    // Captures the entries by reference, so the calls through it must come before the entries are
    // moved into the playlist at the end.
    auto pickEntries = [&](element indices) { return entryList(indices, entries); };
    catalog->live = pickEntries(field(document, "live"));
    catalog->liveCategories = categoriesFrom<ChannelPtr>(field(document, "liveCats"), pickEntries);
    catalog->movies = pickEntries(field(document, "movies"));
    catalog->movieCategories = categoriesFrom<ChannelPtr>(field(document, "movieCats"), pickEntries);
    catalog->series = seriesList;
    catalog->seriesCategories =
        categoriesFrom<SeriesPtr>(field(document, "seriesCats"), [&](element indices) {
            // Series categories count positions in the series list, not in the entry list, so that
            // list has to be finished first.
            QList<SeriesPtr> items;
            for (element index : arrayOf(indices))
                items.append(pick(seriesList, index));
            return items;
        });

    QMap<QString, QString> attributes;
    for (auto [key, value] : objectOf(field(document, "attrs")))
        attributes.insert(decodeUtf8(QByteArrayView(key.data(), qsizetype(key.size()))), textOf(value));

    qint64 omitted = 0;
    element omittedValue;
    // Absent or null counts as 0; a value of the wrong type still rejects the document.
    if (!document.at_key("omitted").get(omittedValue)) omitted = optionalNumber(omittedValue).value_or(0);

    return std::make_shared<Playlist>(std::move(entries), omitted, legacyTextList(field(document, "epg")),
                                      std::move(attributes), legacyTextList(field(document, "order")),
                                      std::move(catalog));
}

} // namespace

PlaylistPtr playlistFromJson(const QByteArray& jsonText)
{
    // simdjson validates UTF-8 strictly, as the legacy reader did.
    simdjson::dom::parser parser;
    // Elements are views into memory the parser owns, so the parser must outlive buildPlaylist.
    // The finished playlist holds decoded strings and does not need it.
    element root;
    if (parser.parse(jsonText.constData(), size_t(jsonText.size())).get(root)) return nullptr;
    try {
        return buildPlaylist(root);
    } catch (const BadDocument&) {
        return nullptr;
    }
}

bool convertLegacySnapshotSync(const QString& snapshotPath)
{
    QFile legacy(snapshot_files::legacyPathOf(snapshotPath));
    if (!legacy.open(QIODevice::ReadOnly)) return false;
    const std::optional<QByteArray> json = gzipDecompress(legacy.readAll());
    // Closed before the write, which deletes this same file on success; Windows does not normally
    // let an open file be removed. When any step fails, the legacy copy stays where it is.
    legacy.close();
    if (!json) return false;
    const PlaylistPtr playlist = playlistFromJson(*json);
    return playlist && writePlaylistSnapshotSync(snapshotPath, *playlist);
}

QCoro::Task<bool> convertLegacySnapshot(QString snapshotPath)
{
    // A named future: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<bool> converted =
        QtConcurrent::run([snapshotPath] { return convertLegacySnapshotSync(snapshotPath); });
    co_return co_await converted;
}

bool writePlaylistSnapshotSync(const QString& path, const Playlist& playlist)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    // A rewrite: a download of the same source put in place meanwhile wins over this content.
    const snapshot_files::WriterTicket ticket =
        snapshot_files::registerWriter(path, snapshot_files::WriterTicket::Kind::rewrite);
    // Declared outside the try block so that the catch can remove a partly written file.
    const QString temporaryPath = temporaryPathFor(path);
    try {
        if (!tryMakePrivateFolder(QFileInfo(path).absolutePath())) throw std::runtime_error("mkpath");
        {
            // The inner block closes the file before it is renamed. A failed write or sync throws
            // out of it, so the existing snapshot is not replaced by incomplete content.
            QFile file(temporaryPath);
            if (!openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate))
                throw std::runtime_error("open");
            writePlaylistBinarySync(file, playlist);
            if (!syncFile(file)) throw std::runtime_error("flush");
        }
        // The older copies are deleted only once the new file has its final name; if the
        // replacement fails, they remain. A false result, whatever its cause, is then handled as a
        // failed write.
        const bool inPlace = snapshot_files::putInPlace(ticket, [&] {
            if (!snapshot_files::replaceFile(temporaryPath, path)) return false;
            QFile::remove(snapshot_files::legacyPathOf(path));
            snapshot_files::deleteOtherCopies(path);
            return true;
        });
        if (!inPlace) throw std::runtime_error("rename");
    } catch (const std::exception& error) {
        // Every std::exception from the steps above ends here, even one thrown before the
        // temporary file existed, in which case the removal simply fails.
        QFile::remove(temporaryPath);
        consoleLine(QStringLiteral("No se pudo guardar la copia de la lista: ") + errorTypeName(error));
        return false;
    }
    // The size is read from the finished file and divided as an integer, so 2047 bytes show as 1
    // KB.
    consoleLine(QStringLiteral("Copia de la lista guardada: %1 KB en %2 ms")
                    .arg(QFileInfo(path).size() / 1024)
                    .arg(stopwatch.elapsed()));
    return true;
}
