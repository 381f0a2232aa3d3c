/*
 * Loads the real panes from QML and checks what ends up on screen: text, visibility, size,
 * position and how pictures are decoded. Each test wraps one pane in a window whose root
 * properties feed the pane through bindings, then changes those properties or the fakes behind
 * them. Items are found by object name, and their geometry is read after the window has settled,
 * since layout follows a change with a delay. Work that finishes later, such as image loading or
 * the request for details, is awaited with spinUntil. Pictures come from a local HTTP server.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QQuickItem>

#include <QDir>
#include <QQmlContext>

#include "app/downloads/download_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/player/channel_ref.h"
#include "app/screens/home/info_pane_model.h"
#include "app/widgets/safe_image_network.h"
#include "tests/support/counting_store.h"
#include "tests/support/held_downloads.h"
#include "tests/support/home_fakes.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/qml_window.h"

using namespace std::chrono_literals;

namespace {

// The guide id is fixed to one.tv, the id of the only channel in the live test's guide, so any
// entry made here finds that schedule.
ChannelPtr infoViewEntry(const QString& name, const QString& url, std::optional<QString> logo = {})
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    fields.logo = std::move(logo);
    fields.group = QStringLiteral("Group");
    fields.tvgId = QStringLiteral("one.tv");
    return Channel::create(fields);
}

// Encodes the picture in memory, so no image file is needed. At 400 pixels it is wider than the
// 128 the pane should ask for, so decoding at a reduced size is a real reduction.
HttpResponse infoViewPng()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    HttpResponse response;
    response.body = bytes;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    return response;
}

// The panes' download controller; it never downloads.
DownloadController& infoViewDownloads()
{
    // Created on first use and shared by the windows of all tests. It is never deleted, so its
    // destructor does not run during static teardown, when the Qt application may be gone.
    static DownloadController* const controller =
        new DownloadController(QDir::temp().filePath(QStringLiteral("vexilo-info-pane-downloads")),
                               std::make_shared<HeldDownloadsEngine>(), std::make_shared<CountingStore>());
    return *controller;
}

// One pane in a window whose width the test sets; the entry, guide, details and favourite
// control come from the test.
QmlWindow infoViewWindow(const QByteArray& pane)
{
    // The pane's text is placed inside the root object, which is how its bindings can refer to
    // root. The entry and the sources start as null, so the pane also has to load with nothing to
    // show.
    return QmlWindow(
        "Window {\n"
        "    id: root\n"
        "    width: 800; height: 900\n"
        "    property var entry: null\n"
        "    property QtObject feed: null\n"
        "    property QtObject media: null\n"
        "    property bool detached: false\n"
        "    property bool seriesMode: false\n"
        "    property real paneWidth: 600\n"
        "    property PlayerViewHost star: PlayerViewHost {}\n"
        "    property DownloadsScope downloads: DownloadsScope { downloads: infoDownloads; sourceId: 'source-1' }\n" +
            pane + "\n}",
        [](QQmlEngine& engine) {
            installSafeImageNetwork(engine);
            new AppL10nContext(engine, &engine);
            // The name must match infoDownloads in the QML above. The engine does not take
            // ownership of the object; the shared controller outlives it.
            engine.rootContext()->setContextProperty(QStringLiteral("infoDownloads"), &infoViewDownloads());
        });
}

// The width is bound to root.paneWidth, so a test can cross the layout limit by setting one window
// property while the same pane stays loaded.
const QByteArray infoViewVod = R"(
    VodInfoPane {
        objectName: "pane"
        width: root.paneWidth; height: 880
        entry: root.entry
        mediaInfo: root.media
        detached: root.detached
        seriesMode: root.seriesMode
        favoriteHost: root.star
        downloadsScope: root.downloads
    })";

// Takes a guide feed in place of the series mode and downloads scope that the other pane needs.
const QByteArray infoViewChannel = R"(
    ChannelInfoPane {
        objectName: "pane"
        width: root.paneWidth; height: 880
        entry: root.entry
        guideFeed: root.feed
        mediaInfo: root.media
        detached: root.detached
        favoriteHost: root.star
    })";

// Maps to scene coordinates, because a position relative to the parent could not be compared
// between items with different parents.
QRectF infoViewRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Accepts null, so a lookup can be passed in directly. An item's visibility includes that of its
// ancestors, and a width of zero counts as not shown because such an item can still report itself
// visible.
bool infoViewShown(QQuickItem* item)
{
    return item && item->isVisible() && item->width() > 0;
}

// The shown one of the items with that key (a layout switch leaves the old ones until they are
// deleted), else the first.
QQuickItem* infoViewItem(const QmlWindow& view, const QString& key)
{
    const QList<QQuickItem*> found = view.window()->findChildren<QQuickItem*>(key);
    for (QQuickItem* item : found)
        if (infoViewShown(item)) return item;
    // A hidden item is still returned, so that tests can assert it is invisible. Null means no
    // item has that name, and callers that use the result without a check rely on the item
    // existing.
    return found.isEmpty() ? nullptr : found.constFirst();
}

// The tests create their window as a local variable, so it is destroyed before these members, to
// which the QML side holds plain pointers.
class InfoPaneViewTest : public ::testing::Test {
protected:
    FakeMediaInfo media;
    InfoPaneGuideFeed feed;
    const ChannelPtr movie =
        infoViewEntry(QStringLiteral("Night Train"), QStringLiteral("http://panel.test/movie/u/p/7.mkv"));

    void SetUp() override
    {
        MediaInfo info;
        info.rating = 8;
        info.year = 2019;
        info.genres = {QStringLiteral("Drama")};
        info.plot = QStringLiteral("A long night.");
        info.director = QStringLiteral("A. Director");
        info.cast = QStringLiteral("One, Two");
        // The details are ready before any pane exists, so a test that shows the movie needs no
        // loading step.
        media.results.insert(movie->url(), {MediaInfoStatus::ready, info});
    }
    // Sets both sources before the entry, so they are in place when the pane receives it. Calling
    // it again with another entry swaps the content of the same window.
    void give(QmlWindow& view, const ChannelPtr& entry)
    {
        QQuickWindow* w = view.window();
        w->setProperty("media", QVariant::fromValue<QObject*>(&media));
        w->setProperty("feed", QVariant::fromValue<QObject*>(&feed));
        w->setProperty("entry", QVariant::fromValue(ChannelRef(entry)));
        view.settle();
    }
};

} // namespace

TEST_F(InfoPaneViewTest, VodLayoutSplitsAt380)
{
    QmlWindow view = infoViewWindow(infoViewVod);
    ASSERT_TRUE(view.window());
    // One below the limit, and set before the entry is given, so the narrow layout is the first
    // one with content.
    view.window()->setProperty("paneWidth", 379);
    give(view, movie);

    QQuickItem* poster = infoViewItem(view, QStringLiteral("vod-poster"));
    ASSERT_TRUE(poster);
    EXPECT_EQ(QSizeF(poster->width(), poster->height()), QSizeF(92, 132));
    // The item of the wide layout exists but is hidden, which is why the lookup can be used
    // without a null check.
    EXPECT_FALSE(infoViewItem(view, QStringLiteral("vod-large"))->isVisible());
    QQuickItem* plot = infoViewItem(view, QStringLiteral("vod-plot"));
    ASSERT_TRUE(infoViewShown(plot));
    // In the narrow layout the plot lies fully below the poster; touching edges are allowed.
    EXPECT_GE(infoViewRect(plot).top(), infoViewRect(poster).bottom());
    EXPECT_EQ(infoViewItem(view, QStringLiteral("vod-title"))->property("text").toString(),
              QStringLiteral("Night Train"));
    EXPECT_EQ(infoViewItem(view, QStringLiteral("vod-rating"))->property("text").toString(),
              QStringLiteral("8.0"));
    EXPECT_TRUE(infoViewShown(infoViewItem(view, QStringLiteral("vod-genres"))));
    EXPECT_TRUE(infoViewShown(infoViewItem(view, QStringLiteral("vod-director"))));
    EXPECT_TRUE(infoViewShown(infoViewItem(view, QStringLiteral("vod-cast"))));
    EXPECT_TRUE(infoViewShown(infoViewItem(view, QStringLiteral("info-favorite"))));
    EXPECT_TRUE(infoViewShown(infoViewItem(view, QStringLiteral("vod-download"))));
    // The details were asked for once the pane was shown.
    EXPECT_TRUE(spinUntil([&] { return media.ensured == QStringList{movie->url()}; }));

    view.window()->setProperty("paneWidth", 380);
    view.settle();
    // Looked up again because switching the layout replaces items, and the earlier pointers may
    // refer to ones about to be deleted.
    poster = infoViewItem(view, QStringLiteral("vod-poster"));
    ASSERT_TRUE(poster);
    EXPECT_EQ(QSizeF(poster->width(), poster->height()), QSizeF(140, 210));
    QQuickItem* large = infoViewItem(view, QStringLiteral("vod-large"));
    EXPECT_TRUE(large->isVisible());
    plot = infoViewItem(view, QStringLiteral("vod-plot"));
    ASSERT_TRUE(infoViewShown(plot));
    // One column beside the poster.
    EXPECT_GE(infoViewRect(plot).left(), infoViewRect(poster).right());
    // Together with the check before it, this places the plot beside the poster: it starts to the
    // right of it and above its lower edge. Being to the right alone would also hold further down.
    EXPECT_LT(infoViewRect(plot).top(), infoViewRect(poster).bottom());
    // Rebuilding the layout must not count as a new entry, so the details are still requested only
    // once.
    EXPECT_EQ(media.ensured.size(), 1);
}

TEST_F(InfoPaneViewTest, RatingAloneHasNoGapAndSeriesModeHidesDownload)
{
    const ChannelPtr episode = infoViewEntry(QStringLiteral("Harbour S01 E02"),
                                             QStringLiteral("http://panel.test/series/u/p/9.mkv"));
    MediaInfo info;
    // The only detail set, so the row has a rating but no texts, and the space between them must
    // vanish as well.
    info.rating = 6.96;
    media.results.insert(episode->url(), {MediaInfoStatus::ready, info});

    QmlWindow view = infoViewWindow(infoViewVod);
    ASSERT_TRUE(view.window());
    give(view, episode);
    EXPECT_EQ(infoViewItem(view, QStringLiteral("vod-rating"))->property("text").toString(),
              QStringLiteral("7.0"));
    EXPECT_FALSE(infoViewItem(view, QStringLiteral("vod-meta-gap"))->isVisible());
    EXPECT_FALSE(infoViewItem(view, QStringLiteral("vod-meta-texts"))->isVisible());
    EXPECT_TRUE(infoViewShown(infoViewItem(view, QStringLiteral("vod-download"))));

    auto show = std::make_shared<Series>();
    show->title = QStringLiteral("Harbour");
    // The window has no property for a series, so the test reaches the pane's own model through
    // its info property. The value travels as a QObject pointer and is cast back.
    auto* model =
        qobject_cast<InfoPaneModel*>(view.item(QStringLiteral("pane"))->property("info").value<QObject*>());
    ASSERT_TRUE(model);
    model->setSeries(show);
    // Both the series and this mode are needed for the series title. The mode also hides the
    // download button, which was shown for the single episode just before.
    view.window()->setProperty("seriesMode", true);
    view.settle();
    EXPECT_EQ(infoViewItem(view, QStringLiteral("vod-title"))->property("text").toString(),
              QStringLiteral("Harbour"));
    EXPECT_FALSE(infoViewItem(view, QStringLiteral("vod-download"))->isVisible());

    // Without details: no meta row, no genres.
    media.results.insert(episode->url(), {MediaInfoStatus::unavailable, std::nullopt});
    // Replacing the stored result is not enough; the signal makes the pane read it again.
    emit media.changed();
    view.settle();
    EXPECT_FALSE(infoViewItem(view, QStringLiteral("vod-meta"))->isVisible());
    EXPECT_FALSE(infoViewItem(view, QStringLiteral("vod-genres"))->isVisible());
}

TEST_F(InfoPaneViewTest, DetachedBadgeComesFirst)
{
    QmlWindow view = infoViewWindow(infoViewVod);
    ASSERT_TRUE(view.window());
    view.window()->setProperty("detached", true);
    // Settles the window, so the detached flag set just before is laid out together with the
    // movie.
    give(view, movie);
    QQuickItem* badge = infoViewItem(view, QStringLiteral("detached-badge"));
    ASSERT_TRUE(infoViewShown(badge));
    // Scene coordinates grow downwards, so the badge's lower edge must not pass the poster's upper
    // edge.
    EXPECT_LE(infoViewRect(badge).bottom(),
              infoViewRect(infoViewItem(view, QStringLiteral("vod-poster"))).top());
}

TEST_F(InfoPaneViewTest, LiveChannelProgrammesAndImages)
{
    // Declared before the window, so it is destroyed after it and can answer requests for as long
    // as the pane exists.
    LoopbackHttpServer server;
    server.route("/programme.png", infoViewPng());
    server.route("/logo.png", infoViewPng());
    // The real time is used for the bounds and also passed to the guide as its current time. With
    // ten minutes on either side, the current programme stays current while the test runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Programme current;
    current.title = QStringLiteral("Evening news");
    current.start = EpgTime::fromDateTime(now.addSecs(-600));
    current.stop = EpgTime::fromDateTime(now.addSecs(600));
    current.icon = server.url("/programme.png").toString();
    // Copied to save repeating fields, then moved to follow directly: it starts where the first
    // one stops and ends 1200 seconds from now. Its icon is removed so that it does not carry the
    // current programme's picture.
    Programme next = current;
    next.title = QStringLiteral("Weather");
    next.icon.reset();
    next.start = current.stop;
    next.stop = EpgTime::fromDateTime(now.addSecs(1200));
    // Only the current programme varies between calls; the channel, the next programme and the
    // time stay the same, so a later state differs just in what the test changed.
    const auto guideWith = [&](const Programme& on) {
        return InfoPaneGuide{
            std::make_shared<EpgGuide>(
                QList<EpgChannel>{{QStringLiteral("one.tv"), {QStringLiteral("One")}, std::nullopt}},
                EpgProgrammeLists{{QStringLiteral("one.tv"), {on, next}}}),
            EpgPhase::ready, false, now};
    };
    feed.setState(guideWith(current));

    QmlWindow view = infoViewWindow(infoViewChannel);
    ASSERT_TRUE(view.window());
    give(view, infoViewEntry(QStringLiteral("One"), QStringLiteral("http://panel.test/live/u/p/1.ts"),
                             server.url("/logo.png").toString()));
    EXPECT_EQ(infoViewItem(view, QStringLiteral("current-programme"))->property("text").toString(),
              QStringLiteral("Evening news"));
    EXPECT_EQ(infoViewItem(view, QStringLiteral("next-programme"))->property("text").toString(),
              QStringLiteral("Weather"));
    EXPECT_FALSE(infoViewItem(view, QStringLiteral("estimated-note"))->isVisible());
    EXPECT_TRUE(infoViewShown(infoViewItem(view, QStringLiteral("info-favorite"))));
    EXPECT_FALSE(infoViewItem(view, QStringLiteral("detached-badge"))->isVisible());

    // The programme's own picture covers its box, decoded at 128 wide.
    QQuickItem* box = infoViewItem(view, QStringLiteral("current-programme-image"));
    ASSERT_TRUE(infoViewShown(box));
    // Searches again on each call, so the checks do not depend on the picture item surviving a
    // change of source.
    auto picture = [&] { return box->findChild<QQuickItem*>(QStringLiteral("network-image-picture")); };
    ASSERT_TRUE(picture());
    const qreal ratio = view.window()->effectiveDevicePixelRatio();
    // Status 1 is Image.Ready. The picture arrives over HTTP, so it has to be awaited.
    EXPECT_TRUE(spinUntil([&] { return picture()->property("status").toInt() == 1; }));
    // The requested size is in physical pixels: at a device pixel ratio of 2, the 128 becomes 256.
    EXPECT_EQ(picture()->property("sourceSize").toSize().width(), qRound(128 * ratio));
    EXPECT_EQ(picture()->property("fillMode").toInt(), 2); // Image.PreserveAspectCrop

    // Read from the channel's name and without a picture: the logo fits the box, with the note.
    Programme named = current;
    named.icon.reset();
    // Turns on the note about estimated times; removing the icon in the line above is what brings
    // in the logo.
    named.fromChannelName = true;
    feed.setState(guideWith(named));
    view.settle();
    EXPECT_TRUE(infoViewItem(view, QStringLiteral("estimated-note"))->isVisible());
    EXPECT_TRUE(infoViewShown(box));
    EXPECT_EQ(picture()->property("fillMode").toInt(), 1); // Image.PreserveAspectFit

    // Neither picture nor logo: no image at all.
    give(view, infoViewEntry(QStringLiteral("Two"), QStringLiteral("http://panel.test/live/u/p/2.ts")));
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(infoViewItem(view, QStringLiteral("current-programme"))->isVisible());
}
