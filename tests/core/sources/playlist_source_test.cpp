#include <gtest/gtest.h>

#include "core/models/playlist.h"
#include "core/sources/m3u_url_source.h"
#include "core/sources/xtream_source.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QStringList texts(const QList<QUrl>& uris)
{
    QStringList out;
    for (const QUrl& u : uris)
        out.append(u.toString(QUrl::FullyEncoded));
    return out;
}

std::shared_ptr<const Playlist> playlistDeclaring(QStringList epgUrls)
{
    return std::make_shared<const Playlist>(QList<ChannelPtr>{}, 0, std::move(epgUrls));
}

const QString kPanelLink = QStringLiteral("http://h/get.php?username=u&password=p");

} // namespace

TEST(PlaylistSourceJson, RecordsRoundTripWithTheirKeysInOrder)
{
    const char* records[] = {
        R"({"type":"m3u","id":"A1","name":"Mine","url":"http://h/l.m3u"})",
        R"({"type":"m3u","id":"A1","name":"Mine","url":"http://h/l.m3u","epgUrl":" g.xml ","keepBasicList":true,)"
        R"("panelGuide":false})",
        R"({"type":"m3u","id":"any text","name":"","url":"not a url","panelGuide":true})",
        R"({"type":"xtream","id":"B2","name":"Panel \"x\" é","serverUrl":"h:8080","username":"u","password":"p&q"})",
    };
    for (const char* record : records) {
        const PlaylistSourcePtr source = PlaylistSource::fromJson(object(record));
        EXPECT_EQ(source->toJson(), QByteArray(record));
        EXPECT_EQ(source->toJsonObject(), object(record));
    }

    const auto m3u =
        std::dynamic_pointer_cast<const M3uUrlSource>(PlaylistSource::fromJson(object(records[0])));
    ASSERT_TRUE(m3u);
    EXPECT_FALSE(m3u->keepBasicList());
    EXPECT_EQ(m3u->panelGuide(), std::nullopt);
    const auto xtream =
        std::dynamic_pointer_cast<const XtreamSource>(PlaylistSource::fromJson(object(records[3])));
    ASSERT_TRUE(xtream);
    EXPECT_EQ(xtream->output(), QStringLiteral("ts"));
    EXPECT_EQ(xtream->name(), QStringLiteral("Panel \"x\" é"));
}

TEST(PlaylistSourceJson, WritesOnlyWhatIsSet)
{
    const M3uUrlSource blankGuide(QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("http://h/l"),
                                  QStringLiteral(" \t"), false, std::nullopt);
    EXPECT_EQ(blankGuide.toJson(), QByteArray(R"({"type":"m3u","id":"I","name":"N","url":"http://h/l"})"));

    const QList<PlaylistSourcePtr> list{
        std::make_shared<const M3uUrlSource>(blankGuide.withPanelGuide(true)),
        std::make_shared<const XtreamSource>(QStringLiteral("X"), QStringLiteral("P"), QStringLiteral("s"),
                                             QStringLiteral("u"), QStringLiteral("p"))};
    const QByteArray encoded = encodeSourceList(list);
    EXPECT_EQ(encoded,
              QByteArray(
                  R"([{"type":"m3u","id":"I","name":"N","url":"http://h/l","panelGuide":true},)"
                  R"({"type":"xtream","id":"X","name":"P","serverUrl":"s","username":"u","password":"p"}])"));
    EXPECT_EQ(QJsonDocument::fromJson(encoded).array().size(), 2);
}

TEST(PlaylistSourceJson, RejectsUnknownTypesAndMissingValues)
{
    struct Case {
        const char* record;
        const char* message; // nullptr: any format failure
    };
    const Case cases[] = {
        {R"({"type":"M3U","id":"a","name":"n","url":"u"})", "Tipo de fuente desconocido: M3U"},
        {R"({"id":"a","name":"n","url":"u"})", "Tipo de fuente desconocido: null"},
        {R"({"type":null,"id":"a","name":"n","url":"u"})", "Tipo de fuente desconocido: null"},
        {R"({"type":3,"id":"a","name":"n","url":"u"})", "Tipo de fuente desconocido: 3"},
        {R"({"type":"m3u","id":"a","name":"n"})", nullptr},
        {R"({"type":"m3u","id":7,"name":"n","url":"u"})", nullptr},
        {R"({"type":"m3u","id":"a","url":"u"})", nullptr},
        {R"({"type":"m3u","id":"a","name":"n","url":"u","keepBasicList":"yes"})", nullptr},
        {R"({"type":"m3u","id":"a","name":"n","url":"u","epgUrl":5})", nullptr},
        {R"({"type":"xtream","id":"a","name":"n","serverUrl":"s","username":"u"})", nullptr},
        {R"({"type":"xtream","id":"a","name":"n","serverUrl":"s","username":"u","password":null})", nullptr},
    };
    for (const Case& c : cases) {
        try {
            PlaylistSource::fromJson(object(c.record));
            ADD_FAILURE() << "accepted " << c.record;
        } catch (const SourceFormatException& e) {
            if (c.message) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
        }
    }
    // null optional values count as absent.
    const auto read = std::dynamic_pointer_cast<const M3uUrlSource>(PlaylistSource::fromJson(
        object(R"({"type":"m3u","id":"a","name":"n","url":"u","epgUrl":null,"panelGuide":null})")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->epgUrl(), std::nullopt);
    EXPECT_EQ(read->panelGuide(), std::nullopt);
}

TEST(M3uUrlSource, GuideUris)
{
    const auto declared =
        playlistDeclaring({QStringLiteral(" g1.example/a.xml"), QStringLiteral("ftp://bad/x"),
                           QStringLiteral("https://g2.example/b.xml.gz")});
    const auto noneValid = playlistDeclaring({QStringLiteral("ftp://bad/x"), QStringLiteral("  ")});
    const QStringList declaredUris{QStringLiteral("http://g1.example/a.xml"),
                                   QStringLiteral("https://g2.example/b.xml.gz")};
    const QStringList panelGuide{QStringLiteral("http://h/xmltv.php?username=u&password=p")};

    struct Case {
        std::optional<QString> epgUrl;
        std::optional<bool> panelChoice;
        std::shared_ptr<const Playlist> playlist;
        QStringList guides;
        bool usesPanel;
        bool offersPanel;
    };
    const Case cases[] = {
        {QStringLiteral(" mine.example/e.xml "),
         true,
         declared,
         {QStringLiteral("http://mine.example/e.xml")},
         false,
         false},
        {QStringLiteral("ftp://mine/e.xml"), std::nullopt, declared, declaredUris, false, true},
        {std::nullopt, true, declared, declaredUris, false, false},
        {std::nullopt, true, noneValid, panelGuide, true, false},
        {std::nullopt, false, noneValid, {}, false, false},
        {std::nullopt, std::nullopt, noneValid, {}, false, true},
        {QStringLiteral("mine.example/e.xml"),
         std::nullopt,
         noneValid,
         {QStringLiteral("http://mine.example/e.xml")},
         false,
         false},
    };
    for (const Case& c : cases) {
        const M3uUrlSource source(QStringLiteral("I"), QStringLiteral("N"), kPanelLink, c.epgUrl, false,
                                  c.panelChoice);
        const QString label = c.epgUrl.value_or(QStringLiteral("<none>"));
        EXPECT_EQ(texts(source.guideUris(*c.playlist)), c.guides) << label.toStdString();
        EXPECT_EQ(source.usesPanelGuide(*c.playlist), c.usesPanel) << label.toStdString();
        EXPECT_EQ(source.offersPanelGuide(), c.offersPanel) << label.toStdString();
    }

    // A link that is no panel export has no panel guide, whatever the choice.
    const M3uUrlSource plain(QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("h/list.m3u"),
                             std::nullopt, false, true);
    EXPECT_TRUE(plain.guideUris(*noneValid).isEmpty());
    EXPECT_FALSE(plain.usesPanelGuide(*noneValid));
    EXPECT_EQ(plain.playlistUri(), QUrl(QStringLiteral("http://h/list.m3u")));
}

TEST(M3uUrlSource, CompleteListOfferAndCopies)
{
    const M3uUrlSource basic(QStringLiteral("I"), QStringLiteral("N"),
                             QStringLiteral(" h/get.php?username=u&password=p"), QStringLiteral("g"), false,
                             std::nullopt);
    ASSERT_TRUE(basic.offersCompleteList());
    EXPECT_EQ(basic.completeListUri()->toString(QUrl::FullyEncoded),
              QStringLiteral("http://h/get.php?username=u&password=p&type=m3u_plus&output=ts"));

    const M3uUrlSource kept = basic.keepingBasicList();
    EXPECT_TRUE(kept.keepBasicList());
    EXPECT_FALSE(kept.offersCompleteList());

    const M3uUrlSource complete = kept.withPanelGuide(false).withCompleteList();
    EXPECT_EQ(complete.url(),
              QStringLiteral("http://h/get.php?username=u&password=p&type=m3u_plus&output=ts"));
    EXPECT_FALSE(complete.keepBasicList());
    EXPECT_EQ(complete.panelGuide(), false);
    EXPECT_EQ(complete.id(), basic.id());
    EXPECT_EQ(complete.name(), basic.name());
    EXPECT_EQ(complete.epgUrl(), basic.epgUrl());
    EXPECT_FALSE(complete.offersCompleteList());
    EXPECT_EQ(complete.withCompleteList().url(), complete.url());

    const M3uUrlSource plain(QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("http://h/l.m3u"));
    EXPECT_FALSE(plain.offersCompleteList());
    EXPECT_EQ(plain.withCompleteList().toJson(), plain.toJson());
}
