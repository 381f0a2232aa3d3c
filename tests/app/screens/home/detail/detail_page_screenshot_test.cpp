// Screenshots of the gallery's detail page, for a person to look at: a movie with details, cast
// photos and similar titles; a series with seasons and episode pictures; a series without any
// details; the movie at 600 wide; the series in Arabic. Pictures come from a loopback server.
// Skipped unless VEXILO_DETAIL_PAGE_SHOTS names the output folder (scripts/screenshot-detail-page.sh
// sets it).
#include <QQmlContext>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/downloads/download_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/screens/home/detail/detail_episodes_model.h"
#include "app/screens/home/detail/detail_page_model.h"
#include "tests/app/screens/home/detail/detail_page_fakes.h"
#include "tests/support/counting_store.h"
#include "tests/support/held_downloads.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/qml_window.h"
#include "tests/support/screenshot_run.h"
#include "tests/support/test_pictures.h"

using namespace std::chrono_literals;

namespace {

// detail and detailDownloads are context properties, so the callback given to QmlWindow has to set
// both before the page can use them. The Binding hands l10n.localeName to the model, so one
// setFixedLocale call on the open window turns the layout round and tells the model its new
// language. The source id "src" is the one the test passes to downloads.request; with another id
// the episode row would be looking at a different source.
const char* const detailShotsPage = R"(
AppWindow {
    color: Theme.background
    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Binding { target: detail; property: "language"; value: l10n.localeName }
    GalleryDetailPage {
        anchors.fill: parent
        model: detail
        downloadsScope: DownloadsScope { downloads: detailDownloads; sourceId: "src" }
    }
}
)";

} // namespace

// Members are destroyed in reverse order, which the declarations rely on: downloads goes before
// held and downloadsFolder, from which it was built. The window is a local of the test, so it is
// gone before the model and the controller that its QML points to.
class DetailPageScreenshots : public ::testing::Test, protected DetailTestSources {
protected:
    LoopbackHttpServer server;
    // A pointer rather than a reference, because the test moves it to Arabic halfway; the callback
    // in show reads it afresh at each call.
    const AppLocalizations* texts = &lookupAppLocalizations(AppLocale::fromTag(u"en"));
    DetailPageModel model;
    QTemporaryDir downloadsFolder;
    HeldDownloads held;
    // The initialiser calls heldOptions, which reads held, so this member must stay below held and
    // downloadsFolder.
    DownloadController downloads{downloadsFolder.path(), std::make_shared<HeldDownloadsEngine>(),
                                 std::make_shared<CountingStore>(), heldOptions()};

    DownloadControllerOptions heldOptions() const
    {
        DownloadControllerOptions options;
        // Transfers go through held, so the test decides how far a download gets by calling
        // onProgress itself, and the picture shows the same share in each run.
        options.transfer = held.transfer();
        return options;
    }

    // Registers the labelled picture under the path and returns its full address, ready for a
    // logo, image or photo field. Callers give each picture its own path, so that one does not
    // take the place of another.
    QString picture(const QByteArray& path, int width, int height, int hue, const QString& text)
    {
        server.route(path, HttpResponse::text(labelledPng(width, height, hue, text)));
        return server.url(QString::fromLatin1(path)).toString();
    }

    // Replaces the model's inputs as a whole, which lets one open window move from title to title.
    // The fake sources are filled before the first call.
    void show(GalleryItemPtr item, QList<GalleryItemPtr> similar = {})
    {
        DetailPageInputs in = inputs(std::move(item));
        in.select = [](const ChannelPtr&) {};
        // Series count as favourites and movies do not, so the shots cover both states of the
        // favourite button.
        in.isFavorite = [](const GalleryItemPtr& it) { return it->series != nullptr; };
        // The list is captured by value because the model keeps this callback after show has
        // returned.
        in.similar = [similar](const GalleryItemPtr&) { return similar; };
        model.setLocalizations([this]() -> const AppLocalizations& { return *texts; });
        model.setInputs(std::move(in));
    }
};

// All the fake data is prepared first, keyed by channel address, and then a single window takes
// the five shots in turn. The order matters: the download started for the series is still running
// when the series comes back in Arabic.
TEST_F(DetailPageScreenshots, MovieSeriesAndPlainPages)
{
    ScreenshotRun run("VEXILO_DETAIL_PAGE_SHOTS", {1600, 1200}, 170s);
    if (!run.here()) return;

    // The movie: details, cast with some photos, progress, similar titles with posters.
    auto movie = std::make_shared<GalleryItem>(*detailMovieItem("Night Train to Lisbon"));
    // The logo and the poster in the details differ in label, hue and size, so the shot reveals
    // which of the two the page drew.
    movie->logo = picture("/logo/movie", 200, 300, 210, "logo");
    MediaInfo info;
    info.image = picture("/poster/movie", 400, 600, 20, "Night Train");
    info.plot = QStringLiteral("A retired teacher finds a letter in a second-hand book and boards the night train "
                               "to follow its author, a doctor who stood up to the regime decades ago. Along the "
                               "way he meets the people the doctor left behind, and learns what it cost them.");
    info.genres = QStringList{"Drama", "Mystery", "Romance"};
    info.rating = 7.63;
    info.year = 2019;
    info.runtime = 112min;
    info.country = QStringLiteral("Portugal");
    info.director = QStringLiteral("Helena Duarte");
    info.cast = QStringLiteral("Jonas Weber, María José Ortega, Luc Besnard, Ana Sousa, Pedro Alves, Ingrid Larsen, "
                               "Tomás Reyes, Chloé Martin, Ravi Sharma, Yuki Tanaka");
    media.results.insert(movie->channel->url(), {MediaInfoStatus::ready, info});
    // Five of the ten cast names, spelled exactly as in info.cast because the name is the key; the
    // other five show how a person without a photo looks.
    const QStringList withPhotos{"Jonas Weber", "Luc Besnard", "Pedro Alves", "Chloé Martin", "Yuki Tanaka"};
    for (qsizetype i = 0; i < withPhotos.size(); ++i)
        photos.addresses.insert(withPhotos.at(i), picture("/photo/" + QByteArray::number(i), 160, 200,
                                                          40 + int(i) * 60, withPhotos.at(i).left(1)));
    // 41:12 of 112 minutes is 2472 of 6720 seconds, so the bar should be about 37 per cent full.
    WatchProgress watched;
    watched.position = 41min + 12s;
    watched.duration = 112min;
    progress.insert(movie->channel->url(), watched);
    QList<GalleryItemPtr> similar;
    const QStringList titles{"The Lighthouse Keeper", "Autumn Letters", "Quiet Harbour", "Blue Hour",
                             "The Last Ferry", "Paper Birds", "Salt and Stone", "North Wind"};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto item = std::make_shared<GalleryItem>(*detailMovieItem(titles.at(i), 20 + int(i)));
        // Ratings climb in steps of 0.45 from 5.2 for the first title to 8.35 for the eighth, to
        // show low and high ones side by side.
        item->rating = 5.2 + double(i) * 0.45;
        item->group = QStringLiteral("Drama");
        // "Blue Hour", at index 3, goes without a picture, so the row also holds a card that has
        // none.
        if (i != 3)
            item->logo = picture("/similar/" + QByteArray::number(i), 200, 300, int(i) * 45, QString::number(i + 1));
        similar.append(item);
    }

    // The series: three seasons, episode pictures and ratings for the first, one in progress.
    const GalleryItemPtr seriesBase = detailSeriesItem("Harbor Lights", {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5},
                                                                         {2, 1}, {2, 2}, {3, 1}},
                                                       300);
    auto series = std::make_shared<GalleryItem>(*seriesBase);
    series->logo = picture("/poster/series", 400, 600, 190, "Harbor");
    // Set by hand to agree with the two completed episodes entered in progress further down;
    // change both together.
    series->watchedEpisodes = 2;
    MediaInfo seriesInfo;
    seriesInfo.seriesId = QStringLiteral("4242");
    seriesInfo.plot = QStringLiteral("A coastal town, a shipping company in trouble and the family that runs it.");
    seriesInfo.genres = QStringList{"Drama", "Family"};
    seriesInfo.rating = 8.1;
    seriesInfo.year = 2021;
    seriesInfo.country = QStringLiteral("Norway");
    // A series has no channel of its own here: its details are stored under the address of its
    // first episode.
    media.results.insert(series->series->episodes.first().channel->url(), {MediaInfoStatus::ready, seriesInfo});
    // The cast comes from the loader's series detail, as seriesInfo leaves its own cast empty.
    loader.detail.cast = QStringLiteral("Sigrid Holm, Erik Dahl, Mona Berg, Karl Nilsen");
    const QStringList names{"Arrival", "Low Tide", "The Offer", "Storm Warning", "Lanterns"};
    for (int n = 1; n <= 5; ++n) {
        EpisodeInfo episode;
        episode.title = names.at(n - 1);
        episode.plot = QStringLiteral("The family gathers at the pier while the company's future is decided "
                                      "behind closed doors, and an old friend returns to town.");
        // Episode 4 has no picture, and only the odd episodes get a rating (6.9, 7.9 and 8.9), so
        // the rows show each combination the layout must cope with except a missing picture with a
        // rating.
        if (n != 4) episode.image = picture("/episode/" + QByteArray::number(n), 336, 190, 170 + n * 25,
                                            QStringLiteral("E%1").arg(n));
        if (n % 2 == 1) episode.rating = 6.4 + n * 0.5;
        loader.detail.episodes.insert(SeriesDetail::episodeKey(1, n), episode);
    }
    for (int n = 0; n < 2; ++n) {
        WatchProgress done;
        done.position = 44min;
        done.duration = 45min;
        done.completed = true;
        progress.insert(series->series->episodes.at(n).channel->url(), done);
    }
    // The third episode is the one in progress: 21 of 46 minutes, a little under half.
    WatchProgress half;
    half.position = 21min;
    half.duration = 46min;
    progress.insert(series->series->episodes.at(2).channel->url(), half);

    // A series of unnumbered seasons and no details at all.
    const GalleryItemPtr plain = detailSeriesItem("Morning Kitchen", {{-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}}, 400);

    show(movie, similar);
    QmlWindow view(detailShotsPage, [&](QQmlEngine& engine) {
        auto* l10n = new AppL10nContext(engine, &engine);
        l10n->setFixedLocale(AppLocale::fromTag(u"en"));
        engine.rootContext()->setContextProperty("detail", &model);
        engine.rootContext()->setContextProperty("detailDownloads", &downloads);
    });
    // The callback made the context a child of the engine, which is why it can be found here; the
    // pointer is checked before the switch to Arabic uses it.
    AppL10nContext* l10n = view.engine().findChild<AppL10nContext*>();
    const auto shoot = run.camera(view, 1500ms);
    shoot(QStringLiteral("detail-movie"), {1280, 1000});
    shoot(QStringLiteral("detail-movie-600"), {600, 1100});
    show(series);
    // The second episode downloading: its row shows the status instead of the start.
    downloads.request(QStringLiteral("src"), series->series->episodes.at(1).channel, DownloadFormat::original);
    // held.of needs a transfer that has started, so wait for it before reporting progress; 420 of
    // 1000 then shows as 42 per cent.
    ASSERT_TRUE(spinUntil([&] { return held.running() == 1; }));
    held.of(series->series->episodes.at(1).channel->url())->onProgress(420, 1000);
    shoot(QStringLiteral("detail-series"), {1280, 1100});
    show(plain);
    shoot(QStringLiteral("detail-series-plain"), {1280, 800});
    show(series);
    ASSERT_TRUE(l10n);
    // The texts move first. setFixedLocale changes l10n.localeName, the Binding passes that to the
    // model, and whatever the model looks up from then on must already be Arabic.
    texts = &lookupAppLocalizations(AppLocale::fromTag(u"ar"));
    l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
    shoot(QStringLiteral("detail-series-arabic"), {1280, 1100});
}
