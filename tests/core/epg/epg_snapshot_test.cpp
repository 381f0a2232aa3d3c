/*
 * Checks a guide stored with its fetch time and the hashes of its source URLs. The hashes decide,
 * as a set, whether it belongs to a list of URLs; it is usable while some programme ends after the
 * given time, and its age counts from the fetch.
 */
#include <gtest/gtest.h>

#include "core/epg/epg_snapshot.h"

namespace {

// The only programme fills the hour before the given stop, so the caller sets the exact moment at
// which the guide runs out.
EpgGuidePtr guideEndingAt(const QDateTime& stop)
{
    const EpgTime end = EpgTime::fromDateTime(stop);
    Programme programme{.start = end - std::chrono::hours(1), .stop = end, .title = "News", .description = {}, .category = {}, .icon = {}};
    return std::make_shared<const EpgGuide>(QList<EpgChannel>{{.id = "one", .displayNames = {"One"}, .icon = {}}},
                                            EpgProgrammeLists{{"one", {programme}}});
}

const QString a = "http://guide.example/a.xml";
const QString b = "http://guide.example/b.xml.gz";
const QString c = "http://other.example/c.xml";

} // namespace

TEST(EpgSnapshot, MatchesTheUrlsAsASet)
{
    const EpgSnapshot snapshot(EpgGuide::empty(), QDateTime::currentDateTimeUtc(), {a, b});
    const struct {
        QStringList urls;
        bool matches;
    } cases[] = {
        {{a, b}, true},     {{b, a}, true},                            // order does not count
        {{a, b, a}, true},                                             // nor repeats
        {{a}, false},                                                  // one removed
        {{a, b, c}, false},                                            // one added
        {{a, c}, false},    {{}, false},    {{a.toUpper(), b}, false}, // the texts are hashed as they are
    };
    // Inside this loop c is the case and hides the URL constant c used in the table.
    for (const auto& c : cases)
        EXPECT_EQ(snapshot.matches(c.urls), c.matches) << c.urls.join(' ').toStdString();

    EXPECT_EQ(snapshot.urlHashes().size(), 2);
    EXPECT_EQ(EpgSnapshot::hashUrl(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_TRUE(EpgSnapshot(EpgGuide::empty(), QDateTime::currentDateTimeUtc(), {a, a}).matches({a}));
    EXPECT_TRUE(EpgSnapshot(EpgGuide::empty(), QDateTime::currentDateTimeUtc(), {}).matches({}));
}

TEST(EpgSnapshot, IsUsableWhileAProgrammeEndsLaterAndAgesFromItsFetch)
{
    const QDateTime fetched = QDateTime(QDate(2026, 3, 1), QTime(18, 0), Qt::UTC);
    const QDateTime stop = QDateTime(QDate(2026, 3, 1), QTime(22, 0), Qt::UTC);
    // The fetch time is passed as 19:00 at +01:00, the same instant as 18:00 UTC; the snapshot
    // must convert it, not just relabel it, or the ages below would be an hour off.
    const EpgSnapshot snapshot(guideEndingAt(stop), fetched.toOffsetFromUtc(3600), {a});
    EXPECT_EQ(snapshot.fetchedAt().timeSpec(), Qt::UTC);
    EXPECT_TRUE(snapshot.isUsableAt(stop.addSecs(-1)));
    EXPECT_FALSE(snapshot.isUsableAt(stop));
    EXPECT_FALSE(snapshot.isUsableAt(stop.addDays(1)));
    EXPECT_FALSE(EpgSnapshot(EpgGuide::empty(), fetched, {a}).isUsableAt(fetched));
    EXPECT_EQ(snapshot.age(fetched.addSecs(5 * 3600)), std::chrono::hours(5));
    // A time before the fetch gives a negative age, not zero.
    EXPECT_EQ(snapshot.age(fetched.addSecs(-60)), -std::chrono::minutes(1));
}
