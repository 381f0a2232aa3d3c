/*
 * Tests how classifier profiles are written to JSON and read back for the channel list they belong
 * to. The text is an object with a version "v", a fingerprint "fp" of the list and one array per
 * channel in "p"; profiles come back when version, fingerprint and count fit the list. The
 * fingerprint is checked against a plain one-pass calculation for small, non-ASCII and large
 * lists. Reading is tried on whole text, on bytes arriving in pieces, and on text read before the
 * list is known, where takeProfilesFor makes the match afterwards.
 */
#include <gtest/gtest.h>

#include "core/epg/json_stream_reader.h"
#include "core/models/channel_builder.h"
#include "core/organize/channel_classifier.h"
#include "core/organize/profile_cache_json.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

ChannelFields profileCacheFields()
{
    ChannelFields fields;
    fields.name = QStringLiteral("ES: Canal Uno HD");
    fields.url = QStringLiteral("http://panel.test/live/u/p/1.ts");
    fields.group = QStringLiteral("ES | NEWS");
    fields.tvgId = QStringLiteral("canaluno.es");
    fields.country = QStringLiteral("ES");
    fields.language = QStringLiteral("es");
    return fields;
}

QList<ChannelPtr> profileCacheChannels()
{
    const char* names[] = {"MX: ESPN 2 FHD", "ESPN 2 [Backup]", "XXX Night", "Telemundo Este", "Radio Hits"};
    QList<ChannelPtr> channels;
    // Each channel has its own address. The first two keep a country and a language and the other
    // three have neither, so both given and absent values go through the cache.
    for (int i = 0; i < 5; ++i) {
        ChannelFields fields = profileCacheFields();
        fields.name = QString::fromUtf8(names[i]);
        fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(i);
        if (i >= 2) fields.country.reset();
        if (i >= 2) fields.language.reset();
        channels.append(Channel::create(fields));
    }
    return channels;
}

} // namespace

TEST(ProfileCacheJson, FingerprintChangesWithEveryFieldTheClassifierReads)
{
    // With no channels both hashes keep their start values, 7 and 13, written in hexadecimal as
    // "7" and "d" between the count 0 and the ending 2.
    EXPECT_EQ(fingerprintChannels({}), QStringLiteral("0:7d:2"));
    const QString base = fingerprintChannels({Channel::create(profileCacheFields())});
    EXPECT_TRUE(base.startsWith(QStringLiteral("1:")));
    EXPECT_TRUE(base.endsWith(QStringLiteral(":2")));

    const std::pair<const char*, std::function<void(ChannelFields&)>> changes[] = {
        {"url", [](ChannelFields& f) { f.url += u'x'; }},
        {"name", [](ChannelFields& f) { f.name[0] = u'F'; }},
        {"group", [](ChannelFields& f) { f.group = QStringLiteral("ES | NEWZ"); }},
        {"tvg-id", [](ChannelFields& f) { f.tvgId = QStringLiteral("canaluno.mx"); }},
        {"country", [](ChannelFields& f) { f.country = QStringLiteral("MX"); }},
        {"language", [](ChannelFields& f) { f.language = QStringLiteral("en"); }},
        {"group given", [](ChannelFields& f) { f.group.reset(); }},
    };
    for (const auto& [what, change] : changes) {
        ChannelFields fields = profileCacheFields();
        change(fields);
        EXPECT_NE(fingerprintChannels({Channel::create(fields)}), base) << what;
    }

    // An absent text and an empty one feed the hash nothing but their separator, so the two lists
    // share a fingerprint.
    ChannelFields absent = profileCacheFields();
    absent.group.reset();
    absent.tvgId.reset();
    ChannelFields empty = absent;
    empty.group = QString();
    empty.tvgId = QString();
    EXPECT_EQ(fingerprintChannels({Channel::create(absent)}), fingerprintChannels({Channel::create(empty)}));
}

TEST(ProfileCacheJson, ProfilesComeBackForTheSameList)
{
    const QList<ChannelPtr> channels = profileCacheChannels();
    const ChannelProfileList profiles = classifyChannels(channels);
    const QByteArray json = profilesToJson(channels, profiles);
    // The count in front of the fingerprint is the list's length, here 5. Later tests edit this
    // prefix by text replacement and depend on its exact layout.
    EXPECT_TRUE(json.startsWith("{\"v\":1,\"fp\":\"5:")) << json.constData();
    const std::optional<ChannelProfileList> back = profilesFromJson(json, channels);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, profiles);
    // An empty list is still a readable result: the optional holds a list with no profiles.
    EXPECT_TRUE(profilesFromJson(profilesToJson({}, {}), {}));
}

TEST(ProfileCacheJson, ContentOfAnotherVersionListOrLengthIsIgnored)
{
    const QList<ChannelPtr> channels = profileCacheChannels();
    const QByteArray json = profilesToJson(channels, classifyChannels(channels));
    // A profile is an array of nine items. The malformed variants below each change one thing in
    // this text, and the last read shows that the text itself is accepted, so a refusal comes from
    // that change.
    const QByteArray profile = R"([0,1,0,"ESPN","espn","es","MX",null,0])";
    const QByteArray fp = "\"" + fingerprintChannels(channels.mid(0, 1)).toUtf8() + "\"";
    const QList<ChannelPtr> one = channels.mid(0, 1);
    const auto forOne = [&fp](const QByteArray& list) {
        return "{\"v\":1,\"fp\":" + fp + ",\"p\":[" + list + "]}";
    };
    struct Case {
        const char* what;
        QByteArray text;
        const QList<ChannelPtr>& list;
    };
    // Where the fingerprint is right, as in the forOne rows, the number of profiles still has to
    // equal the list's length: none or two for one channel is refused.
    const Case cases[] = {
        {"version 2", QByteArray(json).replace("{\"v\":1", "{\"v\":2"), channels},
        {"another list", QByteArray(json).replace("\"fp\":\"5:", "\"fp\":\"6:"), channels},
        {"cut", json.left(json.size() / 2), channels},
        {"not an object", "[]", channels},
        {"one profile short", forOne(""), one},
        {"one profile more", forOne(profile + "," + profile), one},
        {"genre 13", forOne(R"([13,1,0,"ESPN","espn","es","MX",null,0])"), one},
        {"eight items", forOne(R"([0,1,0,"ESPN","espn","es","MX",null])"), one},
        {"a three-letter country", forOne(R"([0,1,0,"ESPN","espn","es","MEX",null,0])"), one},
        {"a broken null", forOne(R"([0,1,0,"ESPN","espn","es","MX",nul,0])"), one},
        {"a broken null language", forOne(R"([0,1,0,"ESPN","espn",nul,"MX",null,0])"), one},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(profilesFromJson(c.text, c.list)) << c.what;
    // The one-channel list reads its own profile.
    const std::optional<ChannelProfileList> read = profilesFromJson(forOne(profile), one);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at(0).cleanName(), "ESPN");
    EXPECT_EQ(read->at(0).country(), "MX");
}

namespace {

// The fingerprint as worked out from each field's text.
QString profileCacheReferenceFingerprint(const QList<ChannelPtr>& channels)
{
    // Two hashes run side by side. A first letter "a" (97) gives 7 * 31 + 97 = 314 in one and 13 *
    // 131 + 97 = 1800 in the other.
    quint32 h1 = 7;
    quint32 h2 = 13;
    const auto step = [&](char16_t c) {
        // The products need 64 bits, as a 30-bit value times 31 or 131 can exceed 32 bits; the
        // mask then keeps the low 30.
        h1 = quint32((quint64(h1) * 31 + c) & ((1u << 30) - 1));
        h2 = quint32((quint64(h2) * 131 + c) & ((1u << 30) - 1));
    };
    const auto feed = [&](const std::optional<QString>& text) {
        for (const QChar c : text.value_or(QString()))
            step(c.unicode());
        // The separator follows an absent text too. Without it, url "ab" with name "c" would hash
        // like "a" with "bc".
        step(u'|');
    };
    // The order of the six fields is part of the fingerprint, as each step builds on the one
    // before.
    for (const ChannelPtr& channel : channels) {
        feed(channel->url());
        feed(channel->name());
        feed(channel->group());
        feed(channel->tvgId());
        feed(channel->country());
        feed(channel->language());
    }
    return QString::number(channels.size()) + u':' + QString::number(h1, 16) + QString::number(h2, 16) +
           QStringLiteral(":2");
}

} // namespace

TEST(ProfileCacheJson, FingerprintReadsStoredTextsAsTheirDecodedForm)
{
    ChannelBuilder builder;
    QList<ChannelPtr> channels;
    // Addresses and ids mix ASCII with two-byte and three-byte characters and one absent id, since
    // the fingerprint has to equal that of the decoded UTF-16 text.
    const char* urls[] = {"http://panel.test/live/u/p/1.ts", "http://panel.test/live/u/p/2.ts",
                          "http://panel.test/canal/año/3.ts", "http://panel.test/canal/año/4.ts"};
    const char* ids[] = {"uno.es", "canal.ñ", nullptr, "\xe2\x82\xac"};
    for (int i = 0; i < 4; ++i) {
        ChannelBuilder::Utf8Fields fields;
        // The name field is a view, so these bytes have to live until build has run.
        const QByteArray name = QStringLiteral("Señal %1").arg(i).toUtf8();
        fields.name = name;
        fields.url = QByteArrayView(urls[i]);
        if (ids[i]) fields.tvgId = QByteArrayView(ids[i]);
        fields.group = QStringLiteral("ES | Общие");
        channels.append(builder.build(fields));
    }
    // Bytes that are not UTF-8 are taken as the entry gives them.
    ChannelBuilder::Utf8Fields broken;
    // The bytes ff and fe occur in no valid UTF-8 text, and c3 opens a two-byte character that the
    // id leaves unfinished. Expected is the hash of whatever text the channel gives back.
    broken.name = "Roto";
    broken.url = "http://panel.test/live/u/p/\xff\xfe.ts";
    broken.tvgId = QByteArrayView("id\xc3");
    channels.append(builder.build(broken));
    // Each prefix is checked, from none to all five channels, so the first failing count points at
    // the channel that broke it.
    for (qsizetype count = 0; count <= channels.size(); ++count) {
        const QList<ChannelPtr> some = channels.first(count);
        EXPECT_EQ(fingerprintChannels(some), profileCacheReferenceFingerprint(some)) << count;
    }
}

// A list big enough to be fingerprinted in parts on several threads gets the fingerprint of
// one pass over it.
TEST(ProfileCacheJson, FingerprintOfABigListIsOnePassOverIt)
{
    // In this hash a character's weight depends on how many follow it, so parts hashed separately
    // have to be joined with their lengths in mind. Non-ASCII names, ids and groups make byte
    // length and text length differ, which a join by the wrong length would show.
    ChannelBuilder builder;
    QList<ChannelPtr> channels;
    for (int i = 0; i < 300000; ++i) {
        ChannelBuilder::Utf8Fields fields;
        const QByteArray name = (i % 5 == 0 ? QStringLiteral("Señal %1") : QStringLiteral("Canal %1")).arg(i).toUtf8();
        const QByteArray url = "http://panel.test/live/u/p/" + QByteArray::number(i) + ".ts";
        const QByteArray id = "canal" + QByteArray::number(i % 977) + (i % 3 ? ".mx" : ".ñ");
        fields.name = name;
        fields.url = url;
        if (i % 4) fields.tvgId = QByteArrayView(id);
        fields.group = i % 2 ? QStringLiteral("MX | Deportes") : QStringLiteral("ES | Общие");
        channels.append(builder.build(fields));
    }
    for (const qsizetype count : {qsizetype(65535), qsizetype(140000), qsizetype(300000)}) {
        const QList<ChannelPtr> some = channels.first(count);
        EXPECT_EQ(fingerprintChannels(some), profileCacheReferenceFingerprint(some)) << count;
    }
}

TEST(ProfileCacheJson, TextsBeyondAsciiAndRegionsComeBack)
{
    // Two channels share a name but not an address, so the same texts have to come back at both
    // positions.
    QList<ChannelPtr> channels;
    const char* names[] = {"Canal Ñ Oeste", "Télé Sud +1", "Télé Sud +1", "Δέλτα TV", "CDMX Once"};
    for (int i = 0; i < 5; ++i) {
        ChannelFields fields = profileCacheFields();
        fields.name = QString::fromUtf8(names[i]);
        fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(i);
        channels.append(Channel::create(fields));
    }
    const ChannelProfileList profiles = classifyChannels(channels);
    const std::optional<ChannelProfileList> back = profilesFromJson(profilesToJson(channels, profiles), channels);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, profiles);
    for (qsizetype i = 0; i < profiles.size(); ++i)
        EXPECT_EQ(back->at(i).diagnosticText(), profiles.at(i).diagnosticText()) << i;
}

namespace {

// Hands the content over a few bytes at a time, as a slow inflate might: every element and the
// header then arrive split across reads.
class ProfileCacheTrickleSource final : public JsonByteSource {
public:
    // Holds a view, so the bytes must outlive the source.
    explicit ProfileCacheTrickleSource(QByteArrayView bytes) : m_rest(bytes) {}
    size_t read(char* out, size_t room) override
    {
        // Gives at most five bytes, fewer if the caller's room or the rest is smaller, and 0 at
        // the end. Fourteen bytes come as 5, 5, 4 and then 0, given room enough.
        const size_t n = std::min({room, size_t(5), size_t(m_rest.size())});
        std::memcpy(out, m_rest.data(), n);
        m_rest = m_rest.sliced(qsizetype(n));
        return n;
    }

private:
    QByteArrayView m_rest;
};

} // namespace

TEST(ProfileCacheJson, ContentInPiecesOrLaidOutOtherwiseReadsTheSame)
{
    const QList<ChannelPtr> channels = profileCacheChannels();
    const ChannelProfileList profiles = classifyChannels(channels);
    const QByteArray json = profilesToJson(channels, profiles);
    const QString fingerprint = fingerprintChannels(channels);
    // Skips the four characters of the member name and colon to start at the outer bracket, and
    // drops the object's closing brace. This works because p is the last member written.
    const QByteArray list = json.mid(json.indexOf("\"p\":[") + 4).chopped(1);
    const QByteArray fp = "\"" + fingerprint.toUtf8() + "\"";

    ProfileCacheTrickleSource trickle(json);
    const std::optional<ChannelProfileList> trickled =
        readProfilesJson(trickle, channels, [&fingerprint] { return fingerprint; });
    ASSERT_TRUE(trickled);
    EXPECT_EQ(*trickled, profiles);

    struct Case {
        const char* what;
        QByteArray text;
        bool reads;
    };
    QByteArray spaced = list;
    spaced.replace("],[", "] ,\n [").replace("[[", "[ [");
    // Member order and white space, even a line break after the object, do not matter. A trailing
    // comma, a missing brace or further text after the object makes the whole content unreadable,
    // though the profiles in it are complete.
    const Case cases[] = {
        {"members in another order", "{\"p\":" + list + ",\"fp\":" + fp + ",\"v\":1}", true},
        {"white space around the members", "{ \"v\" : 1 , \"fp\" : " + fp + " , \"p\" : " + list + " }", true},
        {"white space between the profiles", "{\"v\":1,\"fp\":" + fp + ",\"p\":" + spaced + "}\n", true},
        {"a trailing comma", "{\"v\":1,\"fp\":" + fp + ",\"p\":" + list.chopped(1) + ",]}", false},
        {"bytes after the object", json + "x", false},
        {"a second closing brace", json + "}", false},
        {"no closing brace", json.chopped(1), false},
        {"a profile that is no list", "{\"v\":1,\"fp\":" + fp + ",\"p\":[" + list.mid(1).replace(0, 1, "{") + "}",
         false},
    };
    for (const Case& c : cases) {
        const std::optional<ChannelProfileList> read = profilesFromJson(c.text, channels, fingerprint);
        EXPECT_EQ(read.has_value(), c.reads) << c.what;
        if (read) {
            EXPECT_EQ(*read, profiles) << c.what;
        }
    }
}

// Read before the list is known, the content gives its profiles to exactly the list it was
// written for; the length its fingerprint claims bounds the list but is not trusted further.
TEST(ProfileCacheJson, ContentReadAheadServesOnlyItsOwnList)
{
    const QList<ChannelPtr> channels = profileCacheChannels();
    const ChannelProfileList profiles = classifyChannels(channels);
    const QByteArray json = profilesToJson(channels, profiles);
    const auto readAhead = [](const QByteArray& text) {
        JsonMemorySource source(std::string_view(text.constData(), size_t(text.size())));
        return readStoredProfilesJson(source);
    };

    std::optional<StoredProfiles> stored = readAhead(json);
    ASSERT_TRUE(stored);
    // Copied first, because taking the profiles may empty the value they come from.
    StoredProfiles again = *stored;
    const std::optional<ChannelProfileList> taken = takeProfilesFor(*stored, channels);
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, profiles);

    QList<ChannelPtr> renamed = channels;
    // The changed list still has five channels, so the hash and not the count has to refuse it.
    ChannelFields fields = profileCacheFields();
    fields.url = QStringLiteral("http://panel.test/live/u/p/9.ts");
    renamed[4] = Channel::create(fields);
    EXPECT_FALSE(takeProfilesFor(again, renamed)) << "a list of the same length with another channel";
    EXPECT_FALSE(takeProfilesFor(again, channels.mid(0, 4))) << "a shorter list";

    // A reader that reserved space by the claimed length would ask for room for two billion
    // profiles; it has to give up when the list ends after five.
    const QByteArray claimed = QByteArray(json).replace("\"fp\":\"5:", "\"fp\":\"2000000000:");
    // profilesFromJson accepts white space around the members, while this reader refuses it, so a
    // failed read ahead does not prove that the content is bad.
    const struct {
        const char* what;
        QByteArray text;
    } unreadable[] = {
        {"a length far beyond its profiles", claimed},
        {"no length", QByteArray(json).replace("\"fp\":\"5:", "\"fp\":\":")},
        {"a negative length", QByteArray(json).replace("\"fp\":\"5:", "\"fp\":\"-5:")},
        {"more profiles than its length", QByteArray(json).replace("\"fp\":\"5:", "\"fp\":\"4:")},
        {"cut", json.left(json.size() / 2)},
        // Another layout is read with the list instead.
        {"laid out otherwise", QByteArray(json).replace("{\"v\":1,", "{ \"v\": 1,")},
    };
    for (const auto& c : unreadable)
        EXPECT_FALSE(readAhead(c.text)) << c.what;
}
