#include "core/m3u/m3u_accumulator.h"

#include <algorithm>
#include <cstring>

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
// stream request.
bool isSafeHeaderValue(QByteArrayView value)
{
    bool unsafe = false;
    for (char c : value)
        unsafe |= c == '\r' || c == '\n' || c == '\0';
    return !unsafe;
}

const QString& userAgentKey()
{
    static const QString key = QStringLiteral("User-Agent");
    return key;
}

const QString& refererKey()
{
    static const QString key = QStringLiteral("Referer");
    return key;
}

// Up to 8 bytes of an attribute name as one word, bit 5 of every byte set.
quint64 m3uNameWord(const char* bytes, qsizetype count)
{
    quint64 word = 0;
    std::memcpy(&word, bytes, size_t(count));
    return word | 0x2020202020202020ull;
}

// Copies into a buffer that keeps its capacity from entry to entry.
void copyInto(QByteArray& buffer, QByteArrayView bytes)
{
    buffer.resize(bytes.size());
    if (!bytes.isEmpty()) std::memcpy(buffer.data(), bytes.data(), size_t(bytes.size()));
}

} // namespace

M3uAccumulator::M3uAccumulator(std::optional<qint64> cap, Sink sink, std::unique_ptr<CategoryRefiner> refiner)
    : m_cap(cap), m_sink(std::move(sink)), m_refiner(std::move(refiner))
{
}

M3uAccumulator::~M3uAccumulator() = default;

void M3uAccumulator::Pending::reset()
{
    attrs.fill(Span{});
    title = Span{};
    hasGroup = false;
    hasUserAgent = false;
    hasReferer = false;
}

std::optional<M3uAccumulator::Attr> M3uAccumulator::attrOf(QByteArrayView name)
{
    // Names hold only ASCII letters, digits, "_", "." and "-" (see forEachAttribute): setting
    // bit 5 of every byte lowers the letters and turns no other name byte into a letter or "-".
    // A name of 6 to 14 bytes is compared as two 8-byte words that may overlap.
    const qsizetype size = name.size();
    if (size < 6 || size > 14) return std::nullopt;
    const qsizetype headSize = std::min<qsizetype>(size, 8);
    const quint64 head = m3uNameWord(name.data(), headSize);
    const quint64 rest = size > 8 ? m3uNameWord(name.data() + size - 8, 8) : 0;
    // `lower` has `size` bytes.
    auto is = [&](const char* lower) {
        return head == m3uNameWord(lower, headSize) && (size <= 8 || rest == m3uNameWord(lower + size - 8, 8));
    };
    switch (size) {
    case 6:
        if (is("tvg-id")) return tvgId;
        break;
    case 7:
        if (is("catchup")) return catchup;
        break;
    case 8:
        if (is("tvg-name")) return tvgName;
        if (is("tvg-logo")) return tvgLogo;
        if (is("tvg-chno")) return tvgChno;
        break;
    case 11:
        if (is("group-title")) return groupTitle;
        if (is("tvg-country")) return tvgCountry;
        break;
    case 12:
        if (is("catchup-days")) return catchupDays;
        if (is("tvg-language")) return tvgLanguage;
        break;
    case 14:
        if (is("channel-number")) return channelNumber;
        if (is("catchup-source")) return catchupSource;
        break;
    default:
        break;
    }
    return std::nullopt;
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
        if (startsWith(line, "#EXTM3U")) {
            m_header = M3uParser::parseAttributes(line.sliced(7));
        } else if (startsWith(line, "#EXTINF:")) {
            applyExtInf(line.sliced(8));
        } else if (startsWith(line, "#EXTGRP:")) {
            copyInto(m_pending.group, M3uParser::trimmed(line.sliced(8)));
            m_pending.hasGroup = true;
        } else if (startsWith(line, "#EXTVLCOPT:")) {
            applyVlcOption(line.sliced(11));
        }
        return; // any other "#" line is a comment
    }
    addEntry(line);
}

void M3uAccumulator::applyExtInf(QByteArrayView rest)
{
    Pending& p = m_pending;
    copyInto(p.extinf, rest);
    const QByteArrayView text(p.extinf);
    const qsizetype separator = M3uParser::titleSeparator(text);
    const QByteArrayView attributePart = separator < 0 ? text : text.first(separator);
    if (separator < 0) {
        p.title = Span{};
    } else {
        const QByteArrayView title = M3uParser::trimmed(text.sliced(separator + 1));
        p.title = Span{title.data() - text.data(), title.size()};
    }
    p.attrs.fill(Span{});
    const QByteArrayView attributes = attributePart.sliced(M3uParser::durationLength(attributePart));
    M3uParser::forEachAttribute(attributes, [&](QByteArrayView name, QByteArrayView value) {
        if (const auto attr = attrOf(name)) p.attrs[*attr] = Span{value.data() - text.data(), value.size()};
    });
}

void M3uAccumulator::applyVlcOption(QByteArrayView rest)
{
    const qsizetype eq = rest.indexOf('=');
    if (eq < 0) return;
    const QByteArrayView name = M3uParser::trimmed(rest.first(eq));
    const QByteArrayView value = M3uParser::trimmed(rest.sliced(eq + 1));
    if (value.isEmpty() || !isSafeOptionName(name) || !isSafeHeaderValue(value)) return;
    if (equalsIgnoringAsciiCase(name, "http-user-agent")) {
        copyInto(m_pending.userAgent, value);
        m_pending.hasUserAgent = true;
    } else if (equalsIgnoringAsciiCase(name, "http-referrer")) {
        copyInto(m_pending.referer, value);
        m_pending.hasReferer = true;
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
    const Span span = m_pending.attrs[attr];
    if (span.length < 0) return {};
    return M3uParser::trimmed(m_pending.view(span));
}

ChannelPtr M3uAccumulator::buildEntry(QByteArrayView urlBytes)
{
    // The texts go to the builder as UTF-8, as read: each is decoded at most once, the name
    // into the builder's own buffer. Stored UTF-8 must be well-formed (what decoding and
    // encoding again would give): a malformed text is repaired first.
    const Pending& p = m_pending;
    ChannelBuilder::Utf8Fields f;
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
        if (title.isEmpty() || title == tvgNameBytes) {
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
    std::optional<QString> group;
    if (!groupBytes.isEmpty()) group = groupText(groupBytes);
    if (m_refiner) {
        if (std::optional<QString> category =
                m_refiner->refine(group, m_decoder.decode(f.name), m_decoder.decode(urlBytes)))
            group = groupText(*category);
    }
    f.group = std::move(group);

    const Span chno = p.attrs[tvgChno];
    const Span number = chno.length >= 0 ? chno : p.attrs[channelNumber];
    if (number.length >= 0) f.number = M3uParser::parseWholeNumber(p.view(number));

    const QByteArrayView catchupType = nonBlank(catchup);
    const QByteArrayView catchupFrom = nonBlank(catchupSource);
    std::optional<qint64> days;
    if (p.attrs[catchupDays].length >= 0) days = M3uParser::parseWholeNumber(p.view(p.attrs[catchupDays]));
    if (!catchupType.isEmpty() || !catchupFrom.isEmpty() || days) {
        ChannelBuilder::Utf8Fields::CatchupUtf8& info = f.catchupUtf8.emplace();
        if (!catchupType.isEmpty()) info.type = catchupTypeText(catchupType);
        info.days = days;
        if (!catchupFrom.isEmpty()) info.source = catchupFrom;
    }

    if (p.hasReferer) f.headersUtf8.append({refererKey(), p.referer});
    if (p.hasUserAgent) f.headersUtf8.append({userAgentKey(), p.userAgent});

    f.country = shared(nonBlank(tvgCountry), m_lastCountry);
    f.language = shared(nonBlank(tvgLanguage), m_lastLanguage);
    return m_builder.build(f);
}

QString M3uAccumulator::groupText(QByteArrayView bytes)
{
    if (m_lastGroup.matches(bytes)) return m_lastGroup.text;
    const QString& text = m_decoder.decodeScratch(bytes);
    auto it = m_groups.constFind(text);
    if (it == m_groups.cend()) it = m_groups.insert(QString(text.constData(), text.size()));
    copyInto(m_lastGroup.bytes, bytes);
    m_lastGroup.text = *it;
    return *it;
}

QString M3uAccumulator::catchupTypeText(QByteArrayView bytes)
{
    if (!m_lastCatchupType.matches(bytes)) {
        m_lastCatchupType.text = m_catchupTypes.text(bytes);
        copyInto(m_lastCatchupType.bytes, bytes);
    }
    return m_lastCatchupType.text;
}

QString M3uAccumulator::groupText(const QString& text)
{
    if (auto it = m_groups.constFind(text); it != m_groups.cend()) return *it;
    m_groups.insert(text);
    return text;
}

std::optional<QString> M3uAccumulator::shared(QByteArrayView bytes, LastText& last)
{
    if (bytes.isEmpty()) return std::nullopt;
    if (last.matches(bytes)) return last.text;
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
    return *it;
}

QStringList M3uAccumulator::categoryOrder() const
{
    return m_refiner ? m_refiner->order() : QStringList();
}

PlaylistPtr M3uAccumulator::build() const
{
    return std::make_shared<Playlist>(m_channels, m_omitted, epgUrls(), m_header, categoryOrder());
}
