/*
 * Stores a guide as one array of records, cut into a contiguous range per channel id, and answers
 * time queries by binary search in that range. The builder and merge fill the arrays, then call
 * finish, which sorts each range, computes the running latest stops and builds the lookup tables.
 * Queries find their range with listOf and make Programme values only for the records they return.
 * After finish nothing changes, and the stored positions and ranges depend on that.
 */
#include "epg_guide.h"

#include "core/epg/channel_id_key.h"
#include "core/epg/channel_name.h"
#include "core/epg/epg_guide_builder.h"
#include "core/models/channel.h"

#include <algorithm>
#include <limits>

EpgGuide::EpgGuide() = default;
EpgGuide::EpgGuide(EpgGuide&&) noexcept = default;
EpgGuide& EpgGuide::operator=(EpgGuide&&) noexcept = default;
EpgGuide::~EpgGuide() = default;

// Goes through a builder, so repeated channel ids, list numbering and sorting follow the same
// rules as for guides that are read in.
EpgGuide::EpgGuide(QList<EpgChannel> channels, EpgProgrammeLists programmes)
{
    EpgGuideBuilder builder;
    for (EpgChannel& channel : channels)
        builder.setChannel(std::move(channel));
    std::vector<bool> seen;
    for (const auto& [id, list] : programmes) {
        const quint32 at = builder.listFor(id);
        // The builder numbers lists 0, 1, 2... at first use, so a number below seen.size() has
        // been met before. For the ids A, B, A the numbers are 0, 1, 0, and the third step empties
        // list 0 before refilling it.
        if (at < seen.size()) {
            builder.clearList(at); // a map holds one list per id: the later one
        } else {
            seen.resize(at + 1);
        }
        seen[at] = true;
        for (const Programme& programme : list)
            builder.addProgramme(at, programme);
    }
    *this = builder.build();
}

EpgGuidePtr EpgGuide::empty()
{
    // Made once, on first use, and shared by all callers; the language makes that first use safe
    // across threads.
    static const EpgGuidePtr none = std::make_shared<const EpgGuide>();
    return none;
}

// Expects begin and end of each list to be set and its records to lie between them. The list
// number that the builder leaves in latestStop is overwritten here, so grouping must be done
// before this call.
void EpgGuide::finish()
{
    const auto byStart = [](const Record& a, const Record& b) { return a.start < b.start; };
    // Starts at the lowest value so that the first real stop replaces it, even a negative one.
    m_latestStop = std::numeric_limits<qint64>::min();
    m_listAt.clear();
    m_listAt.reserve(qsizetype(m_lists.size()));
    for (size_t i = 0; i < m_lists.size(); ++i) {
        const List& list = m_lists[i];
        m_listAt.insert(list.id, qsizetype(i));
        Record* begin = m_records.data() + list.begin;
        Record* end = m_records.data() + list.end;
        // A list already in start order is left as it is, which also keeps the order of equal
        // starts that merge sets up.
        if (!std::is_sorted(begin, end, byStart)) std::sort(begin, end, byStart);
        qint64 latest = std::numeric_limits<qint64>::min();
        for (Record* r = begin; r != end; ++r) {
            // Stops of 12, 30 and 18 give 12, 30 and 30. The value never falls along the list,
            // which lets currentAt and between search it by halves.
            latest = std::max(latest, r->stop);
            r->latestStop = latest;
        }
        m_latestStop = std::max(m_latestStop, latest);
    }
    // Shrinking may copy all records, so it is asked for only when more than an eighth would be
    // spare: 800 records with room for 900 stay, with room for 901 they shrink.
    if (m_records.capacity() > m_records.size() + m_records.size() / 8) m_records.shrink_to_fit();
    buildIndexes();
}

// All three tables hold positions in m_channels, so they must be rebuilt after any change to its
// order or content.
void EpgGuide::buildIndexes()
{
    m_channelAt.clear();
    m_channelAt.reserve(m_channels.size());
    m_nameIndex = ByteKeyMap<quint32>();
    m_idIndex = ByteKeyMap<quint32>();
    m_idIndex.reserve(size_t(m_channels.size()));
    std::string key;
    for (qsizetype i = 0; i < m_channels.size(); ++i) {
        const EpgChannel& channel = m_channels[i];
        m_channelAt.insert(channel.id, i);
        for (const QString& name : channel.displayNames) {
            normalizeChannelName(name, key);
            // An empty key would tie every name without a-z or 0-9 (Cyrillic, Arabic...) to one
            // channel: such names are never matched.
            if (!key.empty()) m_nameIndex.insertCopy(key, quint32(i));
        }
        channelIdKey(channel.id, key);
        m_idIndex.insertCopy(key, quint32(i));
    }
}

QStringList EpgGuide::programmeIds() const
{
    QStringList ids;
    ids.reserve(qsizetype(m_lists.size()));
    for (const List& list : m_lists)
        ids.append(list.id);
    return ids;
}

// The pointer leads into this guide, so the caller must keep the guide alive while using it. An
// unknown id gives null.
const EpgChannel* EpgGuide::channel(const QString& id) const
{
    const auto at = m_channelAt.constFind(id);
    return at == m_channelAt.constEnd() ? nullptr : &m_channels[*at];
}

const EpgGuide::List* EpgGuide::listOf(const QString& id) const
{
    const auto at = m_listAt.constFind(id);
    return at == m_listAt.constEnd() ? nullptr : &m_lists[size_t(*at)];
}

Programme EpgGuide::programmeAt(const Record& r) const
{
    Programme p;
    p.start = EpgTime::fromMicros(r.start);
    p.stop = EpgTime::fromMicros(r.stop);
    p.title = epgQString(m_texts, r.title);
    p.description = epgOptionalQString(m_texts, r.description);
    p.category = epgOptionalQString(m_texts, r.category);
    p.icon = epgOptionalQString(m_texts, r.icon);
    p.fromChannelName = r.title.flag();
    return p;
}

QList<Programme> EpgGuide::programmesFor(const QString& id) const
{
    QList<Programme> programmes;
    const List* list = listOf(id);
    if (!list) return programmes;
    programmes.reserve(list->end - list->begin);
    for (quint32 i = list->begin; i < list->end; ++i)
        programmes.append(programmeAt(m_records[i]));
    return programmes;
}

QStringList EpgGuide::firstCategories(const QString& id, int count) const
{
    QStringList categories;
    const List* list = listOf(id);
    if (!list) return categories;
    // A negative count is taken as 0. The limit counts programmes, not categories: with a list at
    // 10 to 15 and a count of 3, records 10, 11 and 12 are looked at, and those without a category
    // add nothing.
    const quint32 end = std::min(list->end, list->begin + quint32(std::max(count, 0)));
    for (quint32 i = list->begin; i < end; ++i)
        if (std::optional<QString> category = epgOptionalQString(m_texts, m_records[i].category))
            categories.append(std::move(*category));
    return categories;
}

std::optional<Programme> EpgGuide::currentAt(const QString& id, EpgTime t) const
{
    const List* list = listOf(id);
    if (!list) return std::nullopt;
    const qint64 at = t.micros();
    const Record* begin = m_records.data() + list->begin;
    const Record* end = m_records.data() + list->end;
    // Candidates start at or before t; the first of them still running is the first whose
    // running latest stop passes t.
    const Record* started = std::partition_point(begin, end, [at](const Record& r) { return r.start <= at; });
    // Where the running latest stop first passes t, that record's own stop raised it, so the
    // record itself is still running. With programmes 10-12, 11-30 and 15-18 and t = 20, the
    // running values are 12, 30 and 30, and the second is found.
    const Record* running =
        std::partition_point(begin, started, [at](const Record& r) { return r.latestStop <= at; });
    // Reached before the first start, in a gap and after the last stop.
    if (running == started) return std::nullopt;
    return programmeAt(*running);
}

std::optional<Programme> EpgGuide::nextAfter(const QString& id, EpgTime t) const
{
    const List* list = listOf(id);
    if (!list) return std::nullopt;
    const qint64 at = t.micros();
    const Record* begin = m_records.data() + list->begin;
    const Record* end = m_records.data() + list->end;
    // A programme starting exactly at t counts as current, so it is skipped here, as are others
    // with the same start.
    const Record* next = std::partition_point(begin, end, [at](const Record& r) { return r.start <= at; });
    if (next == end) return std::nullopt;
    return programmeAt(*next);
}

QList<Programme> EpgGuide::between(const QString& id, EpgTime from, EpgTime to) const
{
    QList<Programme> programmes;
    const List* list = listOf(id);
    if (!list) return programmes;
    const qint64 low = from.micros();
    const qint64 high = to.micros();
    const Record* begin = m_records.data() + list->begin;
    const Record* end = m_records.data() + list->end;
    const Record* last = std::partition_point(begin, end, [high](const Record& r) { return r.start < high; });
    // Everything before first has ended by low. If to is not after from, the range may still hold
    // programmes that span both times.
    const Record* first =
        std::partition_point(begin, last, [low](const Record& r) { return r.latestStop <= low; });
    programmes.reserve(last - first);
    // A long programme keeps latestStop high for the shorter ones after it, so each stop is tested
    // again. With from = 20, the list 10-30, 12-15 passes the search whole, but 12-15 is left out
    // here.
    for (const Record* r = first; r < last; ++r)
        if (r->stop > low) programmes.append(programmeAt(*r));
    return programmes;
}

std::optional<QString> EpgGuide::resolveChannelId(const Channel& entry) const
{
    // One buffer per thread saves an allocation per entry and keeps threads that share the guide
    // from writing to the same text.
    thread_local std::string key;
    if (const std::optional<QString> tvgId = entry.tvgId()) {
        channelIdKey(*tvgId, key);
        // An id that the guide does not know is no final answer: the search goes on with the
        // names.
        if (const quint32* hit = m_idIndex.find(key)) return m_channels[qsizetype(*hit)].id;
    }
    const auto byName = [this](const QString& text) -> const EpgChannel* {
        normalizeChannelName(text, key);
        if (key.empty()) return nullptr;
        const quint32* hit = m_nameIndex.find(key);
        return hit ? &m_channels[qsizetype(*hit)] : nullptr;
    };
    if (const std::optional<QString> tvgName = entry.tvgName())
        if (const EpgChannel* hit = byName(*tvgName)) return hit->id;
    if (const EpgChannel* hit = byName(entry.name())) return hit->id;
    return std::nullopt;
}

// Neither guide is changed. Lists are paired by id first, then copied one after another, so each
// list's records are contiguous as finish requires.
EpgGuidePtr EpgGuide::merge(const EpgGuide& other) const
{
    auto merged = std::make_shared<EpgGuide>();
    merged->m_channels = m_channels;
    QHash<QString, qsizetype> channelAt = m_channelAt;
    for (const EpgChannel& channel : other.m_channels) {
        const auto known = channelAt.constFind(channel.id);
        if (known != channelAt.constEnd()) {
            // The new channel takes the old position, so the positions held in channelAt stay
            // right.
            merged->m_channels[*known] = channel;
        } else {
            channelAt.insert(channel.id, merged->m_channels.size());
            merged->m_channels.append(channel);
        }
    }

    // Lists in map order: this guide's, then the other's new ids.
    std::vector<std::pair<const List*, const List*>> sources;
    // The pairs point into the list vectors of both guides, which stay untouched throughout the
    // merge. Either side may be null, but not both.
    sources.reserve(m_lists.size() + other.m_lists.size());
    QHash<QString, size_t> listAt;
    listAt.reserve(qsizetype(m_lists.size()));
    for (const List& list : m_lists) {
        listAt.insert(list.id, sources.size());
        sources.push_back({&list, nullptr});
    }
    for (const List& list : other.m_lists) {
        const auto known = listAt.constFind(list.id);
        if (known != listAt.constEnd()) {
            sources[*known].second = &list;
        } else {
            listAt.insert(list.id, sources.size());
            sources.push_back({nullptr, &list});
        }
    }

    // The other guide's text references count blocks from its own first block. Its blocks are
    // appended after this guide's, so with 3 blocks here its block 0 becomes block 3.
    const auto shift = quint32(m_texts.size());
    merged->m_texts = m_texts;
    merged->m_texts.insert(merged->m_texts.end(), other.m_texts.begin(), other.m_texts.end());
    merged->m_records.reserve(m_records.size() + other.m_records.size());
    merged->m_lists.reserve(sources.size());
    const auto byStart = [](const Record& a, const Record& b) { return a.start < b.start; };
    for (const auto& [mine, theirs] : sources) {
        // The end is not known yet; it is set once both sides have been copied.
        List list{mine ? mine->id : theirs->id, quint32(merged->m_records.size()), 0};
        if (mine)
            merged->m_records.insert(merged->m_records.end(), m_records.begin() + mine->begin,
                                     m_records.begin() + mine->end);
        const size_t middle = merged->m_records.size();
        if (theirs) {
            for (quint32 i = theirs->begin; i < theirs->end; ++i) {
                Record r = other.m_records[i];
                r.title = r.title.shifted(shift);
                r.description = r.description.shifted(shift);
                r.category = r.category.shifted(shift);
                r.icon = r.icon.shifted(shift);
                merged->m_records.push_back(r);
            }
        }
        // Both halves are already sorted by start, so a merge is enough. It is stable: at equal
        // starts this guide's programmes come before the other's.
        if (mine && theirs)
            std::inplace_merge(merged->m_records.begin() + list.begin,
                               merged->m_records.begin() + qsizetype(middle), merged->m_records.end(),
                               byStart);
        list.end = quint32(merged->m_records.size());
        merged->m_lists.push_back(std::move(list));
    }
    // The copied latestStop values describe the separate lists, so they must be computed anew for
    // the joined ones.
    merged->finish();
    return merged;
}

size_t EpgGuide::textBytes() const
{
    size_t total = 0;
    // Counts whole blocks, so text shared with another guide, as after a merge, is counted in each
    // of them.
    for (const auto& block : m_texts)
        total += block->size;
    return total;
}
