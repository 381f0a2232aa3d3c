#include "core/organize/profile_cache_json.h"

#include "core/epg/json_text_writer.h"
#include "core/util/utf8_decoder.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace od = simdjson::ondemand;

class ProfileFingerprint {
public:
    void feed(QStringView text)
    {
        for (const QChar c : text)
            step(c.unicode());
        step(u'|');
    }
    void feed(const std::optional<QString>& text) { feed(text ? QStringView(*text) : QStringView()); }
    // A stored UTF-8 text fed as the text the entry gives for it: ASCII byte by byte, anything
    // else decoded as the entry decodes it.
    void feed(const Channel::Utf8& text)
    {
        const auto ascii = [](QByteArrayView bytes) {
            return std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; });
        };
        if (!ascii(text.head) || !ascii(text.rest)) {
            QByteArray joined;
            joined.reserve(text.size());
            joined.append(text.head).append(text.rest);
            feed(QStringView(decodeUtf8(joined)));
            return;
        }
        for (const char c : text.head)
            step(char16_t(c));
        for (const char c : text.rest)
            step(char16_t(c));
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
        return QString::number(count) + u':' + QString::number(m_h1, 16) + QString::number(m_h2, 16) +
               QStringLiteral(":2");
    }

private:
    static constexpr quint32 mask = (1u << 30) - 1;
    void step(char16_t c)
    {
        m_h1 = quint32((quint64(m_h1) * 31 + c) & mask);
        m_h2 = quint32((quint64(m_h2) * 131 + c) & mask);
    }

    quint32 m_h1 = 7;
    quint32 m_h2 = 13;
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
    if (value.is_null()) {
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

} // namespace

QString fingerprintChannels(const QList<ChannelPtr>& channels)
{
    ProfileFingerprint fingerprint;
    for (const ChannelPtr& channel : channels) {
        fingerprint.feed(channel->urlUtf8());
        fingerprint.feed(channel->nameView());
        fingerprint.feed(channel->group());
        fingerprint.feed(channel->tvgIdUtf8());
        fingerprint.feed(channel->country());
        fingerprint.feed(channel->language());
    }
    return fingerprint.text(channels.size());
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
