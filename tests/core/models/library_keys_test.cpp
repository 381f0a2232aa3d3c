/*
 * Checks the keys that identify library content: the kind and key taken from an entry's URL, and
 * the key that gathers episodes under one show title. The URL tables run through contentKindOfUrl,
 * which takes plain text, and contentKey, which takes an entry, so entries are made first, singly
 * or through a shared builder. The title tests compare normalizeSeriesTitle with showKey, which
 * puts a prefix before the same normalized text. Very long inputs guard both halves against
 * quadratic work.
 */
#include <gtest/gtest.h>

#include "core/models/channel_builder.h"
#include "core/models/content_kind.h"
#include "core/models/library_keys.h"

namespace {

// The fixed name keeps the URL as the one thing that differs between entries, so a difference in
// their keys comes from it.
ChannelPtr keyEntryWithUrl(const QString& url)
{
    ChannelFields c;
    c.name = QStringLiteral("x");
    c.url = url;
    return Channel::create(c);
}

} // namespace

TEST(ContentKindAndKey, FollowThePanelStreamLayout)
{
    struct Case {
        const char* url;
        ContentKind kind;
        const char* key;
    };
    const Case cases[] = {
        {"http://h:8080/movie/u/p/123.mkv", ContentKind::movie, "movie:123"},
        {"http://h:8080/MOVIE/u/p/123.mkv", ContentKind::movie, "movie:123"},
        {"http://h/series/u/p/9.mp4?token=x", ContentKind::series, "series:9"},
        {"http://h/live/u/p/1.ts", ContentKind::live, "live:1"},
        {"http://h/Series/u/p/9#frag", ContentKind::series, "series:9"},
        {"http://h/movie/u/p", ContentKind::live, "http://h/movie/u/p"},
        {"http://h/movie/u/p/123/", ContentKind::live, "http://h/movie/u/p/123/"},
        {"http://h/movie//p/123.mkv", ContentKind::live, "http://h/movie//p/123.mkv"},
        {"http://h/movie/u/p/1.2.mkv", ContentKind::movie, "movie:1"},
        {"  \t http://h/movie/u/p/7.mkv \xE2\x80\x83\xEF\xBB\xBF", ContentKind::movie, "movie:7"},
        {"\xC2\x85http://h/movie/u/p/7.mkv\xC2\x85", ContentKind::movie, "movie:7"},
        {"http://h/channel/42", ContentKind::live, "http://h/channel/42"},
        {"", ContentKind::live, ""},
        // A file name that begins with "." has a kind but no stream id.
        {"http://h/movie/u/p/.mkv", ContentKind::movie, "http://h/movie/u/p/.mkv"},
        // The leftmost layout that reaches the end decides, even inside a query.
        {"http://h/live/a/b/c?r=/movie/u/p/5.mkv", ContentKind::live, "live:c"},
        {"http://h/x?r=/movie/u/p/5.mkv", ContentKind::movie, "movie:5"},
        {"http://h/live/a/b/.c?r=/movie/u/p/5.mkv", ContentKind::live, "movie:5"},
        // The rest after "?" cannot hold a line break.
        {"http://h/movie/u/p/5.mkv?a\nb", ContentKind::live, "http://h/movie/u/p/5.mkv?a\nb"},
        {"http://h/movie/u/p/5.mkv?a\xE2\x80\xA8"
         "b",
         ContentKind::live,
         "http://h/movie/u/p/5.mkv?a\xE2\x80\xA8"
         "b"},
        {"http://h/movie/u/p/5\n.mkv", ContentKind::movie, "movie:5\n"},
        {"http://h/movies/u/p/5.mkv", ContentKind::live, "http://h/movies/u/p/5.mkv"},
        {"http://h/\xC5\xBF"
         "eries/u/p/5.mkv",
         ContentKind::live,
         "http://h/\xC5\xBF"
         "eries/u/p/5.mkv"}, // long s is no "s"
    };
    // Kind and key are checked separately because they can come from different parts of one URL.
    // With /live/a/b/.c?r=/movie/u/p/5.mkv the live layout settles the kind, but .c gives no id,
    // so the key is found further on as movie:5.
    for (const Case& c : cases) {
        const QString url = QString::fromUtf8(c.url);
        EXPECT_EQ(contentKindOfUrl(url), c.kind) << c.url;
        EXPECT_EQ(contentKey(*keyEntryWithUrl(url)), QString::fromUtf8(c.key)) << c.url;
    }
}

// Entries of one read share their URL's directory: the key is the same as for the whole URL.
TEST(ContentKindAndKey, KeysOfUrlsSharingTheirDirectory)
{
    // One builder must make all five entries: a directory can only be shared with an entry that
    // the same builder made before.
    ChannelBuilder builder;
    const char* urls[] = {"http://h/live/u/p/1.ts", "http://h/live/u/p/2.ts", "http://h/live/u/p/3.ts ",
                          "http://h/live/u/p/x", "http://h/live/u/p/\xC3\xA9.ts"};
    const char* keys[] = {"live:1", "live:2", "live:3", "live:x", "live:\xC3\xA9"};
    for (int i = 0; i < 5; ++i) {
        ChannelFields fields;
        fields.name = QStringLiteral("x");
        fields.url = QString::fromUtf8(urls[i]);
        const ChannelPtr entry = builder.build(fields);
        // The first URL has no earlier one to share with. From the second on, a head that is not
        // empty proves the URL is held in two pieces, so contentKey is really tried on that form.
        if (i > 0) {
            EXPECT_FALSE(entry->urlUtf8().head.isEmpty()) << urls[i];
        }
        EXPECT_EQ(contentKey(*entry), QString::fromUtf8(keys[i])) << urls[i];
    }
}

TEST(ContentKindAndKey, LongUrlsStayLinear)
{
    // Each of the 20,000 repeats could begin a layout, but only one near the end reaches the end
    // of the text. Scanning the whole rest from each of them would be quadratic.
    const QString slashes = QStringLiteral("/live").repeated(20000);
    EXPECT_EQ(contentKindOfUrl(slashes), ContentKind::live);
    EXPECT_EQ(contentKey(*keyEntryWithUrl(slashes + QStringLiteral("/u/p/9.ts"))), QStringLiteral("live:9"));
    const QString longQuery = QStringLiteral("http://h/movie/u/p/1.mkv?") + QString(100000, u'a');
    EXPECT_EQ(contentKindOfUrl(longQuery), ContentKind::movie);
}

TEST(SeriesKeys, CapitalAndSmallGreekTitlesShareTheirKey)
{
    // "ΟΔΟΣ S01E01" and "οδος S01E02" are episodes of one series.
    const QString capital = QString::fromUtf8("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3");
    const QString small = QString::fromUtf8("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");
    EXPECT_EQ(showKey(capital), showKey(small));
}

TEST(SeriesKeys, CharactersThatGrowWhenLowerCasedStayLinear)
{
    // Each U+0130 becomes two characters; 400,000 of them once took seconds.
    const QString title(400000, QChar(0x130));
    const QString key = normalizeSeriesTitle(title);
    // Stops the test on a wrong length, since first(4) needs at least four characters.
    ASSERT_EQ(key.size(), 800000);
    EXPECT_EQ(key.first(4), QStringLiteral("i\u0307i\u0307"));
}

TEST(SeriesKeys, TrimLowerCaseAndCollapseWhiteSpace)
{
    struct Case {
        const char* title;
        const char* normalized;
    };
    // The normalized text is what showKey is built on, so changing a row here changes which
    // episodes are gathered into one show.
    const Case cases[] = {
        {"  The   Office ", "the office"},
        {"The\tOffice", "the office"},
        {"The \r\n\xE3\x80\x80 Office", "the office"},
        {"\xEF\xBB\xBFThe Office\xC2\xA0", "the office"},
        // U+0085 is trimmed at the ends but is no white space inside.
        {"\xC2\x85"
         "A\xC2\x85"
         "B\xC2\x85",
         "a\xC2\x85"
         "b"},
        {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},
        {"\xC3\x89LITE \xC3\x96ZEL", "\xC3\xA9lite \xC3\xB6zel"},
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"}, // final sigma
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\xA3\xCE\x91", // final only where a word ends
         "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 \xCF\x83\xCE\xB1"},
        {"\xD0\x9C\xD0\x90\xD0\xA8\xD0\x90", "\xD0\xBC\xD0\xB0\xD1\x88\xD0\xB0"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizeSeriesTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.normalized))
            << c.title;
        // An empty title still gives the bare prefix "show:", not an empty key.
        EXPECT_EQ(showKey(QString::fromUtf8(c.title)),
                  QStringLiteral("show:") + QString::fromUtf8(c.normalized));
    }
}
