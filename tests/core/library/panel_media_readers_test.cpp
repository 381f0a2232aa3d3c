#include <gtest/gtest.h>

#include "core/library/media_info.h"
#include "core/library/panel_media_readers.h"

#include <simdjson.h>

#include <string>

namespace {

struct PanelParsedReply {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    explicit PanelParsedReply(std::string_view json) : root(parser.parse(json.data(), json.size()).value()) {}
};

MediaInfo panelFieldsOf(std::string_view json)
{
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
             EXPECT_EQ(i.genres, QStringList({"Drama", "Crime", "Action", "Thriller"}));
         }},
        {"semicolon keeps one genre", R"({"genre":"Drama; Crime"})",
         [](const MediaInfo& i) { EXPECT_EQ(i.genres, QStringList({"Drama; Crime"})); }},
        {"plot from description, cast from actors",
         R"({"plot":"","description":" Told. ","actors":"A, B","director":"D","country":"ES"})",
         [](const MediaInfo& i) {
             EXPECT_EQ(i.plot, QStringLiteral("Told."));
             EXPECT_EQ(i.cast, QStringLiteral("A, B"));
             EXPECT_EQ(i.director, QStringLiteral("D"));
             EXPECT_EQ(i.country, QStringLiteral("ES"));
         }},
        {"wrong types are absent", R"({"plot":true,"cast":[],"director":{},"genre":null})",
         [](const MediaInfo& i) { EXPECT_TRUE(i.isEmpty()); }},
    };
    for (const PanelFieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(panelFieldsOf(c.json));
    }
}

TEST(PanelMediaReaders, NumberTextKeepsIntegerAndRealApart)
{
    PanelParsedReply reply(R"([12, 8.0, 8.5, "  x ", "", true, null, -3])");
    QStringList texts;
    const simdjson::dom::array values = reply.root.get_array().value();
    for (const simdjson::dom::element value : values)
        texts << panelText(value).value_or(QStringLiteral("-"));
    EXPECT_EQ(texts, QStringList({"12", "8.0", "8.5", "x", "-", "-", "-", "-3"}));
}

TEST(PanelMediaReaders, MovieRepliesWithoutDetailsGiveNothing)
{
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
    {
        PanelParsedReply reply(R"({"name":"x","plot":"p"})");
        EXPECT_TRUE(parseSeriesList(reply.root).isEmpty());
    }
    PanelParsedReply reply(R"([
        {"name":"Dark Waters","series_id":12,"plot":"First."},
        {"name":"dark   waters","series_id":"13","plot":"Second."},
        {"name":42,"plot":"Numbered."},
        {"name":"  ","plot":"Blank."},
        {"name":"Empty","series_id":14},
        {"name":"Solo","series_id":null,"plot":"Alone."},
        "not an object"])");
    const SeriesInfoMap map = parseSeriesList(reply.root);
    QStringList keys;
    for (const SeriesInfoMap::Entry& entry : map.entries())
        keys << entry.first;
    EXPECT_EQ(keys, QStringList({"dark waters", "loose:darkwaters", "solo"}));
    EXPECT_EQ(map.find("dark waters"), map.find("loose:darkwaters"));
    EXPECT_EQ(map.find("dark waters")->plot, QStringLiteral("First."));
    EXPECT_EQ(map.find("dark waters")->seriesId, QStringLiteral("12"));
    EXPECT_FALSE(map.find("solo")->seriesId);
    EXPECT_TRUE(map.hasSeriesIds());
}

TEST(PanelMediaReaders, SeriesDetailFilesEpisodesByIdAndPosition)
{
    PanelParsedReply byName(R"({"info":{"name":"S"},"episodes":{
        "1":[{"id":"101","episode_num":1,"title":"Pilot","info":{"actors":"A","movie_image":"/rel.jpg",
               "cover_big":"http://i/1.jpg","rating":"0","plot":"Begins."}},
             {"id":"102","title":"No number","info":{"cast":"Later","rating":7}},
             {"id":"101","episode_num":"2","title":"Same id"}],
        "01":[{"id":"201","episode_num":1,"title":"Zero season"}],
        "2":"not a list"}})");
    const SeriesDetail detail = parseSeriesDetail(byName.root);
    EXPECT_EQ(detail.cast, QStringLiteral("A"));
    EXPECT_EQ(detail.episodes.value("101").title, QStringLiteral("Same id"));
    EXPECT_EQ(detail.episodes.value("s1:1").title, QStringLiteral("Pilot"));
    EXPECT_FALSE(detail.episodes.value("s1:1").image) << "the first present alias wins, even unusable";
    EXPECT_FALSE(detail.episodes.value("s1:1").rating);
    EXPECT_EQ(detail.episodes.value("s1:2").title, QStringLiteral("Same id"));
    EXPECT_EQ(detail.episodes.value("102").rating, 7.0);
    EXPECT_TRUE(detail.episodes.contains("s01:1"));
    EXPECT_FALSE(detail.episodes.contains(SeriesDetail::episodeKey(1, 3)));
    EXPECT_EQ(detail.episodes.size(), 6);

    PanelParsedReply byPosition(
        R"({"episodes":[[{"id":"9","episode_num":4}],[{"id":"10","episode_num":1}]]})");
    const SeriesDetail listed = parseSeriesDetail(byPosition.root);
    EXPECT_TRUE(listed.episodes.contains("s1:4"));
    EXPECT_TRUE(listed.episodes.contains("s2:1"));
    EXPECT_FALSE(listed.cast);

    PanelParsedReply notObject(R"([1,2])");
    EXPECT_TRUE(parseSeriesDetail(notObject.root).episodes.isEmpty());
}

TEST(MediaInfoJson, CompactFormReadsBack)
{
    MediaInfo info;
    info.plot = QStringLiteral("Line\n\"quoted\" \u00e9");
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
    EXPECT_TRUE(json.startsWith(QLatin1String(R"({"p":)")));
    EXPECT_TRUE(json.contains(QLatin1String(R"("r":8.0,"y":2001)")));

    const QByteArray utf8 = json.toUtf8();
    simdjson::dom::parser parser;
    const MediaInfo back = MediaInfo::fromJson(parser.parse(utf8.constData(), size_t(utf8.size())).value());
    EXPECT_EQ(back.plot, info.plot);
    EXPECT_EQ(back.genres, info.genres);
    EXPECT_EQ(back.rating, info.rating);
    EXPECT_EQ(back.year, info.year);
    EXPECT_EQ(back.cast, info.cast);
    EXPECT_EQ(back.director, info.director);
    EXPECT_EQ(back.runtime, info.runtime);
    EXPECT_EQ(back.country, info.country);
    EXPECT_EQ(back.image, info.image);
    EXPECT_EQ(back.seriesId, info.seriesId);

    EXPECT_EQ(MediaInfo().toJson(), QStringLiteral("{}"));
}

TEST(MediaInfoJson, MembersOfTheWrongTypeAreAbsent)
{
    const std::string json =
        R"({"p":1,"g":["a",2,"b"],"r":7,"y":"2001","c":null,"d":[],"t":1.5,"n":"X","sid":3})";
    simdjson::dom::parser parser;
    const MediaInfo info = MediaInfo::fromJson(parser.parse(json).value());
    EXPECT_TRUE(info.plot.isEmpty());
    EXPECT_EQ(info.genres, QStringList({"a", "b"}));
    EXPECT_EQ(info.rating, 7.0);
    EXPECT_FALSE(info.year);
    EXPECT_FALSE(info.cast);
    EXPECT_TRUE(info.director.isEmpty());
    EXPECT_FALSE(info.runtime);
    EXPECT_EQ(info.country, QStringLiteral("X"));
    EXPECT_FALSE(info.seriesId);

    const std::string notArray = R"({"g":"Drama"})";
    EXPECT_TRUE(MediaInfo::fromJson(parser.parse(notArray).value()).genres.isEmpty());
}

} // namespace
