#include "epg_guide_builder.h"

#include <algorithm>

void EpgGuideBuilder::setChannel(EpgChannel channel)
{
    const auto known = m_channelAt.constFind(channel.id);
    if (known != m_channelAt.constEnd()) {
        m_channels[*known] = std::move(channel);
        return;
    }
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
    m_lists.push_back(EpgGuide::List{id, 0, 0});
    return list;
}

quint32 EpgGuideBuilder::listFor(std::string_view utf8Id)
{
    if (const quint32* known = m_listAt.find(utf8Id)) return *known;
    const auto list = quint32(m_lists.size());
    m_listAt.insertCopy(utf8Id, list);
    m_lists.push_back(EpgGuide::List{QString::fromUtf8(utf8Id.data(), qsizetype(utf8Id.size())), 0, 0});
    return list;
}

void EpgGuideBuilder::clearList(quint32 list)
{
    std::erase_if(m_records, [list](const EpgGuide::Record& r) { return r.latestStop == qint64(list); });
}

void EpgGuideBuilder::addProgramme(quint32 list, EpgTime start, EpgTime stop, EpgTextRef title,
                                   EpgTextRef description, EpgTextRef category, EpgTextRef icon,
                                   bool fromChannelName)
{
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
    const size_t listCount = m_lists.size();
    // Readers mostly meet each channel's programmes together, in list order: then the records
    // are already grouped and stay where they are.
    bool grouped = true;
    for (size_t i = 1; i < m_records.size() && grouped; ++i)
        grouped = m_records[i - 1].latestStop <= m_records[i].latestStop;
    std::vector<quint32> counts(listCount + 1, 0);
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
        for (const EpgGuide::Record& r : m_records)
            sorted[counts[size_t(r.latestStop)]++] = r;
        m_records = std::move(sorted);
    }
    if (!keepEmptyLists)
        std::erase_if(m_lists, [](const EpgGuide::List& list) { return list.begin == list.end; });
    guide.m_channels = std::move(m_channels);
    guide.m_channelAt = std::move(m_channelAt);
    guide.m_lists = std::move(m_lists);
    guide.m_records = std::move(m_records);
    guide.m_texts = m_texts.takeBlocks();
    guide.finish();

    m_channels = {};
    m_channelAt = {};
    m_lists = {};
    m_listAt = ByteKeyMap<quint32>();
    m_records = {};
    return guide;
}
