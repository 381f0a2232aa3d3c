/*
 * Checks how a channel name that opens with a clock time becomes an event, and how a list of such
 * channels becomes a guide. parseScheduledEvent reads an optional date, the time and an optional
 * zone from the front of the name, keeps the rest as the title and places the start around now;
 * the length follows from words in the title. guideFromChannelSchedules yields a guide with one
 * channel per URL, limited to events that overlap a window.
 */
#include "core/epg/channel_schedules.h"
#include "core/epg/scheduled_event.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Fixed, so that the machine's own zone does not matter. The two Gala rows lean on its clock
// changes, both at 01:00 UTC: on 30 March 03:30 local is 01:30 UTC, and on 26 October 02:30 comes
// at 00:30 UTC and again at 01:30.
const QTimeZone madrid("Europe/Madrid");

EpgTime utc(const char* text)
{
    return EpgTime::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
}

ChannelPtr channel(const QString& name, const QString& url, std::optional<QString> group = std::nullopt)
{
    ChannelFields item;
    item.name = name;
    item.url = url;
    item.group = std::move(group);
    item.logo = QStringLiteral("http://logo/") + url;
    return Channel::create(item);
}

} // namespace

TEST(ScheduledEvent, PlacesTheEventAroundNow)
{
    struct Row {
        const char* name;
        const char* now; // UTC; Madrid is two hours ahead in June
        const char* start;
        // A null end or title is left unchecked by the loop below.
        const char* end;
        const char* title;
    };
    // Without a date the start nearest to now is expected. At 07:00 UTC on the 11th, yesterday's
    // 18:30 is 12.5 hours back and today's 11.5 ahead, so today's is taken; at 06:30 both are 12
    // hours off and the earlier one is. A date gets its year likewise: 31/12 23:00 seen on 2
    // January 2026 belongs to 2025, and six hours behind UTC that is 05:00 UTC on 1 January.
    const Row rows[] = {
        // Boxing at 20:30 local (18:30 UTC), four hours long.
        {"20:30: Boxeo Canelo vs GGG", "2025-06-10T19:00:00Z", "2025-06-10T18:30:00Z", "2025-06-10T22:30:00Z",
         "Boxeo Canelo vs GGG"},
        {"20:30: Boxeo Canelo vs GGG", "2025-06-10T22:15:00Z", "2025-06-10T18:30:00Z", nullptr, nullptr},
        {"20:30: Boxeo Canelo vs GGG", "2025-06-11T07:00:00Z", "2025-06-11T18:30:00Z", nullptr, nullptr},
        {"20:30: Boxeo Canelo vs GGG", "2025-06-11T04:00:00Z", "2025-06-10T18:30:00Z", nullptr, nullptr},
        {"20:30: Boxeo Canelo vs GGG", "2025-06-11T06:30:00Z", "2025-06-10T18:30:00Z", nullptr, nullptr},
        // Six hours behind UTC, the nearest year, also across New Year.
        {"15/08 19:00 CST Final", "2025-08-10T00:00:00Z", "2025-08-16T01:00:00Z", "2025-08-16T03:00:00Z",
         "Final"},
        {"31/12 23:00 cdmx. Año nuevo", "2026-01-02T00:00:00Z", "2026-01-01T05:00:00Z", nullptr, "Año nuevo"},
        {"01/01 10:00 MX Rose Bowl", "2025-12-30T00:00:00Z", "2026-01-01T16:00:00Z", nullptr, nullptr},
        // Brackets, separators and blanks.
        {"  [20:30] | NBA Finals ", "2025-06-10T19:00:00Z", "2025-06-10T18:30:00Z", "2025-06-10T21:00:00Z",
         "NBA Finals"},
        {"(20:30) – Fórmula 1", "2025-06-10T19:00:00Z", "2025-06-10T18:30:00Z", "2025-06-10T21:00:00Z",
         "Fórmula 1"},
        {"20:30 —— Partido", "2025-06-10T19:00:00Z", "2025-06-10T18:30:00Z", "2025-06-10T20:30:00Z",
         "Partido"},
        {"20:30 — — Partido", "2025-06-10T19:00:00Z", "2025-06-10T18:30:00Z", nullptr, "— Partido"},
        {"20:30 MXN Noticias", "2025-06-10T19:00:00Z", "2025-06-10T18:30:00Z", nullptr, "MXN Noticias"},
        // Every form the hand-made pre-check lets through: one-digit parts, "-" and "." dates.
        {"( 9:05 ) Misa", "2025-06-10T07:00:00Z", "2025-06-10T07:05:00Z", nullptr, "Misa"},
        {"1-8 9:05 Misa", "2025-08-01T05:00:00Z", "2025-08-01T07:05:00Z", nullptr, nullptr},
        {"10.6\t 20:30 Misa", "2025-06-10T19:00:00Z", "2025-06-10T18:30:00Z", nullptr, nullptr},
        {"20:305", "2025-06-10T19:00:00Z", "2025-06-10T18:30:00Z", nullptr, "5"},
        // Spring forward: 02:30 does not exist on 30 March and is read as 03:30.
        {"02:30 Gala", "2025-03-30T00:00:00Z", "2025-03-30T01:30:00Z", nullptr, nullptr},
        // The repeated hour: the earlier 02:30.
        {"02:30 Gala", "2025-10-26T00:40:00Z", "2025-10-26T00:30:00Z", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " at " + row.now);
        const auto event = parseScheduledEvent(QString::fromUtf8(row.name), utc(row.now), madrid);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->start, utc(row.start));
        if (row.end) {
            EXPECT_EQ(event->end, utc(row.end));
        }
        if (row.title) {
            EXPECT_EQ(event->title, QString::fromUtf8(row.title));
        }
    }

    // Among the reasons are an hour or minute off the clock, a day the month lacks, no title, text
    // before the time, no colon and a line break in the title. A date needs a blank before the
    // time, so "1/220:30 x" fails, while the minutes need none after them: "20:305" above has the
    // title "5".
    const char* nothing[] = {
        "24:00 Final",   "20:60 Final", "31/04 20:00 Final", "00/04 20:00 x",     "20:30",
        "20:30 \u3000 ", "Final 20:30", "2030 Final",        "20:30 Final\nmore", "20.30 Final",
        "24h Noticias",  "4K 20:30 x",  "123:45 x",          "1/2/3 20:30 x",     "1/220:30 x"};
    for (const char* name : nothing) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(parseScheduledEvent(QString::fromUtf8(name), utc("2025-06-10T19:00:00Z"), madrid));
    }
}

TEST(ScheduledEvent, LengthFromTheSport)
{
    // Words count whole, so "boxers" and "f1rst" get the same 120 minutes as a sport without a
    // length of its own. A title with two sports gets the longer length: "NBA vs UFC" 240, not
    // 150.
    const std::pair<const char*, std::chrono::minutes> rows[] = {
        {"UFC 300", 240min},          {"Boxeo: final", 240min},
        {"Lucha Libre AAA", 240min},  {"NFL Sunday", 210min},
        {"Béisbol: Yankees", 180min}, {"WTA Madrid", 180min},
        {"Fórmula 1 GP", 150min},     {"NBA", 150min},
        {"boxers", 120min},           {"f1rst", 120min},
        {"Fútbol", 120min},           {"NBA vs UFC", 240min},
    };
    for (const auto& [title, length] : rows) {
        SCOPED_TRACE(title);
        EXPECT_EQ(estimatedEventLength(QString::fromUtf8(title)), length);
    }
}

TEST(ScheduledEvent, LongNamesStayFast)
{
    // No time is measured: a pattern that tried the blanks again and again would show in how long
    // the test runs. Blanks alone after the time leave no title, so the name is refused.
    const QString blanks = QStringLiteral("20:30") + QString(10'000, u' ');
    EXPECT_FALSE(parseScheduledEvent(blanks, utc("2025-06-10T19:00:00Z"), madrid));
    const QString longTitle = QStringLiteral("20:30 ") + QString(10'000, u'x');
    EXPECT_TRUE(parseScheduledEvent(longTitle, utc("2025-06-10T19:00:00Z"), madrid));
    const QString spaced = QString(10'000, u' ') + QStringLiteral("1") + QString(10'000, u' ');
    EXPECT_FALSE(parseScheduledEvent(spaced, utc("2025-06-10T19:00:00Z"), madrid));
}

TEST(ChannelSchedules, OneChannelPerUrlInsideTheWindow)
{
    const EpgTime now = utc("2025-06-10T19:00:00Z");
    // In UTC the window runs from 14:00 to 21:00. Matinal lasts from 12:00 to 14:00 and Tarde
    // begins at 21:00, so both merely touch an edge and stay out. Of the two channels that share a
    // URL the later in the list wins, and the one without a time gives no event.
    const QList<ChannelPtr> channels{
        channel("20:30 Boxeo", "http://a", "Deportes"),
        channel("Canal sin hora", "http://b"),
        channel("21:00 Final", "http://c"),
        channel("21:30 Otra final", "http://c"),
        // Ends exactly at `from` (14:00 to 16:00 local), then starts exactly at `to`.
        channel("14:00 Matinal", "http://d"),
        channel("23:00 Tarde", "http://e"),
    };
    const auto guide = guideFromChannelSchedules(channels, utc("2025-06-10T14:00:00Z"), now,
                                                 utc("2025-06-10T21:00:00Z"), madrid);
    ASSERT_EQ(guide->channels().size(), 2);
    EXPECT_EQ(guide->channels()[0],
              (EpgChannel{"evento:http://a", {"20:30 Boxeo"}, QString("http://logo/http://a")}));
    EXPECT_EQ(guide->channels()[1].displayNames, QStringList{"21:30 Otra final"});
    const QList<Programme> boxing = guide->programmesFor("evento:http://a");
    ASSERT_EQ(boxing.size(), 1);
    // 20:30 in Madrid is 18:30 UTC, and boxing adds 240 minutes. The channel's group is carried
    // into the programme.
    EXPECT_EQ(boxing[0], (Programme{utc("2025-06-10T18:30:00Z"), utc("2025-06-10T22:30:00Z"), "Boxeo",
                                    std::nullopt, QString("Deportes"), std::nullopt, true}));
    const QList<Programme> final = guide->programmesFor("evento:http://c");
    ASSERT_EQ(final.size(), 1);
    EXPECT_EQ(final[0].title, "Otra final");

    // A list without a timed name still gives a guide, an empty one, not a null pointer.
    EXPECT_TRUE(
        guideFromChannelSchedules({channel("Nada", "u")}, now - 3h, now, now + 48h, madrid)->isEmpty());
}
