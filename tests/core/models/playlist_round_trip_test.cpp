/*
 * Checks that entries keep their fields, first through a snapshot and then in the compact form
 * that holds them in memory. The first test makes a pseudo-random M3U text, parses it, writes the
 * entries one by one to a buffer and reads them back. The two playlists hold different objects, so
 * entries are compared as text and catalog lists as positions. The second test builds entries
 * directly from fields, with sizes and numbers at the edges, and reads the fields back without
 * writing a file.
 */
#include <gtest/gtest.h>

#include "core/m3u/m3u_chunked_parser.h"
#include "core/models/channel_builder.h"
#include "core/models/playlist_binary_reader.h"
#include "core/models/playlist_binary_writer.h"

#include <QBuffer>

#include <limits>
#include <random>

namespace {

// A provider list with every kind of entry: live channels (guide ids, numbers, catch-up,
// country and language, headers), movies and episodes, non-ASCII names and groups, logos and
// URLs that share their directories and some that do not, entries without a group or a logo.
QByteArray generatedList(int entries)
{
    // The fixed seed gives the same numbers on each run, so a failing entry can be found again.
    // Each pick moves the sequence on: adding or dropping one changes the rest of the list.
    std::mt19937 random(5);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const char* const words[] = {"News", "Sport", "Кино", "قناة", "Niños", "Türk", "Élite", "Max", "東京"};
    QByteArray out =
        "#EXTM3U url-tvg=\"http://epg.example/a.xml, http://epg.example/b.xml\" x-tvg-url=\"c\"\n";
    QByteArray group;
    for (int i = 0; i < entries; ++i) {
        // A group lasts for 17 entries, and about one such run in five has none, so the same group
        // name is met again and again.
        if (i % 17 == 0)
            group = pick(5) == 0 ? QByteArray() : QByteArray(words[pick(9)]) + " | " + words[pick(9)];
        // 0 is live, 1 a movie and 2 an episode, in the order of the kinds array further down.
        const int kind = pick(3);
        QByteArray name = QByteArray(words[pick(9)]) + ' ' + QByteArray::number(i);
        // Episode names leave out i: three words, three seasons and nine episodes make only 81
        // names, so in a long list names repeat and many episodes share a title.
        if (kind == 2)
            name = QByteArray(words[pick(3)]) + " Show S0" + QByteArray::number(1 + pick(3)) + "E0" +
                   QByteArray::number(1 + pick(9));
        out += "#EXTINF:-1";
        if (kind == 0)
            out += " tvg-id=\"id" + QByteArray::number(i % 50) + ".es\" tvg-chno=\"" + QByteArray::number(i) +
                   '"';
        // About a third of the entries repeat the name as guide name, two ninths (2/3 * 1/3) have
        // another one, and the remaining four ninths have none, since the second pick is made only
        // when the first fails.
        if (pick(3) == 0)
            out += " tvg-name=\"" + name + '"';
        else if (pick(3) == 0)
            out += " tvg-name=\"other " + name + '"';
        // About three entries in four get a logo; one in six of those has a directory of its own,
        // named after i, and the others share set/.
        if (pick(4) != 0)
            out += pick(6) == 0 ? " tvg-logo=\"http://logos.example/" + QByteArray::number(i) + "/x.png\""
                                : " tvg-logo=\"http://logos.example/set/" + QByteArray::number(i) + ".png\"";
        if (!group.isEmpty()) out += " group-title=\"" + group + '"';
        if (kind == 0 && pick(3) == 0) out += " tvg-country=\"ES\" tvg-language=\"Español\"";
        if (kind == 0 && pick(4) == 0)
            out += " catchup=\"xc\" catchup-days=\"" + QByteArray::number(pick(7)) +
                   "\" catchup-source=\"?utc={utc}\"";
        out += ',' + name + '\n';
        // Option lines stand between #EXTINF and the url, so they belong to the entry whose url
        // comes next.
        if (pick(10) == 0) out += "#EXTVLCOPT:http-user-agent=Player/" + QByteArray::number(pick(3)) + '\n';
        if (pick(20) == 0) out += "#EXTVLCOPT:http-referrer=http://r.example/\n";
        static const char* const kinds[] = {"live", "movie", "series"};
        if (pick(8) == 0)
            out += "rtmp://unique.example/" + QByteArray::number(i) + "/stream\n"; // a directory of its own
        else
            out += QByteArray("http://panel.example:8080/") + kinds[kind] + "/user/pässword/" +
                   QByteArray::number(i) + (kind == 0 ? ".ts" : ".mkv") + '\n';
    }
    return out;
}

// Turns an entry into one line of text, so that a mismatch prints both versions in full. Absent is
// a bare dash and a present text is quoted, which keeps apart an absent value, an empty one and a
// text that is itself a dash.
std::string describe(const Channel& c)
{
    const ChannelFields f = c.fields();
    auto text = [](const std::optional<QString>& t) {
        return t ? '"' + t->toStdString() + '"' : std::string("-");
    };
    std::string out = text(f.name) + ' ' + text(f.url) + ' ' + text(f.tvgId) + ' ' + text(f.tvgName) + ' ' +
                      text(f.logo) + ' ' + text(f.group) + ' ' + (f.number ? std::to_string(*f.number) : "-");
    if (f.catchup)
        out += " cu=" + text(f.catchup->type) + '/' +
               (f.catchup->days ? std::to_string(*f.catchup->days) : "-") + '/' + text(f.catchup->source);
    for (auto it = f.headers.cbegin(); it != f.headers.cend(); ++it)
        out += " h:" + it.key().toStdString() + '=' + it.value().toStdString();
    out += ' ' + text(f.country) + ' ' + text(f.language);
    // These two are asked of the channel itself rather than taken from f, so a reader that
    // restores the fields but not the kind or the same-name mark fails as well.
    out += " kind=" + std::to_string(int(c.kind())) + " same=" + std::to_string(c.tvgNameIsName());
    return out;
}

} // namespace

// A parsed list written to a snapshot and read back gives the same entries, field by field,
// and the same catalog.
TEST(PlaylistRoundTrip, ReadBackEqualsParsedFieldByField)
{
    M3uChunkedParser parser;
    parser.add(generatedList(3000));
    const PlaylistPtr parsed = parser.finish();
    // Entries dropped by the parser would be lacking on both sides of the comparison, so the
    // number is checked against the generator first.
    ASSERT_EQ(parsed->channels().size(), 3000);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PlaylistBinaryWriter writer(buffer);
    for (const ChannelPtr& c : parsed->channels())
        writer.add(*c);
    // The writer is not handed the parsed catalog, so the one read back stems from the entries and
    // the category order, and comparing the two below is a real check.
    writer.finish(parsed->attributes(), parsed->categoryOrder(), parsed->epgUrls(), parsed->omitted());
    // Opening again for reading puts the position back at the start; the written bytes stay in the
    // buffer.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    const PlaylistPtr read = readPlaylistBinarySync(buffer);
    ASSERT_TRUE(read);

    // The loop uses the same index on both lists, so differing sizes have to stop the test here.
    ASSERT_EQ(read->channels().size(), parsed->channels().size());
    for (qsizetype i = 0; i < parsed->channels().size(); ++i) {
        const Channel& a = *parsed->channels()[i];
        const Channel& b = *read->channels()[i];
        // Stops at the first entry that differs instead of reporting up to 3000 of them.
        ASSERT_EQ(describe(b), describe(a)) << "entry " << i;
        EXPECT_EQ(b.kind(), contentKindOfUrl(b.url()));
    }
    EXPECT_EQ(read->epgUrls(), parsed->epgUrls());
    EXPECT_EQ(read->attributes(), parsed->attributes());

    const Catalog& x = parsed->catalog();
    const Catalog& y = read->catalog();
    // Replaces each entry by its index in its own playlist, because pointers from two playlists
    // cannot be compared. The order within the lists is checked too.
    auto positions = [](const Playlist& p, const QList<ChannelPtr>& list) {
        QList<qsizetype> out;
        for (const ChannelPtr& c : list)
            out.append(p.channels().indexOf(c));
        return out;
    };
    EXPECT_EQ(positions(*read, y.live), positions(*parsed, x.live));
    EXPECT_EQ(positions(*read, y.movies), positions(*parsed, x.movies));
    ASSERT_EQ(y.series.size(), x.series.size());
    for (qsizetype i = 0; i < x.series.size(); ++i) {
        EXPECT_EQ(y.series[i]->title, x.series[i]->title);
        EXPECT_EQ(y.series[i]->groups, x.series[i]->groups);
        EXPECT_EQ(y.series[i]->logo, x.series[i]->logo);
        EXPECT_EQ(y.series[i]->episodes.size(), x.series[i]->episodes.size());
    }
    ASSERT_EQ(y.liveCategories.size(), x.liveCategories.size());
    for (qsizetype i = 0; i < x.liveCategories.size(); ++i) {
        EXPECT_EQ(y.liveCategories[i].name, x.liveCategories[i].name);
        EXPECT_EQ(positions(*read, y.liveCategories[i].items), positions(*parsed, x.liveCategories[i].items));
    }
}

// Entries made field by field keep every field, whatever is shared between them.
TEST(Channel, KeepsEveryFieldThroughItsCompactForm)
{
    ChannelFields f;
    f.name = QStringLiteral("Канал 1 ✓");
    // The blanks around the url have to come back unchanged, and they do not keep the entry from
    // counting as live.
    f.url = QStringLiteral("  http://h.example/live/ü/p/1.ts ");
    // Present but empty, in contrast to language, which is not set and has to come back absent.
    f.tvgId = QString();
    f.tvgName = QStringLiteral("Kanal");
    f.logo = QStringLiteral("http://logos.example/a/b/c.png");
    f.group = QStringLiteral("Новости");
    // A negative number is kept in memory, although the binary writer stores one as absent.
    f.number = -3;
    f.catchup = std::make_shared<const CatchupInfo>(CatchupInfo{std::nullopt, 2, QStringLiteral("s")});
    f.headers.insert(QStringLiteral("Referer"), QStringLiteral("r"));
    f.country = QStringLiteral("RU");
    ChannelBuilder builder;
    const ChannelPtr first = builder.build(f);
    const ChannelPtr second = builder.build(f); // shares the directories of the first
    for (const ChannelPtr& c : {first, second}) {
        EXPECT_EQ(c->name(), f.name);
        EXPECT_EQ(c->url(), f.url);
        EXPECT_EQ(c->tvgId(), f.tvgId);
        EXPECT_EQ(c->tvgName(), f.tvgName);
        EXPECT_EQ(c->logo(), f.logo);
        EXPECT_EQ(c->group(), f.group);
        EXPECT_EQ(c->number(), f.number);
        EXPECT_EQ(*c->catchup(), *f.catchup);
        EXPECT_EQ(c->headers(), f.headers);
        EXPECT_EQ(c->country(), f.country);
        EXPECT_FALSE(c->language());
        EXPECT_EQ(c->kind(), ContentKind::live);
    }
    // Equal fields still give two objects; the builder does not hand out the first one again.
    EXPECT_NE(first, second);
    // Sizes and numbers of every width, in entries carved one after another.
    const qint64 numbers[] = {
        std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0, 127, 128, -1};
    // With seven bits to a byte, a length needs a second byte from 128 and a third from 16384, so
    // both sides of each step are tried. The lengths count characters: é and ж take two bytes each
    // in UTF-8, so 70000 of them make 140000 bytes.
    const qsizetype lengths[] = {0, 127, 128, 16383, 16384, 70000};
    QList<ChannelPtr> made;
    QList<ChannelFields> wanted;
    for (const qsizetype length : lengths) {
        for (const qint64 number : numbers) {
            ChannelFields g;
            g.name = QString(length, QChar(u'é'));
            // At length 0 this url, like the logo below, ends in its slash: a directory with no
            // file name.
            g.url = QStringLiteral("http://h.example/live/u/p/") + QString(length, QLatin1Char('u'));
            g.tvgId = QString(length, QLatin1Char('i'));
            g.tvgName = QString(length, QChar(u'ж'));
            g.logo = QStringLiteral("http://logos.example/a/") + QString(length, QLatin1Char('l'));
            g.number = number;
            made.append(builder.build(g));
            wanted.append(g);
        }
    }
    // The fields are read only after all 36 entries (6 lengths by 6 numbers) are built, so an
    // entry damaged by a later one would show.
    for (qsizetype i = 0; i < made.size(); ++i) {
        const ChannelFields g = made[i]->fields();
        EXPECT_EQ(g.name, wanted[i].name);
        EXPECT_EQ(g.url, wanted[i].url);
        EXPECT_EQ(g.tvgId, wanted[i].tvgId);
        EXPECT_EQ(g.tvgName, wanted[i].tvgName);
        EXPECT_EQ(g.logo, wanted[i].logo);
        EXPECT_EQ(g.number, wanted[i].number);
    }
    // With no field set, the name is empty and the optional values checked here come back absent,
    // not as empty texts or 0.
    ChannelFields empty;
    const ChannelPtr bare = Channel::create(empty);
    EXPECT_TRUE(bare->name().isEmpty());
    EXPECT_FALSE(bare->tvgId() || bare->tvgName() || bare->logo() || bare->group() || bare->number() ||
                 bare->catchup() || bare->country());
    EXPECT_TRUE(bare->headers().isEmpty());
}
