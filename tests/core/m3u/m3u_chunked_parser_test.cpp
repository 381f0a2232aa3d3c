/*
 * Feeds M3U text to M3uChunkedParser in slices of different sizes and compares the playlists with
 * expected ones. Each entry is flattened to one line of text, so a table row can state a whole
 * entry and a mismatch prints readably. Further tests check what such text cannot show: shared
 * string storage, stream kinds, the cap, the sink and the line length bound. The longest one
 * compares reading in parts with a reference reading over many combinations of chunk size, part
 * size, sink and panel categories.
 */
#include <gtest/gtest.h>

#include "core/lists/xtream_category_refiner.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/models/content_kind.h"
#include "core/util/utf8_decoder.h"

#include <map>
#include <vector>

using namespace std::literals;

namespace {

// One line per entry with only the fields that are set, so a table row reads like the entry.
std::string describeChunked(const Channel& c)
{
    // Leaving out unset fields makes the comparison strict both ways: an expected row without
    // "group=" also asserts that the entry has no group. The order of the fields here is the order
    // that the expected rows must follow.
    std::string out = "name=" + c.name().toStdString() + " | url=" + c.url().toStdString();
    auto add = [&](const char* label, const std::optional<QString>& value) {
        if (value) out += std::string(" | ") + label + "=" + value->toStdString();
    };
    add("id", c.tvgId());
    add("tvgName", c.tvgName());
    add("logo", c.logo());
    add("group", c.group());
    if (c.number()) out += " | number=" + std::to_string(*c.number());
    // A missing part prints as "-", so an entry with only catchup-days="3" reads "-/3/-" and stays
    // distinct from one without any catch-up, which prints nothing.
    if (c.catchup()) {
        const CatchupInfo& info = *c.catchup();
        out += " | catchup=" + (info.type ? info.type->toStdString() : "-") + "/" +
               (info.days ? std::to_string(*info.days) : "-") + "/" +
               (info.source ? info.source->toStdString() : "-");
    }
    // Headers come out in the order of their container. The expected rows therefore list Referer
    // before User-Agent even where the list sets the user agent first.
    for (auto it = c.headers().cbegin(); it != c.headers().cend(); ++it)
        out += " | " + it.key().toStdString() + ":" + it.value().toStdString();
    add("country", c.country());
    add("language", c.language());
    return out;
}

std::vector<std::string> describeChunked(const Playlist& playlist)
{
    // Keeps the playlist's order, so comparing two such vectors checks the number and sequence of
    // the entries as well as their content.
    std::vector<std::string> lines;
    for (const ChannelPtr& c : playlist.channels())
        lines.push_back(describeChunked(*c));
    return lines;
}

// The chunk sizes every case runs with: byte by byte, an odd size that cuts characters and
// lines anywhere, and the whole text at once.
const qsizetype kChunkSizes[] = {1, 7, 1 << 30};

// The defaults are the parser's own limits, with no cap, sink or refiner. A test names only the
// members it changes, as in {.cap = 2}, and the others keep these values.
struct Parse {
    std::optional<qint64> cap = {};
    M3uAccumulator::Sink sink = {};
    // A factory and not a refiner, because the parser takes over a unique_ptr while these options
    // are const and may serve several parsers. Each parser gets a new refiner this way.
    std::function<std::unique_ptr<CategoryRefiner>()> refiner = {};
    qsizetype maxLineBytes = M3uChunkedParser::kMaxLineBytes;
    // Tests set small sizes to force many part boundaries in a short text, and 0 for the reading
    // that the others are compared with.
    qsizetype partBytes = M3uChunkedParser::kPartBytes;
};

// The count of overlong lines belongs to the parser and not to the playlist, so it is copied out
// before the parser goes out of scope.
struct Result {
    PlaylistPtr playlist;
    qint64 overlong = 0;
};

Result parseInChunks(QByteArrayView text, qsizetype chunkSize, const Parse& options = {})
{
    M3uChunkedParser parser(options.cap, options.sink, options.refiner ? options.refiner() : nullptr,
                            options.maxLineBytes, options.partBytes);
    // The last slice is shortened to what remains. With an empty text the loop does not run at
    // all, so finish() must also work without any add() before it.
    for (qsizetype at = 0; at < text.size(); at += chunkSize)
        parser.add(text.sliced(at, std::min(chunkSize, text.size() - at)));
    // Braced initializers are evaluated from left to right, so finish() runs before the count is
    // read. That order matters: a last line without a line feed is only known to be complete at
    // finish().
    Result result{parser.finish(), parser.overlongLines()};
    return result;
}

TEST(M3uChunkedParser, BuildsEntriesAlikeForEveryChunking)
{
    struct Case {
        const char* what;
        // A view with its own length, since some rows hold a NUL in the middle. Those literals
        // carry the sv suffix; without it the text would end at the first NUL and the rest of the
        // row would go untested.
        std::string_view text;
        std::vector<std::string> entries;
    };
    // Names about as long as a short name may be (512 bytes), in ASCII or not.
    const std::string a512(512, 'a'), b513(513, 'b'), c511(511, 'c');
    // The four names lie around 512 bytes: 512 and 513 in ASCII, then 511 plus a two-byte
    // character (513 bytes, 512 characters), then 511 plus a cut sequence. The last is 512 bytes
    // as read but 514 once the stray byte becomes the three-byte replacement character, so sizes
    // before and after repair fall on different sides of the limit.
    const std::string longNames = "#EXTINF:-1," + a512 + "\nu1\n#EXTINF:-1," + b513 + "\nu2\n#EXTINF:-1," +
                                  c511 + "\xC3\xA9\nu3\n#EXTINF:-1," + c511 + "\xC3\nu4\n";
    // A URL line completes an entry. The name is the title, else tvg-name, else the URL, each
    // after trimming, so a title of " T " reads "T". A header value holding CR or NUL is ignored
    // and the previous good value stays, while \x01 inside a value is kept. Literals are split
    // after some hex escapes, as in "\x80" "B", because the compiler would otherwise read the B as
    // another hex digit.
    const Case cases[] = {
        {"long names",
         longNames,
         {"name=" + a512 + " | url=u1", "name=" + b513 + " | url=u2", "name=" + c511 + "\xC3\xA9 | url=u3",
          "name=" + c511 + "\xEF\xBF\xBD | url=u4"}},
        {"comma inside a quoted value",
         "#EXTM3U\n#EXTINF:-1 tvg-id=\"a.b\" tvg-name=\"A\" group-title=\"News, Sports\",A HD\nhttp://h/1\n",
         {"name=A HD | url=http://h/1 | id=a.b | tvgName=A | group=News, Sports"}},
        {"empty title falls back to tvg-name",
         "#EXTINF:-1 tvg-name=\" T \",\nhttp://h/2",
         {"name=T | url=http://h/2 | tvgName=T"}},
        {"blank title and tvg-name fall back to the URL",
         "#EXTINF:-1 tvg-name=\"  \",  \n  http://h/3  \n",
         {"name=http://h/3 | url=http://h/3"}},
        {"only comma inside an unclosed quote separates",
         "#EXTINF:-1 group-title=\"a,b\nhttp://h/4\n",
         {"name=b | url=http://h/4"}},
        {"CR LF line ends",
         "#EXTM3U\r\n#EXTINF:-1 tvg-id=\"x\",X\r\nhttp://h/5\r\n",
         {"name=X | url=http://h/5 | id=x"}},
        {"a lone CR does not end a line", "#EXTINF:-1,A\rB\nhttp://h/6\n", {"name=A\rB | url=http://h/6"}},
        {"#EXTGRP before #EXTINF",
         "#EXTGRP:Films\n#EXTINF:-1,F\nhttp://h/7\n",
         {"name=F | url=http://h/7 | group=Films"}},
        {"#EXTGRP after #EXTINF, blank group-title",
         "#EXTINF:-1 group-title=\" \",F\n#EXTGRP: Films \nhttp://h/8\n",
         {"name=F | url=http://h/8 | group=Films"}},
        {"group-title wins over #EXTGRP",
         "#EXTINF:-1 group-title=\"Kids\",F\n#EXTGRP:Films\nhttp://h/9\n",
         {"name=F | url=http://h/9 | group=Kids"}},
        {"request headers from VLC options",
         "#EXTINF:-1,V\n#EXTVLCOPT:http-user-agent=Foo/1\n#EXTVLCOPT: HTTP-Referrer = r \n"
         "#EXTVLCOPT:network-caching=1000\n#EXTVLCOPT:http-referrer=\n#EXTVLCOPT:no-equals\nhttp://h/10\n",
         {"name=V | url=http://h/10 | Referer:r | User-Agent:Foo/1"}},
        {"a later option replaces the value",
         "#EXTVLCOPT:http-user-agent=A\n#EXTVLCOPT:http-user-agent=B\nhttp://h/11\n",
         {"name=http://h/11 | url=http://h/11 | User-Agent:B"}},
        {"header values that could inject headers are dropped",
         "#EXTVLCOPT:http-user-agent=Good\n#EXTVLCOPT:http-user-agent=a\rX-Evil: 1\n"
         "#EXTVLCOPT:http-referrer=r\x01\n#EXTVLCOPT:http-referrer=a\0b\nhttp://h/12\n"sv,
         {"name=http://h/12 | url=http://h/12 | Referer:r\x01 | User-Agent:Good"}},
        {"option names holding a control character are dropped, never read past",
         "#EXTVLCOPT:http-user-agent\0=x\n#EXTVLCOPT:http-referrer\x01=y\n#EXTVLCOPT:http-user-agen=z\n"
         "#EXTVLCOPT:http-user-agent-x=w\nhttp://h/12b\n"sv,
         {"name=http://h/12b | url=http://h/12b"}},
        {"the usual option forms in any case; long values checked to their last byte",
         "#EXTVLCOPT:HTTP-User-Agent=Mozilla/5.0 (SmartTV) Player/2.1 device/7\n"
         "#EXTVLCOPT:Http-Referrer=  http://referrer.example/a/long/path/  \n"
         "#EXTVLCOPT:http-user-agentX=x\n#EXTVLCOPT:http-referrer =y\nhttp://h/12d\n"
         "#EXTVLCOPT:http-user-agent=Mozilla/5.0 (SmartTV) Player\0\n"
         "#EXTVLCOPT:http-referrer=http://referrer.example/\x01\0\nhttp://h/12e\n"sv,
         {"name=http://h/12d | url=http://h/12d | Referer:y | User-Agent:Mozilla/5.0 (SmartTV) Player/2.1 device/7",
          "name=http://h/12e | url=http://h/12e"}},
        {"a truncated UTF-8 sequence is one replacement character",
         "#EXTINF:-1 group-title=\"G\xE2\x80\",A\xE2\x80" "B\nhttp://h/12c\n",
         {"name=A\xEF\xBF\xBD" "B | url=http://h/12c | group=G\xEF\xBF\xBD"}},
        {"two URL lines in a row",
         "#EXTINF:-1 tvg-id=\"1\",One\nhttp://h/a\nhttp://h/b\n",
         {"name=One | url=http://h/a | id=1", "name=http://h/b | url=http://h/b"}},
        {"second #EXTINF replaces attributes and title, keeps group and headers",
         "#EXTGRP:G\n#EXTVLCOPT:http-referrer=r\n#EXTINF:-1 tvg-id=\"old\" tvg-logo=\"l\",Old\n"
         "#EXTINF:-1 tvg-id=\"new\",New\nhttp://h/13\n",
         {"name=New | url=http://h/13 | id=new | group=G | Referer:r"}},
        {"comments keep the pending entry; prefixes are case-sensitive",
         "#EXTINF:-1,Kept\n#KODIPROP:x=y\n# comment\n#extinf:-1,Lower\nhttp://h/14\n",
         {"name=Kept | url=http://h/14"}},
        {"numbers",
         "#EXTINF:-1 tvg-chno=\"12\",A\nu1\n#EXTINF:-1 tvg-chno=\"x\" channel-number=\"5\",B\nu2\n"
         "#EXTINF:-1 channel-number=\" 5 \",C\nu3\n#EXTINF:-1 tvg-chno=\"0x1F\",D\nu4\n"
         "#EXTINF:-1 tvg-chno=\"99999999999999999999\",E\nu5\n",
         {"name=A | url=u1 | number=12", "name=B | url=u2", "name=C | url=u3 | number=5",
          "name=D | url=u4 | number=31", "name=E | url=u5"}},
        {"catch-up",
         "#EXTINF:-1 catchup=\"append\" catchup-days=\"7\" "
         "catchup-source=\"?utc={utc}\",A\nu1\n"
         "#EXTINF:-1 catchup-days=\"3\",B\nu2\n#EXTINF:-1 catchup=\" \" catchup-days=\"n\",C\nu3\n",
         {"name=A | url=u1 | catchup=append/7/?utc={utc}", "name=B | url=u2 | catchup=-/3/-",
          "name=C | url=u3"}},
        {"entries that differ only in their catch-up template and user agent",
         "#EXTINF:-1 group-title=\"G\" catchup=\"default\" catchup-days=\"7\" "
         "catchup-source=\"http://t/1.ts\",A\n"
         "#EXTVLCOPT:http-user-agent=UA/1\n#EXTVLCOPT:http-referrer=r\nu1\n"
         "#EXTINF:-1 group-title=\"G\" catchup=\"default\" catchup-days=\"7\" "
         "catchup-source=\"http://t/2.ts\",B\n"
         "#EXTVLCOPT:http-user-agent=UA/2\n#EXTVLCOPT:http-referrer=r\nu2\n"
         "#EXTINF:-1 group-title=\"G\" catchup=\"default\" catchup-days=\"7\" "
         "catchup-source=\"http://t/\xFF.ts\",C\n"
         "#EXTVLCOPT:http-user-agent=UA/1\xE2\x80\n#EXTVLCOPT:http-referrer=r\nu3\n"
         "#EXTINF:-1 group-title=\"G\" catchup=\"default\" catchup-days=\"7\" "
         "catchup-source=\"http://t/1.ts\",D\n"
         "#EXTVLCOPT:http-user-agent=UA/1\n#EXTVLCOPT:http-referrer=r\nu4\n",
         {"name=A | url=u1 | group=G | catchup=default/7/http://t/1.ts | Referer:r | User-Agent:UA/1",
          "name=B | url=u2 | group=G | catchup=default/7/http://t/2.ts | Referer:r | User-Agent:UA/2",
          "name=C | url=u3 | group=G | catchup=default/7/http://t/\xEF\xBF\xBD.ts | Referer:r | "
          "User-Agent:UA/1\xEF\xBF\xBD",
          "name=D | url=u4 | group=G | catchup=default/7/http://t/1.ts | Referer:r | User-Agent:UA/1"}},
        {"ill-formed catch-up templates are repaired whether or not they start like their record's",
         "#EXTINF:-1 catchup=\"default\" catchup-source=\"http://t/\xC3.ts\",A\nu1\n"
         "#EXTINF:-1 catchup=\"default\" catchup-source=\"http://t/\xC3.ts\",B\nu2\n"
         "#EXTINF:-1 catchup=\"shift\" catchup-source=\"http://t/\xC3\xA9/1.ts\",C\nu3\n"
         "#EXTINF:-1 catchup=\"shift\" catchup-source=\"http://t/\xC3\xA9/2\xE2\x82\xAC.ts\",D\nu4\n"
         "#EXTINF:-1 catchup=\"shift\" catchup-source=\"http://t/\xC3/1.ts\",E\nu5\n"
         "#EXTINF:-1 catchup=\"shift\" catchup-source=\"http://t/\xC3\xA9/1.t\xED\xA0\x80\",F\nu6\n",
         {"name=A | url=u1 | catchup=default/-/http://t/\xEF\xBF\xBD.ts",
          "name=B | url=u2 | catchup=default/-/http://t/\xEF\xBF\xBD.ts",
          "name=C | url=u3 | catchup=shift/-/http://t/\xC3\xA9/1.ts",
          "name=D | url=u4 | catchup=shift/-/http://t/\xC3\xA9/2\xE2\x82\xAC.ts",
          "name=E | url=u5 | catchup=shift/-/http://t/\xEF\xBF\xBD/1.ts",
          "name=F | url=u6 | catchup=shift/-/http://t/\xC3\xA9/1.t\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
        {"an unsafe user agent between good ones keeps the last good one, repaired",
         "#EXTVLCOPT:http-user-agent=Good/1\n#EXTVLCOPT:http-user-agent=Bad\r/2\n"
         "#EXTVLCOPT:http-user-agent=Later/3\nhttp://h/15\n"
         "#EXTVLCOPT:http-user-agent=Good \xC3/4\n#EXTVLCOPT:http-user-agent=Bad/5 but longer\0\n"
         "#EXTVLCOPT:http-referrer=Refer\xE2\x80/6 that is long enough\n"
         "#EXTVLCOPT:http-referrer=x\0y\nhttp://h/16\n"sv,
         {"name=http://h/15 | url=http://h/15 | User-Agent:Later/3",
          "name=http://h/16 | url=http://h/16 | Referer:Refer\xEF\xBF\xBD/6 that is long enough | "
          "User-Agent:Good \xEF\xBF\xBD/4"}},
        {"country, language and logo are trimmed",
         "#EXTINF:-1 tvg-country=\" ES \" tvg-language=\"Spanish\" tvg-logo=\" http://l/1.png\",A\nu1\n",
         {"name=A | url=u1 | logo=http://l/1.png | country=ES | language=Spanish"}},
        {"duration forms",
         "#EXTINF:0.5 tvg-id=\"a\",A\nu1\n#EXTINF:-1tvg-id=\"b\",B\nu2\n#EXTINF:tvg-id=\"c\",C\nu3\n"
         "#EXTINF: -12.5e tvg-id=\"d\",D\nu4\n",
         {"name=A | url=u1 | id=a", "name=B | url=u2 | id=b", "name=C | url=u3 | id=c",
          "name=D | url=u4 | id=d"}},
        {"upper-case and repeated attribute names",
         "#EXTINF:-1 TVG-ID=\"A\" tvg-id=\"B\" Group-Title=\"G\",T\nu1\n",
         {"name=T | url=u1 | id=B | group=G"}},
        {"names only like known ones are read past, known ones in any case",
         "#EXTINF:-1 tvg_id=\"a\" tvg.id=\"b\" tvg-idx=\"c\" TVG-LOGO=\"l\" CatchUp-Source=\"s\" "
         "channel_number=\"4\" tvg-chn0=\"5\" Tvg-Country=\"ES\" tvg-LANGUAGE=\"Spanish\",T\nu1\n",
         {"name=T | url=u1 | logo=l | catchup=-/-/s | country=ES | language=Spanish"}},
        {"Unicode white space and a byte order mark are trimmed",
         "\xC2\xA0#EXTINF:-1 tvg-id=\"\xE3\x80\x80x\xEF\xBB\xBF\",\xE2\x80\x83T\xC2\xA0\nu1\xE2\x80\xA8\n",
         {"name=T | url=u1 | id=x"}},
        {"multi-byte characters split across chunks",
         "#EXTINF:-1 group-title=\"Espa\xC3\xB1"
         "a\",Caf\xC3\xA9 \xF0\x9F\x98\x80\nhttp://h/\xE2\x82\xAC\n",
         {"name=Caf\xC3\xA9 \xF0\x9F\x98\x80 | url=http://h/\xE2\x82\xAC | group=Espa\xC3\xB1"
          "a"}},
        {"malformed UTF-8 is replaced, once per maximal subpart",
         "#EXTINF:-1,A\xFF"
         "B\xE2\x82\nu\xC3\n",
         {"name=A\xEF\xBF\xBD"
          "B\xEF\xBF\xBD | url=u\xEF\xBF\xBD"}},
        {"no final line feed", "#EXTINF:-1,Last\nhttp://h/15", {"name=Last | url=http://h/15"}},
    };
    // The UTF-8 that writers store of an entry's own texts is well-formed, whatever the list held.
    auto wellFormed = [](const Channel::Utf8& text) {
        // A text may be held in two pieces. Joining them judges the text itself, wherever the
        // split falls, even inside a character.
        const QByteArray whole = text.head.toByteArray() + text.rest.toByteArray();
        return isWellFormedUtf8(whole);
    };
    for (const Case& c : cases) {
        const QByteArrayView text(c.text.data(), qsizetype(c.text.size()));
        // Every row must give the same entries for all three sizes. Chunks of one byte separate
        // each CR from its LF and cut every multi-byte character, so nothing may depend on a line
        // or character arriving whole.
        for (qsizetype chunk : kChunkSizes) {
            const Result r = parseInChunks(text, chunk);
            EXPECT_EQ(describeChunked(*r.playlist), c.entries) << c.what << ", chunks of " << chunk;
            for (const ChannelPtr& entry : r.playlist->channels()) {
                // The description goes through QString, whose conversion could hide ill-formed
                // stored bytes. The entry's own UTF-8 is therefore checked directly as well.
                const Channel::OwnTexts own = entry->ownTexts();
                if (own.catchupSource) {
                    EXPECT_TRUE(wellFormed(*own.catchupSource)) << c.what << ": " << entry->name().toStdString();
                }
                for (const Channel::Utf8& value : own.headerValues)
                    EXPECT_TRUE(wellFormed(value)) << c.what << ": " << entry->name().toStdString();
            }
        }
    }
}

// Names take a quicker path for two- and three-byte characters: every name, well-formed or
// not, still reads exactly as the decoder reads it.
TEST(M3uChunkedParser, NamesReadAsTheDecoderReadsThem)
{
    // The second sample includes U+D7FF and U+E000, the neighbours of the surrogate range, which
    // must pass while the encoded surrogates further down must not. Titles are trimmed by the
    // parser, so no sample starts or ends with white space or a byte order mark.
    const std::string_view names[] = {
        "Caf\xC3\xA9 \xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE \xD9\x82\xD9\x86\xD8\xA7\xD8\xA9", // two-byte scripts
        "\xE2\x82\xAC \xE4\xB8\xAD\xE6\x96\x87 \xEF\xBF\xBD \xED\x9F\xBF \xEE\x80\x80",   // three-byte, edges
        "a\xEF\xBB\xBF" "b",                                                            // a BOM inside stays
        "a\xF0\x9F\x98\x80" "b",                                                        // four bytes
        "a\xC0\x80" "b", "a\xC1\xBF" "b", "a\xE0\x80\x80" "b", "a\xE0\x9F\xBF" "b",     // overlong
        "a\xED\xA0\x80" "b", "a\xED\xBF\xBF" "b",                                       // surrogates
        "a\x80" "b", "a\xC3" "b", "a\xE2\x82" "b", "a\xE2" "b", "a\xF4\x90\x80\x80" "b", // cut or out of range
        "a\xC3", "a\xE2\x82", "a\xFF",                                                  // cut at the end
    };
    for (const std::string_view name : names) {
        const std::string text = "#EXTINF:-1," + std::string(name) + "\nhttp://h/1\n";
        const Result r = parseInChunks(QByteArrayView(text.data(), qsizetype(text.size())), 1 << 30);
        // Stops this test before channels()[0] is read, since indexing an empty list would be
        // invalid.
        ASSERT_EQ(r.playlist->channels().size(), 1);
        // The expected text comes from the decoder and not from a literal, which ties the two code
        // paths together: if the decoder's handling of bad bytes changes, the quicker path has to
        // follow. The bytes are printed in hex because ill-formed ones would not show.
        EXPECT_EQ(r.playlist->channels()[0]->name(), decodeUtf8(QByteArrayView(name.data(), qsizetype(name.size()))))
            << QByteArray(name.data(), qsizetype(name.size())).toHex(' ').toStdString();
    }
}

TEST(M3uChunkedParser, ReadsTheHeaderAndItsGuideUrls)
{
    struct Case {
        const char* text;
        QStringList epgUrls;
    };
    // url-tvg takes precedence over x-tvg-url, so the first row yields a and b but not c. The
    // value is split at commas, its items are trimmed and blank ones dropped. In the third row the
    // later header replaces the earlier one, even after an entry.
    const Case cases[] = {
        {"\xEF\xBB\xBF#EXTM3U url-tvg=\"a, ,b\" x-tvg-url=\"c\"\n", {"a", "b"}},
        {"#EXTM3U X-TVG-URL=\" c \"\n", {"c"}},
        {"#EXTM3U url-tvg=\"old\"\n#EXTINF:-1,A\nu\n#EXTM3U url-tvg=\"new\"\n", {"new"}},
        {"#EXTM3U\n", {}},
    };
    for (const Case& c : cases) {
        for (qsizetype chunk : kChunkSizes) {
            const Result r = parseInChunks(c.text, chunk);
            EXPECT_EQ(r.playlist->epgUrls(), c.epgUrls) << c.text << ", chunks of " << chunk;
        }
    }
    // Header values stay as written, a byte order mark inside one included.
    const PlaylistPtr p =
        parseInChunks("#EXTM3U X-TVG-URL=\" c \" tvg-shift=\"+1\" b=\"\xEF\xBB\xBFx\"\n", 1).playlist;
    // Attribute names are lower-cased but values are left alone: " c " keeps its spaces here,
    // although the guide URL taken from the same value is trimmed to "c".
    EXPECT_EQ(p->attributes(),
              (QMap<QString, QString>{
                  {"x-tvg-url", " c "}, {"tvg-shift", "+1"}, {"b", QString(QChar(0xFEFF)) + "x"}}));
}

TEST(M3uChunkedParser, SharesRepeatedTexts)
{
    // The second entry gets its group from #EXTGRP and the first from group-title, and the third
    // has an empty title, so its name comes from tvg-name. The same text thus arrives by different
    // routes.
    const char* text =
        "#EXTINF:-1 tvg-name=\"A\" tvg-country=\"ES\" tvg-language=\"es\" group-title=\"G\",A\nu1\n"
        "#EXTINF:-1 tvg-name=\"B\" tvg-country=\" ES\" tvg-language=\"ES\",B2\n#EXTGRP:G\nu2\n"
        "#EXTINF:-1 tvg-name=\"C\",\nu3\n";
    // Copied into a local list, because the Result that owns the playlist is gone at the end of
    // this statement while the entries are still needed below.
    const QList<ChannelPtr> c = parseInChunks(text, 7).playlist->channels();
    ASSERT_EQ(c.size(), 3);
    // A guide name equal to the name is the same text, whether the name came from the title
    // or from the guide name itself; a different one is its own text.
    EXPECT_TRUE(c[0]->tvgNameIsName());
    EXPECT_TRUE(c[2]->tvgNameIsName());
    EXPECT_EQ(c[2]->tvgName(), c[2]->name());
    EXPECT_FALSE(c[1]->tvgNameIsName());
    EXPECT_EQ(*c[1]->tvgName(), "B");
    // Comparing constData() compares addresses, so equal content in two buffers would fail. The
    // second country is written " ES", which shows that trimming happens before the text is looked
    // up for sharing.
    EXPECT_EQ(c[0]->country()->constData(), c[1]->country()->constData());
    EXPECT_EQ(c[0]->group()->constData(), c[1]->group()->constData());
    // Country and language share one table; "ES" from a language is the same text too.
    EXPECT_EQ(c[1]->language()->constData(), c[0]->country()->constData());
    // An entry without a country must not inherit the one before it, which is the risk when
    // repeated texts are remembered from entry to entry.
    EXPECT_FALSE(c[2]->country());
}

// Runs repeat their group, country and language, and the shared-text table starts again past
// its limit: every entry still gets its own texts, and an entry without one gets none.
TEST(M3uChunkedParser, EveryEntryKeepsItsTextsAcrossRunsAndTableRestarts)
{
    QByteArray text;
    std::vector<std::string> expected;
    // With a new country every three entries, 2300 entries hold 767 different countries, against
    // only 5 languages and 11 groups. The countries are what fills the table, while the few
    // repeated texts must survive its restarts.
    for (int i = 0; i < 2300; ++i) {
        // Runs of three alike, then a gap without texts every seventh entry.
        const int run = i / 3;
        // Because 7 and 3 share no factor, the gap moves through the runs: entry 6 is the first of
        // its run, 13 the middle and 20 the last. Texts therefore have to come back correctly
        // after a gap at any place in a run.
        const bool bare = i % 7 == 6;
        const std::string country = "C" + std::to_string(run);
        const std::string language = "L" + std::to_string(run % 5);
        const std::string group = "G" + std::to_string(run % 11);
        const std::string name = "N" + std::to_string(i);
        text += "#EXTINF:-1";
        if (!bare)
            text += " tvg-country=\"" + QByteArray(country.c_str()) + "\" tvg-language=\"" +
                    QByteArray(language.c_str()) + "\" group-title=\"" + QByteArray(group.c_str()) + '"';
        text +=
            "," + QByteArray(name.c_str()) + "\nhttp://h.example/live/u/p/" + QByteArray::number(i) + ".ts\n";
        // Built from the same numbers as the input but in the field order of describeChunked():
        // group, then country, then language. Changing that order there means changing it here
        // too.
        std::string line = "name=" + name + " | url=http://h.example/live/u/p/" + std::to_string(i) + ".ts";
        if (!bare) line += " | group=" + group + " | country=" + country + " | language=" + language;
        expected.push_back(line);
    }
    EXPECT_EQ(describeChunked(*parseInChunks(text, 1 << 30).playlist), expected);
}

// Entries in one URL directory share it, and what kind of stream each is follows from its
// whole URL all the same: a directory that looks like a panel's or only partly does, file
// names plain or not.
TEST(M3uChunkedParser, KindOfEveryEntryFollowsItsWholeUrl)
{
    // Some of these carry a "?" or "#" inside the directory, so everything after it, file name
    // included, belongs to the query or fragment. Others have an empty or blank segment, or one
    // segment more than the panel layout.
    const char* const directories[] = {
        "http://h.example/live/u/p/",        "http://h.example/movie/u/p/",
        "http://h.example/Series/u/p/",      "http://h.example/movie/u/p/x/",
        "http://h.example/movie/u/p/x?/a/",  "http://h.example/movie/u/p/x#/a/",
        "http://h.example/ca\xC3\xB1" "al/movie/u/p/", "http://h.example/movie/u//",
        "http://h.example/x/series/u/p/",    "http://h.example/series/u/p/ /",
    };
    // "?a=1" and "#f" leave the file name empty and "3.mkv?t=2" puts a query after it, so the
    // directory alone cannot settle the kind. Several files per directory make entries in a row
    // share one.
    const char* const files[] = {"1.mkv", "2.mkv", "?a=1", "3.mkv?t=2", "#f", "\xC3\xB1.ts", "4 .ts", ".ts", "5"};
    QByteArray text;
    for (const char* directory : directories) {
        for (const char* file : files)
            text += QByteArray("#EXTINF:-1,E\n") + directory + file + '\n';
    }
    const QList<ChannelPtr> entries = parseInChunks(text, 1 << 30).playlist->channels();
    // Ten directories times nine files give 90 entries. A URL that was lost or merged would
    // otherwise go unnoticed, since the loop only looks at the entries that exist.
    ASSERT_EQ(entries.size(), qsizetype(std::size(directories) * std::size(files)));
    int movies = 0;
    for (const ChannelPtr& c : entries) {
        // The reference is contentKindOfUrl() applied to the complete URL, so no expected kinds
        // are listed here and the test follows that function if its rules change.
        EXPECT_EQ(c->kind(), contentKindOfUrl(c->url())) << c->url().toStdString();
        movies += c->kind() == ContentKind::movie;
    }
    // Guards against an empty success: if both sides called every entry live, the comparisons
    // above would all pass.
    EXPECT_GT(movies, 10);
}

TEST(M3uChunkedParser, CapCountsWhatItLeavesOut)
{
    const QByteArray text =
        "#EXTM3U url-tvg=\"g\"\n#EXTINF:-1,1\nu1\n#EXTINF:-1,2\nu2\n#EXTINF:-1,3\nu3\nu4\n"
        "#EXTINF:-1,5\nu5\n";
    for (qsizetype chunk : kChunkSizes) {
        // The text has five URL lines, and u4 counts although it has no #EXTINF. Two are kept and
        // three are reported as omitted. The cap limits what is kept, not what is read, since the
        // count needs the rest of the text.
        const PlaylistPtr p = parseInChunks(text, chunk, {.cap = 2}).playlist;
        EXPECT_EQ(describeChunked(*p), (std::vector<std::string>{"name=1 | url=u1", "name=2 | url=u2"}));
        EXPECT_EQ(p->omitted(), 3);
    }
    // A zero cap keeps nothing.
    EXPECT_EQ(parseInChunks(text, 7, {.cap = 0}).playlist->omitted(), 5);
}

TEST(M3uChunkedParser, SinkReceivesEntriesInsteadOfTheList)
{
    std::vector<std::string> received;
    M3uChunkedParser parser(2, [&](const ChannelPtr& c) { received.push_back(describeChunked(*c)); });
    // The chunk stops inside the third URL. Two entries are complete at that point, and the
    // pending "u" must wait for the "3" of the next call.
    parser.add("#EXTM3U url-tvg=\"g1,g2\" x=\"y\"\n#EXTINF:-1,A\nu1\nu2\nu");
    // kept() can be asked between calls to add(), and it counts entries that went to the sink
    // although none of them is in a list.
    EXPECT_EQ(parser.kept(), 2);
    parser.add("3\n");
    const PlaylistPtr p = parser.finish();
    // The cap applies to the sink as well: u3 never reaches it and is only counted as omitted. The
    // playlist still carries the header, so finish() is needed even when the entries are streamed.
    EXPECT_EQ(received, (std::vector<std::string>{"name=A | url=u1", "name=u2 | url=u2"}));
    EXPECT_TRUE(p->channels().isEmpty());
    EXPECT_EQ(p->omitted(), 1);
    EXPECT_EQ(p->epgUrls(), (QStringList{"g1", "g2"}));
    EXPECT_EQ(p->attributes().value("x"), "y");
}

TEST(M3uChunkedParser, PanelCategoriesRegroupEntries)
{
    // One line for each outcome: a group that changes, an episode without a group, a group that is
    // already right, a live id the panel does not know, and a URL outside the panel's layout.
    const char* text = "#EXTINF:-1 group-title=\"Old\",Uno\nhttp://h/live/u/p/1.ts\n"
                       "#EXTINF:-1,Dark S01E02\nhttp://h/series/u/p/9.mp4\n"
                       "#EXTINF:-1 group-title=\"Films\",Peli\nhttp://h/movie/u/p/10.mkv\n"
                       "#EXTINF:-1 group-title=\"Mine\",Other\nhttp://h/live/u/p/3.ts\n"
                       "#EXTINF:-1 group-title=\"Drama\",Local\nhttp://h/x.ts\n";
    const XtreamCategories panel({"News"}, {"Films"}, {"Drama"}, {{"1", "News"}}, {{"10", "Films"}},
                                 {{"dark", "Drama"}}, {}, {}, {}, {});
    for (qsizetype chunk : kChunkSizes) {
        // The factory runs inside parseInChunks(), once per chunk size. It captures the panel by
        // reference, so the panel has to outlive these calls.
        const PlaylistPtr p =
            parseInChunks(text, chunk,
                          {.refiner = [&] { return std::make_unique<XtreamCategoryRefiner>(panel); }})
                .playlist;
        // Id 1 moves Uno from Old to News, and the title "Dark S01E02" finds the series key
        // "dark". Id 3 is not in the live map, so Mine stays. Local keeps its own Drama, which is
        // what makes the shared-text check below possible.
        EXPECT_EQ(describeChunked(*p), (std::vector<std::string>{
                                    "name=Uno | url=http://h/live/u/p/1.ts | group=News",
                                    "name=Dark S01E02 | url=http://h/series/u/p/9.mp4 | group=Drama",
                                    "name=Peli | url=http://h/movie/u/p/10.mkv | group=Films",
                                    "name=Other | url=http://h/live/u/p/3.ts | group=Mine",
                                    "name=Local | url=http://h/x.ts | group=Drama",
                                }));
        // The panel's category and an equal group of the file are one stored text.
        EXPECT_EQ(p->channels()[1]->group()->constData(), p->channels()[4]->group()->constData());
        // The order consists of the panel's categories alone: the file's own group Mine is in use
        // but does not appear.
        EXPECT_EQ(p->categoryOrder(), (QStringList{"News", "Films", "Drama"}));
    }
}

// A list read in parts on two threads gives what one thread gives: the same entries in the same
// order (in the list or through the sink), the last header, the skipped lines. Parts end at
// every entry (1 byte) or every few; chunks cut entries, characters and CR LF pairs anywhere.
TEST(M3uChunkedParser, ReadsInPartsOnTwoThreadsAsOnOne)
{
    QByteArray mixed = "\xEF\xBB\xBF#EXTM3U url-tvg=\"http://g/1\"\r\n";
    // Different moduli spread the features over the list so that they meet in many combinations,
    // and a part boundary can fall next to any of them. Each turn adds exactly one URL line within
    // the length bound, which gives 400 entries.
    for (int i = 0; i < 400; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Every third entry ends its lines with CR LF and the others with LF, so both forms occur
        // side by side within one part.
        const char* end = i % 3 ? "\n" : "\r\n";
        if (i % 37 == 5) {
            mixed += "http://h/bare/" + n + end; // a URL line without a description
            continue;
        }
        if (i == 250) mixed += "#EXTM3U url-tvg=\"http://g/2\" x-tvg-url=\"http://g/3\"\n";
        if (i % 11 == 0) mixed += "#EXTGRP:Grp " + QByteArray::number(i / 11) + end;
        // Groups last for 40 entries and countries for 90, so the runs are longer than the small
        // parts and continue across their boundaries.
        mixed += "#EXTINF:-1 tvg-id=\"id" + n + "\" group-title=\"G" + QByteArray::number(i / 40) +
                 "\" tvg-country=\"C" + QByteArray::number(i / 90) + "\"";
        // The templates start alike and differ only in the number, so an entry that took over its
        // neighbour's template would be noticed.
        if (i % 4 == 0)
            mixed += " catchup=\"default\" catchup-days=\"7\" catchup-source=\"http://t/ts/" + n + ".ts\"";
        mixed += ",Caf\xC3\xA9 \xD0\x9A " + n + end;
        if (i % 5 == 0) mixed += "#EXTVLCOPT:http-user-agent=UA/" + n + end;
        // A blank line and a comment between a description and its URL must not drop the pending
        // entry.
        if (i % 17 == 0) mixed += "\n# a comment\n";
        if (i == 123) mixed += "http://h/" + QByteArray(300, 'x') + '\n'; // too long: skipped
        mixed += "http://line.example:8080/live/u/p/" + n + ".ts" + end;
    }
    // An episode that the panel's categories regroup by its title.
    mixed += "#EXTINF:-1 group-title=\"Old\",Dark S01E02\nhttp://line.example:8080/series/u/p/9.mkv\n";
    // Ends the text with a pending description. It must not become an entry, and it must not be
    // carried over or counted in either way of reading.
    mixed += "#EXTINF:-1,Dangling\n"; // a description without its URL
    // The short lists cover the ends: no final line feed, a header after the last entry, a byte
    // order mark directly before a URL, an empty text, and text without any entry. In these a part
    // may be empty or hold nothing but a header.
    const QByteArray lists[] = {
        mixed,
        "#EXTINF:-1 tvg-id=\"a\",One\nhttp://h/1",
        "\xEF\xBB\xBFhttp://h/only\r\n",
        "#EXTM3U x=\"1\"\nu1\n#EXTM3U x=\"2\"\nu2\nu3\n#EXTM3U y=\"3\"\n",
        "",
        "\n\n# nothing but a comment\n",
    };
    // Gathers everything a reading produces, so that one comparison covers it all. A result added
    // to the parser has to be added here too, or the two ways of reading could differ in it
    // unnoticed.
    struct Read {
        std::vector<std::string> entries;
        std::vector<std::string> streamed;
        QMap<QString, QString> header;
        QStringList epgUrls;
        QStringList categoryOrder;
        qint64 overlong = 0;
        qint64 omitted = 0;
        bool operator==(const Read&) const = default;
    };
    // A panel's categories: live streams by id (the mixed list's 3 and 250 move, 7 keeps its
    // group "G0"), and series by title for the one episode line below.
    const XtreamCategories panel({"News", "G0"}, {}, {"Drama"}, {{"3", "News"}, {"250", "News"}, {"7", "G0"}},
                                 {}, {{"dark", "Drama"}}, {}, {}, {}, {});
    auto read = [&panel](const QByteArray& text, qsizetype chunk, qsizetype partBytes, bool withSink,
                         bool withPanel) {
        Read r;
        // At 309 bytes only the long URL of the mixed list exceeds this bound of 200, so exactly
        // one line is skipped there.
        Parse options{.maxLineBytes = 200, .partBytes = partBytes};
        // The sink writes into the local r by reference. That works because the parser which holds
        // the sink lives only inside parseInChunks(), which returns before r does.
        if (withSink) options.sink = [&r](const ChannelPtr& c) { r.streamed.push_back(describeChunked(*c)); };
        if (withPanel) options.refiner = [&panel] { return std::make_unique<XtreamCategoryRefiner>(panel); };
        const Result result = parseInChunks(text, chunk, options);
        r.entries = describeChunked(*result.playlist);
        r.header = result.playlist->attributes();
        r.epgUrls = result.playlist->epgUrls();
        r.categoryOrder = result.playlist->categoryOrder();
        r.overlong = result.overlong;
        r.omitted = result.playlist->omitted();
        return r;
    };
    for (const QByteArray& text : lists) {
        for (const bool withSink : {false, true}) {
            for (const bool withPanel : {false, true}) {
                // The reference reading takes the whole text as one chunk with a part size of 0.
                // It is made anew for each pair of sink and panel settings, since both change what
                // is produced.
                const Read one = read(text, 1 << 30, 0, withSink, withPanel);
                // Chunks of 64 hold many whole lines: the helper's lines are copied a block at a time.
                for (const qsizetype chunk : {qsizetype(1), qsizetype(7), qsizetype(64), qsizetype(1) << 30}) {
                    // A size of 24 makes parts of very few entries and 700 somewhat longer ones.
                    // Six lists, four settings, four chunk sizes and three part sizes make 288
                    // comparisons.
                    for (const qsizetype partBytes : {1, 24, 700}) {
                        const Read two = read(text, chunk, partBytes, withSink, withPanel);
                        // Compares the whole record at once, so a failure names the list and the
                        // settings but not the member that differs.
                        EXPECT_TRUE(two == one) << text.left(60).toStdString() << ", chunks of " << chunk
                                                << ", parts of " << partBytes << (withSink ? ", sink" : "")
                                                << (withPanel ? ", panel categories" : "");
                    }
                }
            }
        }
    }
    // The mixed list has what the cases are about.
    const Read mixedRead = read(mixed, 1 << 30, 0, false, false);
    EXPECT_EQ(mixedRead.epgUrls, (QStringList{"http://g/2"}));
    EXPECT_EQ(mixedRead.overlong, 1);
    // The mixed list gives 401 entries: one for each of the 400 turns plus the episode. The check
    // is loose on purpose of scale only: it makes sure that the comparisons above did not agree on
    // a nearly empty result.
    EXPECT_GT(mixedRead.entries.size(), 390u);
    const Read regrouped = read(mixed, 7, 24, false, true);
    EXPECT_EQ(regrouped.categoryOrder, (QStringList{"News", "G0", "Drama"}));
    auto groupOf = [](const std::string& entry) {
        // The 9 below is the length of " | group=". When the group is the last field, the second
        // find() returns npos and the length becomes huge, which substr() cuts at the end of the
        // string.
        const size_t at = entry.find(" | group=");
        return at == std::string::npos ? std::string() : entry.substr(at + 9, entry.find(" | ", at + 9) - at - 9);
    };
    size_t news = 0;
    for (const std::string& entry : regrouped.entries)
        news += groupOf(entry) == "News";
    // Only ids 3 and 250 are mapped to News, and neither number falls on one of the bare URL
    // lines. More than two would mean that a category had leaked into neighbouring entries.
    EXPECT_EQ(news, 2u);
    // The episode is the last entry, after a long run of live streams. Its old group is replaced
    // through its title, as the panel has no id for it.
    EXPECT_EQ(groupOf(regrouped.entries.back()), "Drama");
}

TEST(M3uChunkedParser, SkipsAndCountsOverlongLines)
{
    // A bound of 16 bytes stands for the real 16 MiB.
    const QByteArray longLine = "http://h/" + QByteArray(40, 'x');
    struct Case {
        QByteArray text;
        std::vector<std::string> entries;
        qint64 overlong;
    };
    // The long line has 49 bytes. Two of them without a line feed between are one line and count
    // once, while with CR LF between they count twice. "0123456789abcdef" has exactly 16 bytes and
    // is kept; one more letter makes 17 and the line is skipped. Skipping a line does not stop the
    // reading, so the entries after it still appear.
    const Case cases[] = {
        {"#EXTINF:-1,A\n" + longLine + "\n#EXTINF:-1,B\nhttp://h/b\n", {"name=B | url=http://h/b"}, 1},
        {longLine + longLine, {}, 1}, // no line feed at all
        {longLine + "\r\n" + longLine + "\nhttp://h/c", {"name=http://h/c | url=http://h/c"}, 2},
        {"0123456789abcdef\n", {"name=0123456789abcdef | url=0123456789abcdef"}, 0}, // exactly the bound
        // The CR of a CR LF does not count: the same line with CR LF, and at the very end.
        {"0123456789abcdef\r\n", {"name=0123456789abcdef | url=0123456789abcdef"}, 0},
        {"x\n0123456789abcdef\r", {"name=x | url=x", "name=0123456789abcdef | url=0123456789abcdef"}, 0},
        {"0123456789abcdefg\r\n", {}, 1},
    };
    for (const Case& c : cases) {
        for (qsizetype chunk : kChunkSizes) {
            // With chunks of one byte the parser meets the CR as a 17th byte before it can know
            // whether a line feed follows, so the bound cannot be judged from the raw byte count
            // alone. An overlong line also spans many chunks here and must still count once.
            const Result r = parseInChunks(c.text, chunk, {.maxLineBytes = 16});
            EXPECT_EQ(describeChunked(*r.playlist), c.entries)
                << c.text.constData() << ", chunks of " << chunk;
            EXPECT_EQ(r.overlong, c.overlong) << c.text.constData() << ", chunks of " << chunk;
        }
    }
}

} // namespace
