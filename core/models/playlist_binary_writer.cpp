/*
 * Produces snapshots in two layouts. PlaylistBinaryWriter emits version 4 as entries arrive: add()
 * writes the record and notes in State the positions, groups and series data that the catalogue
 * needs; finish() then writes the header, the catalogue and a trailer saying where both start. It
 * comes last, once, with no add() after it. writePlaylistBinarySync emits version 3 from a
 * finished Playlist, header first, with the catalogue it already holds. In both, the catalogue
 * names entries by zero-based position, so the order of the records fixes what those numbers mean.
 */
#include "core/models/playlist_binary_writer.h"

#include "core/models/category.h"
#include "core/models/content_kind.h"
#include "core/models/episode_title.h"
#include "core/models/library_keys.h"
#include "core/models/playlist_binary_format.h"
#include "core/models/text_rules.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace {

using Positions = std::vector<quint32>;

// The order in which category labels are written: the same preferred-order rule the catalog
// applies to its categories (an absent label, last, is the uncategorized one).
std::vector<qsizetype> orderedLabels(const QList<std::optional<QString>>& labels,
                                     const QStringList& categoryOrder)
{
    // Each label is wrapped as a category whose only item is its own index, so the sorted items
    // spell out the order. If the rule puts A before B, the labels B, A give 1, 0.
    QList<Category<qsizetype>> categories;
    categories.reserve(labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i)
        categories.append(Category<qsizetype>{labels[i], {i}});
    categories = orderCategories(std::move(categories), categoryOrder);
    std::vector<qsizetype> order;
    order.reserve(size_t(categories.size()));
    for (const auto& c : categories)
        order.push_back(c.items.first());
    return order;
}

// The count goes first; readEntryList reads this same layout back.
void writePositions(PlaylistBinaryOut& out, const Positions& positions)
{
    out.varint(positions.size());
    for (const quint32 p : positions)
        out.varint(p);
}

// Codes an optional count in one number: 0 is absent, otherwise the value plus one. Season 3 gives
// 4, season 0 gives 1, and a negative value is clamped to 0 and gives 1. The upper clamp stops one
// short of the maximum so that adding one cannot wrap round to 0, which would read as absent.
quint32 seasonCode(const std::optional<EpisodeTitle>& parsed, bool season)
{
    if (!parsed) return 0;
    const qint64 value = season ? parsed->season : parsed->episode;
    return quint32(std::clamp<qint64>(value, 0, std::numeric_limits<quint32>::max() - 1) + 1);
}

// Live channels or movies: every position, and the positions of each group.
struct KindAcc {
    Positions all;
    QList<std::optional<QString>> labels; // group names in order of first appearance
    // Parallel to `labels`: the same index gives a group's name and its positions.
    std::vector<Positions> byLabel;
    std::vector<int> labelOfGroup; // by group number; -1 when this kind has not met it
    Positions noGroup;

    // Group numbers are shared by the whole file, while labels are dense within one kind. If the
    // first movie group is number 5, labelOfGroup grows to 6 slots and slot 5 gets label 0. Number
    // 0 means the entry has no group.
    void add(quint32 position, quint32 groupNumber, const std::optional<QString>& group)
    {
        all.push_back(position);
        if (groupNumber == 0) {
            noGroup.push_back(position);
            return;
        }
        if (labelOfGroup.size() <= groupNumber) labelOfGroup.resize(groupNumber + 1, -1);
        int& label = labelOfGroup[groupNumber];
        if (label < 0) {
            // The index is taken before the append, so it is the slot the new name is about to
            // fill.
            label = int(labels.size());
            labels.append(group);
            byLabel.emplace_back();
        }
        byLabel[size_t(label)].push_back(position);
    }

    void write(PlaylistBinaryOut& out, const QStringList& categoryOrder)
    {
        writePositions(out, all);
        QList<std::optional<QString>> allLabels = labels;
        // The absent label gets index labels.size(), which is how the loop below tells noGroup
        // from a named group. It is left out when no entry lacks a group, so no empty category is
        // written.
        if (!noGroup.empty()) allLabels.append(std::nullopt);
        out.varint(quint64(allLabels.size()));
        for (const qsizetype i : orderedLabels(allLabels, categoryOrder)) {
            out.string(allLabels[i]);
            writePositions(out, i < labels.size() ? byLabel[size_t(i)] : noGroup);
        }
    }
};

// One series as gathered so far. `positions`, `seasons` and `episodes` run in parallel: index i in
// each describes the same episode, so they must grow together.
struct SeriesAcc {
    QString title;
    QStringList groups;
    std::optional<QString> logo;
    Positions positions;
    std::vector<quint32> seasons;  // optional-count codes
    std::vector<quint32> episodes; // optional-count codes
};

} // namespace

struct PlaylistBinaryWriter::State {
    explicit State(QIODevice& file) : out(file) {}

    PlaylistBinaryOut out;
    // Numbers start at 1, because 0 in a record stands for no group.
    QHash<QString, quint32> groupNumbers;
    // Entries of one group mostly come in a row sharing its text buffer: checked by pointer first.
    const QChar* lastGroupData = nullptr;
    qsizetype lastGroupSize = -1;
    quint32 lastGroupNumber = 0;

    KindAcc live;
    KindAcc movies;
    QHash<QString, qsizetype> seriesByKey;
    std::vector<SeriesAcc> series;
    QString lastTitle;
    qsizetype lastSeries = -1;
    quint32 count = 0;

    // Writes the group field of a record and returns its number. A name is spelled out only at its
    // first use, right after its new number; later records carry the number alone. Groups A, B, A
    // give 1 "A", 2 "B", 1. Records can therefore only be decoded from the first onwards.
    quint32 writeGroup(const std::optional<QString>& group)
    {
        if (!group) {
            out.varint(0);
            return 0;
        }
        if (group->constData() == lastGroupData && group->size() == lastGroupSize) {
            out.varint(lastGroupNumber);
            return lastGroupNumber;
        }
        auto it = groupNumbers.constFind(*group);
        if (it == groupNumbers.cend()) {
            it = groupNumbers.insert(*group, quint32(groupNumbers.size()) + 1);
            out.varint(*it);
            out.string(QStringView(*group));
        } else {
            out.varint(*it);
        }
        lastGroupData = group->constData();
        lastGroupSize = group->size();
        lastGroupNumber = *it;
        return *it;
    }

    // Files an entry under its series, creating the series at its first episode. A name that does
    // not parse becomes a series title of its own, trimmed, with absent season and episode.
    void addEpisode(quint32 position, const Channel& channel)
    {
        const auto parsed = parseEpisodeTitle(channel.nameView());
        const QString title = parsed ? parsed->title : trimText(channel.nameView()).toString();
        qsizetype index = lastSeries;
        // Consecutive episodes with the same title skip the normalising and the lookup. The raw
        // title is compared, so another spelling takes the long way and may still reach the same
        // series through its key.
        if (index < 0 || title != lastTitle) {
            const QString key = normalizeSeriesTitle(title);
            auto it = seriesByKey.constFind(key);
            if (it == seriesByKey.cend()) {
                it = seriesByKey.insert(key, qsizetype(series.size()));
                // The title kept is the spelling met first; later ones with the same key do not
                // change it.
                series.push_back(SeriesAcc{title, {}, std::nullopt, {}, {}, {}});
            }
            index = *it;
            lastTitle = title;
            lastSeries = index;
        }
        // Taken only after the push_back above, which may move the vector's elements.
        SeriesAcc& s = series[size_t(index)];
        s.positions.push_back(position);
        s.seasons.push_back(seasonCode(parsed, true));
        s.episodes.push_back(seasonCode(parsed, false));
        if (channel.group() && !s.groups.contains(*channel.group())) s.groups.append(*channel.group());
        // The first logo found is kept, so a series whose first episode has none can still get one
        // from a later episode.
        if (!s.logo) s.logo = channel.logo();
    }

    // Series go out in order of first appearance, and writeSeriesCategories refers to them by that
    // order.
    void writeSeries()
    {
        out.varint(series.size());
        std::vector<quint32> order;
        for (const SeriesAcc& s : series) {
            out.string(QStringView(s.title));
            out.stringList(s.groups);
            out.string(s.logo);
            out.varint(s.positions.size());
            order.resize(s.positions.size());
            // Indices are sorted instead of the data, which keeps the three parallel vectors in
            // step.
            std::iota(order.begin(), order.end(), 0u);
            // Absent season or number counts as 0; equal ones keep their file order.
            auto key = [](quint32 code) { return code == 0 ? 0u : code - 1; };
            // std::sort is not stable, so the position decides ties. Codes 0 and 1 both sort as 0:
            // an episode without a number and episode 0 of the same season stay in file order.
            std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
                const quint32 sa = key(s.seasons[a]), sb = key(s.seasons[b]);
                if (sa != sb) return sa < sb;
                const quint32 ea = key(s.episodes[a]), eb = key(s.episodes[b]);
                if (ea != eb) return ea < eb;
                return s.positions[a] < s.positions[b];
            });
            for (const quint32 i : order) {
                out.varint(s.positions[i]);
                // The codes go out unchanged, so an absent season stays absent although it was
                // sorted as 0.
                out.varint(s.seasons[i]);
                out.varint(s.episodes[i]);
            }
        }
    }

    // Members are indices into `series`, not entry positions. A series with two groups is listed
    // under both, and one with none goes to the absent label.
    void writeSeriesCategories(const QStringList& categoryOrder)
    {
        QList<std::optional<QString>> labels;
        QHash<QString, qsizetype> labelIndex;
        std::vector<Positions> members;
        Positions noGroup;
        for (size_t i = 0; i < series.size(); ++i) {
            const SeriesAcc& s = series[i];
            if (s.groups.isEmpty()) noGroup.push_back(quint32(i));
            for (const QString& group : s.groups) {
                auto it = labelIndex.constFind(group);
                if (it == labelIndex.cend()) {
                    it = labelIndex.insert(group, labels.size());
                    labels.append(group);
                    members.emplace_back();
                }
                members[size_t(*it)].push_back(quint32(i));
            }
        }
        // Taken before the absent label is appended, so that label's index equals `named` and
        // selects noGroup below.
        const qsizetype named = labels.size();
        if (!noGroup.empty()) labels.append(std::nullopt);
        out.varint(quint64(labels.size()));
        for (const qsizetype i : orderedLabels(labels, categoryOrder)) {
            out.string(labels[i]);
            writePositions(out, i < named ? members[size_t(i)] : noGroup);
        }
    }
};

// Magic and version are written at construction, so the device must already be open and placed
// where the snapshot begins.
PlaylistBinaryWriter::PlaylistBinaryWriter(QIODevice& file) : d(std::make_unique<State>(file))
{
    for (const char c : kPlaylistBinaryMagic)
        d->out.byte(quint8(c));
    d->out.varint(4);
}

// Defined here because unique_ptr needs the complete State to destroy it. It does not call
// finish(): a writer dropped early leaves no header, catalogue or trailer.
PlaylistBinaryWriter::~PlaylistBinaryWriter() = default;

qint64 PlaylistBinaryWriter::count() const
{
    return d->count;
}

void PlaylistBinaryWriter::add(const Channel& channel)
{
    // Positions are 32-bit, and the count must fit as well: the last position accepted is
    // 4294967294.
    if (d->count == std::numeric_limits<quint32>::max())
        throw PlaylistBinaryWriteError("demasiadas entradas");
    const quint32 position = d->count;
    // The group number sits in the middle of a record, between head and tail; version 3 uses the
    // same arrangement.
    writeEntryHead(d->out, channel);
    const quint32 groupNumber = d->writeGroup(channel.group());
    writeEntryTail(d->out, channel);
    ++d->count;

    switch (channel.kind()) {
    case ContentKind::live:
        d->live.add(position, groupNumber, channel.group());
        break;
    case ContentKind::movie:
        d->movies.add(position, groupNumber, channel.group());
        break;
    case ContentKind::series:
        // Series ignore groupNumber: their groups are gathered by name, since one series can span
        // several.
        d->addEpisode(position, channel);
        break;
    }
}

// The header comes after the entries because the number of entries is known only now.
void PlaylistBinaryWriter::finish(const QMap<QString, QString>& attributes, const QStringList& categoryOrder,
                                  const QStringList& epgUrls, qint64 omitted)
{
    PlaylistBinaryOut& out = d->out;
    // Buffered bytes have to reach the device first, or the position taken next would be too
    // small.
    out.flush();
    const qint64 headerStart = out.filePosition();

    out.stringList(epgUrls);
    out.textMap(attributes);
    out.stringList(categoryOrder);
    // A negative number would become a huge one in the unsigned cast, so it is written as 0.
    out.varint(quint64(std::max<qint64>(omitted, 0)));
    out.varint(d->count);
    out.flush();
    const qint64 catalogStart = out.filePosition();

    // The order of these four calls is the order in which the reader expects the catalogue.
    d->live.write(out, categoryOrder);
    d->movies.write(out, categoryOrder);
    d->writeSeries();
    d->writeSeriesCategories(categoryOrder);
    out.flush();

    char trailer[kPlaylistBinaryTrailerSize];
    // Both offsets are stored lowest byte first, eight bytes each, whatever the machine's own
    // order. A headerStart of 0x1234 gives 34 12 and six zero bytes.
    for (int i = 0; i < 8; ++i) {
        trailer[i] = char(quint64(headerStart) >> (8 * i));
        trailer[8 + i] = char(quint64(catalogStart) >> (8 * i));
    }
    out.raw(trailer, kPlaylistBinaryTrailerSize);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Finds a channel's position by the address of the object, not by its contents: an equal but
// separate channel is not found. The keys are plain pointers, so the channels must outlive this.
class PositionsOf {
public:
    explicit PositionsOf(const QList<ChannelPtr>& channels)
    {
        m_positions.reserve(channels.size());
        // If one object is in the list twice, its first position is the one kept.
        for (qsizetype i = 0; i < channels.size(); ++i)
            if (!m_positions.contains(channels[i].get())) m_positions.insert(channels[i].get(), quint32(i));
    }

    quint32 of(const ChannelPtr& channel) const
    {
        const auto it = m_positions.constFind(channel.get());
        if (it == m_positions.cend())
            throw PlaylistBinaryStateError("Canal del reparto que no está en la lista");
        return *it;
    }

private:
    QHash<const Channel*, quint32> m_positions;
};

void writeEntryList(PlaylistBinaryOut& out, const QList<ChannelPtr>& entries, const PositionsOf& positions)
{
    out.varint(quint64(entries.size()));
    for (const ChannelPtr& c : entries)
        out.varint(positions.of(c));
}

void writeChannelCategories(PlaylistBinaryOut& out, const QList<ChannelCategory>& categories,
                            const PositionsOf& positions)
{
    out.varint(quint64(categories.size()));
    for (const ChannelCategory& category : categories) {
        out.string(category.name);
        writeEntryList(out, category.items, positions);
    }
}

} // namespace

// Groups are numbered in a pass of their own, because version 3 stores the table of names ahead of
// the records. The catalogue must refer to the playlist's own channel and series objects; a stray
// one throws midway and leaves the snapshot incomplete.
void writePlaylistBinarySync(QIODevice& file, const Playlist& playlist)
{
    const Catalog& catalog = playlist.catalog();
    const QList<ChannelPtr>& channels = playlist.channels();
    if (quint64(channels.size()) >= std::numeric_limits<quint32>::max())
        throw PlaylistBinaryWriteError("demasiadas entradas");
    const PositionsOf positions(channels);

    QStringList groupTable;
    QHash<QString, quint32> groupNumbers;
    std::vector<quint32> groupOf;
    groupOf.reserve(size_t(channels.size()));
    for (const ChannelPtr& c : channels) {
        quint32 number = 0;
        if (c->group()) {
            auto it = groupNumbers.constFind(*c->group());
            if (it == groupNumbers.cend()) {
                groupTable.append(*c->group());
                // Appending first makes the table's size the new number, starting at 1. Groups A,
                // none, B, A give the table A, B and the numbers 1, 0, 2, 1.
                it = groupNumbers.insert(*c->group(), quint32(groupTable.size()));
            }
            number = *it;
        }
        groupOf.push_back(number);
    }

    PlaylistBinaryOut out(file);
    for (const char c : kPlaylistBinaryMagic)
        out.byte(quint8(c));
    out.varint(3);
    out.stringList(playlist.epgUrls());
    out.textMap(playlist.attributes());
    out.stringList(playlist.categoryOrder());
    out.varint(quint64(std::max<qint64>(playlist.omitted(), 0)));
    out.stringList(groupTable);
    out.varint(quint64(channels.size()));
    for (qsizetype i = 0; i < channels.size(); ++i) {
        writeEntryHead(out, *channels[i]);
        out.varint(groupOf[size_t(i)]);
        writeEntryTail(out, *channels[i]);
    }

    writeEntryList(out, catalog.live, positions);
    writeChannelCategories(out, catalog.liveCategories, positions);
    writeEntryList(out, catalog.movies, positions);
    writeChannelCategories(out, catalog.movieCategories, positions);

    // Series are matched by address too, and a repeated object keeps its first position.
    QHash<const Series*, quint32> seriesPositions;
    seriesPositions.reserve(catalog.series.size());
    out.varint(quint64(catalog.series.size()));
    for (qsizetype i = 0; i < catalog.series.size(); ++i) {
        const SeriesPtr& s = catalog.series[i];
        if (!seriesPositions.contains(s.get())) seriesPositions.insert(s.get(), quint32(i));
        out.string(QStringView(s->title));
        out.stringList(s->groups);
        out.string(s->logo);
        out.varint(quint64(s->episodes.size()));
        // Episodes keep the order the catalogue gives them; unlike in writeSeries, nothing is
        // sorted here.
        for (const Episode& e : s->episodes) {
            out.varint(positions.of(e.channel));
            out.optionalCount(e.season);
            out.optionalCount(e.episode);
        }
    }

    out.varint(quint64(catalog.seriesCategories.size()));
    for (const SeriesCategory& category : catalog.seriesCategories) {
        out.string(category.name);
        out.varint(quint64(category.items.size()));
        for (const SeriesPtr& s : category.items) {
            const auto it = seriesPositions.constFind(s.get());
            if (it == seriesPositions.cend())
                throw PlaylistBinaryStateError("Serie del reparto que no está en la lista");
            out.varint(*it);
        }
    }
    // Version 3 ends without a trailer: its catalogue is reached by reading on from the records.
    out.flush();
}
