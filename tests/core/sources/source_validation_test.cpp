#include <gtest/gtest.h>

#include "core/models/playlist.h"
#include "core/sources/random_hex.h"
#include "core/sources/source_validation.h"
#include "core/sources/xtream_source.h"

#include <QSet>

namespace {

QString str(const std::optional<QUrl>& uri)
{
    return uri ? uri->toString(QUrl::FullyEncoded) : QStringLiteral("<none>");
}

} // namespace

TEST(SourceValidation, NormalizesAndChecksLinks)
{
    using E = SourceError;
    struct Case {
        QString in;
        QString normalized;
        std::optional<SourceError> error;
    };
    const Case cases[] = {
        {QStringLiteral("  h/list.m3u "), QStringLiteral("http://h/list.m3u"), std::nullopt},
        {QStringLiteral("\u00A0\uFEFFhttps://h.example/a b\n"), QStringLiteral("https://h.example/a b"),
         std::nullopt},
        {QStringLiteral("ftp://h/x"), QStringLiteral("ftp://h/x"), E::unsupportedScheme},
        {QStringLiteral("HTTPS://H.example/x"), QStringLiteral("HTTPS://H.example/x"), std::nullopt},
        {QStringLiteral("h"), QStringLiteral("http://h"), std::nullopt},
        {QStringLiteral("h:8080"), QStringLiteral("http://h:8080"), std::nullopt},
        {QStringLiteral("http://"), QStringLiteral("http://"), E::invalidUrl},
        {QStringLiteral("http:///path"), QStringLiteral("http:///path"), E::invalidUrl},
        {QStringLiteral("h:notaport/x"), QStringLiteral("http://h:notaport/x"), E::invalidUrl},
        {QStringLiteral("http://a b/"), QStringLiteral("http://a b/"), E::invalidUrl},
        {QStringLiteral("   "), QString(), E::empty},
        {QString(), QString(), E::empty},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SourceValidation::normalizeUrl(c.in), c.normalized) << c.in.toStdString();
        EXPECT_EQ(SourceValidation::urlError(c.in), c.error) << c.in.toStdString();
    }
    EXPECT_EQ(SourceValidation::requiredError(QStringLiteral(" \t")), SourceError::empty);
    EXPECT_EQ(SourceValidation::requiredError(QStringLiteral(" x ")), std::nullopt);
}

TEST(SourceValidation, PanelAccountUris)
{
    struct Case {
        QString server, user, pass;
        QString playlist, guide, login;
    };
    const Case cases[] = {
        {QStringLiteral("h:8080//"), QStringLiteral("u"), QStringLiteral("p"),
         QStringLiteral("http://h:8080/get.php?username=u&password=p&type=m3u_plus&output=ts"),
         QStringLiteral("http://h:8080/xmltv.php?username=u&password=p"),
         QStringLiteral("http://h:8080/player_api.php?username=u&password=p")},
        {QStringLiteral(" https://h.example/panel/?old=1#frag "), QStringLiteral("u"), QStringLiteral("p"),
         QStringLiteral("https://h.example/panel/get.php?username=u&password=p&type=m3u_plus&output=ts#frag"),
         QStringLiteral("https://h.example/panel/xmltv.php?username=u&password=p#frag"),
         QStringLiteral("https://h.example/panel/player_api.php?username=u&password=p#frag")},
        // Blanks become "+"; every reserved or non-ASCII character is escaped.
        {QStringLiteral("h"), QStringLiteral("john doe"), QStringLiteral("p&=+/#?%é~*!'"),
         QStringLiteral("http://h/get.php?username=john+doe&password=p%26%3D%2B%2F%23%3F%25%C3%A9~%2A%21%27"
                        "&type=m3u_plus&output=ts"),
         QStringLiteral(
             "http://h/xmltv.php?username=john+doe&password=p%26%3D%2B%2F%23%3F%25%C3%A9~%2A%21%27"),
         QStringLiteral(
             "http://h/player_api.php?username=john+doe&password=p%26%3D%2B%2F%23%3F%25%C3%A9~%2A%21%27")},
    };
    for (const Case& c : cases) {
        const XtreamSource source(QStringLiteral("id"), QStringLiteral("n"), c.server, c.user, c.pass);
        EXPECT_EQ(source.playlistUri().toString(QUrl::FullyEncoded), c.playlist) << c.server.toStdString();
        EXPECT_EQ(source.xmltvUri().toString(QUrl::FullyEncoded), c.guide) << c.server.toStdString();
        EXPECT_EQ(source.loginCheckUri().toString(QUrl::FullyEncoded), c.login) << c.server.toStdString();
    }
    const XtreamSource source(QStringLiteral("id"), QStringLiteral("n"), QStringLiteral("h"),
                              QStringLiteral("a b"), QStringLiteral("é&"));
    EXPECT_EQ(source.playlistUri().host(), QStringLiteral("h"));
    EXPECT_EQ(source.guideUris(Playlist{QList<ChannelPtr>{}}), QList<QUrl>{source.xmltvUri()});
}

TEST(SourceValidation, PanelExportOffers)
{
    struct Case {
        QString link;
        QString complete; // "<none>" when no complete list is offered
        QString guide;
    };
    const QString none = QStringLiteral("<none>");
    const Case cases[] = {
        {QStringLiteral("http://h/get.php?username=u&password=p"),
         QStringLiteral("http://h/get.php?username=u&password=p&type=m3u_plus&output=ts"),
         QStringLiteral("http://h/xmltv.php?username=u&password=p")},
        {QStringLiteral("http://h/get.php?username=u&password=p&type=M3U&output=hls"),
         QStringLiteral("http://h/get.php?username=u&password=p&type=m3u_plus&output=hls"),
         QStringLiteral("http://h/xmltv.php?username=u&password=p")},
        {QStringLiteral("http://h/x/GET.PHP?username=u&password=p&type=m3u"),
         QStringLiteral("http://h/x/GET.PHP?username=u&password=p&type=m3u_plus&output=ts"),
         QStringLiteral("http://h/x/xmltv.php?username=u&password=p")},
        {QStringLiteral("http://h/get.php?username=u&password=p&type=m3u_plus"), none,
         QStringLiteral("http://h/xmltv.php?username=u&password=p")},
        {QStringLiteral("http://h/get.php?username=u"), none, none},
        {QStringLiteral("http://h/get.php?username=u&password="),
         QStringLiteral("http://h/get.php?username=u&password=&type=m3u_plus&output=ts"), none},
        // Repeated names keep their first place and last value; values are re-encoded.
        {QStringLiteral("http://u:s@h:81/get.php?type=m3u&username=a%20b&x&password=1&username=c+d#f"),
         QStringLiteral("http://u:s@h:81/get.php?type=m3u_plus&username=c+d&x=&password=1&output=ts#f"),
         QStringLiteral("http://u:s@h:81/xmltv.php?username=c+d&password=1#f")},
        {QStringLiteral("http://h/list.php?username=u&password=p"), none, none},
        {QStringLiteral("http://h/xget.php?username=u&password=p"), none, none},
    };
    for (const Case& c : cases) {
        const QUrl uri(c.link);
        EXPECT_EQ(str(SourceValidation::extendedM3uUri(uri)), c.complete) << c.link.toStdString();
        EXPECT_EQ(str(SourceValidation::panelGuideUri(uri)), c.guide) << c.link.toStdString();
    }
}

TEST(RandomHex, GivesUpperCaseHexDigits)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = randomHex(8);
        ASSERT_EQ(id.size(), 16);
        for (QChar c : id)
            EXPECT_TRUE(QStringLiteral("0123456789ABCDEF").contains(c)) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50);
    EXPECT_EQ(randomHex(16).size(), 32);
    EXPECT_EQ(randomHex(0), QString());
}
