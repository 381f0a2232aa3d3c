/*
 * Applies a compiled filter to channel and programme elements and hands what passes to the guide.
 * addChannel records a verdict under the key of the channel's id, matched on that key or on a
 * display name; addProgramme looks the verdict up, then checks times, title and window before it
 * stores texts. The order of elements matters: a programme is judged by the channel elements seen
 * before it, and without one it passes only when the filter has neither ids nor names. An epoch
 * counter links the two paths, so that a new channel element makes the cached lookup stale.
 */
#include "xmltv_guide_builder.h"

#include "core/epg/channel_id_key.h"
#include "core/epg/channel_name.h"
#include "core/epg/xmltv_time.h"
#include "core/models/text_rules.h"

namespace {

// The code point that starts at s[i] and its length; malformed bytes count as one (never
// white space).
char32_t decodeAt(std::string_view s, size_t i, size_t& length)
{
    const auto b = static_cast<unsigned char>(s[i]);
    // True when byte i + k exists and is a continuation byte, so a sequence cut by the end of the
    // text is not read past it.
    const auto cont = [&](size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (b < 0x80) {
        length = 1;
        return b;
    }
    if (b >= 0xC2 && b < 0xE0 && cont(1)) {
        length = 2;
        return char32_t(b & 0x1F) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    }
    if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
        length = 3;
        return char32_t(b & 0x0F) << 12 | char32_t(static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6 |
               (static_cast<unsigned char>(s[i + 2]) & 0x3F);
    }
    // Four-byte sequences land here too. The trim test refuses code points above U+FFFF anyway, so
    // this just stops the trimming.
    length = 1;
    return 0xFFFD;
}

bool isTrimCodePoint(char32_t c)
{
    // Without the range test the cast would keep only the low 16 bits: U+10020 would turn into
    // U+0020, a space.
    return c <= 0xFFFF && isTrimSpace(char16_t(c));
}

} // namespace

// White space (the trim set) taken off both ends of UTF-8 text.
std::string_view trimUtf8(std::string_view s)
{
    // Printable ASCII at both ends: nothing to take off.
    const auto printable = [](char c) { return c > 0x20 && c < 0x7F; };
    if (!s.empty() && printable(s.front()) && printable(s.back())) return s;
    size_t b = 0;
    while (b < s.size()) {
        size_t length = 1;
        if (!isTrimCodePoint(decodeAt(s, b, length))) break;
        b += length;
    }
    size_t e = s.size();
    while (e > b) {
        // Step back to the start of the last code point.
        size_t start = e - 1;
        while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && e - start < 4)
            --start;
        size_t length = 1;
        const char32_t c = decodeAt(s, start, length);
        // The decoded character must end exactly at e. Stray continuation bytes and four-byte
        // characters, decoded with length 1, fail this and stay in the text.
        if (start + length != e || !isTrimCodePoint(c)) break;
        e = start;
    }
    return s.substr(b, e - b);
}

CompiledEpgFilter::CompiledEpgFilter(const PackedEpgFilter& packed) : m_from(packed.from), m_to(packed.to)
{
    // Members are separated by line feeds: "a\nb" gives "a" and "b". Empty bytes give no member,
    // while a line feed at the end gives an empty last one.
    const auto split = [](const QByteArray& bytes, auto&& onMember) {
        if (bytes.isEmpty()) return;
        const std::string_view all(bytes.constData(), size_t(bytes.size()));
        size_t start = 0;
        for (;;) {
            const size_t end = all.find('\n', start);
            onMember(all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    };
    if (packed.ids) {
        // Set even when the list has no members: such a filter wants no id, which differs from a
        // filter without a list.
        m_hasIds = true;
        std::string key;
        split(*packed.ids, [&](std::string_view id) {
            channelIdKeyUtf8(id, key);
            m_ids.insertCopy(key, true);
        });
    }
    if (packed.names) {
        m_hasNames = true;
        m_namesBuffer = *packed.names;
        split(m_namesBuffer, [&](std::string_view name) {
            if (!name.empty()) m_names.insertView(name, true);
        });
    }
}

XmltvGuideBuilder::XmltvGuideBuilder(const PackedEpgFilter& filter) : m_filter(filter) {}

bool XmltvGuideBuilder::wanted(std::string_view lowerCasedId, const std::vector<std::string>& names)
{
    if (!m_filter.hasIdsOrNames()) return true;
    // The id and the names are alternatives, and a match on the id spares normalizing the names.
    if (m_filter.wantsId(lowerCasedId)) return true;
    if (m_filter.hasNames()) {
        for (const std::string& name : names) {
            normalizeChannelNameUtf8(name, m_nameKey);
            if (!m_nameKey.empty() && m_filter.wantsName(m_nameKey)) return true;
        }
    }
    return false;
}

void XmltvGuideBuilder::addChannel(const XmltvChannelElement& element)
{
    if (!element.hasId) return;
    const std::string_view id = trimUtf8(element.id);
    if (id.empty()) return;
    std::vector<std::string> names;
    for (const std::string& raw : element.displayNames) {
        const std::string_view name = trimUtf8(raw);
        if (!name.empty()) names.emplace_back(name);
    }
    channelIdKeyUtf8(id, m_key);
    const bool verdict = wanted(m_key, names);
    // A repeated id overwrites the earlier verdict, so the programmes that follow obey the latest
    // channel element.
    if (const quint32* known = m_decisions.find(m_key)) {
        m_verdicts[*known] = verdict;
    } else {
        m_decisions.insertCopy(m_key, quint32(m_verdicts.size()));
        m_verdicts.push_back(verdict);
    }
    ++m_decisionEpoch;
    if (!verdict) return;
    QStringList displayNames;
    for (const std::string& name : names)
        displayNames.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    std::optional<QString> icon;
    if (element.hasIcon) icon = QString::fromUtf8(element.icon.data(), qsizetype(element.icon.size()));
    const QString exactId = QString::fromUtf8(id.data(), qsizetype(id.size()));
    m_guide.setChannel(EpgChannel{exactId, displayNames, icon});
    // The index stored is the place the id is about to take in m_canonicalIds, so the two must
    // grow together.
    if (m_canonical.insertCopy(m_key, quint32(m_canonicalIds.size()))) m_canonicalIds.emplace_back(id);
}

bool XmltvGuideBuilder::lookUp(std::string_view channel)
{
    // A hit needs the same attribute bytes and no channel element since; the list fetched for that
    // channel stays usable with it.
    if (m_lastValid && m_lastEpoch == m_decisionEpoch && channel == m_lastChannel) return m_lastWanted;
    channelIdKeyUtf8(channel, m_key);
    bool verdict;
    if (const quint32* known = m_decisions.find(m_key))
        verdict = m_verdicts[*known];
    else
        verdict = !m_filter.hasIdsOrNames(); // no channel element came before it
    m_lastChannel.assign(channel);
    m_lastValid = true;
    m_lastEpoch = m_decisionEpoch;
    m_lastWanted = verdict;
    // The list is not fetched here but by addProgramme once a programme has passed its checks, so
    // a lookup alone asks the guide for none.
    m_lastListReady = false;
    return verdict;
}

bool XmltvGuideBuilder::mayKeepChannel(std::string_view channelAttribute)
{
    const std::string_view channel = trimUtf8(channelAttribute);
    return !channel.empty() && lookUp(channel);
}

void XmltvGuideBuilder::addProgramme(const XmltvProgrammeElement& element)
{
    if (!element.hasChannel) return;
    const std::string_view channel = trimUtf8(element.channel);
    if (channel.empty() || !lookUp(channel)) return;
    if (!element.hasStart || !element.hasStop) return;
    const std::optional<EpgTime> start = parseXmltvTime(std::string_view(element.start));
    const std::optional<EpgTime> stop = parseXmltvTime(std::string_view(element.stop));
    if (!start || !stop) return;
    const std::string_view title = element.hasTitle ? trimUtf8(element.title) : std::string_view();
    if (title.empty()) return;
    // A stop equal to the start is dropped as well.
    if (!(*stop > *start)) return;
    if (!m_filter.inWindow(*start, *stop)) return;
    if (!m_lastListReady) {
        // Lists are made at their first programme, under the id the first wanted channel
        // element wrote, else the attribute as written.
        channelIdKeyUtf8(channel, m_key);
        const quint32* canonical = m_canonical.find(m_key);
        m_lastList = m_guide.listFor(canonical ? std::string_view(m_canonicalIds[*canonical]) : channel);
        m_lastListReady = true;
    }
    EpgTextWriter& texts = m_guide.texts();
    const auto optional = [](bool has, const std::string& text) {
        return has ? trimUtf8(text) : std::string_view();
    };
    // Blank descriptions and categories become absent, while an icon is passed on untrimmed
    // whenever its attribute was there, even if empty.
    const std::string_view description = optional(element.hasDescription, element.description);
    const std::string_view category = optional(element.hasCategory, element.category);
    m_guide.addProgramme(m_lastList, *start, *stop, texts.add(title),
                         description.empty() ? EpgTextRef::absent() : texts.add(description),
                         category.empty() ? EpgTextRef::absent() : texts.intern(category),
                         element.hasIcon ? texts.intern(std::string_view(element.icon))
                                         : EpgTextRef::absent());
}
