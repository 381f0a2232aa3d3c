/*
 * Collects programmes of many channels in one flat array in order of arrival and groups them by
 * list only at the end. listFor turns an id into a list number, which clearList and addProgramme
 * take; until the guide is finished, each record carries that number in latestStop. build counts
 * the records per list, moves them into place where needed and leaves sorting and indexing to
 * EpgGuide::finish.
 */
#include "epg_guide_builder.h"

#include <algorithm>

void EpgGuideBuilder::setChannel(EpgChannel channel)
{
    const auto known = m_channelAt.constFind(channel.id);
    if (known != m_channelAt.constEnd()) {
        m_channels[*known] = std::move(channel);
        return;
    }
    // The id and position are recorded before the move and the append, which change both.
    m_channelAt.insert(channel.id, m_channels.size());
    m_channels.append(std::move(channel));
}

quint32 EpgGuideBuilder::listFor(const QString& id)
{
    m_scratch.clear();
    appendUtf8(id, m_scratch);
    if (const quint32* known = m_listAt.find(m_scratch)) return *known;
    const auto list = quint32(m_lists.size());
    m_listAt.insertCopy(m_scratch, list);
    addList(id);
    return list;
}

quint32 EpgGuideBuilder::listFor(std::string_view utf8Id)
{
    if (const quint32* known = m_listAt.find(utf8Id)) return *known;
    const auto list = quint32(m_lists.size());
    m_listAt.insertCopy(utf8Id, list);
    addList(QString::fromUtf8(utf8Id.data(), qsizetype(utf8Id.size())));
    return list;
}

void EpgGuideBuilder::addList(const QString& id)
{
    // The three vectors grow together, so one list number indexes them all, and it equals the
    // number that listFor has just stored.
    m_lists.push_back(EpgGuide::List{id, 0, 0});
    m_keptFrom.push_back(0);
    m_keptCount.push_back(0);
}

void EpgGuideBuilder::clearList(quint32 list)
{
    if (m_keptCount[list] == 0) return;
    m_clearedRecords += m_keptCount[list];
    m_keptCount[list] = 0;
    // A mark of 0 means no clearing is pending. The list held a record, so the new mark is above 0
    // and the list is noted only once until the next compaction.
    if (m_keptFrom[list] == 0) m_clearedLists.push_back(list);
    m_keptFrom[list] = m_records.size();
    // Dropped in one pass once they are half of what is held: linear in all.
    if (m_clearedRecords * 2 > m_records.size()) dropClearedRecords();
}

// Compacts in place: kept never passes i, so no unread record is overwritten. If records of lists
// 0 and 1 arrive, list 0 is cleared and then gets another, its mark is 2: record 0 goes, records 1
// and 2 stay.
void EpgGuideBuilder::dropClearedRecords()
{
    if (m_clearedRecords == 0) return;
    size_t kept = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const EpgGuide::Record& r = m_records[i];
        if (i < m_keptFrom[size_t(r.latestStop)]) continue;
        m_records[kept++] = r;
    }
    m_records.resize(kept);
    // Every record now lies past its list's point of clearing.
    for (const quint32 list : m_clearedLists)
        m_keptFrom[list] = 0;
    m_clearedLists.clear();
    m_clearedRecords = 0;
}

void EpgGuideBuilder::addProgramme(quint32 list, EpgTime start, EpgTime stop, EpgTextRef title,
                                   EpgTextRef description, EpgTextRef category, EpgTextRef icon,
                                   bool fromChannelName)
{
    ++m_keptCount[list];
    m_records.push_back(EpgGuide::Record{start.micros(), stop.micros(), qint64(list),
                                         title.withFlag(fromChannelName), description, category, icon});
}

void EpgGuideBuilder::addProgramme(quint32 list, const Programme& p)
{
    const EpgTextRef title = m_texts.add(QStringView(p.title));
    const EpgTextRef description =
        p.description ? m_texts.add(QStringView(*p.description)) : EpgTextRef::absent();
    const EpgTextRef category = p.category ? m_texts.intern(QStringView(*p.category)) : EpgTextRef::absent();
    const EpgTextRef icon = p.icon ? m_texts.intern(QStringView(*p.icon)) : EpgTextRef::absent();
    addProgramme(list, p.start, p.stop, title, description, category, icon, p.fromChannelName);
}

EpgGuide EpgGuideBuilder::build(bool keepEmptyLists)
{
    EpgGuide guide;
    // Must come before the counting, or cleared records would be counted into their lists again.
    dropClearedRecords();
    const size_t listCount = m_lists.size();
    // Readers mostly meet each channel's programmes together, in list order: then the records
    // are already grouped and stay where they are.
    bool grouped = true;
    for (size_t i = 1; i < m_records.size() && grouped; ++i)
        grouped = m_records[i - 1].latestStop <= m_records[i].latestStop;
    std::vector<quint32> counts(listCount + 1, 0);
    // Counting one place higher makes the sums below the start of each list. Lists with 2, 0 and 3
    // records give 0, 2, 0, 3 and then 0, 2, 2, 5, so list 2 covers records 2 to 5, the end
    // excluded.
    for (const EpgGuide::Record& r : m_records)
        ++counts[size_t(r.latestStop) + 1];
    for (size_t i = 1; i <= listCount; ++i)
        counts[i] += counts[i - 1];
    for (size_t i = 0; i < listCount; ++i) {
        m_lists[i].begin = counts[i];
        m_lists[i].end = counts[i + 1];
    }
    if (!grouped) {
        std::vector<EpgGuide::Record, LargeAllocator<EpgGuide::Record>> sorted(m_records.size());
        // From here counts[i] is the next free place of list i, which is why begin and end were
        // stored first. Records of one list keep their order of arrival.
        for (const EpgGuide::Record& r : m_records)
            sorted[counts[size_t(r.latestStop)]++] = r;
        m_records = std::move(sorted);
    }
    // Removing lists shifts the later ones, so the numbers in the records no longer match; it has
    // to wait until the records are in place.
    if (!keepEmptyLists)
        std::erase_if(m_lists, [](const EpgGuide::List& list) { return list.begin == list.end; });
    guide.m_channels = std::move(m_channels);
    guide.m_channelAt = std::move(m_channelAt);
    guide.m_lists = std::move(m_lists);
    guide.m_records = std::move(m_records);
    guide.m_texts = m_texts.takeBlocks();
    guide.finish();

    // Moved-from containers have no promised content, so they are reset; list numbers then start
    // at 0 again for the next guide.
    m_channels = {};
    m_channelAt = {};
    m_lists = {};
    m_listAt = ByteKeyMap<quint32>();
    m_records = {};
    m_keptFrom = {};
    m_keptCount = {};
    m_clearedLists = {};
    return guide;
}
