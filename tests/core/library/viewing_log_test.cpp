/*
 * Checks the log of what was watched and the channel suggestions drawn from it. Events enter a
 * ViewingLog through record, one at a time, or through fromJson, and the two paths follow
 * different rules on repeats and order. habitSuggestions then reads the log against a given moment
 * and time zone and returns channels, each with a reason: watched at this time of day, or watched
 * most over the last month. HabitChannels supplies the channels, and habitLog turns short lists of
 * events into logs.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "core/library/viewing_log.h"
#include "core/models/library_keys.h"

#include <simdjson.h>

using namespace std::chrono_literals;

namespace {

// A fixed zone with summer time, so that hours and weekdays do not depend on the machine that runs
// the tests.
const QTimeZone habitZone("Europe/Madrid");

// Local time in the test's zone; 2026-03-02 is a Monday, 2026-03-07 a Saturday.
QDateTime habitAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), habitZone);
}

QStringList habitKeys(const ViewingLog& log)
{
    QStringList keys;
    for (const ViewEvent& event : log.events())
        keys.append(event.key);
    return keys;
}

// Channels "live:<name>"; "movie:<name>" entries are movies.
struct HabitChannels {
    QHash<QString, ChannelPtr> byKey;
    QSet<QString> excluded;

    HabitChannels()
    {
        // Makes 30 live channels and 30 movies, filed under the key that contentKey works out, so
        // that a lookup by a logged key finds them.
        for (const char* kind : {"live", "movie"})
            for (int i = 0; i < 30; ++i) {
                ChannelFields fields;
                fields.name = QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(i);
                fields.url = QStringLiteral("http://h/%1/u/p/%2.ts").arg(QLatin1String(kind)).arg(i);
                const ChannelPtr channel = Channel::create(fields);
                byKey.insert(contentKey(*channel), channel);
            }
    }
    // A key that is not in byKey yields a default ChannelPtr, which is how a vanished channel
    // looks to the code under test. The reasons are appended in step with the returned keys, so
    // callers pass an empty list.
    QStringList suggest(const ViewingLog& log, const QDateTime& now,
                        QList<HabitReason>* reasons = nullptr) const
    {
        QStringList keys;
        for (const HabitSuggestion& s :
             habitSuggestions([this](const QString& key) { return byKey.value(key); },
                              [this](const Channel& c) { return excluded.contains(contentKey(c)); }, log, now,
                              habitZone)) {
            keys.append(contentKey(*s.channel));
            if (reasons) reasons->append(s.reason);
        }
        return keys;
    }
};

// A log of the given (key, local time) events, recorded in order.
ViewingLog habitLog(const QList<std::pair<QString, QDateTime>>& events)
{
    // record returns the updated log, so its result has to be assigned or the event is lost.
    ViewingLog log;
    for (const auto& [key, time] : events)
        log = log.record(key, time);
    return log;
}

} // namespace

TEST(ViewingLogTest, RecordingSkipsRepeatsWithinTenMinutesAndDropsOldEvents)
{
    const QDateTime t = habitAt(2, 20);
    struct Case {
        const char* what;
        QList<std::pair<QString, QDateTime>> events;
        QStringList keys;
    };
    // A repeat is measured against the last event of the same key, in either direction of time,
    // and another channel in between does not reset it. At 599 seconds it is skipped, at 600 it is
    // kept. The 60 days are counted back from the event being recorded. In the last case the
    // future event stays first, so recording does not sort by time.
    const Case cases[] = {
        {"twice within 10 minutes", {{"live:1", t}, {"live:1", t.addSecs(599)}}, {"live:1"}},
        {"after exactly 10 minutes", {{"live:1", t}, {"live:1", t.addSecs(600)}}, {"live:1", "live:1"}},
        {"10 minutes before, the clock set back", {{"live:1", t}, {"live:1", t.addSecs(-599)}}, {"live:1"}},
        {"A, B, A within 10 minutes",
         {{"live:1", t}, {"live:2", t.addSecs(60)}, {"live:1", t.addSecs(120)}},
         {"live:1", "live:2"}},
        {"A, B, A 11 minutes on",
         {{"live:1", t}, {"live:2", t.addSecs(60)}, {"live:1", t.addSecs(660)}},
         {"live:1", "live:2", "live:1"}},
        {"older than 60 days go",
         {{"live:1", t.addDays(-61)}, {"live:2", t.addDays(-60)}, {"live:3", t}},
         {"live:2", "live:3"}},
        {"a future event stays", {{"live:1", t.addDays(5)}, {"live:2", t}}, {"live:1", "live:2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(habitKeys(habitLog(c.events)), c.keys) << c.what;

    // Each event has its own key, so none is skipped as a repeat. Of 520 events, the 20 oldest
    // fall out and live:20 becomes the first.
    ViewingLog full;
    for (int i = 0; i < 520; ++i)
        full = full.record(QStringLiteral("live:%1").arg(i), t.addSecs(i * 60));
    ASSERT_EQ(full.size(), ViewingLog::cap);
    EXPECT_EQ(full.events().first().key, QStringLiteral("live:20"));
}

TEST(ViewingLogTest, ReadsSortedAndCappedAndWritesItsForm)
{
    simdjson::dom::parser parser;
    // The parser is reused, and each parse overwrites the document before it, so a ViewingLog must
    // not refer to the parsed text.
    const auto read = [&parser](std::string_view json) {
        return ViewingLog::fromJson(parser.parse(json.data(), json.size()).value());
    };
    EXPECT_TRUE(read(R"({"k":"x"})").isEmpty());
    // Reading sorts by time and keeps both copies of b, so the ten-minute rule applies only when
    // recording. Entries with an empty key, a missing or unreadable time, or no object at all are
    // passed over. Times are written with three decimals, or more when the value needs them, as
    // for e.
    const ViewingLog log =
        read(R"([{"k":"b","t":"2026-03-02T20:00:00.000Z"},{"k":"a","t":"2026-03-01T20:00:00Z"},
        {"k":"b","t":"2026-03-02T20:00:00.000Z"},{"k":"","t":"2026-03-01T20:00:00Z"},{"k":"c","t":"never"},
        {"k":"d"},5,{"k":"e","t":"2026-03-03T20:00:00.000001Z"}])");
    EXPECT_EQ(habitKeys(log), (QStringList{"a", "b", "b", "e"}));
    EXPECT_EQ(log.toJson(), QByteArray(R"([{"k":"a","t":"2026-03-01T20:00:00.000Z"},)"
                                       R"({"k":"b","t":"2026-03-02T20:00:00.000Z"},)"
                                       R"({"k":"b","t":"2026-03-02T20:00:00.000Z"},)"
                                       R"({"k":"e","t":"2026-03-03T20:00:00.000001Z"}])"));
    // Written newest first, so that the cap can only give the expected result if sorting comes
    // before it. The oldest 100 of the 600 then go, leaving k101 to k600.
    std::string many = "[";
    for (int i = 600; i > 0; --i)
        many += (i < 600 ? "," : "") +
                QStringLiteral(R"({"k":"k%1","t":"%2"})")
                    .arg(i)
                    .arg(libraryTimeText(libraryTimeOf(habitAt(2, 12)) + std::chrono::minutes(i)))
                    .toStdString();
    many += "]";
    const ViewingLog capped = read(many);
    ASSERT_EQ(capped.size(), ViewingLog::cap);
    EXPECT_EQ(capped.events().first().key, QStringLiteral("k101"));
    EXPECT_EQ(capped.events().last().key, QStringLiteral("k600"));
}

TEST(HabitSuggestionsTest, ThisTimeOfDayOnTheSameKindOfDay)
{
    HabitChannels channels;
    struct Case {
        const char* what;
        QList<std::pair<QString, QDateTime>> events;
        QDateTime now;
        QStringList suggested;
    };
    // A habit needs two different days of the same kind, weekday or weekend, near this time of
    // day. 20:00 is 75 minutes from 21:15 and counts, but 91 minutes from 21:31 and does not. The
    // distance wraps at midnight, so 23:30 is one hour from 0:30. Clock time is compared and not
    // elapsed time, so the change of 29 March leaves 20:00 at 20:00.
    const Case cases[] = {
        {"20:00 on two weekdays, at 21:15",
         {{"live:1", habitAt(2, 20)}, {"live:1", habitAt(3, 20)}},
         habitAt(4, 21, 15),
         {"live:1"}},
        {"not at 21:31", {{"live:1", habitAt(2, 20)}, {"live:1", habitAt(3, 20)}}, habitAt(4, 21, 31), {}},
        {"not on a Saturday",
         {{"live:1", habitAt(2, 20)}, {"live:1", habitAt(3, 20)}},
         habitAt(7, 21, 15),
         {}},
        {"weekend habits on a Sunday",
         {{"live:1", habitAt(7, 20)}, {"live:1", habitAt(8, 20)}},
         habitAt(15, 19),
         {"live:1"}},
        {"across midnight",
         {{"live:1", habitAt(2, 23, 30)}, {"live:1", habitAt(3, 23, 30)}},
         habitAt(5, 0, 30),
         {"live:1"}},
        {"twice on one day is no habit",
         {{"live:1", habitAt(2, 20)}, {"live:1", habitAt(2, 21)}},
         habitAt(4, 20),
         {}},
        {"across the change to summer time",
         {{"live:1", habitAt(26, 20)}, {"live:1", habitAt(27, 20)}},
         habitAt(30, 20),
         {"live:1"}},
        {"a future event is ignored",
         {{"live:1", habitAt(2, 20)}, {"live:1", habitAt(20, 20)}},
         habitAt(4, 20),
         {}},
        // Monday 19 January, 46 and 45 days before.
        {"older than 45 days does not count",
         {{"live:1", habitAt(6, 20).addDays(-46)}, {"live:1", habitAt(3, 20)}},
         habitAt(6, 20),
         {}},
        {"45 days still counts",
         {{"live:1", habitAt(5, 20).addDays(-45)}, {"live:1", habitAt(3, 20)}},
         habitAt(5, 20),
         {"live:1"}},
    };
    for (const Case& c : cases) {
        QList<HabitReason> reasons;
        EXPECT_EQ(channels.suggest(habitLog(c.events), c.now, &reasons), c.suggested) << c.what;
        // No case has views on three days, so the most-watched group cannot supply a channel and
        // hide a fault in this one.
        for (HabitReason reason : reasons)
            EXPECT_EQ(reason, HabitReason::thisTime) << c.what;
    }
}

TEST(HabitSuggestionsTest, MostWatchedOverAMonthOnThreeDays)
{
    HabitChannels channels;
    // Weekday mornings, asked on a Saturday morning: never "this time".
    const QDateTime now = habitAt(21, 8);
    // The days are given from the oldest to the newest, so the events come out in time order. Each
    // has the same clock time as now, which leaves the kind of day as the only thing that keeps
    // them from being "this time".
    const auto mornings = [now](const QString& key, QList<int> daysAgo) {
        QList<std::pair<QString, QDateTime>> events;
        for (int ago : daysAgo)
            events.append({key, now.addDays(-ago)});
        return events;
    };
    EXPECT_EQ(channels.suggest(habitLog(mornings("live:1", {3, 2, 1})), now), QStringList{"live:1"});
    EXPECT_TRUE(channels.suggest(habitLog(mornings("live:1", {2, 1})), now).isEmpty());
    // The view 31 days ago does not count, which leaves two days where three are needed. At 30
    // days it still does.
    EXPECT_TRUE(channels.suggest(habitLog(mornings("live:1", {31, 2, 1})), now).isEmpty());
    EXPECT_EQ(channels.suggest(habitLog(mornings("live:1", {30, 2, 1})), now), QStringList{"live:1"});
    // Ranked by score (recent views weigh more), equal scores by key.
    QList<std::pair<QString, QDateTime>> both = mornings("live:2", {10, 9, 8});
    both += mornings("live:3", {3, 2, 1});
    both += mornings("live:4", {3, 2, 1});
    // live:3 and live:4 share their times, and std::sort may leave such pairs in either order. The
    // expected result does not depend on it, because equal scores are settled by key.
    std::sort(both.begin(), both.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(channels.suggest(habitLog(both), now), (QStringList{"live:3", "live:4", "live:2"}));
}

TEST(HabitSuggestionsTest, QuotasOrderAndSkippedChannels)
{
    HabitChannels channels;
    // 20 channels watched at 20:00 on the three days before: all in both groups.
    QList<std::pair<QString, QDateTime>> events;
    // Every channel is seen on Monday, Tuesday and Wednesday between 20:00 and 20:19, and the
    // question is asked on Thursday at 20:00. All 20 therefore qualify for both groups, and the
    // limit of six in each decides, with no channel taken twice.
    for (int day = 2; day <= 4; ++day)
        for (int i = 0; i < 20; ++i)
            events.append({QStringLiteral("live:%1").arg(i), habitAt(day, 20).addSecs(i * 60)});
    QList<HabitReason> reasons;
    const QStringList suggested = channels.suggest(habitLog(events), habitAt(5, 20), &reasons);
    ASSERT_EQ(suggested.size(), 12);
    EXPECT_EQ(reasons.count(HabitReason::thisTime), 6);
    EXPECT_EQ(reasons.count(HabitReason::mostWatched), 6);
    EXPECT_EQ(QSet<QString>(suggested.begin(), suggested.end()).size(), 12) << "each channel once";
    EXPECT_EQ(reasons.first(), HabitReason::thisTime);

    // Gone, a movie now, or excluded: the next one is taken.
    HabitChannels fewer;
    // Three of the four watched keys drop out, each for its own reason. movie:2 still has its
    // entry in byKey, so it is passed over for being a movie and not for being gone.
    fewer.byKey.remove("live:0");
    fewer.excluded.insert("live:1");
    QList<std::pair<QString, QDateTime>> mixed;
    for (int day = 2; day <= 3; ++day)
        for (const char* key : {"live:0", "live:1", "movie:2", "live:3"})
            mixed.append({QString::fromLatin1(key), habitAt(day, 20)});
    EXPECT_EQ(fewer.suggest(habitLog(mixed), habitAt(4, 20)), QStringList{"live:3"});
    EXPECT_TRUE(fewer.suggest(ViewingLog(), habitAt(4, 20)).isEmpty());
}
