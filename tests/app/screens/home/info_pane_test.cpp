/*
 * Checks the info pane's logic without any QML: first the free functions that turn media details
 * and guide phases into text, then the model, by reading its properties after each input. The
 * model pulls the guide through a callback that copies the fixture's own guide value, so a test
 * edits that value and then sets an item or calls refresh. Media details come from a fake that
 * looks results up by URL and announces a change through its signal. Programme times are offsets
 * from one fixed instant, and the expected text is English. The last test checks when details are
 * requested, which happens on a later turn of the event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/l10n/date_formats.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/info_pane_model.h"
#include "app/screens/home/info_pane_texts.h"
#include "tests/support/home_fakes.h"

using namespace std::chrono_literals;

namespace {

// The model under test gets the same localizations, so expectations built from them follow a
// change of wording; only the tests that spell out literal text would need an edit.
const AppLocalizations& infoPaneEnglish()
{
    return lookupAppLocalizations(AppLocale::fromTag(u"en"));
}

// The optional arguments default to absent rather than to an empty string, because the tests treat
// a missing logo and a blank one as separate inputs.
ChannelPtr infoPaneEntry(const QString& name, const QString& url, std::optional<QString> logo = {},
                         std::optional<QString> group = {}, std::optional<QString> guideId = {})
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    fields.logo = std::move(logo);
    fields.group = std::move(group);
    fields.tvgId = std::move(guideId);
    return Channel::create(fields);
}

// A fixed instant keeps programme bounds independent of when the tests run. The fixture passes the
// same value to the model as the guide's current time, so both sides agree on what is on now.
const QDateTime infoPaneNow = QDateTime(QDate(2026, 3, 10), QTime(20, 30), Qt::UTC);

// Both bounds are minutes relative to infoPaneNow, and a negative start means the programme has
// already begun. For example, (-30, 30) runs from 20:00 to 21:00 UTC.
Programme infoPaneProgramme(const QString& title, int startMinutes, int stopMinutes)
{
    Programme programme;
    programme.title = title;
    programme.start = EpgTime::fromDateTime(infoPaneNow.addSecs(startMinutes * 60));
    programme.stop = EpgTime::fromDateTime(infoPaneNow.addSecs(stopMinutes * 60));
    return programme;
}

// Holds one channel, and the schedule is filed under that channel's id, so the two literals must
// stay equal. The entry made by showLive spells the id NEWS.tv, so the tests also cover an id that
// differs in case.
EpgGuidePtr infoPaneGuide(QList<Programme> programmes, std::optional<QString> channelIcon = {})
{
    return std::make_shared<EpgGuide>(
        QList<EpgChannel>{{QStringLiteral("news.tv"), {QStringLiteral("News")}, std::move(channelIcon)}},
        EpgProgrammeLists{{QStringLiteral("news.tv"), std::move(programmes)}});
}

class InfoPaneModelTest : public ::testing::Test {
protected:
    // Starts as a finished guide phase with no guide at all. Tests fill in or replace this plain
    // value, which signals nothing by itself.
    InfoPaneGuide guide{nullptr, EpgPhase::ready, false, infoPaneNow};
    FakeMediaInfo media;
    // Declared last so that it is destroyed first: it holds a pointer to media and a callback that
    // reads guide.
    InfoPaneModel model;

    void SetUp() override
    {
        model.setLocalizations([]() -> const AppLocalizations& { return infoPaneEnglish(); });
        model.setGuideSource([this] { return guide; });
        model.setMediaInfo(&media);
    }
    // Leaving the argument out gives a usable logo, std::nullopt gives none, and a blank string
    // gives one that has to count as missing. Each call makes a new entry, which also makes the
    // model read the current guide value.
    void showLive(std::optional<QString> logo = QStringLiteral("http://logos.test/news.png"))
    {
        model.setItem(infoPaneEntry(QStringLiteral("News 24"),
                                    QStringLiteral("http://panel.test/live/u/p/1.ts"), std::move(logo),
                                    QStringLiteral("News"), QStringLiteral("NEWS.tv")));
    }
};

} // namespace

TEST(InfoPaneTexts, RuntimeInMinutesHoursOrBoth)
{
    // Leftover seconds are dropped, not rounded: 59 min 59 s stays "59 min". Whole hours leave out
    // the minutes, 135 minutes split into 2 h and 15 min, and zero still gives a text.
    const struct {
        std::chrono::seconds duration;
        QString expected;
    } cases[] = {
        {59min, QStringLiteral("59 min")}, {59min + 59s, QStringLiteral("59 min")},
        {60min, QStringLiteral("1 h")},    {135min, QStringLiteral("2 h 15 min")},
        {0s, QStringLiteral("0 min")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatInfoRuntime(infoPaneEnglish(), c.duration), c.expected) << c.duration.count();
}

TEST(InfoPaneTexts, MetaLineRatingWithOneDecimalAndTextsJoined)
{
    auto info = [](std::optional<double> rating, std::optional<int> year,
                   std::optional<std::chrono::seconds> runtime, std::optional<QString> country) {
        MediaInfo i;
        i.rating = rating;
        i.year = year;
        i.runtime = runtime;
        i.country = std::move(country);
        return i;
    };
    // The rating stays apart from the other texts, which are joined with a dot. 6.96 rounds to
    // "7.0", and a rating of 0 is a value, not a missing one. A country is trimmed, and a blank
    // one counts as absent, so with nothing else set the result is no line at all rather than an
    // empty one.
    const struct {
        MediaInfo info;
        std::optional<InfoMetaLine> expected;
    } cases[] = {
        {info(6.96, {}, {}, {}), InfoMetaLine{QStringLiteral("7.0"), {}}},
        {info(8, 2019, {}, {}), InfoMetaLine{QStringLiteral("8.0"), QStringLiteral("2019")}},
        {info({}, 2019, 95min, QStringLiteral(" Spain ")),
         InfoMetaLine{std::nullopt, QStringLiteral("2019 · 1 h 35 min · Spain")}},
        {info(0, {}, {}, {}), InfoMetaLine{QStringLiteral("0.0"), {}}},
        {info({}, {}, {}, {}), std::nullopt},
        {info({}, {}, {}, QStringLiteral("  ")), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto line = infoMetaLine(infoPaneEnglish(), c.info);
        EXPECT_EQ(line, c.expected) << (line ? line->texts.toStdString() : "none");
    }
}

TEST(InfoPaneTexts, FirstUrlSkipsBlankAndTrims)
{
    const QString none;
    // The first usable URL wins and comes back trimmed. A string that is present but null, empty
    // or only whitespace is passed over just like an absent one, and when both fail the result is
    // std::nullopt, not an empty string.
    const struct {
        std::optional<QString> first, second, expected;
    } cases[] = {
        {QStringLiteral("http://a/1.png"), QStringLiteral("http://b/2.png"),
         QStringLiteral("http://a/1.png")},
        {QStringLiteral("  http://a/1.png \n"), std::nullopt, QStringLiteral("http://a/1.png")},
        {QStringLiteral("   "), QStringLiteral(" http://b/2.png"), QStringLiteral("http://b/2.png")},
        {std::nullopt, QStringLiteral("http://b/2.png"), QStringLiteral("http://b/2.png")},
        {QString(), QStringLiteral("\t"), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(infoFirstUrl(c.first, c.second), c.expected) << c.first.value_or(none).toStdString();
}

TEST(InfoPaneTexts, PhaseLineByGuidePhase)
{
    const AppLocalizations& t = infoPaneEnglish();
    // The fromNames flag changes the text only in the ready phase. The unavailable, error and idle
    // phases share one line, and the error row sets the flag to show that it has no effect there.
    const struct {
        EpgPhase phase;
        bool fromNames;
        QString expected;
    } cases[] = {
        {EpgPhase::loading, false, t.guideLoading()},
        {EpgPhase::ready, true, t.guideChannelNoSchedule()},
        {EpgPhase::ready, false, t.guideNoChannelInfo()},
        {EpgPhase::unavailable, false, t.guideListHasNoGuide()},
        {EpgPhase::error, true, t.guideListHasNoGuide()},
        {EpgPhase::idle, false, t.guideListHasNoGuide()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(infoGuidePhaseLine(t, c.phase, c.fromNames), c.expected) << int(c.phase);
    // The rows above compare localized strings with each other, so one literal is needed to pin
    // the real wording.
    EXPECT_EQ(t.guideLoading(), QStringLiteral("Loading the TV guide…"));
}

TEST_F(InfoPaneModelTest, NoItemShowsNothing)
{
    EXPECT_EQ(model.kindName(), QStringLiteral("none"));
    EXPECT_TRUE(model.name().isEmpty());
}

TEST_F(InfoPaneModelTest, LiveChannelWithProgrammeNowAndNext)
{
    // Runs from 20:00 to 21:00 UTC, around the fixed current time of 20:30, so it is the current
    // programme. The spaces around the description and the icon URL must be gone from the model's
    // values.
    Programme now = infoPaneProgramme(QStringLiteral("Evening news"), -30, 30);
    now.category = QStringLiteral("News");
    now.description = QStringLiteral("  The day in review. ");
    now.icon = QStringLiteral(" http://img.test/evening.jpg ");
    // Weather starts at 21:00, the moment the first programme ends, and must be picked as the next
    // one.
    guide.guide = infoPaneGuide({now, infoPaneProgramme(QStringLiteral("Weather"), 30, 45)});
    showLive();

    EXPECT_EQ(model.kindName(), QStringLiteral("live"));
    EXPECT_EQ(model.name(), QStringLiteral("News 24"));
    EXPECT_EQ(model.group(), QStringLiteral("News"));
    EXPECT_EQ(model.logo(), QStringLiteral("http://logos.test/news.png"));
    ASSERT_TRUE(model.hasCurrent());
    // The phase line explains why there is no programme, so it has to stay empty while one is on.
    EXPECT_TRUE(model.phaseLine().isEmpty());
    EXPECT_EQ(model.currentTitle(), QStringLiteral("Evening news"));
    // A category selects the wording that includes it; the next test, whose programme has none,
    // expects the plain time range.
    EXPECT_EQ(model.currentTime(), infoPaneEnglish().guideTimeRangeInCategory(
                                       formatClock(infoPaneNow.addSecs(-1800)),
                                       formatClock(infoPaneNow.addSecs(1800)), QStringLiteral("News")));
    EXPECT_EQ(model.currentImage(), QStringLiteral("http://img.test/evening.jpg"));
    EXPECT_FALSE(model.currentImageIsLogo());
    EXPECT_FALSE(model.estimated());
    EXPECT_EQ(model.currentDescription(), QStringLiteral("The day in review."));
    ASSERT_TRUE(model.hasNext());
    EXPECT_EQ(model.nextTitle(), QStringLiteral("Weather"));
    EXPECT_EQ(model.nextHeading(), QStringLiteral("UP NEXT · ") + formatClock(infoPaneNow.addSecs(1800)));
}

TEST_F(InfoPaneModelTest, ProgrammeImageFallsBackToTheLogoFittedOrNone)
{
    Programme now = infoPaneProgramme(QStringLiteral("Match"), -10, 80);
    // This flag on the programme is what makes the model report the times as estimated.
    now.fromChannelName = true;
    // An icon of only spaces must not count as a picture, or the logo would never be tried.
    now.icon = QStringLiteral("  ");
    guide.guide = infoPaneGuide({now});

    showLive();
    EXPECT_EQ(model.currentTime(), infoPaneEnglish().guideTimeRange(formatClock(infoPaneNow.addSecs(-600)),
                                                                    formatClock(infoPaneNow.addSecs(4800))));
    EXPECT_EQ(model.currentImage(), QStringLiteral("http://logos.test/news.png"));
    EXPECT_TRUE(model.currentImageIsLogo());
    EXPECT_TRUE(model.estimated());
    EXPECT_FALSE(model.hasNext());

    // With no icon, no logo and no icon on the guide channel, the image is empty although the
    // programme itself is still shown.
    showLive(std::nullopt);
    EXPECT_TRUE(model.hasCurrent());
    EXPECT_TRUE(model.currentImage().isEmpty());
    EXPECT_TRUE(model.logo().isEmpty());

    // The guide channel's icon stands in for a missing logo.
    guide.guide = infoPaneGuide({now}, QStringLiteral("http://guide.test/news.png"));
    // A blank logo gives way just as an absent one does. The programme image then falls back to
    // the logo the model settled on, not to the entry's own blank field.
    showLive(QStringLiteral(" "));
    EXPECT_EQ(model.logo(), QStringLiteral("http://guide.test/news.png"));
    EXPECT_EQ(model.currentImage(), QStringLiteral("http://guide.test/news.png"));
    EXPECT_TRUE(model.currentImageIsLogo());
}

TEST_F(InfoPaneModelTest, WithoutCurrentProgrammeThePhaseLineShows)
{
    // Starts an hour from now, so nothing is on, yet it still counts as next across the gap.
    guide.guide = infoPaneGuide({infoPaneProgramme(QStringLiteral("Later"), 60, 120)});
    guide.fromNames = true;
    showLive();
    EXPECT_FALSE(model.hasCurrent());
    EXPECT_EQ(model.phaseLine(), infoPaneEnglish().guideChannelNoSchedule());
    EXPECT_TRUE(model.hasNext());

    // Replaces the whole value, which drops the guide and the fromNames flag. The refresh after it
    // is needed because the model is not told about the assignment; the item stays as it was.
    guide = InfoPaneGuide{nullptr, EpgPhase::loading, false, infoPaneNow};
    model.refresh();
    EXPECT_EQ(model.phaseLine(), infoPaneEnglish().guideLoading());
    EXPECT_FALSE(model.hasNext());
}

TEST_F(InfoPaneModelTest, MovieDetailsByStatus)
{
    const QString url = QStringLiteral("http://panel.test/movie/u/p/7.mkv");
    const ChannelPtr movie =
        infoPaneEntry(QStringLiteral("Night Train"), url, QStringLiteral("http://logos.test/train.jpg"),
                      QStringLiteral("Drama"));
    MediaInfo info;
    info.rating = 6.96;
    info.year = 2019;
    info.runtime = 135min;
    // The blank entry in the middle must be dropped, leaving two genres.
    info.genres = {QStringLiteral("Drama"), QStringLiteral(" "), QStringLiteral("Thriller")};
    info.plot = QStringLiteral("A long night.");
    info.director = QStringLiteral("A. Director");
    info.cast = QStringLiteral("One, Two");
    info.image = QStringLiteral("http://img.test/train-poster.jpg");

    // Placed before setItem, so the model finds the loading status as soon as it gets the movie.
    // Until details arrive, the poster is the playlist's logo.
    media.results.insert(url, {MediaInfoStatus::loading, std::nullopt});
    model.setItem(movie);
    EXPECT_EQ(model.kindName(), QStringLiteral("vod"));
    EXPECT_EQ(model.kindLabel(), QStringLiteral("MOVIE"));
    EXPECT_EQ(model.title(), QStringLiteral("Night Train"));
    EXPECT_TRUE(model.loadingDetails());
    EXPECT_FALSE(model.hasMeta());
    EXPECT_EQ(model.poster(), QStringLiteral("http://logos.test/train.jpg"));

    media.results.insert(url, {MediaInfoStatus::ready, info});
    // The new result is already stored under the same URL; the signal is what makes the model read
    // it again without a new setItem.
    emit media.changed();
    EXPECT_FALSE(model.loadingDetails());
    EXPECT_TRUE(model.hasMeta());
    EXPECT_EQ(model.rating(), QStringLiteral("7.0"));
    // The details hold no country, so only the year and the 135 minutes are joined.
    EXPECT_EQ(model.metaTexts(), QStringLiteral("2019 · 2 h 15 min"));
    EXPECT_EQ(model.genres(), (QStringList{QStringLiteral("Drama"), QStringLiteral("Thriller")}));
    EXPECT_EQ(model.plot(), QStringLiteral("A long night."));
    EXPECT_EQ(model.director(), QStringLiteral("A. Director"));
    EXPECT_EQ(model.cast(), QStringLiteral("One, Two"));
    // A picture from the details takes precedence over the playlist's logo, which returns below
    // once the details are gone.
    EXPECT_EQ(model.poster(), QStringLiteral("http://img.test/train-poster.jpg"));

    // Unavailable details leave what the playlist gives.
    media.results.insert(url, {MediaInfoStatus::unavailable, std::nullopt});
    emit media.changed();
    EXPECT_FALSE(model.hasMeta());
    EXPECT_TRUE(model.genres().isEmpty());
    EXPECT_FALSE(model.loadingDetails());
    EXPECT_EQ(model.group(), QStringLiteral("Drama"));
    EXPECT_EQ(model.poster(), QStringLiteral("http://logos.test/train.jpg"));
}

TEST_F(InfoPaneModelTest, EpisodeAndSeriesMode)
{
    const ChannelPtr episode = infoPaneEntry(QStringLiteral("Harbour S01 E02"),
                                             QStringLiteral("http://panel.test/series/u/p/9.mkv"));
    auto show = std::make_shared<Series>();
    show->title = QStringLiteral("Harbour");
    show->episodes = {Episode{episode, 1, 2}};
    model.setItem(episode);
    // A known series alone does not change the title: the episode keeps its own name until series
    // mode is on.
    model.setSeries(show);
    EXPECT_EQ(model.kindLabel(), QStringLiteral("SERIES"));
    EXPECT_TRUE(model.episode());
    EXPECT_EQ(model.title(), QStringLiteral("Harbour S01 E02"));
    model.setSeriesMode(true);
    EXPECT_EQ(model.title(), QStringLiteral("Harbour"));
    // Series mode is still on here, so this covers the fallback to the entry's name when there is
    // no series to name.
    model.setSeries(nullptr);
    EXPECT_EQ(model.title(), QStringLiteral("Harbour S01 E02"));
}

TEST_F(InfoPaneModelTest, EnsureOncePerItemAndSeriesAfterTheFrame)
{
    const ChannelPtr movie =
        infoPaneEntry(QStringLiteral("A"), QStringLiteral("http://panel.test/movie/u/p/1.mp4"));
    const ChannelPtr other =
        infoPaneEntry(QStringLiteral("B"), QStringLiteral("http://panel.test/movie/u/p/2.mp4"));
    const ChannelPtr live =
        infoPaneEntry(QStringLiteral("C"), QStringLiteral("http://panel.test/live/u/p/3.ts"));

    // Nothing before the pane is shown, and nothing inside the call that shows it.
    model.setItem(movie);
    // Runs whatever was queued, so the empty list proves that an unmounted model asks for nothing,
    // not merely that the request is late.
    QCoreApplication::processEvents();
    EXPECT_TRUE(media.ensured.isEmpty());
    model.setMounted(true);
    EXPECT_TRUE(media.ensured.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(media.ensured, QStringList{movie->url()});

    // The same entry again, a refresh or a rebuild with the same series: no second load.
    model.setItem(infoPaneEntry(QStringLiteral("A again"), movie->url()));
    model.refresh();
    // A change of details must not start a request either, or each arriving result could trigger
    // the next load.
    emit media.changed();
    QCoreApplication::processEvents();
    EXPECT_EQ(media.ensured.size(), 1);

    // Another entry, then the same one with a series: one each, after the frame.
    model.setItem(other);
    EXPECT_EQ(media.ensured.size(), 1);
    QCoreApplication::processEvents();
    // Going from no series to a series is a new request even though the entry is unchanged, which
    // is why the second movie's URL appears twice in the list.
    model.setSeries(std::make_shared<Series>());
    QCoreApplication::processEvents();
    EXPECT_EQ(media.ensured, (QStringList{movie->url(), other->url(), other->url()}));

    // Live channels have no details; a pane that went away asks nothing.
    model.setItem(live);
    QCoreApplication::processEvents();
    model.setItem(movie);
    // Unmounting comes before the event loop runs, so the request due for the movie must not go
    // out any more. The count stays at the three made earlier.
    model.setMounted(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(media.ensured.size(), 3);
}
