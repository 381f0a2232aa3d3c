/*
 * Drives ChannelPanelModel on its own, with no window and no home controller: the fixture supplies
 * its services as lambdas that read a settable clock and record each call in lists. A test sets
 * the inputs (channels, guide, window size, query, picks) and then reads the rows, the body and
 * the recorded calls. Channels meet their programmes through the guide id, which the helpers put
 * both on the channel and in the guide. Times are built in one fixed zone around a fixed clock, so
 * the expected texts and ranges don't depend on the machine or the day of the run.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/l10n/date_formats.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/channel_panel/channel_panel_model.h"
#include "core/lists/channel_index.h"
#include "core/models/library_keys.h"

#include <QTimeZone>

#include <algorithm>

namespace {

// A zone with summer time: two hours ahead of UTC in June, one in winter. 14:10 on 15 June is
// therefore 12:10 UTC, and a mix-up of local time and UTC shows in the results.
const QTimeZone channelPanelZone("Europe/Madrid");

QDateTime channelPanelLocal(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), channelPanelZone);
}

// The address is derived from the name, so two calls with one name give distinct objects for the
// same stream; the tests of row changes and of the selection rely on that. An empty guideId leaves
// tvgId unset instead of setting it to an empty text.
ChannelPtr channelPanelChannel(const QString& name, const QString& guideId = {},
                               std::optional<qint64> number = {})
{
    ChannelFields fields;
    fields.name = name;
    fields.url = QStringLiteral("http://panel.test/live/") + name;
    if (!guideId.isEmpty()) fields.tvgId = guideId;
    fields.number = number;
    return Channel::create(fields);
}

// fromName defaults to true because the event status and the event rows are about programmes
// announced in channel names. Passing false makes one that comes from a downloaded guide.
Programme channelPanelProgramme(const QDateTime& start, const QDateTime& stop, bool fromName = true)
{
    Programme p;
    p.start = EpgTime::fromDateTime(start);
    p.stop = EpgTime::fromDateTime(stop);
    p.title = QStringLiteral("Event");
    p.fromChannelName = fromName;
    return p;
}

// Makes one guide channel for each id in the lists, so the two arguments of the guide can't
// disagree. Empty lists give a guide without channels, which is not the same as a null guide.
EpgGuidePtr channelPanelGuide(const EpgProgrammeLists& lists)
{
    QList<EpgChannel> channels;
    for (const auto& [id, programmes] : lists)
        channels.append(EpgChannel{id, {id}, std::nullopt});
    return std::make_shared<EpgGuide>(channels, lists);
}

class ChannelPanelModelTest : public ::testing::Test {
protected:
    // The panel's idea of now. The service reads this field at each call, so a test may change it,
    // but the tests that do so set it before make().
    QDateTime clock = channelPanelLocal(6, 15, 14, 10);
    QList<ChannelPtr> selected;
    QList<ChannelPtr> toggled;
    QList<std::pair<ChannelPtr, bool>> organized;
    struct Shown {
        ChannelPtr channel;
        bool allowWatch;
    };
    QList<Shown> shown;
    // Read only by make(), so it has to be set before the panel is built.
    bool organizerOn = false;
    const AppLocalizations* texts = &lookupAppLocalizations(AppLocale::fromTag(u"en"));

    // The lambdas capture the fixture, so the panel must not outlive it; the tests keep it in a
    // local variable.
    std::unique_ptr<ChannelPanelModel> make()
    {
        ChannelPanelServices s;
        s.now = [this] { return clock; };
        s.zone = channelPanelZone;
        // The return type is spelt out because a lambda would otherwise deduce a value, and the
        // service would be handed a copy of the texts instead of a reference to them.
        s.l10n = [this]() -> const AppLocalizations& { return *texts; };
        s.select = [this](const ChannelPtr& c) { selected.append(c); };
        s.toggleFavorite = [this](const ChannelPtr& c) { toggled.append(c); };
        // Each channel counts as a favorite, so a false flag that reaches organize can't have come
        // from the star.
        s.isFavorite = [](const Channel&) { return true; };
        // Without the organizer the function stays empty, and that is how the panel is told that
        // it is off.
        if (organizerOn) s.organize = [this](const ChannelPtr& c, bool fav) { organized.append({c, fav}); };
        s.showProgramme = [this](const ChannelPtr& c, const Programme&, bool allow) {
            shown.append({c, allow});
        };
        return std::make_unique<ChannelPanelModel>(std::move(s));
    }

    static QStringList names(const QList<ChannelPtr>& channels)
    {
        QStringList out;
        for (const ChannelPtr& c : channels)
            out.append(c->name());
        return out;
    }
};

// The range starts three hours back and the view a quarter of the span back, each floored to the
// half hour. At 14:40 with a span of 4, three hours back is 11:40, so 11:30, and one hour back is
// 13:40, so 13:30.
TEST_F(ChannelPanelModelTest, TimeRulesFloorToTheLocalHalfHour)
{
    struct Case {
        QDateTime now;
        int span;
        QDateTime rangeStart;
        QDateTime anchored;
    };
    const Case cases[] = {
        {channelPanelLocal(6, 15, 14, 10), 8, channelPanelLocal(6, 15, 11, 0),
         channelPanelLocal(6, 15, 12, 0)},
        {channelPanelLocal(6, 15, 14, 40), 4, channelPanelLocal(6, 15, 11, 30),
         channelPanelLocal(6, 15, 13, 30)},
        {channelPanelLocal(6, 15, 14, 10), 24, channelPanelLocal(6, 15, 11, 0),
         channelPanelLocal(6, 15, 8, 0)},
        {channelPanelLocal(6, 15, 14, 59), 12, channelPanelLocal(6, 15, 11, 30),
         channelPanelLocal(6, 15, 11, 30)},
        // The clocks go forward at 02:00 that night: three hours back is 00:10 of winter time.
        {channelPanelLocal(3, 29, 4, 10), 8, channelPanelLocal(3, 29, 0, 0), channelPanelLocal(3, 29, 1, 0)},
    };
    for (const Case& c : cases) {
        clock = c.now;
        auto panel = make();
        panel->pickSpanHours(c.span);
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(panel->rangeStart(), c.rangeStart.toUTC());
        // QDateTime compares moments, so the line above would also pass for a local time; this one
        // pins the form.
        EXPECT_EQ(panel->rangeStart().timeSpec(), Qt::UTC);
        // That is 51 and a half hours: a range that starts on the 15th at 11:00 ends on the 17th
        // at 14:30.
        EXPECT_EQ(panel->rangeStart().secsTo(panel->rangeEnd()), 185'400);
        EXPECT_EQ(panel->anchored(), c.anchored.toUTC());
        EXPECT_EQ(panel->start(), panel->anchored()) << "no grid has published a start";
        // One shift moves by half the span, so a span of 8 steps by 4 hours and half of the view
        // stays in sight.
        EXPECT_EQ(panel->shiftStepHours(), c.span / 2);
    }
}

// 600 is the first width that gets 8 hours; 599 still gets 4. Once a span is picked the width no
// longer matters, and a value that isn't offered leaves the pick as it was.
TEST_F(ChannelPanelModelTest, DefaultSpanFollowsTheWindowUntilPicked)
{
    auto panel = make();
    panel->setWindow(599, 900);
    EXPECT_EQ(panel->spanHours(), 4);
    panel->setWindow(600, 900);
    EXPECT_EQ(panel->spanHours(), 8);
    panel->pickSpanHours(12);
    panel->setWindow(400, 900);
    EXPECT_EQ(panel->spanHours(), 12);
    panel->pickSpanHours(5); // not an option
    EXPECT_EQ(panel->spanHours(), 12);
}

TEST_F(ChannelPanelModelTest, GuideAvailabilityAndAutomaticMode)
{
    // Lite rules the guide out even on a television, and a television has it at a size that is too
    // small elsewhere. Otherwise the size decides: a height of 599 is too low, while 600 by 600 is
    // enough.
    struct Availability {
        bool lite, tv;
        qreal w, h;
        bool available;
    };
    for (const Availability& c : std::initializer_list<Availability>{{false, false, 1280, 800, true},
                                                                     {false, false, 1000, 599, false},
                                                                     {false, false, 600, 600, true},
                                                                     {false, true, 500, 400, true},
                                                                     {true, true, 1920, 1080, false},
                                                                     {true, false, 1920, 1080, false}}) {
        auto panel = make();
        panel->setLite(c.lite);
        panel->setTv(c.tv);
        panel->setWindow(c.w, c.h);
        // The fields are the guide, its phase, whether it comes from channel names, and whether it
        // is refreshing. Ready and not from names, it turns the guide mode on by itself wherever
        // it is available.
        panel->setGuide({channelPanelGuide({}), EpgPhase::ready, false, false});
        EXPECT_EQ(panel->guideAvailable(), c.available) << c.w << "x" << c.h << " lite " << c.lite;
        EXPECT_EQ(panel->guideMode(), c.available);
    }

    struct Mode {
        EpgPhase phase;
        bool prefer, fromNames, guide;
    };
    // With no pick the mode needs a ready guide. One made from channel names also needs the
    // preference, while a downloaded one doesn't; the preference alone does nothing in the other
    // phases.
    for (const Mode& c : std::initializer_list<Mode>{{EpgPhase::ready, false, false, true},
                                                     {EpgPhase::ready, true, false, true},
                                                     {EpgPhase::ready, false, true, false},
                                                     {EpgPhase::ready, true, true, true},
                                                     {EpgPhase::loading, true, false, false},
                                                     {EpgPhase::idle, true, false, false},
                                                     {EpgPhase::error, true, false, false},
                                                     {EpgPhase::unavailable, false, false, false}}) {
        auto panel = make();
        panel->setPreferGuide(c.prefer);
        panel->setGuide({nullptr, c.phase, c.fromNames, false});
        EXPECT_EQ(panel->guideMode(), c.guide) << int(c.phase) << c.prefer << c.fromNames;
    }

    // A pick survives a small window, which overrules it while it lasts.
    auto panel = make();
    // A loading guide would leave the automatic mode off, so the true below can only come from the
    // pick.
    panel->setGuide({nullptr, EpgPhase::loading, false, false});
    panel->pickGuideMode(true);
    EXPECT_TRUE(panel->guideMode());
    panel->setWindow(1000, 500);
    EXPECT_FALSE(panel->guideAvailable());
    EXPECT_FALSE(panel->guideMode());
    panel->setWindow(1280, 800);
    EXPECT_TRUE(panel->guideMode());
}

TEST_F(ChannelPanelModelTest, BodyNotesAndToolbarFollowModeAndPhase)
{
    auto panel = make();
    panel->setChannels({channelPanelChannel("One", "one")});
    // Picked by hand, so that the body follows the phase even where the automatic mode would fall
    // back to the list.
    panel->pickGuideMode(true);
    struct Case {
        EpgPhase phase;
        bool fromNames, refreshing;
        ChannelPanelModel::Body body;
        bool derivedNote;
    };
    const EpgGuidePtr empty = channelPanelGuide({});
    // One panel goes through all the cases, so each phase also has to replace what the one before
    // it showed. The guide is empty throughout: a downloaded one still shows the grid, while one
    // from names has no events to show.
    for (const Case& c : std::initializer_list<Case>{
             {EpgPhase::idle, false, false, ChannelPanelModel::Body::loading, false},
             {EpgPhase::loading, false, true, ChannelPanelModel::Body::loading, false},
             {EpgPhase::error, false, false, ChannelPanelModel::Body::error, false},
             {EpgPhase::unavailable, false, false, ChannelPanelModel::Body::unavailable, false},
             {EpgPhase::ready, false, true, ChannelPanelModel::Body::grid, false},
             {EpgPhase::ready, true, false, ChannelPanelModel::Body::noEvents, true}}) {
        panel->setGuide({empty, c.phase, c.fromNames, c.refreshing});
        EXPECT_EQ(panel->body(), c.body) << int(c.phase);
        EXPECT_EQ(panel->derivedNote(), c.derivedNote) << int(c.phase);
        EXPECT_EQ(panel->refreshing(), c.refreshing) << int(c.phase);
    }
    // The toolbar fits in line from a width of 760, and only in guide mode: the same width gives
    // false once the list is picked.
    panel->setPanelWidth(759);
    EXPECT_FALSE(panel->toolbarInline());
    panel->setPanelWidth(760);
    EXPECT_TRUE(panel->toolbarInline());
    panel->pickGuideMode(false);
    EXPECT_FALSE(panel->toolbarInline());
    EXPECT_FALSE(panel->refreshing());
    EXPECT_EQ(panel->body(), ChannelPanelModel::Body::list);

    // An empty category has no matches in both modes, without any query.
    panel->setChannels({});
    EXPECT_EQ(panel->body(), ChannelPanelModel::Body::noMatches);
    panel->pickGuideMode(true);
    // The guide set last is from names and has no events, yet an empty channel list wins over that
    // message.
    EXPECT_EQ(panel->body(), ChannelPanelModel::Body::noMatches);
}

// The same queries run over three sources, so that a search through the index can't drift from a
// plain one over the names.
TEST_F(ChannelPanelModelTest, SearchTrimsAndLowersTheQueryAndKeepsTheOrder)
{
    QList<ChannelPtr> list;
    int id = 0;
    for (const char* name : {"BBC One", "Canal Á", "bbc two", "Canal A"}) {
        ChannelFields fields;
        fields.name = QString::fromUtf8(name);
        fields.url = QStringLiteral("http://h/live/u/p/%1.ts").arg(++id);
        fields.group = QStringLiteral("News");
        list.append(Channel::create(fields));
    }
    // A film whose name also matches "bbc". It must stay out of the live lists, or it would turn
    // up among the results of the two sources that use the index.
    ChannelFields movie;
    movie.name = QStringLiteral("BBC film");
    movie.url = QStringLiteral("http://h/movie/u/p/9.mkv");
    list.append(Channel::create(movie));
    const auto index =
        ChannelIndex::create(std::make_shared<const Playlist>(list),
                             {"en", "All channels", "All movies", "All series", "Uncategorized"});
    // Two lists: the one with all live channels and the single category News. The loop below takes
    // them as sources 1 and 2.
    ASSERT_EQ(index->live().size(), 2);

    // Without an index, over the index's whole live list and over its category: the same rows.
    for (int source = 0; source < 3; ++source) {
        auto panel = make();
        if (source == 0)
            panel->setChannels(list.first(4));
        else
            panel->setChannels(index->live()[source - 1].items, index);
        struct Case {
            QString query;
            QStringList expected;
        };
        // The query is trimmed and lowered, so "  BBC " finds what "bbc" finds. Accents count:
        // "canal a" finds Canal A but not Canal Á. The query without a match stays last, because
        // the body is checked after the loop.
        for (const Case& c : std::initializer_list<Case>{{"", {"BBC One", "Canal Á", "bbc two", "Canal A"}},
                                                         {"  BBC ", {"BBC One", "bbc two"}},
                                                         {"bbc", {"BBC One", "bbc two"}},
                                                         {"á", {"Canal Á"}},
                                                         {"canal a", {"Canal A"}},
                                                         {"zzz", {}}}) {
            panel->setQuery(c.query);
            EXPECT_EQ(names(panel->filtered()), c.expected) << c.query.toStdString() << " source " << source;
            EXPECT_EQ(panel->rowCount(), c.expected.size());
            EXPECT_EQ(panel->countText(), texts->homeChannelCount(c.expected.size()));
        }
        EXPECT_EQ(panel->body(), ChannelPanelModel::Body::noMatches);
    }
}

// A new list (a reload's or an organization's new entries) or query changes the rows where
// they stand, never resetting them: a row whose stream stays keeps its row while the change is
// narrow, and a wide one shows the new channels in the rows as they stand.
TEST_F(ChannelPanelModelTest, ANewListOrQueryChangesTheRowsWhereTheyStand)
{
    auto panel = make();
    // Checks the model's signals and indexes at each change and aborts on the first inconsistency,
    // so a wrong row signal fails here even if the names come out right.
    QAbstractItemModelTester tester(panel.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Set up before the first list and never cleared, so the count at the end covers the first
    // fill too.
    QSignalSpy resets(panel.get(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(panel.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(panel.get(), &QAbstractItemModel::rowsInserted);
    const auto listOf = [](const QStringList& shown) {
        QList<ChannelPtr> list;
        for (const QString& name : shown)
            list << channelPanelChannel(name);
        return list;
    };
    const auto rowNames = [&] {
        QStringList shown;
        for (int row = 0; row < panel->rowCount(); ++row)
            shown << panel->data(panel->index(row), ChannelPanelModel::NameRole).toString();
        return shown;
    };
    panel->setChannels(listOf({"A", "B", "C", "D", "E"}));
    ASSERT_EQ(rowNames(), QStringList({"A", "B", "C", "D", "E"}));
    // The first fill inserted rows itself; only what comes after it is to be counted.
    removed.clear();
    inserted.clear();

    // The same streams again (new entries): the rows stay.
    const QPersistentModelIndex c = panel->index(2);
    panel->setChannels(listOf({"A", "B", "C", "D", "E"}));
    EXPECT_EQ(removed.size() + inserted.size(), 0);
    EXPECT_EQ(c.row(), 2);

    // Two go, one comes, the rest keep their rows.
    panel->setChannels(listOf({"B", "C", "X", "D"}));
    EXPECT_EQ(rowNames(), QStringList({"B", "C", "X", "D"}));
    EXPECT_EQ(c.row(), 1);
    panel->setQuery(QStringLiteral("x"));
    EXPECT_EQ(rowNames(), QStringList({"X"}));
    panel->setQuery(QString());
    EXPECT_EQ(rowNames(), QStringList({"B", "C", "X", "D"}));

    // Thousands reordered: the rows show them where they stand.
    QStringList many;
    for (int i = 0; i < 3000; ++i)
        many << QStringLiteral("ch%1").arg(i);
    panel->setChannels(listOf(many));
    const QPersistentModelIndex first = panel->index(0);
    // Drops the first 500 and reverses the other 2500, so row 0 goes from ch0 to ch2999, and
    // finding each kept row again would take a great many moves.
    QStringList fewer = many.mid(500);
    std::reverse(fewer.begin(), fewer.end());
    panel->setChannels(listOf(fewer));
    EXPECT_EQ(rowNames(), fewer);
    // Row 0 was refilled with another channel and not removed; a removed row would leave this
    // index invalid, with row -1.
    EXPECT_EQ(first.row(), 0);
    EXPECT_EQ(resets.size(), 0);
}

// The clock stands at 14:10 on 15 June. A running event comes first, then the next one to start,
// then the one that ended last.
TEST_F(ChannelPanelModelTest, EventStatusOfNameAnnouncedEvents)
{
    const auto p = [](const QDateTime& a, const QDateTime& b, bool fromName = true) {
        return channelPanelProgramme(a, b, fromName);
    };
    // "today" has an ended event and a coming one, and the coming one wins. "tomorrow" starts in
    // under ten hours, yet the calendar date decides the word. "ended" lists its events out of
    // order, so the latest end has to be looked for. "xmltv" is running but not from a name, so it
    // has no status.
    const EpgGuidePtr guide = channelPanelGuide({
        {"live", {p(channelPanelLocal(6, 15, 13, 0), channelPanelLocal(6, 15, 15, 0))}},
        {"today",
         {p(channelPanelLocal(6, 15, 9, 0), channelPanelLocal(6, 15, 10, 0)),
          p(channelPanelLocal(6, 15, 20, 0), channelPanelLocal(6, 15, 21, 0))}},
        {"tomorrow", {p(channelPanelLocal(6, 16, 0, 5), channelPanelLocal(6, 16, 2, 0))}},
        {"later", {p(channelPanelLocal(6, 18, 10, 0), channelPanelLocal(6, 18, 11, 0))}},
        {"ended",
         {p(channelPanelLocal(6, 15, 8, 0), channelPanelLocal(6, 15, 9, 0)),
          p(channelPanelLocal(6, 14, 17, 0), channelPanelLocal(6, 14, 18, 0))}},
        {"xmltv", {p(channelPanelLocal(6, 15, 13, 0), channelPanelLocal(6, 15, 15, 0), false)}},
    });
    auto panel = make();
    panel->setGuide({guide, EpgPhase::ready, true, false});
    struct Case {
        QString id;
        std::optional<ChannelEventStatus> status;
    };
    // The expected day label is built with the same formatting helpers, so the test doesn't fix
    // the wording of a date.
    const QDateTime later = channelPanelLocal(6, 18, 10, 0);
    const QString laterDay = texts->commonDayLabel(formatSkeleton(later.date(), later.time(), "EEEE"),
                                                   formatSkeleton(later.date(), later.time(), "MMMd"));
    for (const Case& c : std::initializer_list<Case>{
             {"live", ChannelEventStatus{true, "Live now · until 15:00"}},
             {"today", ChannelEventStatus{false, "Starts today at 20:00"}},
             {"tomorrow", ChannelEventStatus{false, "Starts tomorrow at 00:05"}},
             {"later", ChannelEventStatus{false, texts->guideEventStartsOn(laterDay, "10:00")}},
             {"ended", ChannelEventStatus{false, "Ended at 09:00"}},
             {"xmltv", std::nullopt},
             {"unknown", std::nullopt}}) {
        EXPECT_EQ(panel->eventStatus(*channelPanelChannel(c.id, c.id)), c.status) << c.id.toStdString();
    }
    // Day 4 is Thursday; this pins the weekday behind the label used for "later".
    EXPECT_EQ(later.date().dayOfWeek(), 4);

    // The last event ended at 18:00 the day before.
    const EpgGuidePtr evening =
        channelPanelGuide({{"ended", {p(channelPanelLocal(6, 14, 17, 0), channelPanelLocal(6, 14, 18, 0))}}});
    panel->setGuide({evening, EpgPhase::ready, true, false});
    EXPECT_EQ(panel->eventStatus(*channelPanelChannel("ended", "ended")),
              (ChannelEventStatus{false, "Ended at 18:00"}));

    // The row's status line: the event, else the channel's number, else nothing.
    panel->setGuide({guide, EpgPhase::ready, true, false});
    // One channel for each source of the line: an event, a number without an event, and neither.
    panel->setChannels({channelPanelChannel("live", "live"), channelPanelChannel("Numbered", {}, 7),
                        channelPanelChannel("Plain")});
    EXPECT_EQ(panel->data(panel->index(0), ChannelPanelModel::StatusRole).toString(),
              "Live now · until 15:00");
    EXPECT_TRUE(panel->data(panel->index(0), ChannelPanelModel::LiveRole).toBool());
    EXPECT_EQ(panel->data(panel->index(1), ChannelPanelModel::StatusRole).toString(), "Channel 7");
    EXPECT_FALSE(panel->data(panel->index(1), ChannelPanelModel::LiveRole).toBool());
    EXPECT_EQ(panel->data(panel->index(2), ChannelPanelModel::StatusRole).toString(), "");
}

// At 14:10 the range runs from 11:00 on the 15th to 14:30 on the 17th. A programme counts if any
// part of it lies inside: "early" started at 10:00 but runs until 12:00, while "gone" stops
// exactly at 11:00 and is left out.
TEST_F(ChannelPanelModelTest, EventChannelsAreThoseWithProgrammesInRangeByFirstStart)
{
    const auto p = [](const QDateTime& a, const QDateTime& b) { return channelPanelProgramme(a, b); };
    const EpgGuidePtr guide = channelPanelGuide({
        {"late", {p(channelPanelLocal(6, 15, 22, 0), channelPanelLocal(6, 15, 23, 0))}},
        {"early", {p(channelPanelLocal(6, 15, 10, 0), channelPanelLocal(6, 15, 12, 0))}},
        {"gone",
         {p(channelPanelLocal(6, 15, 8, 0), channelPanelLocal(6, 15, 11, 0))}}, // stops at the range start
        {"far", {p(channelPanelLocal(6, 17, 16, 0), channelPanelLocal(6, 17, 17, 0))}}, // after the range end
        {"sameA", {p(channelPanelLocal(6, 15, 16, 0), channelPanelLocal(6, 15, 17, 0))}},
        {"sameB", {p(channelPanelLocal(6, 15, 16, 0), channelPanelLocal(6, 15, 17, 0))}},
    });
    auto panel = make();
    // A guide from names doesn't turn the guide mode on by itself, and without the pick the body
    // would be the list.
    panel->pickGuideMode(true);
    panel->setGuide({guide, EpgPhase::ready, true, false});
    // The order given here is not the order of the starts, so the result has to be sorted. Same A
    // and Same B start together and keep their order from this list.
    panel->setChannels({channelPanelChannel("Late", "late"), channelPanelChannel("Same A", "sameA"),
                        channelPanelChannel("Gone", "gone"), channelPanelChannel("Early", "early"),
                        channelPanelChannel("Far", "far"), channelPanelChannel("Same B", "sameB"),
                        channelPanelChannel("Unresolved")});
    EXPECT_EQ(names(panel->eventChannels()), QStringList({"Early", "Same A", "Same B", "Late"}));
    EXPECT_EQ(names(panel->guideRows()), names(panel->eventChannels()));
    EXPECT_EQ(panel->body(), ChannelPanelModel::Body::grid);

    panel->setQuery("same");
    EXPECT_EQ(names(panel->eventChannels()), QStringList({"Same A", "Same B"}));
    panel->setQuery("unres");
    // The search does find a channel, but one without a programme, so the message is about events
    // and not about matches.
    EXPECT_EQ(panel->body(), ChannelPanelModel::Body::noEvents);

    // With a downloaded guide the rows are the filtered channels.
    panel->setGuide({guide, EpgPhase::ready, false, false});
    EXPECT_EQ(names(panel->guideRows()), QStringList({"Unresolved"}));
}

TEST_F(ChannelPanelModelTest, TapsOnProgrammesAndRows)
{
    auto panel = make();
    const ChannelPtr channel = channelPanelChannel("One", "one");
    const ChannelPtr away = channelPanelChannel("Away", "away");
    panel->setChannels({channel, away});
    // Detached channels are known by their address, so the panel needs no channel object for them.
    panel->setDetachedUrls({away->url()});

    // The programme starts at this very moment and already counts as running, so the tap selects
    // the channel. An ended one does the same below; only one still to come opens its details.
    panel->onProgramme(channel, channelPanelProgramme(clock, clock.addSecs(3600)));
    EXPECT_EQ(selected, QList<ChannelPtr>({channel}));
    EXPECT_TRUE(shown.isEmpty());
    panel->onProgramme(channel, channelPanelProgramme(clock.addSecs(-7200), clock.addSecs(-3600)));
    EXPECT_EQ(selected.size(), 2);
    panel->onProgramme(channel, channelPanelProgramme(clock.addSecs(60), clock.addSecs(3600)));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].channel, channel);
    EXPECT_TRUE(shown[0].allowWatch);
    // Details of a detached channel still open, but without the offer to watch it, since it
    // already plays in its own window.
    panel->onDetails(away, channelPanelProgramme(clock.addSecs(60), clock.addSecs(3600)));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_FALSE(shown[1].allowWatch);

    // Rows: a detached one takes no tap and shows the window note.
    selected.clear();
    panel->activate(0);
    panel->activate(1);
    EXPECT_EQ(selected, QList<ChannelPtr>({channel}));
    EXPECT_TRUE(panel->data(panel->index(1), ChannelPanelModel::DetachedRole).toBool());
    EXPECT_EQ(panel->data(panel->index(1), ChannelPanelModel::StatusRole).toString(),
              texts->libraryDetached());
    EXPECT_EQ(panel->data(panel->index(0), ChannelPanelModel::FavoriteKeyRole).toString(),
              "fav-" + contentKey(*channel));
    // The star of a detached row takes no tap either, so nothing is recorded.
    panel->toggleFavorite(1);
    EXPECT_TRUE(toggled.isEmpty());

    // The selection goes by the object itself: an equal channel made anew doesn't mark the row,
    // although it has the same address.
    panel->setSelected(channel);
    EXPECT_TRUE(panel->data(panel->index(0), ChannelPanelModel::SelectedRole).toBool());
    panel->setSelected(channelPanelChannel("One", "one")); // equal, not the same object
    EXPECT_FALSE(panel->data(panel->index(0), ChannelPanelModel::SelectedRole).toBool());
}

TEST_F(ChannelPanelModelTest, OrganizeGesturesOnlyWhileTheOrganizerIsOn)
{
    const ChannelPtr channel = channelPanelChannel("One");
    {
        auto panel = make();
        panel->setChannels({channel});
        panel->secondaryClick(0);
        panel->longPress(0);
        EXPECT_TRUE(organized.isEmpty());
    }
    // Has to come before the second make(), which alone reads it; the first panel was built
    // without the function, and its gestures did nothing.
    organizerOn = true;
    auto panel = make();
    panel->setChannels({channel});
    panel->secondaryClick(0);
    panel->longPress(0);
    ASSERT_EQ(organized.size(), 2);
    EXPECT_TRUE(organized[0].second) << "a right click organizes with the favorite";
    // The flag follows the gesture and not the star, because the fixture calls each channel a
    // favorite and the long press still hands over false.
    EXPECT_FALSE(organized[1].second);

    // On a television there is no right click; holding OK toggles the favorite.
    panel->setTv(true);
    panel->secondaryClick(0);
    panel->holdOk(0);
    panel->longPress(0);
    EXPECT_EQ(organized.size(), 2);
    EXPECT_EQ(toggled.size(), 2);
}

} // namespace
