#pragma once

#include "core/epg/byte_key_map.h"
#include "core/epg/epg_guide.h"

#include <QHash>
#include <QList>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

// Collects channels and programmes and builds an EpgGuide in its compact form: readers add
// texts as UTF-8 and programmes as records, with no QString per field.
class EpgGuideBuilder {
public:
    EpgGuideBuilder() = default;
    EpgGuideBuilder(const EpgGuideBuilder&) = delete;
    EpgGuideBuilder& operator=(const EpgGuideBuilder&) = delete;

    // A channel in map order; a repeated id replaces the earlier channel at its place.
    void setChannel(EpgChannel channel);

    // The programme list of an id, created (in map order) at first use.
    quint32 listFor(const QString& id);
    quint32 listFor(std::string_view utf8Id);
    // Empties a list, which keeps its place (a later list replacing an earlier one). The
    // records stay until build or until they are most of the records: clearing the same list
    // again and again costs no scan of them all each time.
    void clearList(quint32 list);

    // Where the programmes' texts go: titles and descriptions with add, repeated texts such as
    // categories and icons with intern.
    EpgTextWriter& texts() { return m_texts; }

    void addProgramme(quint32 list, EpgTime start, EpgTime stop, EpgTextRef title, EpgTextRef description,
                      EpgTextRef category, EpgTextRef icon, bool fromChannelName = false);
    void addProgramme(quint32 list, const Programme& programme);

    qsizetype programmeCount() const { return qsizetype(m_records.size() - m_clearedRecords); }
    qsizetype channelCount() const { return m_channels.size(); }

    // The guide; the builder is left empty. Lists left empty are kept in their place unless
    // told otherwise.
    EpgGuide build(bool keepEmptyLists = true);

private:
    QList<EpgChannel> m_channels;
    QHash<QString, qsizetype> m_channelAt;
    std::vector<EpgGuide::List> m_lists;
    ByteKeyMap<quint32> m_listAt;
    void addList(const QString& id);
    // Drops the records of cleared lists.
    void dropClearedRecords();

    std::vector<EpgGuide::Record, LargeAllocator<EpgGuide::Record>>
        m_records; // latestStop holds the list number until build
    // Per list: its records before this index were cleared, and how many it holds after it.
    std::vector<size_t> m_keptFrom;
    std::vector<size_t> m_keptCount;
    std::vector<quint32> m_clearedLists; // those whose records start past 0
    size_t m_clearedRecords = 0;
    EpgTextWriter m_texts;
    std::string m_scratch;
};
