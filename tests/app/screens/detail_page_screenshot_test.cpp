// Screenshots of the gallery's detail page, for a person to look at: a movie with details, cast
// photos and similar titles; a series with seasons and episode pictures; a series without any
// details; the movie at 600 wide; the series in Arabic. Pictures come from a loopback server.
// Skipped unless VEXILO_DETAIL_PAGE_SHOTS names the output folder (scripts/screenshot-detail-page.sh
// sets it).
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQmlContext>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/screens/home/detail_episodes_model.h"
#include "app/screens/home/detail_page_model.h"
#include "detail_page_fakes.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/qml_window.h"

using namespace std::chrono_literals;

namespace {

// One test runs in two processes: the outer one finds the output folder set, starts its own binary
// again under xvfb-run and judges the exit code, and the inner one draws. In the inner run the
// fakes are filled first, then show() hands them to the model, and a single window stays open
// while items, sizes and the locale change beneath it. The pictures are painted in memory and
// routed on the server before the page can ask for their addresses. The model keeps addresses of
// the fixture's fakes, so what is inserted into them is what the page shows.
constexpr const char* detailShotsVariable = "VEXILO_DETAIL_PAGE_SHOTS";
// Set in the child's environment alone, which is what stops the child from starting a child of its
// own. Its presence counts, not its value.
constexpr const char* detailShotsChild = "VEXILO_DETAIL_PAGE_SHOTS_UNDER_XVFB";

// The hue has to stay within 0 to 359 for QColor::fromHsv; the largest one used below is 7 * 45 =
// 315.
QByteArray detailShotsPicture(int width, int height, int hue, const QString& text)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 140, 175));
    QPainter painter(&image);
    // A darker band over the lower third makes cropping visible. For 400x600 it starts at 400 and
    // is 200 high; for 336x190 integer division gives 126 and 63, which leaves the last pixel row
    // in the main colour.
    painter.fillRect(0, height * 2 / 3, width, height / 3, QColor::fromHsv(hue, 170, 105));
    painter.setPen(Qt::white);
    QFont font;
    // A fifth of the shorter side, at least 12 pixels: 80 for a 400x600 poster, 32 for a 160x200
    // photo.
    font.setPixelSize(std::max(12, std::min(width, height) / 5));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    // Painting is ended before the image is encoded, as the painter would otherwise stay active on
    // it until the function returns.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The Binding writes the locale's name into the model's language, so a locale change on the
// context reaches the C++ side too. Mirroring is inherited by the whole page, so it is set once
// here.
const char* const detailShotsPage = R"(
AppWindow {
    color: Theme.background
    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Binding { target: detail; property: "language"; value: l10n.localeName }
    GalleryDetailPage { anchors.fill: parent; model: detail }
}
)";

} // namespace

// The model gets the addresses of media, loader and photos, and its callbacks capture the fixture.
// These members are declared before the model and so are destroyed after it; keep that order.
class DetailPageScreenshots : public ::testing::Test {
protected:
    LoopbackHttpServer server;
    FakeMediaInfo media;
    DetailTestSeriesLoader loader;
    DetailTestPhotos photos;
    QHash<QString, WatchProgress> progress;
    // A pointer rather than a reference, so that the test can turn it to another language while
    // the model is in use.
    const AppLocalizations* texts = &lookupAppLocalizations(AppLocale::fromTag(u"en"));
    DetailPageModel model;

    QString picture(const QByteArray& path, int width, int height, int hue, const QString& text)
    {
        server.route(path, HttpResponse::text(detailShotsPicture(width, height, hue, text)));
        return server.url(QString::fromLatin1(path)).toString();
    }

    // Builds a full set of inputs each time, so nothing of the item shown before carries over:
    // without a second argument the list of similar titles is empty again.
    void show(GalleryItemPtr item, QList<GalleryItemPtr> similar = {})
    {
        DetailPageInputs in;
        in.item = std::move(item);
        in.mediaInfo = &media;
        in.seriesDetails = &loader;
        in.photos = &photos;
        in.select = [](const ChannelPtr&) {};
        // An entry without progress gives nullopt. Asking the hash directly would give a default
        // WatchProgress, which is not the same as none.
        in.progressOf = [this](const Channel& entry) -> std::optional<WatchProgress> {
            if (!progress.contains(entry.url())) return std::nullopt;
            return progress.value(entry.url());
        };
        // Series count as favourites and movies do not, so the shots cover both states of the
        // button.
        in.isFavorite = [](const GalleryItemPtr& it) { return it->series != nullptr; };
        // The list is captured by value because the callback outlives this call and its parameter.
        in.similar = [similar](const GalleryItemPtr&) { return similar; };
        // The getter reads the pointer at each call, so changing texts later is enough to give the
        // model other strings. It is in place before the inputs arrive.
        model.setLocalizations([this]() -> const AppLocalizations& { return *texts; });
        model.setInputs(std::move(in));
    }
};

TEST_F(DetailPageScreenshots, MovieSeriesAndPlainPages)
{
    const QString out = qEnvironmentVariable(detailShotsVariable);
    // An unset variable and an empty one both read as an empty string, so both skip.
    if (out.isEmpty()) GTEST_SKIP() << "set " << detailShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet(detailShotsChild)) {
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is missing (Debian package xvfb)";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(detailShotsChild), QStringLiteral("1"));
        // The child has to draw on the X server that xvfb-run starts, whatever platform the
        // caller's environment names. The renderer override is dropped as well, and shader caches
        // on disk are turned off for both Qt and Mesa.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        environment.insert(QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("MESA_SHADER_CACHE_DISABLE"), QStringLiteral("true"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The screen is larger than the largest shot, 1280x1100. The filter must follow any
        // renaming of this test: by default a filter that matches nothing still ends with success.
        child.start(xvfbRun,
                    {QStringLiteral("--auto-servernum"), QStringLiteral("--server-args=-screen 0 1600x1200x24"),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=DetailPageScreenshots.MovieSeriesAndPlainPages")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // After 170 seconds this fails and returns, and the destructor of QProcess kills the
        // process it started.
        ASSERT_TRUE(child.waitForFinished(170000));
        EXPECT_EQ(child.exitCode(), 0);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(out));

    // The movie: details, cast with some photos, progress, similar titles with posters.
    auto movie = std::make_shared<GalleryItem>(*detailMovieItem("Night Train to Lisbon"));
    // The logo and the poster differ in hue and caption, so a shot tells which of the two the page
    // took.
    movie->logo = picture("/logo/movie", 200, 300, 210, "logo");
    MediaInfo info;
    info.imageUrl = picture("/poster/movie", 400, 600, 20, "Night Train");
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
    // Five of the ten names in the cast line, spelled as they are there because the name is the
    // key.
    const QStringList withPhotos{"Jonas Weber", "Luc Besnard", "Pedro Alves", "Chloé Martin", "Yuki Tanaka"};
    for (qsizetype i = 0; i < withPhotos.size(); ++i)
        photos.addresses.insert(withPhotos.at(i), picture("/photo/" + QByteArray::number(i), 160, 200,
                                                          40 + int(i) * 60, withPhotos.at(i).left(1)));
    WatchProgress watched;
    // 41:12 of 112 minutes is about 37 percent.
    watched.position = 41min + 12s;
    watched.duration = 112min;
    progress.insert(movie->channel->url(), watched);
    QList<GalleryItemPtr> similar;
    const QStringList titles{"The Lighthouse Keeper", "Autumn Letters", "Quiet Harbour", "Blue Hour",
                             "The Last Ferry", "Paper Birds", "Salt and Stone", "North Wind"};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto item = std::make_shared<GalleryItem>(*detailMovieItem(titles.at(i), 20 + int(i)));
        item->rating = 5.2 + double(i) * 0.45;
        item->group = QStringLiteral("Drama");
        // The fourth title has no poster, so the shot shows such a card among the others; the
        // captions run 1, 2, 3, 5 to 8.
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
    // Kept equal to the two completed entries put into the progress map below; nothing here ties
    // the two together.
    series->watchedEpisodes = 2;
    MediaInfo seriesInfo;
    seriesInfo.seriesId = QStringLiteral("4242");
    seriesInfo.plot = QStringLiteral("A coastal town, a shipping company in trouble and the family that runs it.");
    seriesInfo.genres = QStringList{"Drama", "Family"};
    seriesInfo.rating = 8.1;
    seriesInfo.year = 2021;
    seriesInfo.country = QStringLiteral("Norway");
    media.results.insert(series->series->episodes.first().channel->url(), {MediaInfoStatus::ready, seriesInfo});
    // The series' cast comes through the details loader; its media info leaves the cast empty.
    loader.detail.cast = QStringLiteral("Sigrid Holm, Erik Dahl, Mona Berg, Karl Nilsen");
    const QStringList names{"Arrival", "Low Tide", "The Offer", "Storm Warning", "Lanterns"};
    // Only season 1 gets details, so seasons 2 and 3 have rows with none. Episode numbers start at
    // 1, the list of names at 0.
    for (int n = 1; n <= 5; ++n) {
        EpisodeInfo episode;
        episode.title = names.at(n - 1);
        episode.plot = QStringLiteral("The family gathers at the pier while the company's future is decided "
                                      "behind closed doors, and an old friend returns to town.");
        if (n != 4) episode.image = picture("/episode/" + QByteArray::number(n), 336, 190, 170 + n * 25,
                                            QStringLiteral("E%1").arg(n));
        // Episodes 1, 3 and 5 are rated 6.9, 7.9 and 8.9; the even ones have no rating.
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
    WatchProgress half;
    half.position = 21min;
    half.duration = 46min;
    progress.insert(series->series->episodes.at(2).channel->url(), half);

    // A series of unnumbered seasons and no details at all.
    const GalleryItemPtr plain = detailSeriesItem("Morning Kitchen", {{-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}}, 400);

    show(movie, similar);
    // The context is a child of the engine, which lets findChild reach it below. The model belongs
    // to the fixture and so outlives this local window.
    QmlWindow view(detailShotsPage, [&](QQmlEngine& engine) {
        auto* l10n = new AppL10nContext(engine, &engine);
        l10n->setFixedLocale(AppLocale::fromTag(u"en"));
        engine.rootContext()->setContextProperty("detail", &model);
    });
    AppL10nContext* l10n = view.engine().findChild<AppL10nContext*>();
    // An ASSERT in a lambda leaves only the lambda: a failed grab fails the test, but the later
    // shots are still taken.
    const auto shoot = [&](const QString& name, QSize size) {
        view.window()->resize(size);
        // A fixed wait gives the pictures time to arrive from the server, since nothing here tells
        // when they have.
        QTest::qWait(1500);
        view.settle();
        const QImage image = view.window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file = QDir(out).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
        std::printf("%s\n", qPrintable(file));
    };
    shoot(QStringLiteral("detail-movie"), {1280, 1000});
    shoot(QStringLiteral("detail-movie-600"), {600, 1100});
    show(series);
    shoot(QStringLiteral("detail-series"), {1280, 1100});
    show(plain);
    shoot(QStringLiteral("detail-series-plain"), {1280, 800});
    show(series);
    ASSERT_TRUE(l10n);
    // The strings are switched before the locale. The locale change writes the model's language
    // through the Binding, and by then the getter must already return Arabic; switching just one
    // of them would mix two languages on the page.
    texts = &lookupAppLocalizations(AppLocale::fromTag(u"ar"));
    l10n->setFixedLocale(AppLocale::fromTag(u"ar"));
    shoot(QStringLiteral("detail-series-arabic"), {1280, 1100});
}
