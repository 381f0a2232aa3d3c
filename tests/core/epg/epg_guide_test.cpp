/*
 * Exercises the guide in memory: matching a playlist channel to a guide channel, asking what is on
 * at a time, merging two guides, and building one from empty or repeated lists. A programme covers
 * its start but not its stop, and the time queries rely on the guide having sorted each list by
 * start. Small helpers build times in minutes and programmes without optional fields, and most
 * checks compare titles only.
 */
#include "core/epg/epg_guide.h"
#include "core/models/channel.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

EpgTime at(qint64 minutes)
{
    return EpgTime::fromMicros(minutes * 60'000'000);
}

Programme show(qint64 from, qint64 to, const QString& title)
{
    return Programme{at(from), at(to), title, std::nullopt, std::nullopt, std::nullopt, false};
}

QStringList titles(const QList<Programme>& programmes)
{
    QStringList out;
    for (const Programme& p : programmes)
        out.append(p.title);
    return out;
}

// The parameters stand in the order in which resolveChannelId tries them: id, then tvgName, then
// name.
ChannelPtr entry(std::optional<QString> tvgId, std::optional<QString> tvgName, QString name)
{
    ChannelFields c;
    c.name = std::move(name);
    c.tvgId = std::move(tvgId);
    c.tvgName = std::move(tvgName);
    return Channel::create(c);
}

} // namespace

TEST(EpgGuide, ResolvesByIdWithoutCaseThenByNames)
{
    // Two pairs collide on purpose: bbc1.UK and BBC1.uk once lower-cased, BBC One HD and BBC One
    // once normalized. The order of this list therefore decides the winners, and moving a row
    // changes the expected ids.
    const EpgGuide guide({EpgChannel{"bbc1.UK", {"BBC One HD"}, {}},
                          EpgChannel{"Second", {"Dos", "BBC One"}, {}}, EpgChannel{"arabic", {"الجزيرة"}, {}},
                          EpgChannel{"BBC1.uk", {"Other"}, {}}, EpgChannel{"news", {"News 24"}, {}}},
                         {});
    struct Case {
        ChannelPtr channel;
        std::optional<QString> id;
    };
    // The name "x" matches no guide channel, so in those rows a hit can come only from the id or
    // tvgName.
    const Case cases[] = {
        {entry("BBC1.uk", {}, "x"), "bbc1.UK"},            // lower-cased ids, first claim wins
        {entry("BBC1.UK ", {}, "x"), std::nullopt},        // ids are not trimmed
        {entry("missing", "news 24", "x"), "news"},        // an id miss falls back to tvgName
        {entry("missing", "nothing", "Dos HD"), "Second"}, // then to the name
        {entry({}, {}, "bbc one"), "bbc1.UK"},             // first claim of a normalized name wins
        {entry({}, {}, "قناة"), std::nullopt},             // empty keys never match
        {entry({}, "الجزيرة", "الجزيرة"), std::nullopt},
        {entry({}, {}, "Unknown"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guide.resolveChannelId(*c.channel), c.id) << c.channel->name().toStdString();
}

TEST(EpgGuide, QueriesFollowTheEdges)
{
    // Deliberately out of order: the guide sorts.
    const EpgGuide guide({}, {{"a", {show(60, 90, "B"), show(0, 60, "A"), show(90, 120, "C")}}});
    EXPECT_EQ(titles(guide.programmesFor("a")), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(guide.currentAt("a", at(60))->title, "B"); // at a stop: the next one, never the ended one
    EXPECT_EQ(guide.currentAt("a", at(59))->title, "A");
    EXPECT_FALSE(guide.currentAt("a", at(120)));
    EXPECT_FALSE(guide.currentAt("a", at(-1)));
    EXPECT_EQ(guide.nextAfter("a", at(60))->title, "C"); // at a start: that programme is skipped
    EXPECT_EQ(guide.nextAfter("a", at(-5))->title, "A");
    EXPECT_FALSE(guide.nextAfter("a", at(90)));
    // A stops at 60 and C starts at 90, so they only touch the window and are left out; a window
    // one minute wider on each side takes in both.
    EXPECT_EQ(titles(guide.between("a", at(60), at(90))), QStringList{"B"}); // both edges excluded
    EXPECT_EQ(titles(guide.between("a", at(59), at(91))), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(guide.between("b", at(0), at(100)).isEmpty());
    EXPECT_FALSE(guide.currentAt("b", at(0)));
    EXPECT_EQ(guide.programmeCount(), 3);
    // The latest stop is 120 and the comparison is strict, so 119 finds C and 120 finds nothing.
    EXPECT_TRUE(guide.hasProgrammesEndingAfter(at(119)));
    EXPECT_FALSE(guide.hasProgrammesEndingAfter(at(120)));
}

TEST(EpgGuide, OverlappingProgrammesAnswerAsAPlainWalk)
{
    // The fixed seed draws the same programmes on each run. Starts lie in 0 to 999 and lengths in
    // 1 to 120 minutes, so many overlap and no stop exceeds 999 + 120 = 1119; the times asked, -5
    // to 1129, thus reach past both ends.
    QRandomGenerator random(11);
    QList<Programme> list;
    for (int i = 0; i < 300; ++i) {
        const qint64 start = random.bounded(1000);
        list.append(show(start, start + 1 + random.bounded(120), QString::number(i)));
    }
    const EpgGuide guide({}, {{"x", list}});
    // The reference walks the guide's own order, so the test assumes nothing about how programmes
    // with equal starts are arranged.
    const QList<Programme> sorted = guide.programmesFor("x");
    for (qint64 t = -5; t < 1130; t += 3) {
        // With overlaps, the current programme is the first in sorted order that covers t, even if
        // a later start covers it too. The next one must start strictly after t.
        std::optional<QString> current, next;
        for (const Programme& p : sorted)
            if (!current && p.start <= at(t) && p.stop > at(t)) current = p.title;
        for (const Programme& p : sorted)
            if (!next && p.start > at(t)) next = p.title;
        QStringList inside;
        for (const Programme& p : sorted)
            if (p.start < at(t + 45) && p.stop > at(t)) inside.append(p.title);
        // Titles are the loop numbers and so unique, which makes comparing them enough to identify
        // a programme.
        const auto currentAt = guide.currentAt("x", at(t));
        ASSERT_EQ(currentAt ? std::optional<QString>(currentAt->title) : std::nullopt, current) << t;
        const auto nextAfter = guide.nextAfter("x", at(t));
        ASSERT_EQ(nextAfter ? std::optional<QString>(nextAfter->title) : std::nullopt, next) << t;
        ASSERT_EQ(titles(guide.between("x", at(t), at(t + 45))), inside) << t;
    }
}

TEST(EpgGuide, MergeKeepsDuplicatesAndPlaces)
{
    // The guides share the id "a" and the name Alpha, so the merge has to settle both a replaced
    // channel and a name that changes its owner.
    const EpgGuide first({EpgChannel{"a", {"Alpha"}, {}}, EpgChannel{"b", {"Beta"}, {}}},
                         {{"a", {show(0, 30, "A1"), show(30, 60, "A2")}}, {"b", {show(0, 60, "B1")}}});
    const EpgGuide second({EpgChannel{"c", {"Alpha"}, {}}, EpgChannel{"a", {"Alpha new"}, {"logo"}}},
                          {{"c", {show(0, 10, "C1")}}, {"a", {show(0, 30, "A1"), show(15, 20, "A3")}}});
    const EpgGuidePtr merged = first.merge(second);
    ASSERT_EQ(merged->channels().size(), 3);
    EXPECT_EQ(merged->channels()[0],
              (EpgChannel{"a", {"Alpha new"}, {"logo"}})); // earlier place, later channel
    EXPECT_EQ(merged->channels()[1].id, "b");
    EXPECT_EQ(merged->channels()[2].id, "c");
    EXPECT_EQ(merged->programmeIds(), (QStringList{"a", "b", "c"}));
    // A1 is in both guides and stays twice. A3 starts at 15, which sorts it ahead of A2 at 30
    // although it came from the later guide.
    EXPECT_EQ(titles(merged->programmesFor("a")), (QStringList{"A1", "A1", "A3", "A2"}));
    EXPECT_EQ(merged->programmeCount(), 6);
    // "Alpha" is claimed by "c" only now ("a" was renamed), "alphanew" by "a".
    EXPECT_EQ(merged->resolveChannelId(*entry({}, {}, "alpha")), "c");
    EXPECT_EQ(merged->resolveChannelId(*entry({}, {}, "Alpha New HD")), "a");
    // Both sources stay intact.
    EXPECT_EQ(titles(first.programmesFor("a")), (QStringList{"A1", "A2"}));
    EXPECT_EQ(EpgGuide::empty()->merge(first)->programmeCount(), 3);
}

TEST(EpgGuide, EmptyListsMakeAnEmptyGuide)
{
    // The guide counts as empty although it has a channel: only programmes matter, and ids with an
    // empty list are dropped, as the bare "p" object below shows.
    const EpgGuide guide({EpgChannel{"a", {}, {}}}, {{"a", {}}, {"b", {}}});
    EXPECT_TRUE(guide.isEmpty());
    EXPECT_EQ(guide.programmeCount(), 0);
    EXPECT_FALSE(guide.hasProgrammesEndingAfter(EpgTime::fromMicros(std::numeric_limits<qint64>::min())));
    EXPECT_EQ(guide.toJson(), QByteArray(R"({"c":[["a",[],null]],"p":{}})"));
    EXPECT_TRUE(EpgGuide::empty()->isEmpty());
    EXPECT_TRUE(EpgGuide::empty()->channels().isEmpty());
}

TEST(EpgGuide, RepeatedIdsInTheConstructorActLikeAMap)
{
    // A repeated id keeps its first place and takes its last value, so "a" still precedes "b" but
    // holds "Two" and "new". Here the later programme list replaces the earlier one, whereas merge
    // joins them.
    const EpgGuide guide(
        {EpgChannel{"a", {"One"}, {}}, EpgChannel{"b", {}, {}}, EpgChannel{"a", {"Two"}, {}}},
        {{"a", {show(0, 1, "old")}}, {"b", {show(0, 1, "B")}}, {"a", {show(5, 6, "new")}}});
    EXPECT_EQ(guide.channels().size(), 2);
    EXPECT_EQ(guide.channels()[0].displayNames, QStringList{"Two"});
    EXPECT_EQ(guide.programmeIds(), (QStringList{"a", "b"}));
    EXPECT_EQ(titles(guide.programmesFor("a")), QStringList{"new"});
}
