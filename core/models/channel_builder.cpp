#include "core/models/channel_builder.h"

#include "core/models/shared_start.h"
#include "core/util/same_bytes.h"
#include "core/util/utf8_decoder.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The tables stay small for any list: past this many values they start again.
constexpr qsizetype kTableLimit = 4096;
// Directories shorter than this are not worth a shared piece.
constexpr qsizetype kShortestPrefix = 12;

size_t channelOptionalTextHash(const std::optional<QString>& text)
{
    return text ? qHash(*text) + 1 : 0;
}

// Equal texts; records and entries mostly hold the very same string, which settles it at once.
bool channelSameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->size() == b->size() && (a->constData() == b->constData() || *a == *b);
}

bool channelSameText(const std::optional<QString>& a, const QString* b)
{
    if (a.has_value() != bool(b)) return false;
    if (!a) return true;
    return a->size() == b->size() && (a->constData() == b->constData() || *a == *b);
}

// Empties a small array without its reallocation path, which clear() takes every time.
template <typename Array> void channelEmpty(Array& array)
{
    while (!array.isEmpty())
        array.removeLast();
}

// An entry's own catch-up template and header values, checked whatever their length: most are
// plain ASCII, settled without the full check.
QByteArrayView channelWellFormedUtf8(QByteArrayView bytes, QByteArray& repaired)
{
    return isAsciiBytes(bytes) ? bytes : wellFormedUtf8Checked(bytes, repaired);
}

// Whether the bytes of `text` from `start` on are ASCII. Mostly a few bytes at the end (a
// channel's number and a file ending): one or two words read from the end cover them, and some
// before `start`, so a "no" may be too cautious but a "yes" is sure.
__attribute__((always_inline)) inline bool channelAsciiFrom(QByteArrayView text, size_t start)
{
    const size_t size = size_t(text.size());
    if (size >= 8 && size - start <= 8) {
        quint64 word;
        std::memcpy(&word, text.data() + size - 8, 8);
        return !(word & 0x8080808080808080ull);
    }
    if (size >= 16 && size - start <= 16) {
        quint64 first, last;
        std::memcpy(&first, text.data() + size - 16, 8);
        std::memcpy(&last, text.data() + size - 8, 8);
        return !((first | last) & 0x8080808080808080ull);
    }
    return isAsciiBytes(text.sliced(qsizetype(start)));
}

// Equal names; a record holds the very names its entries point to, which settles it at once.
bool channelSameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

ContentKind channelKindOfUtf8Url(QByteArrayView url)
{
    // Only ASCII decides the kind, so ASCII URLs need no decoding.
    bool ascii = true;
    for (const char c : url)
        ascii = ascii && uchar(c) < 0x80;
    if (!ascii) return contentKindOfUrl(decodeUtf8(url));
    QVarLengthArray<char16_t, 256> wide(url.size());
    for (qsizetype i = 0; i < url.size(); ++i)
        wide[i] = char16_t(uchar(url[i]));
    return contentKindOfUrl(QStringView(wide.constData(), wide.size()));
}

// A file name of ASCII letters, digits, ".", "_" and "-": after a directory, such a name never
// changes where the panel's stream layout matches, only that one ends there.
constexpr std::array<bool, 256> kPlainFileNameBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
    return table;
}();

bool channelIsPlainFileName(QByteArrayView name)
{
    if (name.isEmpty()) return false;
    bool plain = true;
    for (const char c : name)
        plain &= kPlainFileNameBytes[uchar(c)];
    return plain;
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

void ChannelBuilder::extrasOf(const std::shared_ptr<const CatchupInfo>& catchup,
                              const QMap<QString, QString>& headers)
{
    Extras& e = m_extras;
    e.hasCatchup = bool(catchup);
    e.catchupWhole = catchup;
    e.catchupType = nullptr;
    e.catchupDays.reset();
    e.catchupSource.reset();
    // clear() goes through the array's reallocation even when it is empty.
    channelEmpty(e.headerNames);
    channelEmpty(e.headerValues);
    e.headersWhole = headers.isEmpty() ? nullptr : &headers;
    e.onlyWhole = false;
    e.sourceChecked = true; // UTF-16 encoded anew
    e.headersChecked = true;
    if (catchup) {
        e.catchupType = catchup->type ? &*catchup->type : nullptr;
        e.catchupDays = catchup->days;
        if (catchup->source) {
            e.onlyWhole = !QStringView(*catchup->source).isValidUtf16();
            e.catchupSource = utf8(*catchup->source, m_catchupSource);
        }
    }
    if (headers.isEmpty()) return;
    if (m_headerScratch.size() < size_t(headers.size())) m_headerScratch.resize(size_t(headers.size()));
    roomForHeaders(headers.size());
    size_t i = 0;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        e.onlyWhole = e.onlyWhole || !QStringView(it.value()).isValidUtf16();
        e.headerNames.append(&it.key());
        e.headerValues.append(utf8(it.value(), m_headerScratch[i++]));
    }
}

void ChannelBuilder::extrasOf(const Utf8Fields& f)
{
    if (f.catchup || !f.headers.isEmpty()) {
        extrasOf(f.catchup, f.headers);
        return;
    }
    static const QMap<QString, QString> none;
    extrasOf(nullptr, none);
    Extras& e = m_extras;
    // A reader that made its texts well-formed itself spares the check.
    e.sourceChecked = f.catchupSourceWellFormed;
    e.headersChecked = f.headerValuesWellFormed;
    if (f.hasCatchupUtf8) {
        e.hasCatchup = true;
        e.catchupType = f.catchupUtf8.type ? &*f.catchupUtf8.type : nullptr;
        e.catchupDays = f.catchupUtf8.days;
        e.catchupSource = f.catchupUtf8.source;
    }
    const qsizetype count = f.headersUtf8.size();
    if (count == 0) return;
    roomForHeaders(count);
    if (count == 1) {
        e.headerNames.append(f.headersUtf8[0].first);
        e.headerValues.append(f.headersUtf8[0].second);
        return;
    }
    // As a map takes them: in the order of their names, a name given again keeping its last value.
    m_sortedHeaders.assign(f.headersUtf8.cbegin(), f.headersUtf8.cend());
    std::stable_sort(m_sortedHeaders.begin(), m_sortedHeaders.end(),
                     [](const auto& a, const auto& b) { return *a.first < *b.first; });
    for (size_t i = 0; i < m_sortedHeaders.size(); ++i) {
        if (i + 1 < m_sortedHeaders.size() && *m_sortedHeaders[i + 1].first == *m_sortedHeaders[i].first)
            continue;
        e.headerNames.append(m_sortedHeaders[i].first);
        e.headerValues.append(m_sortedHeaders[i].second);
    }
}

void ChannelBuilder::checkTexts()
{
    Extras& e = m_extras;
    if (!e.sourceChecked && e.catchupSource)
        e.catchupSource = channelWellFormedUtf8(*e.catchupSource, m_repairedSource);
    if (!e.headersChecked) {
        for (qsizetype i = 0; i < e.headerValues.size(); ++i)
            e.headerValues[i] = channelWellFormedUtf8(e.headerValues[i], m_repairedHeaders[size_t(i)]);
    }
    e.sourceChecked = true;
    e.headersChecked = true;
}

Channel::TraitsPtr ChannelBuilder::newTraits(const std::optional<QString>& group,
                                             const std::optional<QString>& country,
                                             const std::optional<QString>& language,
                                             const Channel::PrefixPtr& urlPrefix,
                                             const Channel::PrefixPtr& logoPrefix) const
{
    const Extras& e = m_extras;
    Channel::TraitsPtr t(new Channel::Traits);
    t->group = group;
    t->country = country;
    t->language = language;
    t->urlPrefix = urlPrefix;
    t->logoPrefix = logoPrefix;
    if (e.catchupWhole) {
        t->catchup = e.catchupWhole;
    } else if (e.hasCatchup) {
        std::optional<QString> source;
        if (e.catchupSource) source = decodeUtf8(*e.catchupSource);
        std::optional<QString> type;
        if (e.catchupType) type = *e.catchupType;
        t->catchup = std::make_shared<const CatchupInfo>(CatchupInfo{type, e.catchupDays, source});
    }
    if (e.catchupSource) {
        t->catchupSourceUtf8 = e.catchupSource->toByteArray();
        t->catchupSourceAscii = isAsciiBytes(*e.catchupSource);
    }
    if (e.headersWhole) t->headers = *e.headersWhole;
    for (qsizetype i = 0; i < e.headerNames.size(); ++i) {
        if (!e.headersWhole) t->headers.insert(*e.headerNames[i], decodeUtf8(e.headerValues[i]));
        t->headerValuesUtf8.append(e.headerValues[i].toByteArray());
        if (i < 64 && isAsciiBytes(e.headerValues[i])) t->asciiHeaderValues |= quint64(1) << i;
    }
    return t;
}

__attribute__((always_inline)) inline bool ChannelBuilder::differs(QByteArrayView& text, QByteArrayView base,
                                                                   bool baseAscii, bool checked,
                                                                   QByteArray& repaired, size_t& start)
{
    start = sharedStartOf(text, base);
    // The record's very bytes, which are well-formed.
    if (start == size_t(text.size()) && start == size_t(base.size())) return false;
    // Matching an ASCII text up to `start`, then ASCII: ASCII throughout.
    if (checked || (baseAscii && channelAsciiFrom(text, start))) return true;
    const QByteArrayView wellFormed = channelWellFormedUtf8(text, repaired);
    if (wellFormed.data() == text.data()) return true;
    text = wellFormed;
    start = sharedStartOf(text, base);
    return start != size_t(text.size()) || start != size_t(base.size());
}

// Inline into its one caller: called for every entry with texts of its own, where the call's
// cost is a good part of the work.
__attribute__((always_inline)) inline void ChannelBuilder::setOwnTexts(const Channel::Traits& t, Channel::Parts& parts)
{
    Extras& e = m_extras;
    if (e.catchupSource && !(e.catchupWhole && e.catchupWhole == t.catchup)) {
        size_t start = 0;
        if (differs(*e.catchupSource, t.catchupSourceUtf8, t.catchupSourceAscii, e.sourceChecked, m_repairedSource,
                    start)) {
            parts.ownCatchupSource = *e.catchupSource;
            parts.ownCatchupSourceStart = start;
        }
    }
    const qsizetype count = e.headerValues.size();
    if (count == 0 || (e.headersWhole && e.headersWhole->isSharedWith(t.headers))) return;
    if (count == 1) {
        // The usual case, a user agent of the entry's own: no loop.
        if (!differs(e.headerValues[0], t.headerValuesUtf8[0], t.asciiHeaderValues & 1, e.headersChecked,
                     m_repairedHeaders[0], m_headerStarts[0]))
            return;
    } else {
        bool own = false;
        // Every value is looked at: when one differs, the entry holds them all, each well-formed.
        for (qsizetype i = 0; i < count; ++i) {
            const bool ascii = i < 64 && (t.asciiHeaderValues >> i & 1);
            own |= differs(e.headerValues[i], t.headerValuesUtf8[i], ascii, e.headersChecked,
                           m_repairedHeaders[size_t(i)], m_headerStarts[size_t(i)]);
        }
        if (!own) return;
    }
    parts.ownHeaderValues = std::span<const QByteArrayView>(e.headerValues.constData(), size_t(count));
    parts.ownHeaderValueStarts = std::span<const size_t>(m_headerStarts.data(), size_t(count));
}

quint64 ChannelBuilder::identityOf(const std::optional<QString>& group, const std::optional<QString>& country,
                                   const std::optional<QString>& language, const Channel::PrefixPtr& urlPrefix,
                                   const Channel::PrefixPtr& logoPrefix) const
{
    const Extras& e = m_extras;
    auto text = [](const std::optional<QString>& t) { return t ? quintptr(t->constData()) ^ quintptr(t->size()) : 0; };
    quint64 h = text(group);
    auto mix = [&h](quint64 v) { h = (h ^ v) * 0x9E3779B97F4A7C15ull; };
    mix(text(country));
    mix(text(language));
    mix(quintptr(urlPrefix.data()));
    mix(quintptr(logoPrefix.data()));
    if (e.hasCatchup) {
        // One step for the three: a fingerprint that mixes less only sends more records to `matches`.
        const quint64 type = e.catchupType ? quintptr(e.catchupType->constData()) ^ quintptr(e.catchupType->size()) : 1;
        const quint64 days = e.catchupDays ? quint64(*e.catchupDays) * 4 + 2 : 0;
        mix(type * 0x100000001B3ull ^ days ^ (e.catchupSource ? 1 : 0));
    }
    mix(quint64(e.headerNames.size()));
    for (const QString* name : e.headerNames)
        mix(quintptr(name->constData()) ^ quintptr(name->size()));
    return h;
}

const Channel::TraitsPtr& ChannelBuilder::traitsOf(const std::optional<QString>& group,
                                                   const std::optional<QString>& country,
                                                   const std::optional<QString>& language,
                                                   const Channel::PrefixPtr& urlPrefix,
                                                   const Channel::PrefixPtr& logoPrefix)
{
    const Extras& e = m_extras;
    if (!group && !country && !language && !e.hasCatchup && e.headerNames.isEmpty() && !urlPrefix &&
        !logoPrefix)
        return m_noTraits;
    // Unlike any other: a record of its own, kept out of the tables.
    if (e.onlyWhole) {
        checkTexts();
        m_loneTraits = newTraits(group, country, language, urlPrefix, logoPrefix);
        return m_loneTraits;
    }
    // Everything but the texts an entry may hold itself.
    auto matches = [&](const Channel::Traits& t) {
        if (t.urlPrefix != urlPrefix || t.logoPrefix != logoPrefix || !channelSameText(t.group, group) ||
            !channelSameText(t.country, country) || !channelSameText(t.language, language) ||
            bool(t.catchup) != e.hasCatchup || t.headers.size() != e.headerNames.size())
            return false;
        if (t.catchup && (!channelSameText(t.catchup->type, e.catchupType) || t.catchup->days != e.catchupDays ||
                          t.catchup->source.has_value() != e.catchupSource.has_value()))
            return false;
        // Stepped only between names: a map's step past its last costs as much as a name.
        const qsizetype count = e.headerNames.size();
        auto it = t.headers.keyBegin();
        for (qsizetype i = 0; i < count; ++i) {
            if (i) ++it;
            if (!channelSameName(*it, *e.headerNames[i])) return false;
        }
        return true;
    };
    // The records found lately are tried first, by the identity of what the entry points to:
    // a run of entries holds the very same strings and directories, so a record whose
    // fingerprint differs is passed over without comparing texts. A record equal in text but
    // not in identity is still found in the table below.
    const quint64 fingerprint = identityOf(group, country, language, urlPrefix, logoPrefix);
    const size_t recentCount = m_recentTraits.size();
    for (size_t i = 1; i <= recentCount; ++i) {
        const size_t slot = (m_nextRecentTraits + recentCount - i) % recentCount;
        if (m_recentFingerprints[slot] != fingerprint) continue;
        const Channel::TraitsPtr& recent = m_recentTraits[slot];
        if (recent && matches(*recent)) return recent;
    }
    // Covers every field `matches` compares, and only those: entries that differ only in a
    // catch-up template or a header value (a per-channel timeshift address, a user agent) are
    // common and share a record.
    size_t hash = channelOptionalTextHash(group);
    hash = hash * 31 + channelOptionalTextHash(country);
    hash = hash * 31 + channelOptionalTextHash(language);
    if (e.hasCatchup) {
        hash = hash * 31 + (e.catchupType ? qHash(*e.catchupType) + 1 : 0);
        hash = hash * 31 + (e.catchupDays ? qHash(*e.catchupDays) + 1 : 0);
        hash = hash * 31 + (e.catchupSource ? 2 : 1);
    }
    hash = hash * 31 + size_t(e.headerNames.size());
    for (const QString* name : e.headerNames)
        hash = hash * 31 + qHash(*name);
    hash = hash * 31 + qHash(quintptr(urlPrefix.data()));
    hash = hash * 31 + qHash(quintptr(logoPrefix.data()));

    Channel::TraitsPtr found;
    for (auto it = m_traits.constFind(hash); it != m_traits.cend() && it.key() == hash; ++it) {
        if (matches(**it)) {
            found = *it;
            break;
        }
    }
    if (!found) {
        if (m_traits.size() >= kTableLimit) m_traits.clear();
        checkTexts();
        found = newTraits(group, country, language, urlPrefix, logoPrefix);
        m_traits.insert(hash, found);
    }
    const size_t slot = m_nextRecentTraits;
    m_recentTraits[slot] = std::move(found);
    m_recentFingerprints[slot] = fingerprint;
    m_nextRecentTraits = (m_nextRecentTraits + 1) % m_recentTraits.size();
    return m_recentTraits[slot];
}

const Channel::PrefixPtr& ChannelBuilder::prefixOf(QByteArrayView text, QByteArrayView* rest)
{
    *rest = text;
    const void* found = text.isEmpty() ? nullptr : ::memrchr(text.data(), '/', size_t(text.size()));
    const qsizetype slash = found ? static_cast<const char*>(found) - text.data() : -1;
    if (slash + 1 < kShortestPrefix) return m_noPrefix;
    const QByteArrayView directory = text.first(slash + 1);
    // Runs of entries share their directories: the last one found is tried first.
    for (const Channel::PrefixPtr& recent : m_recentPrefixes) {
        if (recent && sameBytes(recent->bytes, directory)) {
            *rest = text.sliced(slash + 1);
            return recent;
        }
    }
    auto it = m_prefixes.find(QByteArray::fromRawData(directory.data(), directory.size()));
    if (it == m_prefixes.end()) {
        if (m_prefixes.size() >= kTableLimit) m_prefixes.clear();
        m_prefixes.insert(directory.toByteArray(), {}); // shared from its next use on
        return m_noPrefix;
    }
    if (!*it) {
        Channel::PrefixPtr prefix(new Channel::Prefix);
        prefix->bytes = it.key();
        *it = prefix;
    }
    *rest = text.sliced(slash + 1);
    const size_t slot = m_nextRecent;
    m_recentPrefixes[slot] = *it;
    m_nextRecent = (m_nextRecent + 1) % m_recentPrefixes.size();
    return m_recentPrefixes[slot];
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
                                  const std::optional<QString>& language, bool kindFromUrl)
{
    m_urlPrefix = prefixOf(url, &parts.urlTail);
    if (kindFromUrl) parts.kind = kindOfUrl(url, m_urlPrefix, parts.urlTail);
    if (logo) {
        QByteArrayView logoTail;
        m_logoPrefix = prefixOf(*logo, &logoTail);
        parts.logoTail = logoTail;
    } else {
        m_logoPrefix.reset();
    }
    parts.traits = traitsOf(group, country, language, m_urlPrefix, m_logoPrefix);
    if (parts.traits && !m_extras.onlyWhole) setOwnTexts(*parts.traits, parts);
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
    extrasOf(f.catchup, f.headers);
    return finish(parts, utf8(f.url, m_url), logo, f.group, f.country, f.language);
}

ChannelPtr ChannelBuilder::build(const Utf8Fields& f)
{
    Channel::Parts parts;
    parts.name = nameOf(f.name);
    parts.tvgId = f.tvgId;
    parts.tvgNameIsName = f.tvgNameIsName;
    if (!f.tvgNameIsName) parts.tvgName = f.tvgName;
    parts.number = f.number;
    extrasOf(f);
    return finish(parts, f.url, f.logo, f.group, f.country, f.language, true);
}

QStringView ChannelBuilder::nameOf(QByteArrayView bytes)
{
    // Names are nearly always short, ASCII or in a script of two- or three-byte characters:
    // decoded in one plain pass instead of through the decoder's checks and dispatch. Anything
    // else (four-byte characters, a malformed sequence) goes to the decoder, which alone decides
    // how damage is replaced.
    const size_t size = size_t(bytes.size());
    if (size > 512) return m_nameDecoder.decodeScratch(bytes);
    if (m_wideName.size() < size) m_wideName.resize(std::max<size_t>(size, 128));
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    char16_t* out = m_wideName.data();
    size_t i = 0;
#ifdef __SSE2__
    // Sixteen ASCII bytes at a time, up to the first block holding anything else.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(block)) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(block, zero));
    }
    if (i + 8 <= size) {
        const __m128i block = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
        if (!_mm_movemask_epi8(block)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(block, zero));
            i += 8;
        }
    }
#endif
    char16_t* o = out + i;
    while (i < size) {
        const uchar c = p[i];
        if (c < 0x80) {
            *o++ = c;
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF && i + 1 < size && (p[i + 1] & 0xC0) == 0x80) {
            *o++ = char16_t((c & 0x1F) << 6 | (p[i + 1] & 0x3F));
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF && i + 2 < size && (p[i + 1] & 0xC0) == 0x80 &&
                   (p[i + 2] & 0xC0) == 0x80 && (c != 0xE0 || p[i + 1] >= 0xA0) &&
                   (c != 0xED || p[i + 1] < 0xA0)) {
            // Overlong forms (E0 below A0) and surrogates (ED from A0 on) are malformed.
            *o++ = char16_t((c & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
            i += 3;
        } else {
            return m_nameDecoder.decodeScratch(bytes);
        }
    }
    return QStringView(out, qsizetype(o - out));
}

ContentKind ChannelBuilder::kindOfUrl(QByteArrayView url, const Channel::PrefixPtr& prefix, QByteArrayView tail)
{
    if (!prefix || !channelIsPlainFileName(tail)) return channelKindOfUtf8Url(url);
    // Runs of entries share their directory: its kind is worked out once, with a stand-in name.
    if (prefix != m_kindPrefix) {
        QVarLengthArray<char, 256> sample;
        sample.append(prefix->bytes.constData(), prefix->bytes.size());
        sample.append('x');
        m_kindOfPrefix = channelKindOfUtf8Url(QByteArrayView(sample.constData(), sample.size()));
        m_kindPrefix = prefix;
    }
    return m_kindOfPrefix;
}
