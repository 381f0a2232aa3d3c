#include "core/m3u/m3u_accumulator.h"

#include "core/util/same_bytes.h"

#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr qsizetype kInternLimit = 2000;

bool startsWith(QByteArrayView line, QByteArrayView prefix)
{
    return line.size() >= prefix.size() &&
           std::memcmp(line.data(), prefix.data(), size_t(prefix.size())) == 0;
}

// Lengths first: a name is never read past its end, and a name with more bytes (a NUL
// included) is never taken for the option.
bool equalsIgnoringAsciiCase(QByteArrayView text, QByteArrayView lower)
{
    if (text.size() != lower.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
        if (c != lower[i]) return false;
    }
    return true;
}

// An option name holds no control character at all.
bool isSafeOptionName(QByteArrayView name)
{
    // Without an early exit the loop runs on vectors: these texts are short and nearly always safe.
    bool unsafe = false;
    for (char c : name)
        unsafe |= uchar(c) < 0x20 || uchar(c) == 0x7F;
    return !unsafe;
}

// A header value may not carry line breaks or NUL: it would smuggle further headers into the
// stream request. Copies the value into `out` and tells whether it is safe and whether it is plain
// ASCII (and so well-formed UTF-8): all in one pass, sixteen bytes at a time, since every entry of
// some lists has a user agent of its own.
struct HeaderValueCheck {
    bool safe = true;
    bool ascii = true;
};

HeaderValueCheck copyHeaderValue(QByteArrayView value, QByteArray& out)
{
    const qsizetype size = value.size();
    // Runs of entries often hold values of one length (a user agent ending in a device number).
    if (out.size() != size) out.resize(size);
    const char* const p = value.data();
    char* const o = out.data();
#ifdef __SSE2__
    if (size >= 16) {
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i zero = _mm_setzero_si128();
        __m128i bad = zero;
        __m128i any = zero;
        auto step = [&](qsizetype at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + at), bytes);
            bad = _mm_or_si128(bad, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                                 _mm_cmpeq_epi8(bytes, zero)));
            any = _mm_or_si128(any, bytes);
        };
        qsizetype i = 0;
        for (; i + 16 <= size; i += 16)
            step(i);
        // The last bytes as one more block that overlaps the ones before: doing it twice changes nothing.
        if (i < size) step(size - 16);
        return {_mm_movemask_epi8(bad) == 0, _mm_movemask_epi8(any) == 0};
    }
#endif
    bool unsafe = false;
    bool high = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = p[i];
        o[i] = c;
        unsafe |= c == '\r' || c == '\n' || c == '\0';
        high |= uchar(c) >= 0x80;
    }
    return {!unsafe, !high};
}

// The first bytes of an option written the usual way, "name=" with nothing around the name, as
// words to compare with the line's first bytes: `letters` marks the bytes where case does not
// matter (bit 5 of a letter is its case). Names of 9 to 16 bytes with "=": two words that may
// overlap.
struct M3uOptionStart {
    quint64 head = 0;
    quint64 tail = 0;
    quint64 headLetters = 0;
    quint64 tailLetters = 0;
    qsizetype size = 0;
};

constexpr quint64 m3uOptionWord(std::string_view text, size_t from, bool letters)
{
    quint64 word = 0;
    for (size_t i = 0; i < 8; ++i) {
        const char c = text[from + i];
        const bool letter = c >= 'a' && c <= 'z';
        word |= quint64(letters ? (letter ? 0x20 : 0) : uchar(c)) << (8 * i);
    }
    return word;
}

constexpr M3uOptionStart m3uOptionStart(std::string_view lowerWithEquals)
{
    const size_t n = lowerWithEquals.size();
    return {m3uOptionWord(lowerWithEquals, 0, false), m3uOptionWord(lowerWithEquals, n - 8, false),
            m3uOptionWord(lowerWithEquals, 0, true), m3uOptionWord(lowerWithEquals, n - 8, true), qsizetype(n)};
}

constexpr M3uOptionStart kUserAgentOption = m3uOptionStart("http-user-agent=");
constexpr M3uOptionStart kRefererOption = m3uOptionStart("http-referrer=");

// A byte of the line ORed with 0x20 equals a lower-case letter only when it is that letter in
// either case; the other bytes are compared as they are.
bool startsWithOption(QByteArrayView rest, const M3uOptionStart& option)
{
    if (rest.size() < option.size) return false;
    const quint64 head = qFromLittleEndian<quint64>(rest.data());
    const quint64 tail = qFromLittleEndian<quint64>(rest.data() + option.size - 8);
    return ((head | option.headLetters) ^ option.head) == 0 && ((tail | option.tailLetters) ^ option.tail) == 0;
}

// 6 to 8 bytes of an attribute name as one word (byte i in bits 8i to 8i+7), bit 5 of every
// byte set. Fixed-size loads that may overlap: no copy of a variable length per name.
quint64 m3uNameWord(const char* bytes, qsizetype count)
{
    quint64 word;
    if (count == 8)
        word = qFromLittleEndian<quint64>(bytes);
    else
        word = quint64(qFromLittleEndian<quint32>(bytes)) |
               quint64(qFromLittleEndian<quint32>(bytes + count - 4)) << (8 * (count - 4));
    return word | (0x2020202020202020ull >> (8 * (8 - count)));
}

// The same words of a known lower-case name, made at compile time: its first 8 bytes (fewer
// when shorter) and, past 8 bytes, its last 8.
struct M3uNameKey {
    quint64 head = 0;
    quint64 rest = 0;
};

constexpr quint64 m3uLowerWord(std::string_view lower, size_t from, size_t count)
{
    quint64 word = 0;
    for (size_t i = 0; i < count; ++i)
        word |= quint64(uchar(lower[from + i]) | 0x20) << (8 * i);
    return word;
}

constexpr M3uNameKey m3uNameKey(std::string_view lower)
{
    const size_t n = lower.size();
    return {m3uLowerWord(lower, 0, n < 8 ? n : 8), n > 8 ? m3uLowerWord(lower, n - 8, 8) : 0};
}

constexpr M3uNameKey kM3uTvgId = m3uNameKey("tvg-id");
constexpr M3uNameKey kM3uCatchup = m3uNameKey("catchup");
constexpr M3uNameKey kM3uTvgName = m3uNameKey("tvg-name");
constexpr M3uNameKey kM3uTvgLogo = m3uNameKey("tvg-logo");
constexpr M3uNameKey kM3uTvgChno = m3uNameKey("tvg-chno");
constexpr M3uNameKey kM3uGroupTitle = m3uNameKey("group-title");
constexpr M3uNameKey kM3uTvgCountry = m3uNameKey("tvg-country");
constexpr M3uNameKey kM3uCatchupDays = m3uNameKey("catchup-days");
constexpr M3uNameKey kM3uTvgLanguage = m3uNameKey("tvg-language");
constexpr M3uNameKey kM3uChannelNumber = m3uNameKey("channel-number");
constexpr M3uNameKey kM3uCatchupSource = m3uNameKey("catchup-source");

// Puts `text` (null: none) in `slot` unless that very string is there already: the entries of
// a run share their group, country and language, and keeping the string in place changes no
// reference count.
void m3uHoldText(std::optional<QString>& slot, const QString* text)
{
    if (!text) {
        slot.reset();
        return;
    }
    if (slot && slot->constData() == text->constData() && slot->size() == text->size()) return;
    slot = *text;
}

// Copies into a buffer that keeps its capacity from entry to entry. Runs of entries often hold
// texts of one length (a user agent ending in a device number): no resizing call then.
// Inline: a list with a user agent per channel copies one per entry.
__attribute__((always_inline)) inline void copyInto(QByteArray& buffer, QByteArrayView bytes)
{
    if (buffer.size() != bytes.size()) buffer.resize(bytes.size());
    if (!bytes.isEmpty()) std::memcpy(buffer.data(), bytes.data(), size_t(bytes.size()));
}

// The same, with the zero bytes behind that a scan of the line reads past its end.
void copyPadded(QByteArray& buffer, QByteArrayView bytes)
{
    buffer.resize(bytes.size() + M3uExtInfScan::kPadding);
    if (!bytes.isEmpty()) std::memcpy(buffer.data(), bytes.data(), size_t(bytes.size()));
    std::memset(buffer.data() + bytes.size(), 0, size_t(M3uExtInfScan::kPadding));
}

} // namespace

M3uAccumulator::M3uAccumulator(std::optional<qint64> cap, Sink sink, std::unique_ptr<CategoryRefiner> refiner)
    : m_cap(cap), m_sink(std::move(sink)), m_refiner(std::move(refiner))
{
}

M3uAccumulator::~M3uAccumulator() = default;

void M3uAccumulator::Pending::reset()
{
    present = 0;
    title = Span{};
    hasGroup = false;
    userAgent.given = false;
    referer.given = false;
}

std::optional<M3uAccumulator::Attr> M3uAccumulator::attrOf(QByteArrayView name)
{
    // Names hold only ASCII letters, digits, "_", "." and "-" (see forEachAttribute): setting
    // bit 5 of every byte lowers the letters and turns no other name byte into a letter or "-".
    // A name of 6 to 14 bytes is compared as two 8-byte words that may overlap.
    const qsizetype size = name.size();
    if (size < 6 || size > 14) return std::nullopt;
    const quint64 head = m3uNameWord(name.data(), std::min<qsizetype>(size, 8));
    const quint64 rest = size > 8 ? m3uNameWord(name.data() + size - 8, 8) : 0;
    auto is = [&](M3uNameKey key) { return head == key.head && rest == key.rest; };
    switch (size) {
    case 6:
        if (is(kM3uTvgId)) return tvgId;
        break;
    case 7:
        if (is(kM3uCatchup)) return catchup;
        break;
    case 8:
        if (is(kM3uTvgName)) return tvgName;
        if (is(kM3uTvgLogo)) return tvgLogo;
        if (is(kM3uTvgChno)) return tvgChno;
        break;
    case 11:
        if (is(kM3uGroupTitle)) return groupTitle;
        if (is(kM3uTvgCountry)) return tvgCountry;
        break;
    case 12:
        if (is(kM3uCatchupDays)) return catchupDays;
        if (is(kM3uTvgLanguage)) return tvgLanguage;
        break;
    case 14:
        if (is(kM3uChannelNumber)) return channelNumber;
        if (is(kM3uCatchupSource)) return catchupSource;
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Inline into its one caller: lists with a user agent per channel have one such line per entry.
__attribute__((always_inline)) inline void M3uAccumulator::applyVlcOption(QByteArrayView rest)
{
    // The two options as providers write them are recognised by their first bytes; any other
    // line goes the general way, which gives the same for those two.
    bool userAgent = startsWithOption(rest, kUserAgentOption);
    bool referer = !userAgent && startsWithOption(rest, kRefererOption);
    QByteArrayView value;
    if (userAgent || referer) {
        value = M3uParser::trimmed(rest.sliced(userAgent ? kUserAgentOption.size : kRefererOption.size));
    } else {
        const qsizetype eq = M3uParser::findByte(rest.data(), 0, rest.size(), '=');
        if (eq < 0) return;
        const QByteArrayView name = M3uParser::trimmed(rest.first(eq));
        if (!isSafeOptionName(name)) return;
        userAgent = equalsIgnoringAsciiCase(name, "http-user-agent");
        referer = equalsIgnoringAsciiCase(name, "http-referrer");
        if (!userAgent && !referer) return;
        value = M3uParser::trimmed(rest.sliced(eq + 1));
    }
    if (value.isEmpty()) return;
    HeaderValue& kept = userAgent ? m_pending.userAgent : m_pending.referer;
    QByteArray& spare = kept.spare();
    const HeaderValueCheck check = copyHeaderValue(value, spare);
    if (!check.safe) return;
    // Kept well-formed, so that the builder need not check the value again.
    if (!check.ascii) {
        QByteArray& repaired = userAgent ? m_repairedUserAgent : m_repairedReferer;
        const QByteArrayView wellFormed = wellFormedUtf8Checked(spare, repaired);
        if (wellFormed.data() != spare.constData()) copyInto(spare, wellFormed);
    }
    kept.keepSpare();
}

void M3uAccumulator::addLine(QByteArrayView line)
{
    if (m_firstLine) {
        m_firstLine = false;
        if (startsWith(line, "\xEF\xBB\xBF")) line = line.sliced(3);
    }
    line = M3uParser::trimmed(line);
    if (line.isEmpty()) return;
    if (line[0] == '#') {
        // The prefixes exclude one another: the most frequent lines are tried first.
        if (startsWith(line, "#EXTINF:")) {
            applyExtInf(line.sliced(8));
        } else if (startsWith(line, "#EXTVLCOPT:")) {
            applyVlcOption(line.sliced(11));
        } else if (startsWith(line, "#EXTGRP:")) {
            copyInto(m_pending.group, M3uParser::trimmed(line.sliced(8)));
            m_pending.hasGroup = true;
        } else if (startsWith(line, "#EXTM3U")) {
            m_header = M3uParser::parseAttributes(line.sliced(7));
            ++m_headerLines;
        }
        return; // any other "#" line is a comment
    }
    addEntry(line);
}

void M3uAccumulator::applyExtInf(QByteArrayView rest)
{
    Pending& p = m_pending;
    copyPadded(p.extinf, rest);
    const QByteArrayView text = QByteArrayView(p.extinf).first(rest.size());
    p.present = 0;
    const qsizetype separator = m_scan.scan(
        text,
        [](QByteArrayView name) {
            const std::optional<Attr> attr = attrOf(name);
            return attr ? int(*attr) : -1;
        },
        [&](int attr, QByteArrayView value) {
            if (attr < 0) return;
            p.attrs[size_t(attr)] = Span{value.data() - text.data(), value.size()};
            p.present |= 1u << attr;
        });
    if (separator < 0) {
        p.title = Span{};
    } else {
        const QByteArrayView title = M3uParser::trimmed(text.sliced(separator + 1));
        p.title = Span{title.data() - text.data(), title.size()};
    }
}

void M3uAccumulator::addEntry(QByteArrayView url)
{
    if (m_cap && kept() >= *m_cap) {
        ++m_omitted;
        m_pending.reset();
        return;
    }
    ChannelPtr entry = buildEntry(url);
    m_pending.reset();
    if (m_sink) {
        ++m_streamed;
        m_sink(entry);
    } else {
        m_channels.append(std::move(entry));
    }
}

QByteArrayView M3uAccumulator::nonBlank(Attr attr) const
{
    return nonBlankInline(attr);
}

ChannelPtr M3uAccumulator::buildEntry(QByteArrayView urlBytes)
{
    // The texts go to the builder as UTF-8, as read: each is decoded at most once, the name
    // into the builder's own buffer. Stored UTF-8 must be well-formed (what decoding and
    // encoding again would give): a malformed text is repaired first.
    const Pending& p = m_pending;
    ChannelBuilder::Utf8Fields& f = m_fields;
    f.tvgId.reset();
    f.tvgName.reset();
    f.tvgNameIsName = false;
    f.logo.reset();
    f.number.reset();
    f.hasCatchupUtf8 = false;
    // clear() goes through the array's reallocation every time.
    while (!f.headersUtf8.isEmpty())
        f.headersUtf8.removeLast();
    // Header values are made well-formed as their lines are read; the catch-up template is
    // left to the builder, which settles most templates by comparing them with its record's.
    f.headerValuesWellFormed = true;
    f.catchupSourceWellFormed = false;
    f.url = wellFormedUtf8(urlBytes, m_repairedUrl);

    const QByteArrayView title = p.title.length > 0 ? p.view(p.title) : QByteArrayView();
    const QByteArrayView tvgNameBytes = nonBlank(tvgName);
    if (!title.isEmpty())
        f.name = title;
    else if (!tvgNameBytes.isEmpty())
        f.name = tvgNameBytes;
    else
        f.name = urlBytes;
    if (!tvgNameBytes.isEmpty()) {
        if (title.isEmpty() || sameBytes(title, tvgNameBytes)) {
            f.tvgNameIsName = true;
        } else {
            // Well-formed texts are equal exactly when their bytes are.
            f.tvgName = wellFormedUtf8(tvgNameBytes, m_repairedTvgName);
            f.tvgNameIsName = *f.tvgName == wellFormedUtf8(title, m_repairedTitle);
        }
    }
    if (const QByteArrayView id = nonBlank(tvgId); !id.isEmpty())
        f.tvgId = wellFormedUtf8(id, m_repairedTvgId);
    if (const QByteArrayView logo = nonBlank(tvgLogo); !logo.isEmpty())
        f.logo = wellFormedUtf8(logo, m_repairedLogo);

    QByteArrayView groupBytes = nonBlank(groupTitle);
    if (groupBytes.isEmpty() && p.hasGroup) groupBytes = p.group;
    const QString* group = groupBytes.isEmpty() ? nullptr : &groupText(groupBytes);
    if (m_refiner) {
        const std::optional<QString> given = group ? std::optional<QString>(*group) : std::nullopt;
        if (std::optional<QString> category =
                m_refiner->refine(given, m_decoder.decode(f.name), m_decoder.decode(urlBytes)))
            group = &groupText(*category);
    }
    m3uHoldText(f.group, group);

    const Span chno = p.attr(tvgChno);
    const Span number = chno.length >= 0 ? chno : p.attr(channelNumber);
    if (number.length >= 0) f.number = M3uParser::parseWholeNumber(p.view(number));

    const QByteArrayView catchupType = nonBlankInline(catchup);
    const QByteArrayView catchupFrom = nonBlankInline(catchupSource);
    std::optional<qint64> days;
    if (const Span daysSpan = p.attr(catchupDays); daysSpan.length >= 0)
        days = M3uParser::parseWholeNumber(p.view(daysSpan));
    if (!catchupType.isEmpty() || !catchupFrom.isEmpty() || days) {
        f.hasCatchupUtf8 = true;
        ChannelBuilder::Utf8Fields::CatchupUtf8& info = f.catchupUtf8;
        m3uHoldText(info.type, catchupType.isEmpty() ? nullptr : &catchupTypeText(catchupType));
        info.days = days;
        info.source.reset();
        if (!catchupFrom.isEmpty()) info.source = catchupFrom;
    }

    if (p.referer.given) f.headersUtf8.append({&m_refererKey, p.referer.value()});
    if (p.userAgent.given) f.headersUtf8.append({&m_userAgentKey, p.userAgent.value()});

    // Each held at once: the next lookup may empty what the last one gave.
    m3uHoldText(f.country, shared(nonBlank(tvgCountry), m_lastCountry));
    m3uHoldText(f.language, shared(nonBlank(tvgLanguage), m_lastLanguage));
    return m_builder.build(f);
}

const QString& M3uAccumulator::groupText(QByteArrayView bytes)
{
    if (m_lastGroup.matches(bytes)) return m_lastGroup.text;
    const QString& text = m_decoder.decodeScratch(bytes);
    auto it = m_groups.constFind(text);
    if (it == m_groups.cend()) it = m_groups.insert(QString(text.constData(), text.size()));
    copyInto(m_lastGroup.bytes, bytes);
    m_lastGroup.text = *it;
    return m_lastGroup.text;
}

const QString& M3uAccumulator::newCatchupTypeText(QByteArrayView bytes)
{
    m_lastCatchupType.text = m_catchupTypes.text(bytes);
    copyInto(m_lastCatchupType.bytes, bytes);
    return m_lastCatchupType.text;
}

const QString& M3uAccumulator::groupText(const QString& text)
{
    auto it = m_groups.constFind(text);
    if (it == m_groups.cend()) it = m_groups.insert(text);
    return *it;
}

const QString* M3uAccumulator::shared(QByteArrayView bytes, LastText& last)
{
    if (bytes.isEmpty()) return nullptr;
    if (last.matches(bytes)) return &last.text;
    if (m_interned.size() > kInternLimit) {
        m_interned.clear();
        m_lastCountry = {};
        m_lastLanguage = {};
    }
    const QString& text = m_decoder.decodeScratch(bytes);
    auto it = m_interned.constFind(text);
    if (it == m_interned.cend()) it = m_interned.insert(QString(text.constData(), text.size()));
    copyInto(last.bytes, bytes);
    last.text = *it;
    return &last.text;
}

QStringList M3uAccumulator::categoryOrder() const
{
    return m_refiner ? m_refiner->order() : QStringList();
}

PlaylistPtr M3uAccumulator::build() const
{
    return std::make_shared<Playlist>(m_channels, m_omitted, epgUrls(), m_header, categoryOrder());
}
