/*
 * Checks how panel replies in JSON become MediaInfo records, series maps and episode tables, and
 * how a record survives its own compact JSON form. Apart from parseSeriesList, which takes the raw
 * text and judges its strictness itself, the panel readers get elements already parsed by
 * simdjson's DOM. The compact tests go through compactRecordOf, which uses the on-demand parser
 * and turns bad JSON into an empty optional. The last test fills a SeriesInfoMap with thousands of
 * keys. Each test builds its own data, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "core/library/media_info.h"
#include "core/library/media_info_json.h"
#include "core/library/panel_media_readers.h"

#include <simdjson.h>

#include <string>

namespace {

// Keeps the parser next to the element it produced, because a simdjson DOM element points into its
// parser's buffers. Members are initialised in declaration order, so parser has to stay above
// root.
struct PanelParsedReply {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // value() throws on a parse error, so a malformed literal stops the test at once. parse copies
    // the text into a padded buffer by default, so plain literals will do.
    explicit PanelParsedReply(std::string_view json) : root(parser.parse(json.data(), json.size()).value()) {}
};

MediaInfo panelFieldsOf(std::string_view json)
{
    // The parser dies when this returns, so the MediaInfo handed back must not refer to the parsed
    // text.
    PanelParsedReply reply(json);
    return mediaInfoFromFields(reply.root.get_object().value());
}

struct PanelFieldCase {
    const char* name;
    std::string json;
    std::function<void(const MediaInfo&)> check;
};

TEST(PanelMediaReaders, ReadsDetailsFieldByField)
{
    // Several members can feed one field, and the cases fix which one wins. A rating of "0" counts
    // as absent, so the five-point 4 is doubled to 8.0. "01:30:00" is 5400 seconds, but "30:00" is
    // not taken as a clock, so the 45 of episode_run_time is used, in minutes. A blank release
    // date lets year through, while "soon" blocks it although it holds no year.
    const std::vector<PanelFieldCase> cases = {
        {"rating as text", R"({"rating":"8.5"})", [](const MediaInfo& i) { EXPECT_EQ(i.rating, 8.5); }},
        {"rating 0 falls to five-point", R"({"rating":"0","rating_5based":4})",
         [](const MediaInfo& i) { EXPECT_EQ(i.rating, 8.0); }},
        {"rating clamped", R"({"rating":12})", [](const MediaInfo& i) { EXPECT_EQ(i.rating, 10.0); }},
        {"rating as number", R"({"rating":7.25})", [](const MediaInfo& i) { EXPECT_EQ(i.rating, 7.25); }},
        {"rating not a number", R"({"rating":"n/a"})", [](const MediaInfo& i) { EXPECT_FALSE(i.rating); }},
        {"clock duration", R"({"duration_secs":0,"duration":"01:30:00"})",
         [](const MediaInfo& i) { EXPECT_EQ(i.runtime, std::chrono::seconds(5400)); }},
        {"minutes and seconds only, then run time", R"({"duration":"30:00","episode_run_time":"45"})",
         [](const MediaInfo& i) { EXPECT_EQ(i.runtime, std::chrono::minutes(45)); }},
        {"duration seconds win", R"({"duration_secs":"95","duration":"01:30:00"})",
         [](const MediaInfo& i) { EXPECT_EQ(i.runtime, std::chrono::seconds(95)); }},
        {"blank release date, then year", R"({"releasedate":"  ","year":2001})",
         [](const MediaInfo& i) { EXPECT_EQ(i.year, 2001); }},
        {"release date without a year hides the year", R"({"releasedate":"soon","year":"2001"})",
         [](const MediaInfo& i) { EXPECT_FALSE(i.year); }},
        {"year anywhere in the text", R"({"releaseDate":"12/05/1987"})",
         [](const MediaInfo& i) { EXPECT_EQ(i.year, 1987); }},
        {"relative cover passed over", R"({"cover_big":"/img/a.jpg","movie_image":"HTTP://x.test/b.jpg"})",
         [](const MediaInfo& i) { EXPECT_EQ(i.image, QStringLiteral("HTTP://x.test/b.jpg")); }},
        {"no web image", R"({"cover":"ftp://x.test/a.jpg"})",
         [](const MediaInfo& i) { EXPECT_FALSE(i.image); }},
        {"four genres", R"({"genre":"Drama, Crime/ Action |Thriller"})",
         [](const MediaInfo& i) {
             // Comma, slash and bar split the text, and each part is trimmed. A semicolon does not
             // split here, though it does in splitSimilarityNames.
             EXPECT_EQ(i.genres, QStringList({"Drama", "Crime", "Action", "Thriller"}));
         }},
        {"semicolon keeps one genre", R"({"genre":"Drama; Crime"})",
         [](const MediaInfo& i) { EXPECT_EQ(i.genres, QStringList({"Drama; Crime"})); }},
        {"plot from description, cast from actors",
         R"({"plot":"","description":" Told. ","actors":"A, B","director":"D","country":"ES"})",
         [](const MediaInfo& i) {
             // An empty plot is passed over for description, whose outer blanks are cut.
             EXPECT_EQ(i.plot, QStringLiteral("Told."));
             EXPECT_EQ(i.cast, QStringLiteral("A, B"));
             EXPECT_EQ(i.director, QStringLiteral("D"));
             EXPECT_EQ(i.country, QStringLiteral("ES"));
         }},
        {"wrong types are absent", R"({"plot":true,"cast":[],"director":{},"genre":null})",
         [](const MediaInfo& i) { EXPECT_TRUE(i.isEmpty()); }},
    };
    for (const PanelFieldCase& c : cases) {
        // The assertions run inside the lambdas, so this trace is what puts the case name into a
        // failure message.
        SCOPED_TRACE(c.name);
        c.check(panelFieldsOf(c.json));
    }
}

TEST(PanelMediaReaders, NumberTextKeepsIntegerAndRealApart)
{
    // Whole reals keep their fraction, so 8.0 must not become "8". Strings are trimmed, and empty
    // text, booleans and null give nothing, which the loop shows as "-".
    PanelParsedReply reply(R"([12, 8.0, 8.5, "  x ", "", true, null, -3])");
    QStringList texts;
    const simdjson::dom::array values = reply.root.get_array().value();
    for (const simdjson::dom::element value : values)
        texts << panelText(value).value_or(QStringLiteral("-"));
    EXPECT_EQ(texts, QStringList({"12", "8.0", "8.5", "x", "-", "-", "-", "-3"}));
}

TEST(PanelMediaReaders, MovieRepliesWithoutDetailsGiveNothing)
{
    // An empty info, an info of the wrong type, a reply that is not an object and a missing info
    // all give an empty optional, not an empty record.
    for (const char* json : {R"({"info":{}})", R"({"info":[]})", R"([])", R"({"movie_data":{}})"}) {
        SCOPED_TRACE(json);
        PanelParsedReply reply(json);
        EXPECT_FALSE(parseVodInfo(reply.root));
    }
    PanelParsedReply reply(R"({"info":{"plot":"A train.","genre":"Drama"},"movie_data":{}})");
    const std::optional<MediaInfo> info = parseVodInfo(reply.root);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->plot, QStringLiteral("A train."));
    EXPECT_FALSE(info->seriesId);
}

TEST(PanelMediaReaders, SeriesListFilesRecordsUnderLookupKeys)
{
    // Valid JSON that is not an array still gives a map, only an empty one. The empty optional is
    // kept for text that fails as JSON.
    for (const char* other : {R"({"name":"x","plot":"p"})", R"("list")", "3", "null"}) {
        SCOPED_TRACE(other);
        const std::optional<SeriesInfoMap> map = parseSeriesList(other);
        ASSERT_TRUE(map);
        EXPECT_TRUE(map->isEmpty());
    }
    // When a member repeats, the first one counts, so "First." beats "Later." and "Solo" beats
    // "Other". Names that are numbers or blank are passed over, as are items that are not objects
    // and "Empty", which has an id but no details that are read. The escaped member name must be
    // decoded before it is compared with "name".
    const std::optional<SeriesInfoMap> map = parseSeriesList(R"([
        {"name":"Dark Waters","series_id":12,"plot":"First.","plot":"Later."},
        {"name":"dark   waters","series_id":"13","plot":"Second."},
        {"name":42,"plot":"Numbered."},
        {"name":"  ","plot":"Blank."},
        {"name":"Empty","series_id":14,"backdrop_path":["http:\/\/i\/b.jpg"],"tmdb":{"id":[1,true]}},
        {"name":"Solo","series_id":null,"plot":"Alone.","name":"Other","rating":"8.0"},
        {"name":"Od\u00e9","series_id":{"a": [1, "b"]},"cover":"http:\/\/i\/c.jpg","genre":"A|B"},
        {"n\u0061me":"Escaped key","series_id":false,"plot":7.0},
        "not an object", [], 5])");
    ASSERT_TRUE(map);
    QStringList keys;
    for (qsizetype entry = 0; entry < map->size(); ++entry)
        keys << map->keyAt(entry);
    // A name is filed in lower case with runs of blanks made one, and again under "loose:" without
    // blanks or accents. "Solo" gets one key because its loose form adds nothing.
    EXPECT_EQ(keys, QStringList({"dark waters", "loose:darkwaters", "solo", "odé", "loose:ode", "escaped key",
                                 "loose:escapedkey"}));
    // Both keys lead to one stored record, which is how seven keys need only four records.
    EXPECT_EQ(map->recordOf(u"dark waters"), map->recordOf(u"loose:darkwaters"));
    EXPECT_EQ(map->recordCount(), 4) << "the second Dark Waters is not kept";
    EXPECT_EQ(map->find(u"dark waters")->plot, QStringLiteral("First."));
    EXPECT_EQ(map->find(u"dark waters")->seriesId, QStringLiteral("12"));
    EXPECT_FALSE(map->find(u"solo")->seriesId);
    EXPECT_EQ(map->find(u"solo")->rating, 8.0);
    // An id that is not a string is kept as compact JSON text, so the blanks inside this object go
    // and 12 becomes "12". Null counts as no id.
    EXPECT_EQ(map->find(u"odé")->seriesId, QStringLiteral(R"({"a":[1,"b"]})"));
    EXPECT_EQ(map->find(u"odé")->image, QStringLiteral("http://i/c.jpg"));
    EXPECT_EQ(map->find(u"odé")->genres, QStringList({"A", "B"}));
    EXPECT_EQ(map->find(u"escaped key")->seriesId, QStringLiteral("false"));
    EXPECT_EQ(map->find(u"escaped key")->plot, QStringLiteral("7.0"));
    EXPECT_FALSE(map->find(u"missing"));
    EXPECT_TRUE(map->hasSeriesIds());
}

TEST(PanelMediaReaders, SeriesListThatIsNotStrictJsonGivesNothing)
{
    // Several of these break only after a complete name and plot, so records already read have to
    // be given up. The bytes C3 28 are broken UTF-8, because 28 cannot continue a sequence. The
    // 2001 nested arrays are balanced, so that reply is turned down for its depth and not its
    // grammar.
    const QList<QByteArray> replies = {
        "",
        "<html><body>Panel</body></html>",
        R"([{"name":"a","plot":"p","x":tru}])",
        R"([{"name":"a","plot":"p","x":01}])",
        R"([{"name":"a","plot":"p\q"}])",
        R"([{"name":"a","plot":"p"}] [])",
        R"([{"name":"a","plot":"p"})",
        R"([{"name":"a","plot":"p",}])",
        "[{\"name\":\"a\",\"plot\":\"\xC3\x28\"}]",
        "[{\"name\":\"a\",\"plot\":\"tab\there\"}]",
        "[" + QByteArray(2000, '[') + QByteArray(2000, ']') + "]",
        R"([{"name":"a","plot":"p","series_id":{"x":[1,]}}])",
    };
    for (const QByteArray& reply : replies) {
        // The nested reply is 4002 bytes long, so only its start goes into a failure message.
        SCOPED_TRACE(reply.left(60).toStdString());
        EXPECT_FALSE(parseSeriesList(reply));
    }
}

TEST(PanelMediaReaders, SeriesDetailFilesEpisodesByIdAndPosition)
{
    // An episode is filed under its id and, if it has a number, under season and number. The
    // season is the member name as written, so "01" gives "s01:1", apart from "s1:1". Id 101 comes
    // twice: the later episode takes over the id key, while "s1:1" still holds "Pilot".
    PanelParsedReply byName(R"({"info":{"name":"S"},"episodes":{
        "1":[{"id":"101","episode_num":1,"title":"Pilot","info":{"actors":"A","movie_image":"/rel.jpg",
               "cover_big":"http://i/1.jpg","rating":"0","plot":"Begins."}},
             {"id":"102","title":"No number","info":{"cast":"Later","rating":7}},
             {"id":"101","episode_num":"2","title":"Same id"}],
        "01":[{"id":"201","episode_num":1,"title":"Zero season"}],
        "2":"not a list"}})");
    const SeriesDetail detail = parseSeriesDetail(byName.root);
    // The info object has no cast, so it comes from the first episode that does; the second
    // episode's "Later" does not replace it.
    EXPECT_EQ(detail.cast, QStringLiteral("A"));
    EXPECT_EQ(detail.episodes.value("101").title, QStringLiteral("Same id"));
    EXPECT_EQ(detail.episodes.value("s1:1").title, QStringLiteral("Pilot"));
    // mediaInfoFromFields differs here: it passes over a relative cover and goes on to the next
    // alias.
    EXPECT_FALSE(detail.episodes.value("s1:1").image) << "the first present alias wins, even unusable";
    EXPECT_FALSE(detail.episodes.value("s1:1").rating);
    EXPECT_EQ(detail.episodes.value("s1:2").title, QStringLiteral("Same id"));
    EXPECT_EQ(detail.episodes.value("102").rating, 7.0);
    EXPECT_TRUE(detail.episodes.contains("s01:1"));
    EXPECT_FALSE(detail.episodes.contains(SeriesDetail::episodeKey(1, 3)));
    // Three ids (101, 102, 201) and three positions (s1:1, s1:2, s01:1). Episode 102 has no number
    // and so no position key.
    EXPECT_EQ(detail.episodes.size(), 6);

    // A plain array has no season names, so the season is the place in the list, counted from 1.
    PanelParsedReply byPosition(
        R"({"episodes":[[{"id":"9","episode_num":4}],[{"id":"10","episode_num":1}]]})");
    const SeriesDetail listed = parseSeriesDetail(byPosition.root);
    EXPECT_TRUE(listed.episodes.contains("s1:4"));
    EXPECT_TRUE(listed.episodes.contains("s2:1"));
    EXPECT_FALSE(listed.cast);

    PanelParsedReply notObject(R"([1,2])");
    EXPECT_TRUE(parseSeriesDetail(notObject.root).episodes.isEmpty());
}

// The compact form read back (MediaInfo::fromJson); nothing for text that is not strict JSON.
std::optional<MediaInfo> compactRecordOf(const std::string& json)
{
    // The on-demand parser may read past the end of the text, hence the padded copy. The document
    // reads from both this text and the parser, so both must outlive it.
    simdjson::padded_string padded(json);
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::object object;
    MediaInfo info;
    // Any error code ends the chain. The record has to be read before the last check, because
    // current_location() gives an error only once the text is used up; a location without an error
    // means something follows the object.
    if (parser.iterate(padded).get(document) || document.get_object().get(object) ||
        mediaInfoFromJson(object, 1, info) || !document.current_location().error())
        return std::nullopt;
    return info;
}

TEST(MediaInfoJson, CompactFormReadsBack)
{
    MediaInfo info;
    info.plot = QStringLiteral("Line\n\"quoted\" \u00e9 \\ \ufeffmark \x01");
    info.genres = {"Drama", "Crime"};
    info.rating = 8;
    info.year = 2001;
    info.cast = QStringLiteral("A, B");
    info.director = QStringLiteral("D");
    info.runtime = std::chrono::seconds(5400);
    info.country = QStringLiteral("ES");
    info.image = QStringLiteral("https://i.test/p.jpg");
    info.seriesId = QStringLiteral("77");
    const QString json = info.toJson();
    // The accented letter goes out as itself, while U+FEFF and U+0001 are written as escapes.
    EXPECT_TRUE(json.startsWith(QString::fromUtf8(R"({"p":"Line\n\"quoted\" é \\ \ufeffmark \u0001",)")));
    EXPECT_TRUE(json.contains(QLatin1String(R"("r":8.0,"y":2001)")));

    const std::optional<MediaInfo> back = compactRecordOf(json.toStdString());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, info);
    EXPECT_EQ(MediaInfo().toJson(), QStringLiteral("{}"));

    // The packed form a series map holds gives the same record and the same text.
    SeriesInfoMap map;
    map.file(u"key", info);
    EXPECT_EQ(map.find(u"key"), info);
    std::string entry;
    map.appendEntryJson(entry, 0);
    EXPECT_EQ(QString::fromStdString(entry), QStringLiteral("\"key\":") + json);
}

TEST(MediaInfoJson, MembersOfTheWrongTypeAreAbsent)
{
    // Unlike the panel readers, the compact form converts nothing: a year as text, an id as a
    // number and a run time of 1.5 are dropped. A bad item in g costs only itself, and the unknown
    // member x is stepped over with its contents.
    const std::optional<MediaInfo> info = compactRecordOf(
        R"({"p":1,"g":["a",2,"b"],"r":7,"y":"2001","c":null,"d":[],"t":1.5,"n":"X","sid":3,"x":{"y":[]}})");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->plot.isEmpty());
    EXPECT_EQ(info->genres, QStringList({"a", "b"}));
    EXPECT_EQ(info->rating, 7.0);
    EXPECT_FALSE(info->year);
    EXPECT_FALSE(info->cast);
    EXPECT_TRUE(info->director.isEmpty());
    EXPECT_FALSE(info->runtime);
    EXPECT_EQ(info->country, QStringLiteral("X"));
    EXPECT_FALSE(info->seriesId);

    EXPECT_TRUE(compactRecordOf(R"({"g":"Drama"})")->genres.isEmpty());
    EXPECT_FALSE(compactRecordOf(R"({"g":["a",tru]})")) << "still checked as JSON";
}

TEST(MediaInfoJson, ValuesOutsideThePanelReadersRangesAreKeptWithinThem)
{
    struct Case {
        const char* json;
        std::optional<double> rating;
        std::optional<int> year;
        std::optional<QString> image;
    };
    // A rating of 2700 is cut to 10, while zero and below count as none. The years 1899 and 2100
    // are both dropped, and an image needs a web scheme, in capitals or not.
    const Case cases[] = {
        {R"({"r":2700,"y":2001})", 10.0, 2001, std::nullopt},
        {R"({"r":0,"y":1899})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"r":-3.5,"y":2100})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"r":9.5,"i":"HTTPS://i.test/a.jpg"})", 9.5, std::nullopt, QStringLiteral("HTTPS://i.test/a.jpg")},
        {R"({"i":"file:///etc/passwd"})", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<MediaInfo> info = compactRecordOf(c.json);
        ASSERT_TRUE(info) << c.json;
        EXPECT_EQ(info->rating, c.rating) << c.json;
        EXPECT_EQ(info->year, c.year) << c.json;
        EXPECT_EQ(info->image, c.image) << c.json;
    }
    // A leading byte order mark is part of the text.
    const std::optional<MediaInfo> marked = compactRecordOf("{\"p\":\"\xEF\xBB\xBFPlot\",\"n\":\"\xEF\xBB\xBF\"}");
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->plot, QString(QChar(0xfeff)) + QStringLiteral("Plot"));
    EXPECT_EQ(marked->country, QString(QChar(0xfeff)));
}

TEST(SeriesInfoMap, FindsEveryKeyAndRecordsLargerThanABlock)
{
    SeriesInfoMap map;
    MediaInfo huge;
    // 3 << 20 is 3,145,728 characters, so one record dwarfs the others. The lookups of k1499 and
    // k1501 below show that its neighbours are unharmed.
    huge.plot = QString(3 << 20, QLatin1Char('x'));
    for (int i = 0; i < 3000; ++i) {
        MediaInfo info;
        info.plot = QString::number(i);
        const qsizetype record = map.add(i == 1500 ? huge : info);
        map.file(QStringLiteral("k%1").arg(i), record);
        map.file(QStringLiteral("k%1").arg(i / 2), record); // half of these are taken
    }
    // The second file call adds no key: i / 2 is never above i, so that key was filed in this pass
    // or an earlier one and keeps its first record. For i = 3, k1 is filed again and still finds
    // record 1.
    EXPECT_EQ(map.size(), 3000);
    EXPECT_EQ(map.recordCount(), 3000);
    for (int i : {0, 1, 1499, 1501, 2999})
        EXPECT_EQ(map.find(QStringLiteral("k%1").arg(i))->plot, QString::number(i));
    EXPECT_EQ(map.find(u"k1500")->plot.size(), huge.plot.size());
    EXPECT_FALSE(map.find(u"k3000"));
    EXPECT_FALSE(map.hasSeriesIds());
    EXPECT_GT(map.heldBytes(), qint64(3) << 20);
}

} // namespace
