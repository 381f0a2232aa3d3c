/*
 * Rebuilds a Playlist and its Catalog from a binary snapshot. Entry records are decoded first, in
 * order, into one list; the catalogue then refers to entries by position in it, so both share the
 * same channel objects. Series are likewise read before the categories that point at them. The
 * helpers throw on damage, and readPlaylistBinarySync turns that into a null result.
 * readPlaylistBinary takes the same path on a worker thread.
 */
#include "core/models/playlist_binary_reader.h"

#include "core/models/interned_texts.h"
#include "core/models/playlist_binary_format.h"
#include "core/util/huge_pages.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The positions index `entries`, so the entry records must be decoded before this is called. With
// 3 entries, 0 to 2 are accepted and 3 throws.
QList<ChannelPtr> readEntryList(PlaylistBinaryIn& in, const QList<ChannelPtr>& entries)
{
    const quint64 count = in.varint();
    QList<ChannelPtr> list;
    list.reserve(in.expectItems(count, 1));
    adviseHugePages(list);
    for (quint64 i = 0; i < count; ++i) {
        const quint64 position = in.varint();
        // Compared as unsigned 64-bit before the cast below: a huge damaged value would turn
        // negative as qsizetype and pass a signed test.
        if (position >= quint64(entries.size())) throw PlaylistBinaryFormatError("posición fuera de rango");
        list.append(entries[qsizetype(position)]);
    }
    return list;
}

QList<ChannelCategory> readChannelCategories(PlaylistBinaryIn& in, const QList<ChannelPtr>& entries)
{
    const quint64 count = in.varint();
    QList<ChannelCategory> categories;
    // A category takes at least two bytes: one for its name and one for the count of its list.
    categories.reserve(in.expectItems(count, 2));
    for (quint64 i = 0; i < count; ++i) {
        std::optional<QString> name = in.string();
        categories.append(ChannelCategory{std::move(name), readEntryList(in, entries)});
    }
    return categories;
}

// A series names groups that many series share: each name is made once.
QStringList readSeriesGroups(PlaylistBinaryIn& in, InternedTexts& names)
{
    const quint64 count = in.varint();
    QStringList groups;
    groups.reserve(in.expectItems(count, 1));
    for (quint64 i = 0; i < count; ++i) {
        const std::optional<QByteArrayView> name = in.stringBytes();
        if (!name) throw PlaylistBinaryFormatError("falta un texto");
        groups.append(names.text(*name));
    }
    return groups;
}

QList<SeriesPtr> readSeries(PlaylistBinaryIn& in, const QList<ChannelPtr>& entries)
{
    // Lives across the whole loop, since a table made per series would share no names between
    // series.
    InternedTexts groupNames;
    const quint64 count = in.varint();
    QList<SeriesPtr> series;
    // Four parts of at least one byte each: title, group count, logo and episode count.
    series.reserve(in.expectItems(count, 4));
    for (quint64 i = 0; i < count; ++i) {
        Series s;
        s.title = in.requiredString();
        s.groups = readSeriesGroups(in, groupNames);
        s.logo = in.string();
        const quint64 episodes = in.varint();
        s.episodes.reserve(in.expectItems(episodes, 3));
        for (quint64 j = 0; j < episodes; ++j) {
            const quint64 position = in.varint();
            if (position >= quint64(entries.size()))
                throw PlaylistBinaryFormatError("posición fuera de rango");
            const std::optional<qint64> season = in.optionalCount();
            const std::optional<qint64> episode = in.optionalCount();
            s.episodes.append(Episode{entries[qsizetype(position)], season, episode});
        }
        series.append(std::make_shared<const Series>(std::move(s)));
    }
    return series;
}

// Positions here index `series`, not the playlist's entries.
QList<SeriesCategory> readSeriesCategories(PlaylistBinaryIn& in, const QList<SeriesPtr>& series)
{
    const quint64 count = in.varint();
    QList<SeriesCategory> categories;
    categories.reserve(in.expectItems(count, 2));
    for (quint64 i = 0; i < count; ++i) {
        SeriesCategory category{in.string(), {}};
        const quint64 items = in.varint();
        category.items.reserve(in.expectItems(items, 1));
        for (quint64 j = 0; j < items; ++j) {
            const quint64 position = in.varint();
            if (position >= quint64(series.size()))
                throw PlaylistBinaryFormatError("posición fuera de rango");
            category.items.append(series[qsizetype(position)]);
        }
        categories.append(std::move(category));
    }
    return categories;
}

PlaylistPtr read(QIODevice& file, const LiveChannelsDecoded& decoded)
{
    OpenedPlaylistBinary opened = openPlaylistBinary(file);
    // A reference, because the records and a version 3 catalogue have to go on from one shared
    // read position.
    PlaylistBinaryIn& in = opened.entries;
    // Inflating takes about a third of a read: a file's blocks are inflated ahead on another
    // thread while this one decodes.
    if (const auto* opens = qobject_cast<QFile*>(&file)) in.inflateAhead(opens->handle());

    const quint64 count = opened.header.count;
    QList<ChannelPtr> entries;
    const qsizetype most = in.expectItems(count, 8); // the shortest record is 8 bytes
    // Room for the whole list is taken before populateAhead starts, so the appends below do not
    // move the storage while that thread runs.
    entries.reserve(most);
    adviseHugePages(entries);
    // Joined before `entries` can go.
    const std::jthread populating = populateAhead(entries);
    opened.records.expect(count);
    if (!decoded) {
        for (quint64 i = 0; i < count; ++i)
            entries.append(opened.records.read(in));
    } else {
        // Live entries in runs of this many.
        constexpr qsizetype liveRun = 4096;
        QList<ChannelPtr> run;
        qsizetype handed = 0;
        // `handed` counts live entries, not file positions. With 10000 live entries the calls
        // start at 0, 4096 and 8192, and the last run holds 1808.
        const auto handOver = [&] {
            decoded(most, handed, run);
            handed += run.size();
            // A fresh list leaves alone whatever copy the callee kept; storage for the next run is
            // reserved only once another live entry turns up.
            run = QList<ChannelPtr>();
        };
        for (quint64 i = 0; i < count; ++i) {
            entries.append(opened.records.read(in));
            if (entries.constLast()->kind() != ContentKind::live) continue;
            if (run.isEmpty()) run.reserve(liveRun);
            run.append(entries.constLast());
            if (run.size() == liveRun) handOver();
        }
        // Skipped when there were no live entries or their number is an exact multiple of the run
        // length.
        if (!run.isEmpty()) handOver();
    }

    // Version 4 puts its header between the entries and the catalogue, so a second reader starts
    // at the catalogue. In version 3 the catalogue follows the records directly and `in` simply
    // goes on.
    std::optional<PlaylistBinaryIn> catalogIn;
    if (opened.version == 4) catalogIn.emplace(file, opened.catalogStart, opened.catalogEnd);
    PlaylistBinaryIn& cin = catalogIn ? *catalogIn : in;

    // The six parts must be read in the order the writer emits them, as nothing in the stream
    // labels them.
    auto catalog = std::make_shared<Catalog>();
    catalog->live = readEntryList(cin, entries);
    catalog->liveCategories = readChannelCategories(cin, entries);
    catalog->movies = readEntryList(cin, entries);
    catalog->movieCategories = readChannelCategories(cin, entries);
    catalog->series = readSeries(cin, entries);
    catalog->seriesCategories = readSeriesCategories(cin, catalog->series);

    PlaylistBinaryHeader& h = opened.header;
    return std::make_shared<const Playlist>(std::move(entries), h.omitted, std::move(h.epgUrls),
                                            std::move(h.attributes), std::move(h.categoryOrder),
                                            std::move(catalog));
}

} // namespace

PlaylistPtr readPlaylistBinarySync(QIODevice& file)
{
    // An empty function tests false in read(), which then takes the loop that reports nothing.
    return readPlaylistBinarySync(file, {});
}

PlaylistPtr readPlaylistBinarySync(QIODevice& file, const LiveChannelsDecoded& decoded)
{
    try {
        // An exception raised by `decoded` itself also ends as a null result.
        return read(file, decoded);
    } catch (...) {
        // Damaged, truncated, hostile or unreadable: the caller downloads the playlist again.
        return nullptr;
    }
}

namespace {

PlaylistPtr readPath(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    return readPlaylistBinarySync(file);
}

} // namespace

// The path is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once the coroutine is suspended.
QCoro::Task<PlaylistPtr> readPlaylistBinary(QString path)
{
    // The future is made outside the co_await expression: GCC 12 destroys temporaries captured
    // there twice.
    QFuture<PlaylistPtr> future = QtConcurrent::run(readPath, path);
    co_return co_await future;
}
