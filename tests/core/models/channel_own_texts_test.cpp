#include "playlist_binary_fixtures.h"

#include "core/models/channel_builder.h"
#include "core/models/shared_start.h"
#include "core/util/utf8_decoder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace snapshot_test;

namespace {

// A run of live channels as panels write them: a timeshift address and a user agent per
// channel (some repeating the second entry's, the first that shares the run's URL directory),
// a referer they all share.
QList<ChannelFields> ownTextsRun(int count)
{
    QList<ChannelFields> run;
    for (int i = 0; i < count; ++i) {
        ChannelFields f;
        f.name = QStringLiteral("Canal %1").arg(i);
        f.url = QStringLiteral("http://h.example/live/u/p/%1.ts").arg(i);
        f.group = QStringLiteral("Noticias");
        f.catchup = std::make_shared<const CatchupInfo>(
            CatchupInfo{QStringLiteral("default"), 7,
                        i % 5 == 1 ? QStringLiteral("http://h.example/timeshift/{utc}/0.ts")
                                   : QStringLiteral("http://h.example/timeshift/{utc}/%1ñ.ts").arg(i)});
        f.headers.insert(QStringLiteral("Referer"), QStringLiteral("http://r.example/"));
        f.headers.insert(QStringLiteral("User-Agent"),
                         i % 3 == 1 ? QStringLiteral("UA/1") : QStringLiteral("UA/1 device/%1").arg(i));
        run << f;
    }
    return run;
}

} // namespace

// Entries that differ only in their catch-up template or header values share one record and
// hold those texts themselves: every entry still gives back its own values, on any thread,
// and the snapshot holds the same bytes as for entries that share nothing.
TEST(ChannelOwnTexts, EntriesDifferingOnlyInTemplateOrHeaderValuesShareOneRecord)
{
    const QList<ChannelFields> run = ownTextsRun(60);
    ChannelBuilder builder;
    QList<ChannelPtr> made;
    QList<ChannelPtr> alone;
    for (const ChannelFields& f : run) {
        made << builder.build(f);
        alone << Channel::create(f);
    }
    // Asked for from several threads at once: each entry makes its values once.
    std::vector<std::thread> threads;
    std::vector<std::vector<const CatchupInfo*>> seen(4);
    for (size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&made, &out = seen[t]] {
            for (const ChannelPtr& c : made) {
                out.push_back(c->catchup().get());
                (void)c->headers().size();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (size_t t = 1; t < seen.size(); ++t)
        EXPECT_EQ(seen[t], seen[0]);

    for (qsizetype i = 0; i < run.size(); ++i) {
        ASSERT_TRUE(made[i]->catchup());
        EXPECT_EQ(*made[i]->catchup(), *run[i].catchup) << i;
        EXPECT_EQ(made[i]->headers(), run[i].headers) << i;
        EXPECT_EQ(made[i]->fields().headers, run[i].headers) << i;
        // The first entry stores its URL whole (its directory is not shared yet): a record
        // of its own.
        if (i == 0) continue;
        EXPECT_EQ(made[i]->sharedCatchup(), made[1]->sharedCatchup()) << i;
        EXPECT_TRUE(made[i]->sharedHeaders().isSharedWith(made[1]->sharedHeaders())) << i;
    }
    // The record's values are shared, not copied.
    EXPECT_EQ(made[6]->catchup(), made[1]->catchup());
    EXPECT_FALSE(made[6]->ownTexts().catchupSource);
    EXPECT_TRUE(made[2]->ownTexts().catchupSource);
    EXPECT_EQ(made[2]->ownTexts().headerValues.size(), 2);

    const QByteArray file = writeV4(made);
    EXPECT_EQ(file, writeV4(alone));
    const PlaylistPtr read = readBytes(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(dump(*read), dump(Playlist(alone)));
    EXPECT_EQ(read->channels()[7]->sharedCatchup(), read->channels()[1]->sharedCatchup());
    EXPECT_EQ(writeV4(read->channels()), file);
}

// Values a builder cannot share: a lone surrogate, which UTF-8 cannot carry, stays as given.
TEST(ChannelOwnTexts, TextsUtf8CannotCarryKeepTheirOwnRecord)
{
    QList<ChannelFields> run = ownTextsRun(3);
    const QString lone = QStringLiteral("UA ") + QChar(0xD800);
    run[1].headers.insert(QStringLiteral("User-Agent"), lone);
    run[2].catchup = std::make_shared<const CatchupInfo>(CatchupInfo{QStringLiteral("default"), 7, lone});
    ChannelBuilder builder;
    for (const ChannelFields& f : run) {
        const ChannelPtr c = builder.build(f);
        EXPECT_EQ(*c->catchup(), *f.catchup);
        EXPECT_EQ(c->headers(), f.headers);
    }
}

// Snapshot records give their headers in any order, a name twice or malformed UTF-8: entries
// read them as a map takes them, and share what they can.
TEST(ChannelOwnTexts, RecordsReadHeadersAsAMapTakesThem)
{
    const QByteArray entries = bytes("56584c33 04"
                                     "02 41 02 75 00 00 00 00 00 00 01"               // "A" at "u", extras
                                     "03 03 5541 02 31 04 526566 02 72 03 5541 02 ff" // UA, Ref, UA again
                                     "01 00 00 03 e280"                 // catch-up, bad template
                                     "02 42 02 76 00 00 00 00 00 00 01" // "B" at "v"
                                     "02 04 526566 02 72 03 5541 02 32" // Ref, UA
                                     "01 00 00 02 73");
    const PlaylistPtr read =
        readBytes(assembleV4(entries, bytes("00 00 00 00 02"), bytes("00 00 00 00 00 00")));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->channels().size(), 2);
    const Channel& a = *read->channels()[0];
    const Channel& b = *read->channels()[1];
    const QString replacement(QChar(0xFFFD));
    EXPECT_EQ(a.headers(), (QMap<QString, QString>{{"Ref", "r"}, {"UA", replacement}}));
    EXPECT_EQ(*a.catchup(), (CatchupInfo{std::nullopt, std::nullopt, replacement}));
    EXPECT_EQ(b.headers(), (QMap<QString, QString>{{"Ref", "r"}, {"UA", "2"}}));
    EXPECT_EQ(*b.catchup(), (CatchupInfo{std::nullopt, std::nullopt, QStringLiteral("s")}));
    EXPECT_EQ(a.sharedCatchup(), b.sharedCatchup());
    // Written again as entries that share nothing would be.
    EXPECT_EQ(writeV4(read->channels()), writeV4({Channel::create(a.fields()), Channel::create(b.fields())}));
}

// Texts as a snapshot record or a parse hands them over (UTF-8, well-formed or not), each entry
// after one that made the record: an entry gives back its own texts, the damaged ones decoded
// as anywhere else (and written so), and holds none of its own where they equal the record's.
TEST(ChannelOwnTexts, Utf8TextsAreCheckedAndComparedWhole)
{
    // The record's template ASCII or not: an entry's text that matches it up to a point and
    // is ASCII after it is ASCII throughout only in the first case. Both are 43 bytes.
    for (const QByteArray& base : {QByteArray("http://h.example/timeshift/{utc}/1234567.ts"),
                                  QByteArray("http://h.example/timeshift/{\xc3\xb1tc}/123456.ts")}) {
        auto replaced = [&base](qsizetype at, const char* with) {
            QByteArray text = base;
            text.replace(at, qstrlen(with), with);
            return text;
        };
        struct Case {
            const char* what;
            QByteArray source;
            QByteArray agent;
        };
        const Case cases[] = {
            {"the record's own", base, "UA/1"},
            {"the same length, differing only at the start", replaced(0, "H"), "ua/1"},
            {"differing only in the last byte", replaced(42, "x"), "UA/2"},
            {"a bad byte in the first sixteen", replaced(3, "\xff"),
             "\xff"
             "A/1"},
            {"a bad byte in the middle", replaced(20, "\x80"), "Mozilla/5.0 device/\xc3"},
            {"a bad byte only the last sixteen hold", replaced(40, "\xe2\x82"),
             "Mozilla/5.0 (TV) device/1\xed\xa0\x80"},
            {"two-byte characters", replaced(34, "ñ"), "Mozilla/5.0 (TV) ñandú"},
            {"matching up to a character's first byte, then ASCII", replaced(29, "x"),
             "U\xc3"
             "A/1"},
            {"sixteen bytes",
             "http://h.ex/a/\xc3"
             "b",
             "0123456789abcde\xf5"},
            {"short", "s", "u"},
        };
        const QString agentName = QStringLiteral("User-Agent");
        const QString type = QStringLiteral("default");
        ChannelBuilder builder;
        ChannelPtr first;
        for (const Case& c : cases) {
            ChannelBuilder::Utf8Fields f;
            f.name = "Canal";
            f.url = "http://h/1.ts"; // no directory to share: one record throughout
            f.hasCatchupUtf8 = true;
            f.catchupUtf8 = {type, 7, QByteArrayView(c.source)};
            f.headersUtf8.append({&agentName, QByteArrayView(c.agent)});
            const ChannelPtr made = builder.build(f);
            ASSERT_TRUE(made->catchup()) << c.what;
            EXPECT_EQ(made->catchup()->source, decodeUtf8(QByteArrayView(c.source))) << c.what;
            EXPECT_EQ(made->headers(),
                      (QMap<QString, QString>{{agentName, decodeUtf8(QByteArrayView(c.agent))}}))
                << c.what;
            // Held as well-formed UTF-8: written as an entry of the decoded texts is.
            EXPECT_EQ(writeV4({made}), writeV4({Channel::create(made->fields())})) << c.what;
            if (!first) {
                first = made;
                continue;
            }
            EXPECT_EQ(made->sharedCatchup(), first->sharedCatchup()) << c.what;
            EXPECT_TRUE(made->ownTexts().catchupSource) << c.what;
            EXPECT_EQ(made->ownTexts().headerValues.size(), 1) << c.what;
        }
        // Equal to the record's again: nothing of its own.
        ChannelBuilder::Utf8Fields same;
        same.name = "Canal";
        same.url = "http://h/2.ts";
        same.hasCatchupUtf8 = true;
        same.catchupUtf8 = {type, 7, QByteArrayView(base)};
        same.headersUtf8.append({&agentName, QByteArrayView("UA/1")});
        const ChannelPtr again = builder.build(same);
        EXPECT_EQ(again->sharedCatchup(), first->sharedCatchup());
        EXPECT_FALSE(again->ownTexts().catchupSource);
        EXPECT_TRUE(again->ownTexts().headerValues.isEmpty());
    }
}

// Where an own text stops matching the record's, found by blocks of bytes, against the rule read
// one byte at a time: every length up to past four blocks, a difference at every place or none,
// the other text longer or shorter.
TEST(ChannelOwnTexts, TheSharedStartIsWhereTheFirstByteDiffers)
{
    for (int size = 0; size <= 140; ++size) {
        QByteArray text(size, 'a');
        for (int i = 0; i < size; ++i)
            text[i] = char('a' + i % 23);
        for (int otherSize : {size, size + 1, std::max(0, size - 1), size + 40}) {
            QByteArray base = text.left(otherSize);
            while (base.size() < otherSize)
                base += 'z';
            for (int at = -1; at < otherSize; ++at) {
                QByteArray other = base;
                if (at >= 0) other[at] = char(other[at] ^ 0x80);
                const qsizetype n = std::min(text.size(), other.size());
                qsizetype expected = 0;
                while (expected < n && text[expected] == other[expected])
                    ++expected;
                ASSERT_EQ(sharedStartOf(text, other), size_t(expected)) << size << " " << otherSize << " " << at;
            }
        }
    }
}

// Own texts whose shared start, rest or whole stored size take more than one byte to write:
// each entry still gives back its very texts, and the snapshot is the one of entries that
// share nothing.
TEST(ChannelOwnTexts, LongOwnTextsKeepTheirBytes)
{
    const QString base =
        QStringLiteral("http://h.example/timeshift/") + QString(200, u'a') + QStringLiteral("/0.ts");
    struct Case {
        const char* what;
        QString source;
        QString userAgent;
    };
    const Case cases[] = {
        {"a long shared start, a short rest", QString(base).replace(base.size() - 4, 1, u'7'),
         QStringLiteral("UA/1")},
        {"a short shared start, a long rest", QStringLiteral("https") + QString(300, u'b'),
         QStringLiteral("UA/") + QString(150, u'c')},
        {"both long", base.left(150) + QString(140, u'd'), QString(130, u'e') + QString(130, u'f')},
    };
    ChannelBuilder builder;
    QList<ChannelPtr> made;
    QList<ChannelPtr> alone;
    QList<ChannelFields> run;
    for (int i = 0; i < 8; ++i) {
        const Case& c = cases[size_t(i) % std::size(cases)];
        ChannelFields f;
        f.name = QStringLiteral("Canal %1").arg(i);
        f.url = QStringLiteral("http://h.example/live/u/p/%1.ts").arg(i);
        f.group = QStringLiteral("Noticias");
        // The first two entries set the record; the others hold texts of their own.
        const bool own = i >= 2;
        f.catchup = std::make_shared<const CatchupInfo>(
            CatchupInfo{QStringLiteral("default"), 7, own ? c.source : base});
        f.headers.insert(QStringLiteral("User-Agent"), own ? c.userAgent : QString(140, u'e'));
        run << f;
        made << builder.build(f);
        alone << Channel::create(f);
    }
    for (qsizetype i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(testing::Message() << i << " " << cases[size_t(i) % std::size(cases)].what);
        ASSERT_TRUE(made[i]->catchup());
        EXPECT_EQ(*made[i]->catchup(), *run[i].catchup);
        EXPECT_EQ(made[i]->headers(), run[i].headers);
    }
    EXPECT_TRUE(made[4]->ownTexts().catchupSource);
    EXPECT_EQ(made[4]->sharedCatchup(), made[1]->sharedCatchup());
    const QByteArray file = writeV4(made);
    EXPECT_EQ(file, writeV4(alone));
    const PlaylistPtr read = readBytes(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(dump(*read), dump(Playlist(alone)));
}
