#include "core/organize/profile_cache_json.h"

#include "core/epg/json_stream_reader.h"
#include "core/epg/json_text_writer.h"
#include "core/util/utf8_decoder.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace od = simdjson::ondemand;

// Below this many channels a share of the fingerprint is not worth a thread.
constexpr qsizetype kFingerprintChannelsPerThread = 65536;

// Both hashes are kept modulo 2^30, which wrapping 32-bit arithmetic keeps too: the text is
// the same whether each step is masked or only the end. Four units at a time, so a step does
// not wait for the one before it.
class ProfileFingerprint {
public:
    void feed(QStringView text)
    {
        steps(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
        step(u'|');
    }
    void feed(const std::optional<QString>& text) { feed(text ? QStringView(*text) : QStringView()); }
    // A stored UTF-8 text fed as the text the entry gives for it: ASCII byte by byte, anything
    // else decoded as the entry decodes it.
    void feed(const Channel::Utf8& text)
    {
        if (!isAsciiBytes(text.head) || !isAsciiBytes(text.rest)) {
            QByteArray joined;
            joined.reserve(text.size());
            joined.append(text.head).append(text.rest);
            feed(QStringView(decodeUtf8(joined)));
            return;
        }
        steps(reinterpret_cast<const quint8*>(text.head.data()), size_t(text.head.size()));
        steps(reinterpret_cast<const quint8*>(text.rest.data()), size_t(text.rest.size()));
        step(u'|');
    }
    void feed(const std::optional<Channel::Utf8>& text)
    {
        if (text)
            feed(*text);
        else
            step(u'|');
    }

    QString text(qsizetype count) const
    {
        return QString::number(count) + u':' + QString::number(m_h1 & mask, 16) +
               QString::number(m_h2 & mask, 16) + QStringLiteral(":2");
    }

    // A fingerprint starting from nothing, fed what came after this one's texts: both as if
    // this one had been fed the whole (the hashes are polynomials in the units fed).
    static ProfileFingerprint part()
    {
        ProfileFingerprint empty;
        empty.m_h1 = empty.m_h2 = 0;
        return empty;
    }
    ChannelsFingerprintPart asPart() const { return {m_h1, m_h2, m_units}; }
    static ProfileFingerprint ofPart(const ChannelsFingerprintPart& part)
    {
        ProfileFingerprint made;
        made.m_h1 = part.h1;
        made.m_h2 = part.h2;
        made.m_units = part.units;
        return made;
    }

    void append(const ProfileFingerprint& later)
    {
        m_h1 = m_h1 * power(a1, later.m_units) + later.m_h1;
        m_h2 = m_h2 * power(b1, later.m_units) + later.m_h2;
        m_units += later.m_units;
    }

private:
    static quint32 power(quint32 base, quint64 exponent)
    {
        quint32 result = 1;
        for (; exponent; exponent >>= 1, base *= base)
            if (exponent & 1) result *= base;
        return result;
    }

    static constexpr quint32 mask = (1u << 30) - 1;
    static constexpr quint32 a1 = 31, a2 = a1 * a1, a3 = a2 * a1, a4 = a3 * a1;
    static constexpr quint32 b1 = 131, b2 = b1 * b1, b3 = b2 * b1, b4 = b3 * b1;

    void step(char16_t c)
    {
        m_h1 = m_h1 * a1 + c;
        m_h2 = m_h2 * b1 + c;
        ++m_units;
    }
    template <class Unit> void steps(const Unit* units, size_t count)
    {
        quint32 h1 = m_h1;
        quint32 h2 = m_h2;
        size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            const quint32 c0 = units[i], c1 = units[i + 1], c2 = units[i + 2], c3 = units[i + 3];
            h1 = h1 * a4 + (c0 * a3 + c1 * a2 + c2 * a1 + c3);
            h2 = h2 * b4 + (c0 * b3 + c1 * b2 + c2 * b1 + c3);
        }
        for (; i < count; ++i) {
            h1 = h1 * a1 + quint32(units[i]);
            h2 = h2 * b1 + quint32(units[i]);
        }
        m_h1 = h1;
        m_h2 = h2;
        m_units += count;
    }

    quint32 m_h1 = 7;
    quint32 m_h2 = 13;
    quint64 m_units = 0; // how many units were fed
};

void profileJsonCode(JsonTextWriter& out, QLatin1StringView code)
{
    if (code.isEmpty()) {
        out.null();
        return;
    }
    out.string(std::string_view(code.data(), size_t(code.size())));
}

// A whole number of the list form (doubles holding one are accepted, as the tree reader does).
bool profileJsonInteger(od::value value, qint64& out)
{
    od::number_type kind;
    if (value.get_number_type().get(kind)) return false;
    if (kind == od::number_type::signed_integer) {
        int64_t number = 0;
        if (value.get_int64().get(number)) return false;
        out = number;
        return true;
    }
    double number = 0;
    if (kind != od::number_type::floating_point_number || value.get_double().get(number)) return false;
    if (std::trunc(number) != number || std::abs(number) > 9007199254740992.0) return false;
    out = qint64(number);
    return true;
}

template <class E> bool profileJsonEnum(od::value value, E& out)
{
    qint64 index = 0;
    if (!profileJsonInteger(value, index)) return false;
    const std::optional<E> named = channelEnumAt<E>(index);
    if (!named) return false;
    out = *named;
    return true;
}

// A text or null; `present` tells which.
bool profileJsonOptionalText(od::value value, std::string_view& out, bool& present)
{
    bool isNull = false;
    if (value.is_null().get(isNull)) return false; // a broken literal such as "nul"
    if (isNull) {
        present = false;
        return true;
    }
    present = true;
    return !value.get_string().get(out);
}

// Region texts read so far and their numbers: a list has a few dozen.
class ProfileJsonRegions {
public:
    quint16 indexOf(std::string_view utf8)
    {
        for (const auto& [text, index] : m_known)
            if (text == utf8) return index;
        const quint16 index =
            ChannelProfile::regionIndex(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        m_known.emplace_back(std::string(utf8), index);
        return index;
    }

private:
    std::vector<std::pair<std::string, quint16>> m_known;
};

// One profile of the list form: nine items, more are ignored.
bool profileJsonRead(od::array list, ChannelProfileList& into, ProfileJsonRegions& regions)
{
    ChannelProfileList::StoredParts parts{};
    std::string_view texts[5]; // clean name, grouping key, language, country, region
    bool present[5] = {true, true, false, false, false};
    qint64 flags = 0;
    int item = 0;
    for (auto element : list) {
        od::value value;
        if (element.get(value)) return false;
        bool ok = true;
        switch (item) {
        case 0:
            ok = profileJsonEnum(value, parts.genre);
            break;
        case 1:
            ok = profileJsonEnum(value, parts.quality);
            break;
        case 2:
            ok = profileJsonEnum(value, parts.type);
            break;
        case 3:
        case 4:
            ok = !value.get_string().get(texts[item - 3]);
            break;
        case 5:
        case 6:
        case 7:
            ok = profileJsonOptionalText(value, texts[item - 3], present[item - 3]);
            break;
        case 8:
            ok = profileJsonInteger(value, flags);
            break;
        default:
            break;
        }
        if (!ok) return false;
        ++item;
    }
    if (item < 9) return false;
    if ((present[2] && texts[2].empty()) || (present[3] && texts[3].empty())) return false;
    const auto bytes = [](std::string_view utf8) { return QByteArrayView(utf8.data(), qsizetype(utf8.size())); };
    parts.cleanName = bytes(texts[0]);
    parts.groupKey = bytes(texts[1]);
    // Codes are two ASCII letters; anything else is refused by the list.
    if (present[2]) parts.language = QLatin1StringView(texts[2].data(), qsizetype(texts[2].size()));
    if (present[3]) parts.country = QLatin1StringView(texts[3].data(), qsizetype(texts[3].size()));
    parts.adult = flags & 1;
    parts.backup = flags & 2;
    try {
        if (present[4]) parts.region = regions.indexOf(texts[4]);
        into.appendStored(parts);
    } catch (const ChannelProfileError&) {
        return false;
    }
    return true;
}


// The whole text as one document: for content whose layout is not the one written here.
std::optional<ChannelProfileList> profilesFromWholeJson(QByteArrayView json, const QList<ChannelPtr>& channels,
                                                        const QString& channelsFingerprint)
{
    const simdjson::padded_string padded(json.data(), size_t(json.size()));
    od::parser parser;
    od::document document;
    od::object root;
    if (parser.iterate(padded).get(document) || document.get_object().get(root)) return std::nullopt;
    int64_t version = 0;
    if (root.find_field_unordered("v").get_int64().get(version) || version != 1) return std::nullopt;
    std::string_view fingerprint;
    if (root.find_field_unordered("fp").get_string().get(fingerprint)) return std::nullopt;
    // A file of another list is left before its profiles are read.
    if (QString::fromUtf8(fingerprint.data(), qsizetype(fingerprint.size())) != channelsFingerprint)
        return std::nullopt;
    od::array list;
    if (root.find_field_unordered("p").get_array().get(list)) return std::nullopt;
    ChannelProfileList profiles;
    profiles.reserve(channels.size());
    ProfileJsonRegions regions;
    for (auto element : list) {
        od::array item;
        if (profiles.size() == channels.size() || element.get_array().get(item) ||
            !profileJsonRead(item, profiles, regions))
            return std::nullopt;
    }
    if (profiles.size() != channels.size()) return std::nullopt;
    profiles.squeeze();
    return profiles;
}

// The content as it arrives, a window at a time. Reading a big list whole would touch its text,
// a copy of it and the parser's index of every token (tens of MB of fresh pages); a window and
// one reused parser touch a few MB however long the list is.
class ProfileJsonWindow {
public:
    static constexpr size_t windowBytes = size_t(1) << 20;
    // One profile is a few dozen bytes; a longer element is not one this program wrote.
    static constexpr size_t maxWindowBytes = size_t(16) << 20;

    explicit ProfileJsonWindow(JsonByteSource& source) : m_source(source) {}

    std::string_view unread() const { return std::string_view(m_buffer).substr(m_pos); }
    void consume(size_t count) { m_pos += count; }

    // Adds the next bytes after the unread ones; false at the end of the content.
    bool more(size_t limit = maxWindowBytes)
    {
        if (m_ended) return false;
        m_buffer.erase(0, m_pos);
        m_pos = 0;
        const size_t room = std::max(m_source.minimumRoom(), windowBytes);
        if (m_buffer.size() + room > limit) return false;
        const size_t used = m_buffer.size();
        m_buffer.resize(used + room);
        const size_t got = m_source.read(m_buffer.data() + used, room);
        m_buffer.resize(used + got);
        m_ended = got == 0;
        return !m_ended;
    }

    // The unread bytes and all that follows them.
    std::string rest()
    {
        while (more(std::numeric_limits<size_t>::max())) {
        }
        return std::string(unread());
    }

private:
    JsonByteSource& m_source;
    std::string m_buffer;
    size_t m_pos = 0;
    bool m_ended = false;
};

bool profileJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// `{"v":1,"fp":"<fingerprint>","p":[` exactly as written here, consumed; the fingerprint's text
// stays valid until the window moves. False for any other beginning (nothing consumed).
bool profileJsonHeader(ProfileJsonWindow& window, std::string_view& fingerprint)
{
    constexpr std::string_view head = R"({"v":1,"fp":")";
    constexpr std::string_view list = R"(,"p":[)";
    constexpr size_t longestHeader = 256;
    while (window.unread().size() < longestHeader && window.more()) {
    }
    const std::string_view text = window.unread();
    if (!text.starts_with(head)) return false;
    const size_t close = text.find('"', head.size());
    if (close == std::string_view::npos) return false;
    const std::string_view value = text.substr(head.size(), close - head.size());
    if (value.find('\\') != std::string_view::npos || !text.substr(close + 1).starts_with(list)) return false;
    fingerprint = value;
    window.consume(close + 1 + list.size());
    return true;
}

// Where the element beginning at `from` (an array) ends, one past its bracket; npos when the
// window holds only part of it.
size_t profileJsonElementEnd(std::string_view text, size_t from)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) return i + 1;
        }
    }
    return std::string_view::npos;
}

// The profile list after its opening bracket, through the end of the content: the complete
// elements in the window are read as one batch by a parser kept for the whole list.
std::optional<ChannelProfileList> profileJsonList(ProfileJsonWindow& window, qsizetype count, qsizetype reserve)
{
    ChannelProfileList profiles;
    profiles.reserve(reserve);
    ProfileJsonRegions regions;
    od::parser parser;
    std::string batch;
    bool expectElement = true; // after "[" or ","; otherwise after an element
    bool first = true;
    bool closed = false;
    while (!closed) {
        const std::string_view text = window.unread();
        size_t at = 0;
        size_t batchFrom = std::string_view::npos;
        size_t batchTo = 0;
        bool expectAtBatchEnd = expectElement;
        for (;;) {
            while (at < text.size() && profileJsonSpace(text[at]))
                ++at;
            if (at == text.size()) break;
            if (!expectElement) {
                if (text[at] == ']') {
                    closed = true;
                    ++at;
                    break;
                }
                if (text[at] != ',') return std::nullopt;
                ++at;
                expectElement = true;
                continue;
            }
            if (first && text[at] == ']') {
                closed = true;
                ++at;
                break;
            }
            if (text[at] != '[') return std::nullopt;
            const size_t end = profileJsonElementEnd(text, at);
            if (end == std::string_view::npos) break;
            if (batchFrom == std::string_view::npos) batchFrom = at;
            batchTo = end;
            at = end;
            first = false;
            expectElement = false;
            expectAtBatchEnd = false;
        }
        if (batchFrom != std::string_view::npos) {
            batch.reserve(batchTo - batchFrom + 2 + simdjson::SIMDJSON_PADDING);
            batch.assign(1, '[');
            batch.append(text.substr(batchFrom, batchTo - batchFrom));
            batch.push_back(']');
            od::document document;
            od::array list;
            if (parser.iterate(simdjson::padded_string_view(batch.data(), batch.size(), batch.capacity()))
                    .get(document) ||
                document.get_array().get(list))
                return std::nullopt;
            for (auto element : list) {
                od::array item;
                if (profiles.size() == count || element.get_array().get(item) ||
                    !profileJsonRead(item, profiles, regions))
                    return std::nullopt;
            }
        }
        if (closed) {
            window.consume(at);
            break;
        }
        // Bytes after the last whole element (a separator, part of the next one) are read again
        // with the next piece.
        window.consume(batchFrom == std::string_view::npos ? 0 : batchTo);
        expectElement = expectAtBatchEnd;
        if (!window.more()) return std::nullopt;
    }
    if (profiles.size() != count) return std::nullopt;
    // The object's end, then nothing but white space up to the end of the content (so every
    // compressed member is read and checked).
    bool objectClosed = false;
    do {
        for (const char c : window.unread()) {
            if (profileJsonSpace(c)) continue;
            if (c != '}' || objectClosed) return std::nullopt;
            objectClosed = true;
        }
        window.consume(window.unread().size());
    } while (window.more());
    if (!objectClosed) return std::nullopt;
    return profiles;
}

} // namespace

namespace {

void feedFingerprint(ProfileFingerprint& fingerprint, const ChannelPtr* channels, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        const Channel& channel = *channels[i];
        fingerprint.feed(channel.urlUtf8());
        fingerprint.feed(channel.nameView());
        fingerprint.feed(channel.group());
        fingerprint.feed(channel.tvgIdUtf8());
        fingerprint.feed(channel.country());
        fingerprint.feed(channel.language());
    }
}

} // namespace

ChannelsFingerprintPart fingerprintPart(const QList<ChannelPtr>& run)
{
    ProfileFingerprint part = ProfileFingerprint::part();
    feedFingerprint(part, run.constData(), run.size());
    return part.asPart();
}

QString fingerprintOfParts(const std::vector<ChannelsFingerprintPart>& parts, qsizetype count)
{
    ProfileFingerprint fingerprint;
    for (const ChannelsFingerprintPart& part : parts)
        fingerprint.append(ProfileFingerprint::ofPart(part));
    return fingerprint.text(count);
}

QString fingerprintChannels(const QList<ChannelPtr>& channels)
{
    // A big list is fed in parts on a few threads, then the parts are put together in order.
    const qsizetype count = channels.size();
    const qsizetype parts = std::clamp<qsizetype>(count / kFingerprintChannelsPerThread, 1,
                                                  qsizetype(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
    ProfileFingerprint fingerprint;
    if (parts == 1) {
        feedFingerprint(fingerprint, channels.constData(), count);
        return fingerprint.text(count);
    }
    std::vector<ProfileFingerprint> later(size_t(parts - 1), ProfileFingerprint::part());
    std::vector<std::exception_ptr> failures(size_t(parts - 1));
    {
        std::vector<std::jthread> helpers;
        for (qsizetype part = 1; part < parts; ++part)
            helpers.emplace_back([&, part] {
                try {
                    const qsizetype from = count * part / parts;
                    feedFingerprint(later[size_t(part - 1)], channels.constData() + from,
                                    count * (part + 1) / parts - from);
                } catch (...) {
                    failures[size_t(part - 1)] = std::current_exception();
                }
            });
        feedFingerprint(fingerprint, channels.constData(), count / parts);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    for (const ProfileFingerprint& part : later)
        fingerprint.append(part);
    return fingerprint.text(count);
}

void writeProfilesJson(ByteSink& sink, const QList<ChannelPtr>& channels, const ChannelProfileList& profiles)
{
    JsonTextWriter out(sink);
    out.raw("{\"v\":1,\"fp\":");
    out.string(QStringView(fingerprintChannels(channels)));
    out.raw(",\"p\":[");
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        const ChannelProfileList::Facts facts = profiles.facts(i);
        out.raw(i == 0 ? "[" : ",[");
        out.integer(indexOf(facts.genre));
        out.raw(',');
        out.integer(indexOf(facts.quality));
        out.raw(',');
        out.integer(indexOf(facts.type));
        out.raw(',');
        out.string(profiles.cleanName(i));
        out.raw(',');
        out.string(profiles.groupKey(i));
        out.raw(',');
        profileJsonCode(out, facts.language);
        out.raw(',');
        profileJsonCode(out, facts.country);
        out.raw(',');
        if (facts.region == 0) {
            out.null();
        } else {
            out.string(*profiles.at(i).regionView());
        }
        out.raw(',');
        out.integer((facts.adult ? 1 : 0) | (facts.backup ? 2 : 0));
        out.raw(']');
    }
    out.raw("]}");
}

QByteArray profilesToJson(const QList<ChannelPtr>& channels, const ChannelProfileList& profiles)
{
    ByteArraySink sink;
    writeProfilesJson(sink, channels, profiles);
    return sink.bytes();
}

std::optional<ChannelProfileList> profilesFromJson(QByteArrayView json, const QList<ChannelPtr>& channels)
{
    return profilesFromJson(json, channels, fingerprintChannels(channels));
}

std::optional<ChannelProfileList> profilesFromJson(QByteArrayView json, const QList<ChannelPtr>& channels,
                                                   const QString& channelsFingerprint)
{
    JsonMemorySource source(std::string_view(json.data(), size_t(json.size())));
    return readProfilesJson(source, channels, [&channelsFingerprint] { return channelsFingerprint; });
}

std::optional<ChannelProfileList> readProfilesJson(JsonByteSource& source, const QList<ChannelPtr>& channels,
                                                   const std::function<QString()>& channelsFingerprint)
{
    ProfileJsonWindow window(source);
    std::string_view fingerprint;
    if (!profileJsonHeader(window, fingerprint)) {
        // Not the layout this program writes (members in another order, white space): the whole
        // text is read as one document.
        const std::string whole = window.rest();
        return profilesFromWholeJson(QByteArrayView(whole.data(), qsizetype(whole.size())), channels,
                                     channelsFingerprint());
    }
    // The fingerprint begins with the list's length: a file of a longer or shorter list is left
    // at once; any other is compared once the profiles are read, as the caller may still be
    // working the channels' fingerprint out.
    const std::string fileFingerprint(fingerprint);
    if (!fileFingerprint.starts_with(std::to_string(channels.size()) + ':')) return std::nullopt;
    std::optional<ChannelProfileList> profiles = profileJsonList(window, channels.size(), channels.size());
    if (!profiles) return std::nullopt;
    if (QString::fromUtf8(fileFingerprint.data(), qsizetype(fileFingerprint.size())) != channelsFingerprint())
        return std::nullopt;
    profiles->squeeze();
    return profiles;
}

std::optional<StoredProfiles> readStoredProfilesJson(JsonByteSource& source)
{
    ProfileJsonWindow window(source);
    std::string_view header;
    if (!profileJsonHeader(window, header)) return std::nullopt;
    StoredProfiles stored;
    stored.fingerprint = QString::fromUtf8(header.data(), qsizetype(header.size()));
    // The length the fingerprint begins with is the file's word: it bounds the list, but only
    // what a usual list needs is reserved before the profiles are there.
    constexpr qsizetype mostReserved = qsizetype(1) << 18;
    const qsizetype colon = stored.fingerprint.indexOf(u':');
    bool number = false;
    const qlonglong count = stored.fingerprint.first(std::max<qsizetype>(colon, 0)).toLongLong(&number);
    if (colon <= 0 || !number || count < 0 || count > std::numeric_limits<int>::max()) return std::nullopt;
    std::optional<ChannelProfileList> profiles =
        profileJsonList(window, qsizetype(count), std::min(qsizetype(count), mostReserved));
    if (!profiles) return std::nullopt;
    profiles->squeeze();
    stored.profiles = std::move(*profiles);
    return stored;
}

std::optional<ChannelProfileList> takeProfilesFor(StoredProfiles& stored, const QList<ChannelPtr>& channels)
{
    if (stored.profiles.size() != channels.size()) return std::nullopt;
    return takeProfilesFor(stored, channels.size(), fingerprintChannels(channels));
}

std::optional<ChannelProfileList> takeProfilesFor(StoredProfiles& stored, qsizetype count,
                                                  const QString& channelsFingerprint)
{
    if (stored.profiles.size() != count || stored.fingerprint != channelsFingerprint) return std::nullopt;
    return std::move(stored.profiles);
}
