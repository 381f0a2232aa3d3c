#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/media_info/person_photos.h"
#include "app/media_info/series_detail_loader.h"
#include "app/screens/home/detail/detail_episodes_model.h"
#include "app/screens/home/detail/detail_page_model.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_views_model.h"
#include "core/models/library_keys.h"
#include "tests/app/screens/home/detail/detail_page_fakes.h"
#include "tests/app/screens/home/home_fixture.h"

using namespace std::chrono_literals;

// A title's detail page state: probe and primary entries, seasons, cast, the series details
// asked once per series id, photos, and answers that come late, fail or never come.

class DetailPageModelTest : public ::testing::Test, protected DetailTestSources {
protected:
    QList<ChannelPtr> played;
    QList<GalleryItemPtr> warmed;
    const AppLocalizations* texts = &lookupAppLocalizations(AppLocale::fromTag(u"en"));
    std::unique_ptr<DetailPageModel> model = std::make_unique<DetailPageModel>();

    DetailPageInputs inputs(GalleryItemPtr item)
    {
        DetailPageInputs in = DetailTestSources::inputs(std::move(item));
        in.select = [this](const ChannelPtr& entry) { played.append(entry); };
        in.warm = [this](const GalleryItemPtr& it) { warmed.append(it); };
        return in;
    }

    DetailPageModel& show(GalleryItemPtr item)
    {
        model->setLocalizations([this]() -> const AppLocalizations& { return *texts; });
        model->setInputs(inputs(std::move(item)));
        return *model;
    }

    void answer(const ChannelPtr& entry, MediaInfoResult result)
    {
        media.results.insert(entry->url(), std::move(result));
        emit media.changed();
    }

    static MediaInfoResult ready(MediaInfo info) { return {MediaInfoStatus::ready, std::move(info)}; }
    static MediaInfo withSeriesId(const QString& id)
    {
        MediaInfo info;
        info.seriesId = id;
        return info;
    }

    QStringList rowUrls() const
    {
        QStringList urls;
        for (const DetailEpisodeRow& row : model->episodes().rows()) urls.append(row.entry->url());
        return urls;
    }
};

TEST_F(DetailPageModelTest, SeasonsDecideTheChipsTheHeadingAndTheRows)
{
    // No episodes: nothing to look up or play, no rows.
    DetailPageModel& page = show(detailSeriesItem("Empty", {}));
    EXPECT_FALSE(page.probe());
    EXPECT_FALSE(page.hasPrimary());
    EXPECT_EQ(page.episodes().count(), 0);
    detailTurn();
    EXPECT_TRUE(media.ensured.isEmpty());
    EXPECT_TRUE(warmed.isEmpty());
    EXPECT_EQ(page.countsText(), "0 episodes");

    // No season numbers: a heading with the count and every episode.
    const GalleryItemPtr loose = detailSeriesItem("Loose", {{-1, 1}, {-1, 2}, {-1, -1}});
    show(loose);
    EXPECT_TRUE(page.seasonChips().isEmpty());
    EXPECT_EQ(page.episodesHeading(), "3 episodes");
    EXPECT_EQ(page.countsText(), "3 episodes");
    EXPECT_EQ(page.episodes().count(), 3);
    EXPECT_EQ(page.primary(), loose->series->episodes.first().channel);

    // One season: the heading, no chips, that season's episodes.
    show(detailSeriesItem("One", {{2, 1}, {2, 2}}));
    EXPECT_TRUE(page.seasonChips().isEmpty());
    EXPECT_EQ(page.episodesHeading(), "2 episodes");
    EXPECT_EQ(page.countsText(), "1 season · 2 episodes");
    EXPECT_EQ(page.episodes().count(), 2);

    // Several: chips in ascending order, the first selected; choosing one lists its episodes.
    const GalleryItemPtr many = detailSeriesItem("Many", {{1, 1}, {1, 2}, {3, 1}, {2, 1}, {2, 2}, {2, 3}});
    show(many);
    const QVariantList chips = page.seasonChips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0].toMap()["label"].toString(), "Season 1");
    EXPECT_TRUE(chips[0].toMap()["selected"].toBool());
    EXPECT_EQ(chips[2].toMap()["number"].toLongLong(), 3);
    EXPECT_TRUE(page.episodesHeading().isEmpty());
    EXPECT_EQ(page.episodes().count(), 2);
    page.chooseSeason(2);
    EXPECT_EQ(page.episodes().count(), 3);
    EXPECT_TRUE(page.seasonChips()[1].toMap()["selected"].toBool());
    // Without progress the play button plays the selected season's first episode.
    EXPECT_EQ(page.primary()->name(), "Many S2E1");
    EXPECT_EQ(page.playLabel(), "Play");
}

TEST_F(DetailPageModelTest, AnEpisodeInProgressIsWhatPlayContinuesWhateverTheSeason)
{
    const GalleryItemPtr item = detailSeriesItem("Show", {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
    const ChannelPtr later = item->series->episodes[3].channel;
    progress.insert(item->series->episodes[0].channel->url(), detailProgress(3000s, true));
    progress.insert(later->url(), detailProgress(600s));
    DetailPageModel& page = show(item);
    for (qint64 season : {1, 2}) {
        page.chooseSeason(season);
        EXPECT_EQ(page.primary(), later) << season;
        EXPECT_TRUE(page.resumable());
        EXPECT_EQ(page.playLabel(), "Continue");
        EXPECT_EQ(page.resumeText(), "10:00 of 1:00:00 watched");
    }
    page.play();
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played[0], later);
    // The row shows the bar; the completed one does not.
    page.chooseSeason(1);
    EXPECT_FALSE(page.episodes().rows()[0].inProgress);
    EXPECT_TRUE(page.episodes().rows()[0].completed);

    // A movie at 14 s: "Play", no resume bar.
    const GalleryItemPtr movie = detailMovieItem("Film");
    progress.insert(movie->channel->url(), detailProgress(14s));
    show(movie);
    EXPECT_FALSE(page.resumable());
    EXPECT_EQ(page.playLabel(), "Play");
    EXPECT_TRUE(page.showDownload());
}

TEST_F(DetailPageModelTest, CastNamesAreSplitTrimmedAndCappedWithTheirInitials)
{
    QStringList twenty;
    for (int i = 0; i < 20; ++i) twenty.append(QStringLiteral(" Actor %1 ").arg(i));
    EXPECT_EQ(detailCastNames(twenty.join(',')).size(), 16);
    EXPECT_EQ(detailCastNames(twenty.join(',')).first(), "Actor 0");
    EXPECT_EQ(detailCastNames("Ana Ruiz, ,Bo Li"), QStringList({"Ana Ruiz", "Bo Li"}));
    const QList<std::pair<QString, QString>> initials{
        {"  ana   maría ", "AM"}, {"Cher", "C"}, {"José Luis Martín", "JL"}, {"   ", ""}, {"élodie durand", "ÉD"},
        // A letter with a combining accent stays one character.
        {QStringLiteral("e\u0301mile zola"), QStringLiteral("E\u0301Z")},
    };
    for (const auto& [name, expected] : initials) EXPECT_EQ(detailCastInitials(name), expected) << name.toStdString();

    // The details' cast first, else the series detail's; the heading has no colon.
    const GalleryItemPtr item = detailSeriesItem("Show", {{1, 1}});
    loader.detail.cast = QStringLiteral("Zoe Kim, Li Na");
    DetailPageModel& page = show(item);
    answer(item->series->episodes[0].channel, ready(withSeriesId("77")));
    detailTurn();
    EXPECT_EQ(page.castNames(), QStringList({"Zoe Kim", "Li Na"}));
    EXPECT_EQ(page.castHeading(), "Cast");
    MediaInfo own = withSeriesId("77");
    own.cast = QStringLiteral("Own Actor");
    answer(item->series->episodes[0].channel, ready(own));
    EXPECT_EQ(page.castNames(), QStringList({"Own Actor"}));
}

TEST_F(DetailPageModelTest, CastPhotosThatComeLateFailOrNeverComeLeaveTheInitials)
{
    const GalleryItemPtr movie = detailMovieItem("Film");
    photos.addresses = {{"Now Here", "http://img.test/now.jpg"},
                        {"Late Comer", "https://img.test/late.jpg"},
                        {"Local File", "file:///etc/passwd"}};
    photos.answers = {{"Late Comer", DetailAnswer::late}, {"Never Seen", DetailAnswer::never},
                      {"Bad Luck", DetailAnswer::fail}};
    MediaInfo info;
    info.cast = QStringLiteral("Now Here, Late Comer, Never Seen, Bad Luck, Local File, Nobody");
    media.results.insert(movie->channel->url(), ready(info));
    DetailPageModel& page = show(movie);
    detailTurn();
    const auto photoOf = [&](int chip) { return page.castChips()[chip].toMap()["photo"].toString(); };
    EXPECT_EQ(photoOf(0), "http://img.test/now.jpg");
    EXPECT_EQ(photoOf(1), "");
    EXPECT_EQ(page.castChips()[1].toMap()["initials"].toString(), "LC");
    emit photos.gate.opened();
    detailTurn();
    EXPECT_EQ(photoOf(1), "https://img.test/late.jpg");
    EXPECT_EQ(photoOf(2), "");
    EXPECT_EQ(photoOf(3), "");
    // Not a web address: never shown.
    EXPECT_EQ(photoOf(4), "");
    EXPECT_EQ(photoOf(5), "");
    // Each name is asked once, however often the page rebuilds.
    emit media.changed();
    EXPECT_EQ(photos.asked.size(), 6);
}

TEST_F(DetailPageModelTest, TheSeriesDetailIsAskedOncePerIdAndALateAnswerForAGonePageIsDropped)
{
    const GalleryItemPtr item = detailSeriesItem("Show", {{1, 1}, {1, 2}, {1, 3}});
    const ChannelPtr probe = item->series->episodes[0].channel;
    DetailPageModel& page = show(item);
    EXPECT_TRUE(media.ensured.isEmpty()); // not before the frame
    detailTurn();
    EXPECT_EQ(media.ensured, QStringList({probe->url()}));
    ASSERT_EQ(warmed.size(), 1);

    // Still loading: the loading flag, no request.
    answer(probe, {MediaInfoStatus::loading, std::nullopt});
    EXPECT_TRUE(page.loading());
    EXPECT_TRUE(loader.asked.isEmpty());

    // A failed load changes nothing and is not asked again on later builds.
    loader.answer = DetailAnswer::fail;
    answer(probe, ready(withSeriesId("5")));
    detailTurn();
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(loader.asked, QStringList({"panel.test:8080|5"}));
    EXPECT_FALSE(page.seriesDetail());
    emit media.changed();
    detailTurn();
    EXPECT_EQ(loader.asked.size(), 1);

    // A new id is asked; its answer fills the episodes, by stream id else by "s1:3".
    loader.answer = DetailAnswer::late;
    EpisodeInfo byId;
    byId.title = QStringLiteral("Pilot");
    byId.image = QStringLiteral("http://img.test/e1.jpg");
    byId.rating = 8.2;
    EpisodeInfo byNumber;
    byNumber.title = QStringLiteral("Third");
    byNumber.plot = QStringLiteral("What happens third.");
    EpisodeInfo unsafe;
    unsafe.image = QStringLiteral("file:///home/user/picture.jpg");
    loader.detail.episodes.insert(QStringLiteral("100"), byId);
    loader.detail.episodes.insert(SeriesDetail::episodeKey(1, 3), byNumber);
    loader.detail.episodes.insert(SeriesDetail::episodeKey(1, 2), unsafe);
    answer(probe, ready(withSeriesId("6")));
    EXPECT_EQ(loader.asked.size(), 2);
    EXPECT_EQ(page.episodes().rows()[0].title, "Show S1E1"); // not there yet
    emit loader.gate.opened();
    detailTurn();
    ASSERT_TRUE(page.seriesDetail());
    const QList<DetailEpisodeRow>& rows = page.episodes().rows();
    EXPECT_EQ(rows[0].title, "Pilot");
    EXPECT_EQ(rows[0].image, "http://img.test/e1.jpg");
    EXPECT_EQ(rows[0].rating, 8.2);
    EXPECT_EQ(rows[0].heading, "Episode 1");
    EXPECT_EQ(rows[1].image, "");
    EXPECT_EQ(rows[2].title, "Third");
    EXPECT_EQ(rows[2].plot, "What happens third.");

    // Another title: a fresh state; the old title's late answer is dropped.
    const GalleryItemPtr other = detailSeriesItem("Other", {{1, 1}}, 200);
    answer(other->series->episodes[0].channel, ready(withSeriesId("9")));
    show(other);
    EXPECT_FALSE(page.seriesDetail());
    EXPECT_EQ(page.requestedSeriesId(), QString("9"));
    show(item);
    answer(probe, ready(withSeriesId("6")));
    EXPECT_EQ(loader.asked.size(), 4);
    model.reset();
    emit loader.gate.opened();
    detailTurn();
    SUCCEED(); // answers for the gone page went nowhere

    // A loader that never answers leaves the plain rows.
    model = std::make_unique<DetailPageModel>();
    loader.answer = DetailAnswer::never;
    DetailPageModel& waiting = show(item);
    EXPECT_EQ(waiting.episodes().rows()[2].title, "Show S1E3");
    EXPECT_FALSE(waiting.seriesDetail());
}

TEST_F(DetailPageModelTest, WithoutDetailsThePageShowsTheItemsOwnFacts)
{
    // Not on a panel: unsupported, no loading text, the item's rating and logo.
    auto movie = std::make_shared<GalleryItem>(*detailMovieItem("Film"));
    movie->logo = QStringLiteral("http://img.test/logo.png");
    DetailPageModel& page = show(movie);
    EXPECT_EQ(page.status(), MediaInfoStatus::unsupported);
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(page.poster(), "http://img.test/logo.png");
    EXPECT_EQ(page.ratingText(), "6.0");
    EXPECT_EQ(page.kindLabel(), "MOVIE");
    EXPECT_EQ(page.pageKey(), "detail-" + movie->channel->url());

    // Details replace poster and rating and add the facts.
    MediaInfo info;
    info.image = QStringLiteral("http://img.test/poster.jpg");
    info.rating = 7.26;
    info.year = 2019;
    info.runtime = 135min;
    info.country = QStringLiteral("Spain");
    info.genres = QStringList{"Drama", "Crime"};
    info.director = QStringLiteral("Ada Lovelace");
    answer(movie->channel, ready(info));
    EXPECT_EQ(page.poster(), "http://img.test/poster.jpg");
    EXPECT_EQ(page.ratingText(), "7.3");
    EXPECT_EQ(page.metaText(), "2019 · 2 h 15 min · Spain");
    EXPECT_EQ(page.director(), "Ada Lovelace");
    answer(movie->channel, {MediaInfoStatus::unavailable, std::nullopt});
    EXPECT_EQ(page.poster(), "http://img.test/logo.png");
    EXPECT_TRUE(page.metaText().isEmpty());

    // A series: its key is its title, its tooltips name the series, watched episodes count.
    auto show2 = std::make_shared<GalleryItem>(*detailSeriesItem("Show", {{1, 1}, {1, 2}}));
    show2->watchedEpisodes = 1;
    show(show2);
    EXPECT_EQ(page.pageKey(), "detail-Show");
    EXPECT_EQ(page.watchedText(), "1 watched");
    EXPECT_EQ(page.favoriteAddTooltip(), "Add series to favorites");
    EXPECT_FALSE(page.showDownload());
}

// The page over the home's own gallery: play goes through the selection routine into the real
// player controller, resuming 3 s early; favorites go through the library.
class DetailPageHomeTest : public HomeControllerTest {};

TEST_F(DetailPageHomeTest, PlayRunsTheSelectionRoutineAndTheStarTheLibrary)
{
    QByteArray list = "#EXTM3U\n";
    for (int i = 0; i < 3; ++i)
        list += "#EXTINF:-1 group-title=\"Films\",Film " + QByteArray::number(i) + "\nhttp://panel.test:8080/movie/u/p/" +
                QByteArray::number(i) + ".mkv\n";
    HomeController& h = startLoaded(list);
    GalleryModel& gallery = h.views().gallery();
    const ChannelPtr film = h.index()->catalog().movies.at(1);
    runTask(library.recordProgress("a", contentKey(*film), 2h, false, true, 20min));
    gallery.openGalleryItem(gallery.itemOfChannel(film), GalleryItems());
    ASSERT_TRUE(gallery.hasDetail());

    DetailPageModel page;
    page.setGallery(&gallery);
    turn();
    EXPECT_EQ(page.pageKey(), "detail-" + film->url());
    EXPECT_EQ(page.playLabel(), "Continue");
    page.play();
    turn();
    ASSERT_EQ(engineLog->requests.size(), 1);
    EXPECT_EQ(engineLog->requests[0].url, film->url());
    EXPECT_EQ(engineLog->requests[0].startAt, 20min - 3s);

    EXPECT_FALSE(page.favorite());
    page.toggleFavorite();
    turn();
    EXPECT_TRUE(page.favorite());

    // Opening another title from the page moves it there, afresh.
    gallery.openGalleryItem(gallery.itemOfChannel(h.index()->catalog().movies.at(2)), GalleryItems());
    EXPECT_EQ(page.pageKey(), "detail-" + h.index()->catalog().movies.at(2)->url());
    EXPECT_EQ(page.playLabel(), "Play");
}


TEST_F(DetailPageModelTest, ComingBackToATitleStartsAfreshAndAsksForItsDetailsAgain)
{
    const GalleryItemPtr item = detailSeriesItem("Show", {{1, 1}, {1, 2}});
    const GalleryItemPtr plain = detailSeriesItem("Plain", {{-1, 1}}, 300);
    loader.detail.cast = QStringLiteral("A B");
    media.results.insert(item->series->episodes[0].channel->url(), ready(withSeriesId("7")));
    show(item);
    EXPECT_TRUE(model->seriesDetail());
    show(plain);
    show(item);
    ASSERT_TRUE(model->seriesDetail());
    EXPECT_EQ(loader.asked.size(), 2);
    EXPECT_EQ(model->seriesDetail()->cast, QString("A B"));
    EXPECT_EQ(model->castNames(), QStringList({"A B"}));
}
