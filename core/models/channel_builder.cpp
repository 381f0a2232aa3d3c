#include "core/models/channel_builder.h"

#include "core/util/utf8_decoder.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

// The tables stay small for any list: past this many values they start again.
constexpr qsizetype kTableLimit = 4096;
// Directories shorter than this are not worth a shared piece.
constexpr qsizetype kShortestPrefix = 12;

bool sameCatchup(const std::shared_ptr<const CatchupInfo>& a, const std::shared_ptr<const CatchupInfo>& b)
{
    if (a == b) return true;
    return a && b && *a == *b;
}

// Covers every field channelTraitsAre compares: entries that differ only in a catch-up
// template or a header value (a per-channel timeshift address, a user agent) are common, and
// would otherwise all land under one hash.
size_t channelTraitsHash(const std::optional<QString>& group, const std::optional<QString>& country,
                         const std::optional<QString>& language,
                         const std::shared_ptr<const CatchupInfo>& catchup,
                         const QMap<QString, QString>& headers, const Channel::PrefixPtr& urlPrefix,
                         const Channel::PrefixPtr& logoPrefix)
{
    auto text = [](const std::optional<QString>& t) { return t ? qHash(*t) + 1 : 0; };
    size_t h = text(group);
    h = h * 31 + text(country);
    h = h * 31 + text(language);
    if (catchup) {
        h = h * 31 + text(catchup->type);
        h = h * 31 + (catchup->days ? qHash(*catchup->days) + 1 : 0);
        h = h * 31 + text(catchup->source);
    }
    h = h * 31 + size_t(headers.size());
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        h = (h * 31 + qHash(it.key())) * 31 + qHash(it.value());
    h = h * 31 + qHash(quintptr(urlPrefix.data()));
    return h * 31 + qHash(quintptr(logoPrefix.data()));
}

bool channelTraitsAre(const Channel::Traits& t, const std::optional<QString>& group,
                      const std::optional<QString>& country, const std::optional<QString>& language,
                      const std::shared_ptr<const CatchupInfo>& catchup,
                      const QMap<QString, QString>& headers, const Channel::PrefixPtr& urlPrefix,
                      const Channel::PrefixPtr& logoPrefix)
{
    return t.urlPrefix == urlPrefix && t.logoPrefix == logoPrefix && t.group == group &&
           t.country == country && t.language == language && sameCatchup(t.catchup, catchup) &&
           t.headers == headers;
}

} // namespace

ChannelBuilder::ChannelBuilder(Storage storage)
    : m_arena(storage == Storage::pooled ? std::make_unique<EntryArena>(&Channel::destroyAll) : nullptr),
      m_encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
{
}

void ChannelBuilder::expect(quint64 entries)
{
    // An entry of a big list takes about 100 bytes.
    if (m_arena) m_arena->expect(size_t(std::min<quint64>(entries, quint64(1) << 32) * 100));
}

Channel::TraitsPtr ChannelBuilder::traitsOf(const std::optional<QString>& group,
                                            const std::optional<QString>& country,
                                            const std::optional<QString>& language,
                                            const std::shared_ptr<const CatchupInfo>& catchup,
                                            const QMap<QString, QString>& headers,
                                            const Channel::PrefixPtr& urlPrefix,
                                            const Channel::PrefixPtr& logoPrefix)
{
    if (!group && !country && !language && !catchup && headers.isEmpty() && !urlPrefix && !logoPrefix)
        return {};
    // The record found last is the likeliest, then the others found lately.
    const size_t last = (m_nextRecentTraits + m_recentTraits.size() - 1) % m_recentTraits.size();
    for (size_t i = 0; i < m_recentTraits.size(); ++i) {
        const Channel::TraitsPtr& recent =
            m_recentTraits[(last + m_recentTraits.size() - i) % m_recentTraits.size()];
        if (!recent) break;
        if (channelTraitsAre(*recent, group, country, language, catchup, headers, urlPrefix, logoPrefix))
            return recent;
    }
    const size_t hash = channelTraitsHash(group, country, language, catchup, headers, urlPrefix, logoPrefix);
    Channel::TraitsPtr found;
    for (auto it = m_traits.constFind(hash); it != m_traits.cend() && it.key() == hash; ++it) {
        if (channelTraitsAre(**it, group, country, language, catchup, headers, urlPrefix, logoPrefix)) {
            found = *it;
            break;
        }
    }
    if (!found) {
        if (m_traits.size() >= kTableLimit) m_traits.clear();
        found = new Channel::Traits;
        found->group = group;
        found->country = country;
        found->language = language;
        found->catchup = catchup;
        found->headers = headers;
        found->urlPrefix = urlPrefix;
        found->logoPrefix = logoPrefix;
        m_traits.insert(hash, found);
    }
    m_recentTraits[m_nextRecentTraits] = found;
    m_nextRecentTraits = (m_nextRecentTraits + 1) % m_recentTraits.size();
    return found;
}

Channel::PrefixPtr ChannelBuilder::prefixOf(QByteArrayView text, QByteArrayView* rest)
{
    *rest = text;
    const qsizetype slash = text.lastIndexOf('/');
    if (slash + 1 < kShortestPrefix) return {};
    const QByteArrayView directory = text.first(slash + 1);
    // Runs of entries share their directories: the last one found is tried first.
    for (const Channel::PrefixPtr& recent : m_recentPrefixes) {
        if (recent && QByteArrayView(recent->bytes) == directory) {
            *rest = text.sliced(slash + 1);
            return recent;
        }
    }
    auto it = m_prefixes.find(QByteArray::fromRawData(directory.data(), directory.size()));
    if (it == m_prefixes.end()) {
        if (m_prefixes.size() >= kTableLimit) m_prefixes.clear();
        m_prefixes.insert(directory.toByteArray(), {}); // shared from its next use on
        return {};
    }
    if (!*it) {
        Channel::PrefixPtr prefix(new Channel::Prefix);
        prefix->bytes = it.key();
        *it = prefix;
    }
    *rest = text.sliced(slash + 1);
    m_recentPrefixes[m_nextRecent] = *it;
    m_nextRecent = (m_nextRecent + 1) % m_recentPrefixes.size();
    return *it;
}

QByteArrayView ChannelBuilder::utf8(QStringView text, std::vector<char>& scratch)
{
    const qsizetype room = m_encoder.requiredSpace(text.size());
    if (scratch.size() < size_t(room)) scratch.resize(size_t(room));
    char* end = m_encoder.appendToBuffer(scratch.data(), text);
    return QByteArrayView(scratch.data(), end - scratch.data());
}

ChannelPtr ChannelBuilder::finish(Channel::Parts& parts, QByteArrayView url,
                                  std::optional<QByteArrayView> logo, const std::optional<QString>& group,
                                  const std::optional<QString>& country,
                                  const std::optional<QString>& language,
                                  const std::shared_ptr<const CatchupInfo>& catchup,
                                  const QMap<QString, QString>& headers)
{
    const Channel::PrefixPtr urlPrefix = prefixOf(url, &parts.urlTail);
    Channel::PrefixPtr logoPrefix;
    if (logo) {
        QByteArrayView logoTail;
        logoPrefix = prefixOf(*logo, &logoTail);
        parts.logoTail = logoTail;
    }
    parts.traits = traitsOf(group, country, language, catchup, headers, urlPrefix, logoPrefix);
    return Channel::make(parts, m_arena.get());
}

ChannelPtr ChannelBuilder::build(const ChannelFields& f)
{
    Channel::Parts parts;
    parts.name = f.name;
    if (f.tvgId) parts.tvgId = utf8(*f.tvgId, m_tvgId);
    if (f.tvgName) {
        parts.tvgNameIsName = *f.tvgName == f.name;
        if (!parts.tvgNameIsName) parts.tvgName = utf8(*f.tvgName, m_tvgName);
    }
    parts.number = f.number;
    parts.kind = contentKindOfUrl(f.url);
    std::optional<QByteArrayView> logo;
    if (f.logo) logo = utf8(*f.logo, m_logo);
    return finish(parts, utf8(f.url, m_url), logo, f.group, f.country, f.language, f.catchup, f.headers);
}

ChannelPtr ChannelBuilder::build(const Utf8Fields& f)
{
    Channel::Parts parts;
    // The name is kept as UTF-16: decoded into a buffer reused from entry to entry.
    parts.name = m_nameDecoder.decodeScratch(f.name);
    parts.tvgId = f.tvgId;
    parts.tvgNameIsName = f.tvgNameIsName;
    if (!f.tvgNameIsName) parts.tvgName = f.tvgName;
    parts.number = f.number;
    // The kind is read from the URL as text: only ASCII decides it, so ASCII URLs need no decoding.
    bool ascii = true;
    for (const char c : f.url)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii) {
        QVarLengthArray<char16_t, 256> wide(f.url.size());
        for (qsizetype i = 0; i < f.url.size(); ++i)
            wide[i] = char16_t(uchar(f.url[i]));
        parts.kind = contentKindOfUrl(QStringView(wide.constData(), wide.size()));
    } else {
        parts.kind = contentKindOfUrl(decodeUtf8(f.url));
    }
    return finish(parts, f.url, f.logo, f.group, f.country, f.language, f.catchup, f.headers);
}
