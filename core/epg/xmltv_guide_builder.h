#pragma once

#include "core/epg/byte_key_map.h"
#include "core/epg/epg_filter.h"
#include "core/epg/epg_guide_builder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The filter of one read, compiled from its packed form in the worker: lower-cased ids and the
// names (views into the packed buffer) in hash sets.
class CompiledEpgFilter {
public:
    explicit CompiledEpgFilter(const PackedEpgFilter& packed);

    bool hasIdsOrNames() const { return m_hasIds || m_hasNames; }
    bool hasNames() const { return m_hasNames; }
    bool wantsId(std::string_view lowerCasedId) const { return m_hasIds && m_ids.contains(lowerCasedId); }
    bool wantsName(std::string_view key) const { return m_names.contains(key); }
    // Whether a programme with these times survives the window.
    bool inWindow(EpgTime start, EpgTime stop) const
    {
        return (!m_from || stop > *m_from) && (!m_to || start < *m_to);
    }

private:
    QByteArray m_namesBuffer; // keeps the name views alive
    bool m_hasIds = false;
    bool m_hasNames = false;
    ByteKeyMap<bool> m_ids;
    ByteKeyMap<bool> m_names;
    std::optional<EpgTime> m_from;
    std::optional<EpgTime> m_to;
};

// One channel element as read: texts are UTF-8, already decoded.
struct XmltvChannelElement {
    std::string id; // the "id" attribute, untrimmed
    bool hasId = false;
    std::vector<std::string> displayNames; // every display-name child's text
    std::string icon;                      // the first icon child's "src"
    bool hasIcon = false;
};

struct XmltvProgrammeElement {
    std::string channel, start, stop;
    bool hasChannel = false, hasStart = false, hasStop = false;
    // The first title, desc and category children's texts; the first icon child's "src".
    std::string title, description, category, icon;
    bool hasTitle = false, hasDescription = false, hasCategory = false, hasIcon = false;
};

// White space (the trim set) taken off both ends of UTF-8 text.
std::string_view trimUtf8(std::string_view text);

// The rules that turn channel and programme elements into a guide under a filter.
class XmltvGuideBuilder {
public:
    explicit XmltvGuideBuilder(const PackedEpgFilter& filter);

    void addChannel(const XmltvChannelElement& element);
    void addProgramme(const XmltvProgrammeElement& element);

    // The verdict a programme of this channel attribute would get before its times are read:
    // false when it would surely be dropped. Cached for runs of the same channel.
    bool mayKeepChannel(std::string_view channelAttribute);
    const CompiledEpgFilter& filter() const { return m_filter; }

    EpgGuide build() { return m_guide.build(); }
    qsizetype programmeCount() const { return m_guide.programmeCount(); }

private:
    bool wanted(std::string_view lowerCasedId, const std::vector<std::string>& names);
    // Verdict lookup for a trimmed channel attribute; fills m_lastList for a kept one.
    bool lookUp(std::string_view channel);

    CompiledEpgFilter m_filter;
    ByteKeyMap<quint32> m_decisions; // lower-cased id -> index into m_verdicts
    std::vector<bool> m_verdicts;
    ByteKeyMap<quint32> m_canonical; // lower-cased id -> the id of the first wanted channel element
    std::vector<std::string> m_canonicalIds;
    EpgGuideBuilder m_guide;
    std::string m_key;
    std::string m_nameKey;
    // The last channel attribute looked up, with its answer and its list.
    std::string m_lastChannel;
    bool m_lastValid = false;
    bool m_lastWanted = false;
    quint32 m_lastList = 0;
    bool m_lastListReady = false;
    quint64 m_decisionEpoch = 0;
    quint64 m_lastEpoch = ~quint64(0);
};
