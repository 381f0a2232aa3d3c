#include <gtest/gtest.h>

#include "core/epg/channel_name.h"
#include "core/sources/xtream_api.h"
#include "core/sources/xtream_source.h"

namespace {

struct Api {
    QString baseUrl, username, password;
};

std::optional<Api> fields(const std::optional<XtreamApi>& api)
{
    if (!api) return std::nullopt;
    return Api{api->baseUrl(), api->username(), api->password()};
}

void expectApi(const std::optional<XtreamApi>& actual, const std::optional<Api>& expected,
               const QString& label)
{
    const std::optional<Api> got = fields(actual);
    ASSERT_EQ(got.has_value(), expected.has_value()) << label.toStdString();
    if (!got) return;
    EXPECT_EQ(got->baseUrl, expected->baseUrl) << label.toStdString();
    EXPECT_EQ(got->username, expected->username) << label.toStdString();
    EXPECT_EQ(got->password, expected->password) << label.toStdString();
}

} // namespace

TEST(XtreamApi, RecognisesStreamUrls)
{
    struct Case {
        QString url;
        std::optional<Api> api;
    };
    const Case cases[] = {
        {QStringLiteral("http://h:8080/live/u/p/1.ts"), Api{"http://h:8080", "u", "p"}},
        {QStringLiteral("  https://H.example/pre/fix/movie/u/p/12.mkv?token=1#t  "),
         Api{"https://H.example/pre/fix", "u", "p"}},
        {QStringLiteral("HTTP://h/SeRiEs/u/p/9"), Api{"HTTP://h", "u", "p"}},
        {QStringLiteral("http://h/live/john%20doe/p%C3%A9+x/1.ts"), Api{"http://h", "john doe", "pé+x"}},
        {QStringLiteral("http://h/live/50%/p%zz/1.ts"), Api{"http://h", "50%", "p%zz"}},
        {QStringLiteral("http://h/live/a%FF/p/1.ts"), Api{"http://h", "a%FF", "p"}},
        // A character outside the basic plane next to an escape keeps both of its halves.
        {QString::fromUtf8("http://h/live/a%20b\xF0\x9F\x98\x80/\xF0\x9F\x98\x80%21/1.ts"),
         Api{"http://h", QString::fromUtf8("a b\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80!")}},
        {QStringLiteral("http://h/live/u/p"), std::nullopt},
        {QStringLiteral("http://h/timeshift/u/p/60/2024-01-01:10-00/1.ts"), std::nullopt},
        {QStringLiteral("http://h/streaming/u/p/1.ts"), std::nullopt},
        {QStringLiteral("ftp://h/live/u/p/1.ts"), std::nullopt},
        {QStringLiteral("http://h/live/u/p/1.ts/"), std::nullopt},
        {QStringLiteral("http://h/live/u/p/1.ts?a\nb"), std::nullopt},
        {QStringLiteral("http://h?x=/live/u/p/1.ts"), std::nullopt},
    };
    for (const Case& c : cases)
        expectApi(XtreamApi::fromStreamUrl(c.url), c.api, c.url);

    // A long path is no problem for the matcher.
    const QString longUrl = QStringLiteral("http://h") + QStringLiteral("/seg").repeated(5000) +
                            QStringLiteral("/movie/u/p/1.mp4");
    expectApi(XtreamApi::fromStreamUrl(longUrl),
              Api{QStringLiteral("http://h") + QStringLiteral("/seg").repeated(5000), "u", "p"},
              QStringLiteral("long"));
}

TEST(XtreamApi, RecognisesPlaylistUris)
{
    struct Case {
        QString uri;
        std::optional<Api> api;
    };
    const Case cases[] = {
        {QStringLiteral("http://h:8080/get.php?username=u&password=p&type=m3u_plus"),
         Api{"http://h:8080", "u", "p"}},
        {QStringLiteral("http://h/Pre/GET.PHP?username=u&password=p"), Api{"http://h/Pre", "u", "p"}},
        {QStringLiteral("http://h/get.php?username=u&password="), Api{"http://h", "u", ""}},
        {QStringLiteral("http://h/get.php?username=a+b%26&password=x&username=c%20d"),
         Api{"http://h", "c d", "x"}},
        {QStringLiteral("https://me:pw@h/get.php?username=u&password=p"), Api{"https://me:pw@h", "u", "p"}},
        {QStringLiteral("http://h/get.php?password=p"), std::nullopt},
        {QStringLiteral("http://h/get.php?username=&password=p"), std::nullopt},
        {QStringLiteral("http://h/get.php?username=u"), std::nullopt},
        {QStringLiteral("http://h/list.m3u?username=u&password=p"), std::nullopt},
    };
    for (const Case& c : cases)
        expectApi(XtreamApi::fromPlaylistUri(QUrl(c.uri)), c.api, c.uri);
}

TEST(XtreamApi, HostKeyIsHostAndNonDefaultPort)
{
    struct Case {
        QString baseUrl;
        QString key;
    };
    const Case cases[] = {
        {QStringLiteral("http://Panel.Example:80/x"), QStringLiteral("panel.example")},
        {QStringLiteral("http://panel.example"), QStringLiteral("panel.example")},
        {QStringLiteral("https://panel.example:443"), QStringLiteral("panel.example")},
        {QStringLiteral("https://panel.example:80"), QStringLiteral("panel.example:80")},
        {QStringLiteral("http://panel.example:8080"), QStringLiteral("panel.example:8080")},
        {QStringLiteral("http://panel.example:8081"), QStringLiteral("panel.example:8081")},
        // User information never becomes part of a cache file name.
        {QStringLiteral("http://me:secret@Panel.example:8080/p"), QStringLiteral("panel.example:8080")},
        {QStringLiteral("http://[::1]:8080"), QStringLiteral("[::1]:8080")},
        // Not well formed: the authority text, lower-cased, still without user information.
        {QStringLiteral("http://me:secret@Bad Host:x1/p"), QStringLiteral("bad host:x1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XtreamApi(c.baseUrl, QStringLiteral("u"), QStringLiteral("p")).hostKey(), c.key)
            << c.baseUrl.toStdString();
}

TEST(XtreamApi, ActionUris)
{
    const XtreamApi api(QStringLiteral("http://h:8080/pre"), QStringLiteral("john doe"),
                        QStringLiteral("p&é"));
    const QString account =
        QStringLiteral("http://h:8080/pre/player_api.php?username=john+doe&password=p%26%C3%A9");
    EXPECT_EQ(api.action(QStringLiteral("get_live_categories")).toString(QUrl::FullyEncoded),
              account + QStringLiteral("&action=get_live_categories"));
    EXPECT_EQ(api.action(QStringLiteral("get_live_streams"),
                         {{QStringLiteral("category_id"), QStringLiteral("1 2")}})
                  .toString(QUrl::FullyEncoded),
              account + QStringLiteral("&action=get_live_streams&category_id=1+2"));
    EXPECT_EQ(api.vodInfoUri(QStringLiteral("77")).toString(QUrl::FullyEncoded),
              account + QStringLiteral("&action=get_vod_info&vod_id=77"));
    EXPECT_EQ(api.seriesInfoUri(QStringLiteral("5")).toString(QUrl::FullyEncoded),
              account + QStringLiteral("&action=get_series_info&series_id=5"));
    EXPECT_EQ(api.seriesListUri().toString(QUrl::FullyEncoded),
              account + QStringLiteral("&action=get_series"));

    // A panel source's endpoint: its server URI with the same account, escapes kept.
    const XtreamSource source(QStringLiteral("I"), QStringLiteral("N"),
                              QStringLiteral(" H:8080/my%20panel// "), QStringLiteral("u"),
                              QStringLiteral("p"));
    const XtreamApi forSource = XtreamApi::forSource(source);
    EXPECT_EQ(forSource.baseUrl(), QStringLiteral("http://h:8080/my%20panel"));
    EXPECT_EQ(forSource.hostKey(), QStringLiteral("h:8080"));
    EXPECT_EQ(
        forSource.seriesListUri().toString(QUrl::FullyEncoded),
        QStringLiteral("http://h:8080/my%20panel/player_api.php?username=u&password=p&action=get_series"));
}

TEST(XtreamApi, StreamIds)
{
    struct Case {
        QString url;
        std::optional<QString> id;
    };
    const Case cases[] = {
        {QStringLiteral("http://h/movie/u/p/123.mkv"), QStringLiteral("123")},
        {QStringLiteral(" http://h/x/SERIES/u/p/456?t=1 "), QStringLiteral("456")},
        {QStringLiteral("http://h/series/u/p/789"), QStringLiteral("789")},
        {QStringLiteral("http://h/movie/u/p/1.2.mkv#f"), QStringLiteral("1")},
        {QStringLiteral("http://h/live/u/p/123.ts"), std::nullopt},
        {QStringLiteral("http://h/movie/u/p"), std::nullopt},
        {QStringLiteral("http://h/movie/u/p/.mkv"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xtreamStreamId(c.url), c.id) << c.url.toStdString();
}

TEST(SeriesInfoKeys, OneOrTwoKeys)
{
    struct Case {
        QString title;
        QStringList keys;
    };
    const Case cases[] = {
        {QStringLiteral("lost"), {QStringLiteral("lost")}},
        {QStringLiteral("  Breaking   Bad "),
         {QStringLiteral("breaking bad"), QStringLiteral("loose:breakingbad")}},
        {QStringLiteral("Dark HD"), {QStringLiteral("dark hd"), QStringLiteral("loose:dark")}},
        {QStringLiteral("Dr. House"), {QStringLiteral("dr. house"), QStringLiteral("loose:drhouse")}},
        {QStringLiteral("Дом"), {QStringLiteral("дом")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(seriesInfoKeys(c.title), c.keys) << c.title.toStdString();
}

TEST(NormalizeChannelName, KeepsLetterAndDigitRuns)
{
    struct Case {
        QString name;
        QString key;
    };
    const Case cases[] = {
        {QStringLiteral("ESPN HD"), QStringLiteral("espn")},
        {QStringLiteral("Canal+ Sport FHD"), QStringLiteral("canalsport")},
        {QStringLiteral("HD"), QStringLiteral("hd")},
        {QStringLiteral("TV 4K HEVC"), QStringLiteral("tv")},
        {QStringLiteral("Telé Música"), QStringLiteral("telemusica")},
        {QStringLiteral("São Paulo"), QStringLiteral("sopaulo")},
        {QStringLiteral("ÀÉÎÕÜ Ñ ç"), QStringLiteral("aeiunc")},
        {QStringLiteral("Первый"), QString()},
        {QStringLiteral("A \U0001F600 B h265"), QStringLiteral("ab")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeChannelName(c.name), c.key) << c.name.toStdString();
}
