/*
 * Checks how a VAST document is turned into one playable ad, or into none. Small builders put
 * together inline and wrapper documents, and resolveVast reads them, fetching wrapped ones through
 * a function that VastReaderServer supplies from memory. The server also notes each address asked
 * for, so tests can tell a refused address from a failed fetch. The two parsers for clock values
 * and skip offsets are tested directly as well, and the offsets once more through a whole
 * document.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "core/ads/vast_reader.h"
#include "core/ads/vast_time.h"
#include "tests/support/run_task.h"

using namespace std::chrono_literals;

namespace {

// An in-memory ad server: documents by URI, and the URIs asked for, in order.
struct VastReaderServer {
    QHash<QString, QString> documents;
    QStringList asked;

    VastFetch fetch()
    {
        return [this](QString uri) -> QCoro::Task<std::optional<QString>> {
            // Noted before the lookup, so addresses without a document are listed too.
            asked.append(uri);
            // An unknown address plays the part of a failed fetch, which is not the same as an
            // exception.
            if (!documents.contains(uri)) co_return std::nullopt;
            co_return documents.value(uri);
        };
    }
};

QString
vastReaderInline(const QString& linearBody, const QString& linearAttributes = {},
                 const QString& adExtras = QStringLiteral("<Impression>http://t/inline-imp</Impression>"))
{
    // The three texts are put in by a single arg call, so a percent sign inside one of them, as in
    // a skip offset of 25%, is not taken for a placeholder.
    return QStringLiteral(
               "<?xml version=\"1.0\"?><VAST version=\"3.0\"><Ad id=\"1\"><InLine>%3<Creatives><Creative>"
               "<Linear%2>%1</Linear></Creative></Creatives></InLine></Ad></VAST>")
        .arg(linearBody, linearAttributes, adExtras);
}

QString vastReaderMedia(const QString& url, const QString& attributes = QStringLiteral(" type=\"video/mp4\""))
{
    // The spaces around the address are deliberate: tests expect it back without them. Passing
    // attributes replaces the default type as well, so a case that gives only a width has no type.
    return QStringLiteral("<MediaFile delivery=\"progressive\"%2><![CDATA[ %1 ]]></MediaFile>")
        .arg(url, attributes);
}

QString vastReaderWrapper(const QString& next, int number)
{
    // The number marks the wrapper's impression, error and start addresses, so a test can see
    // which link of the chain each one came from.
    return QStringLiteral(
               "<VAST version=\"3.0\"><Ad><Wrapper><Impression>http://t/wrap-imp-%2</Impression>"
               "<Error>http://t/wrap-err-%2?c=[ERRORCODE]</Error>"
               "<VASTAdTagURI><![CDATA[%1]]></VASTAdTagURI><Creatives><Creative><Linear><TrackingEvents>"
               "<Tracking event=\"start\">http://t/wrap-start-%2</Tracking></TrackingEvents></Linear>"
               "</Creative></Creatives></Wrapper></Ad></VAST>")
        .arg(next)
        .arg(number);
}

std::optional<VastAd> vastReaderResolve(const QString& document, VastReaderServer* server = nullptr)
{
    // Without a server, an empty one makes any fetch fail. runTask finishes the work before
    // returning, so the local server lives long enough.
    VastReaderServer none;
    return runTask(resolveVast(document, (server ? server : &none)->fetch()));
}

} // namespace

TEST(VastReader, ChoosesTheMediaFile)
{
    struct Case {
        const char* name;
        QString files;
        std::optional<QString> chosen;
    };
    // The rule behind these cases: among usable files take the widest up to 1280, otherwise the
    // narrowest, and the first of equals. A missing or unreadable width counts as 0, so "big" wins
    // over 2000. Types compare without regard to case, and a document with no usable file gives no
    // ad at all.
    const QList<Case> cases = {
        {"widest up to 1280",
         vastReaderMedia("http://m/640", " type=\"video/mp4\" width=\"640\"") +
             vastReaderMedia("http://m/1280", " type=\"video/mp4\" width=\"1280\"") +
             vastReaderMedia("http://m/1920", " type=\"video/mp4\" width=\"1920\""),
         QStringLiteral("http://m/1280")},
        {"narrowest when all are wider",
         vastReaderMedia("http://m/3840", " type=\"video/mp4\" width=\"3840\"") +
             vastReaderMedia("http://m/1920", " type=\"video/mp4\" width=\"1920\""),
         QStringLiteral("http://m/1920")},
        {"equal widths: the first",
         vastReaderMedia("http://m/a", " width=\"800\"") + vastReaderMedia("http://m/b", " width=\"800\""),
         QStringLiteral("http://m/a")},
        {"webm never", vastReaderMedia("http://m/webm", " type=\"video/webm\" width=\"640\""), std::nullopt},
        {"webm skipped for mp4",
         vastReaderMedia("http://m/webm", " type=\"video/webm\" width=\"1280\"") +
             vastReaderMedia("http://m/mp4", " type=\"video/MP4\" width=\"320\""),
         QStringLiteral("http://m/mp4")},
        {"no type qualifies", vastReaderMedia("http://m/untyped", ""), QStringLiteral("http://m/untyped")},
        {"unreadable width counts as 0",
         vastReaderMedia("http://m/wide", " width=\"2000\"") +
             vastReaderMedia("http://m/odd", " width=\"big\""),
         QStringLiteral("http://m/odd")},
        {"capitals kept as written", vastReaderMedia("HTTPS://CDN.EXAMPLE/AD.MP4"),
         QStringLiteral("HTTPS://CDN.EXAMPLE/AD.MP4")},
        {"not a web address", vastReaderMedia("file:///etc/passwd") + vastReaderMedia("rtmp://m/x"),
         std::nullopt},
        {"empty url", vastReaderMedia("  "), std::nullopt},
        {"no media file", QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<VastAd> ad = vastReaderResolve(
            vastReaderInline("<Duration>00:00:30</Duration><MediaFiles>" + c.files + "</MediaFiles>"));
        // Must stop the test on a mismatch, since the next line reads the expected address
        // whenever an ad was found.
        ASSERT_EQ(ad.has_value(), c.chosen.has_value());
        if (ad) { EXPECT_EQ(ad->mediaUrl, *c.chosen); }
    }
}

TEST(VastReader, ReadsClockValues)
{
    // Hours may have one digit or many, but minutes and seconds need two. They may go past 59:
    // 00:75:90 is 75 minutes and 90 seconds. The fraction is read as a decimal, so .5 is 500 ms
    // and .25 is 250 ms, while .0004 is less than a millisecond and adds nothing. Hours too large
    // for a number give no value instead of a wrapped one.
    const QList<QPair<QString, std::optional<std::chrono::milliseconds>>> cases = {
        {"00:00:30", 30s},
        {"00:00:15.5", 15500ms},
        {"1:02:03.0004", 1h + 2min + 3s},
        {"10:00:00.25", 10h + 250ms},
        {"00:75:90", 75min + 90s},
        {"00:30", std::nullopt},
        {"00:00:3", std::nullopt},
        {"00:00:30.", std::nullopt},
        {"-1:00:00", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999:00:00", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parseVastClock(text), expected);
    }
}

TEST(VastReader, ReadsSkipOffsets)
{
    struct Case {
        QString offset;
        std::chrono::milliseconds duration;
        std::optional<std::chrono::milliseconds> skipAt;
    };
    // A percentage needs a known duration: 25% of 30 s is 7500 ms, but with 0 there is nothing to
    // take it from. A clock value stands by itself, even with duration 0. Parts of a millisecond
    // are dropped, so 33.3333% of 10 s is 3333 ms, and a bare number is not an offset.
    const QList<Case> cases = {
        {"25%", 30s, 7500ms},        {"25%", 0ms, std::nullopt}, {"00:00:05", 30s, 5s},
        {"00:00:05", 0ms, 5s},       {"", 30s, std::nullopt},    {"soon", 30s, std::nullopt},
        {"abc%", 30s, std::nullopt}, {"33.3333%", 10s, 3333ms},  {"5", 30s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset.toStdString());
        EXPECT_EQ(parseVastSkipOffset(c.offset, c.duration), c.skipAt);
    }

    // Through a document: the duration comes from the Linear element's own Duration child.
    const std::optional<VastAd> ad = vastReaderResolve(vastReaderInline(
        "<Duration> 00:00:30 </Duration>" + vastReaderMedia("http://m/a"), " skipoffset=\"25%\""));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->duration, 30s);
    EXPECT_EQ(ad->skipAt, 7500ms);
    // An unreadable duration does not cost the ad. It becomes 0, and the percentage then has no
    // base, so there is no skip time.
    const std::optional<VastAd> noDuration = vastReaderResolve(vastReaderInline(
        "<Duration>00:30</Duration>" + vastReaderMedia("http://m/a"), " skipoffset=\"25%\""));
    ASSERT_TRUE(noDuration);
    EXPECT_EQ(noDuration->duration, 0ms);
    EXPECT_EQ(noDuration->skipAt, std::nullopt);
}

TEST(VastReader, FollowsUpToFourWrappers)
{
    for (const int wrappers : {4, 5}) {
        SCOPED_TRACE(wrappers);
        VastReaderServer server;
        // The document passed in is wrapper 0 and these are 1 to wrappers - 1, which makes as many
        // wrappers as the loop value says; the inline ad comes last.
        for (int i = 1; i < wrappers; ++i)
            server.documents.insert(QStringLiteral("http://ads/w%1").arg(i),
                                    vastReaderWrapper(QStringLiteral("http://ads/w%1").arg(i + 1), i));
        server.documents.insert(
            QStringLiteral("http://ads/w%1").arg(wrappers),
            vastReaderInline("<Duration>00:00:10</Duration>" + vastReaderMedia("http://m/ad.mp4")));
        const std::optional<VastAd> ad =
            vastReaderResolve(vastReaderWrapper(QStringLiteral("http://ads/w1"), 0), &server);
        // With four wrappers the fourth fetch brings the inline ad. With five it brings another
        // wrapper, and the reader gives up without asking for w5.
        EXPECT_EQ(server.asked.size(), 4);
        EXPECT_EQ(ad.has_value(), wrappers == 4);
    }
}

TEST(VastReader, KeepsUrlsInChainOrderWrapperFirst)
{
    VastReaderServer server;
    // Mixes good entries with a blank impression, a tracking element without an event and one
    // without an address. The bad ones must vanish without taking the ad with them.
    server.documents.insert(
        "https://ads/inline",
        vastReaderInline(
            "<Duration>00:00:10</Duration><TrackingEvents><Tracking event=\"start\">http://t/start</Tracking>"
            "<Tracking event=\"complete\"> http://t/complete "
            "</Tracking><Tracking>http://t/no-event</Tracking>"
            "<Tracking event=\"start\"></Tracking></TrackingEvents>" +
                vastReaderMedia("http://m/ad.mp4"),
            {},
            "<Impression>http://t/inline-imp</Impression><Impression> </Impression>"
            "<Error>http://t/inline-err</Error>"));
    const std::optional<VastAd> ad = vastReaderResolve(vastReaderWrapper("https://ads/inline", 1), &server);
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->impressions, QStringList({"http://t/wrap-imp-1", "http://t/inline-imp"}));
    // The [ERRORCODE] placeholder is kept as written; reading the document does not fill it in.
    EXPECT_EQ(ad->errorUrls, QStringList({"http://t/wrap-err-1?c=[ERRORCODE]", "http://t/inline-err"}));
    EXPECT_EQ(ad->urlsFor("start"), QStringList({"http://t/wrap-start-1", "http://t/start"}));
    EXPECT_EQ(ad->urlsFor("complete"), QStringList({"http://t/complete"}));
    EXPECT_EQ(ad->urlsFor("midpoint"), QStringList());
    // Counted by event name: "start" has two addresses but is one entry, and "complete" is the
    // other.
    EXPECT_EQ(ad->tracking.size(), 2);
}

TEST(VastReader, GivesNoneForBrokenDocuments)
{
    VastReaderServer server;
    server.documents.insert("http://ads/broken", "<VAST><Ad><InLine>");
    server.documents.insert("http://ads/no-linear", "<VAST><Ad><InLine><Creatives/></InLine></Ad></VAST>");
    const QString media = vastReaderMedia("http://m/a");
    // Several cases carry a usable media file in the wrong place or inside broken markup, so it is
    // the structure that rules the ad out and not a lack of media.
    const QList<QPair<const char*, QString>> cases = {
        {"malformed", "<VAST><Ad><InLine><Linear>" + media + "</InLine></Ad></VAST>"},
        {"not xml", "just text"},
        {"empty", ""},
        {"no Ad", "<VAST version=\"3.0\"/>"},
        {"Ad without InLine or Wrapper",
         "<VAST><Ad><Other><Linear>" + media + "</Linear></Other></Ad></VAST>"},
        {"InLine without Linear", "<VAST><Ad><InLine>" + media + "</InLine></Ad></VAST>"},
        {"empty tag URI", vastReaderWrapper(" ", 1)},
        {"wrapper without tag URI",
         "<VAST><Ad><Wrapper><Impression>http://t/i</Impression></Wrapper></Ad></VAST>"},
        {"malformed wrapped document", vastReaderWrapper("http://ads/broken", 1)},
        {"wrapped document without ad", vastReaderWrapper("http://ads/no-linear", 1)},
        {"failed fetch", vastReaderWrapper("http://ads/missing", 1)},
    };
    for (const auto& [name, document] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(vastReaderResolve(document, &server));
    }
}

TEST(VastReader, RefusesDocumentTypeDeclarations)
{
    const QString plain = vastReaderInline("<MediaFile>http://m/a</MediaFile>");
    // Shows that the document works as it is, so the inserted declaration is the only reason for
    // the refusals below.
    ASSERT_TRUE(vastReaderResolve(plain));
    const QString declaration = QStringLiteral("<?xml version=\"1.0\"?>");
    // The first one defines nothing at all and is refused too: the presence of a document type is
    // enough, whatever it contains.
    for (const QString doctype : {"<!DOCTYPE VAST>", "<!DOCTYPE VAST [<!ENTITY a \"http://m/a\">]>",
                                  "<!DOCTYPE VAST [<!ENTITY a SYSTEM \"file:///etc/hostname\">]>",
                                  "<!DOCTYPE VAST SYSTEM \"http://127.0.0.1:9/vast.dtd\">"}) {
        SCOPED_TRACE(doctype.toStdString());
        QString document = plain;
        // XML allows its declaration only at the very start, so the document type goes right after
        // it. Put before it, the text would be malformed and refused for that instead.
        document.replace(declaration, declaration + doctype);
        EXPECT_FALSE(vastReaderResolve(document));
    }
}

TEST(VastReader, FetchesOnlyWebWrapperUris)
{
    // The last one has a web scheme but no host, so checking the scheme alone would let it
    // through.
    for (const QString uri : {"file:///etc/passwd", "ftp://ads/w", "data:text/xml,<VAST/>", "/relative/path",
                              "http:///no-host"}) {
        SCOPED_TRACE(uri.toStdString());
        VastReaderServer server;
        EXPECT_FALSE(vastReaderResolve(vastReaderWrapper(uri, 1), &server));
        // No ad would also be the result of a failed fetch; the empty list shows that the address
        // was turned down before asking.
        EXPECT_TRUE(server.asked.isEmpty());
    }
}

TEST(VastReader, RefusesOversizedDocuments)
{
    // Apart from an impression of 3 * 1024 * 1024 characters this is an ordinary document with a
    // media file.
    QString huge =
        vastReaderInline(vastReaderMedia("http://m/a"), {},
                         "<Impression>" + QString(3 * 1024 * 1024, QLatin1Char('x')) + "</Impression>");
    EXPECT_FALSE(vastReaderResolve(huge));
    // Only 7000 characters long, but 1000 elements deep.
    QString deep = QString("<a>").repeated(1000) + QString("</a>").repeated(1000);
    EXPECT_FALSE(vastReaderResolve(deep));
}

TEST(VastReader, LetsFetchErrorsThrough)
{
    const VastFetch failing = [](QString) -> QCoro::Task<std::optional<QString>> {
        throw std::runtime_error("socket gone");
        // Not reached, but it makes the lambda a coroutine, so the exception is stored in the task
        // and comes out when it is awaited.
        co_return std::nullopt;
    };
    // A fetch that returns nothing means no ad, while one that throws reaches the caller with its
    // exception unchanged in type.
    EXPECT_THROW(runTask(resolveVast(vastReaderWrapper("http://ads/x", 1), failing)), std::runtime_error);
}
