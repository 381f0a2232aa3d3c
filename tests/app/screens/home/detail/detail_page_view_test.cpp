/*
 * Builds the gallery's detail page in a real QML window over fake sources, then finds its items by
 * objectName to check what is shown and what clicks do. A test fills the sources, calls show to
 * give the model its title, opens a window on that model and settles it before looking anything
 * up. Clicks come back through the model's callbacks, so playback is checked by reading the played
 * list. The download test adds a controller whose transfers are held, and looks at its records as
 * well as at the page.
 */
#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/downloads/download_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/screens/home/detail/detail_page_model.h"
#include "tests/app/screens/home/detail/detail_page_fakes.h"
#include "core/models/library_keys.h"
#include "tests/support/counting_store.h"
#include "tests/support/held_downloads.h"
#include "tests/support/qml_window.h"

using namespace std::chrono_literals;

// The detail page on screen, offscreen: its keys, the poster's two sizes, the play button's
// focus in TV mode, and what taps run.

namespace {

// Walks the visual tree depth first, adding a parent before its descendants; the root itself is
// not compared. It follows childItems rather than QObject children, so items made by repeaters and
// loaders are found too. Hidden items are included, which is why the tests check isVisible
// separately. A null root gives an empty list.
QList<QQuickItem*> detailViewAll(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    if (!root) return found;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) found.append(child);
        found.append(detailViewAll(child, name));
    }
    return found;
}

// Returns the first match in that depth-first order, or null if there is no window or no such
// item. Where a name occurs more than once, as cast-chip does, use detailViewAll to see them all.
QQuickItem* detailViewFind(const QmlWindow& view, const QString& name)
{
    const QList<QQuickItem*> found = detailViewAll(view.window() ? view.window()->contentItem() : nullptr, name);
    return found.isEmpty() ? nullptr : found.first();
}

// The QML gets a bare pointer to the model, so the model must outlive the returned window. Only
// the width varies, since that is what chooses between the wide and the narrow layout.
QmlWindow detailViewWindow(DetailPageModel& model, int width)
{
    return QmlWindow("AppWindow { width: " + QByteArray::number(width) +
                         "; height: 1400; color: Theme.background\n"
                         "  GalleryDetailPage { objectName: \"page\"; anchors.fill: parent; model: detail }\n}",
                     [&](QQmlEngine& engine) {
                         // Parented to the engine, which deletes it together with the window.
                         auto* l10n = new AppL10nContext(engine, &engine);
                         l10n->setFixedLocale(AppLocale::fromTag(u"en"));
                         engine.rootContext()->setContextProperty("detail", &model);
                     });
}

// The page with download buttons for the source "src" of the controller.
QmlWindow detailViewWindowWithDownloads(DetailPageModel& model, DownloadController& downloads, int width)
{
    // The same page with a downloadsScope added. The controller is also passed as a bare pointer,
    // so it has to be declared before the window in a test. The id "src" is the one to give to
    // recordOf.
    return QmlWindow("AppWindow { width: " + QByteArray::number(width) +
                         "; height: 1400; color: Theme.background\n"
                         "  GalleryDetailPage { objectName: \"page\"; anchors.fill: parent; model: detail\n"
                         "    downloadsScope: DownloadsScope { downloads: detailDownloads; sourceId: \"src\" } }\n}",
                     [&](QQmlEngine& engine) {
                         auto* l10n = new AppL10nContext(engine, &engine);
                         l10n->setFixedLocale(AppLocale::fromTag(u"en"));
                         engine.rootContext()->setContextProperty("detail", &model);
                         engine.rootContext()->setContextProperty("detailDownloads", &downloads);
                     });
}

} // namespace

// The model and the recording lists live in the fixture, so they outlast each window a test opens
// and can be shared by several windows.
class DetailPageViewTest : public ::testing::Test, protected DetailTestSources {
protected:
    QList<ChannelPtr> played;
    QList<GalleryItemPtr> opened;
    DetailPageModel model;

    // May be called again for another title in the same test. It replaces the model's inputs but
    // does not clear played, so entries recorded earlier stay in the list.
    void show(GalleryItemPtr item, QList<GalleryItemPtr> similar = {})
    {
        DetailPageInputs in = inputs(std::move(item));
        // Stands in for the player: nothing is played, the chosen channel is only noted down.
        in.select = [this](const ChannelPtr& entry) { played.append(entry); };
        in.similar = [similar](const GalleryItemPtr&) { return similar; };
        in.open = [this](const GalleryItemPtr& it) { opened.append(it); };
        model.setLocalizations([]() -> const AppLocalizations& {
            return lookupAppLocalizations(AppLocale::fromTag(u"en"));
        });
        model.setInputs(std::move(in));
    }
};

TEST_F(DetailPageViewTest, AMovieShowsEveryKeyAndPlaysFromTheButton)
{
    const GalleryItemPtr movie = detailMovieItem("Night Train");
    MediaInfo info;
    info.plot = QStringLiteral("A long night.");
    info.cast = QStringLiteral("Ana Ruiz, Bo Li");
    info.genres = QStringList{"Drama"};
    info.director = QStringLiteral("Ada");
    media.results.insert(movie->channel->url(), {MediaInfoStatus::ready, info});
    // The saved 600 seconds make this a movie already begun, which is why detail-progress is
    // expected and the play button reads "Continue".
    progress.insert(movie->channel->url(), detailProgress(600s));
    show(movie, {detailMovieItem("Other Film", 11), detailMovieItem("Third Film", 12)});
    QmlWindow view = detailViewWindow(model, 1000);
    view.settle();
    for (const char* key : {"detail-page", "detail-poster", "detail-title", "detail-plot", "detail-play",
                            "detail-favorite", "detail-cast", "detail-similar", "detail-progress"}) {
        QQuickItem* item = detailViewFind(view, QString::fromLatin1(key));
        // Stops the test on a missing item, since the next line would go through a null pointer.
        ASSERT_TRUE(item) << key;
        EXPECT_TRUE(item->isVisible()) << key;
    }
    EXPECT_EQ(detailViewFind(view, "detail-title")->property("text").toString(), "Night Train");
    EXPECT_EQ(detailViewFind(view, "detail-play")->property("text").toString(), "Continue");
    // The cast is one string, "Ana Ruiz, Bo Li"; the comma splits it into two chips.
    EXPECT_EQ(detailViewAll(view.window()->contentItem(), "cast-chip").size(), 2);
    EXPECT_FALSE(detailViewFind(view, "detail-loading")->isVisible());

    view.click(detailViewFind(view, "detail-play"));
    // The count is asserted, not just expected, because reading played[0] from an empty list is
    // not allowed.
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played[0], movie->channel);
}

TEST_F(DetailPageViewTest, ThePosterIs200WideFrom640And120Below)
{
    show(detailMovieItem("Film"));
    // The two widths sit on either side of the limit: 640 gives a poster of 200 by 300, 639 one of
    // 120 by 180. Each width gets a new window on the same model.
    for (const auto& [width, poster] : {std::pair{640, 200.0}, std::pair{639, 120.0}}) {
        QmlWindow view = detailViewWindow(model, width);
        view.settle();
        QQuickItem* image = detailViewFind(view, "detail-poster");
        ASSERT_TRUE(image) << width;
        EXPECT_EQ(image->width(), poster) << width;
        EXPECT_EQ(image->height(), poster * 1.5) << width;
        EXPECT_TRUE(detailViewFind(view, width >= 640 ? "detail-wide" : "detail-narrow")) << width;
    }
}

TEST_F(DetailPageViewTest, ASeriesListsItsEpisodesByKeyAndSeasonChipsSwitchThem)
{
    // Two episodes in season 1 and one in season 2: the page opens on season 1, so the third row
    // must be absent from the tree, not merely hidden.
    const GalleryItemPtr series = detailSeriesItem("Show", {{1, 1}, {1, 2}, {2, 1}});
    show(series);
    QmlWindow view = detailViewWindow(model, 1000);
    view.settle();
    const QList<Episode>& episodes = series->series->episodes;
    ASSERT_TRUE(detailViewFind(view, "episode-" + episodes[0].channel->url()));
    ASSERT_TRUE(detailViewFind(view, "episode-" + episodes[1].channel->url()));
    EXPECT_FALSE(detailViewFind(view, "episode-" + episodes[2].channel->url()));
    // With more than one season the chips stand where the plain episodes heading would otherwise
    // be.
    EXPECT_TRUE(detailViewFind(view, "detail-seasons")->isVisible());
    EXPECT_FALSE(detailViewFind(view, "detail-episodes-heading")->isVisible());

    view.click(detailViewFind(view, "detail-season-2"));
    // The click replaces the rows, so let the page settle and look the items up again; pointers to
    // the old rows may no longer be valid.
    view.settle();
    EXPECT_TRUE(detailViewFind(view, "episode-" + episodes[2].channel->url()));
    EXPECT_FALSE(detailViewFind(view, "episode-" + episodes[0].channel->url()));
    view.click(detailViewFind(view, "episode-" + episodes[2].channel->url()));
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played[0], episodes[2].channel);
}

TEST_F(DetailPageViewTest, ThePlayButtonTakesTheFocusInTvMode)
{
    // A local of the whole test, created before either window so that both are built while it
    // exists.
    TelevisionMode tv;
    show(detailMovieItem("Film"));
    QmlWindow view = detailViewWindow(model, 1000);
    view.settle();
    ASSERT_TRUE(view.focused());
    EXPECT_EQ(view.focused()->objectName(), "detail-play");

    // A series without episodes has no play button and no rows.
    show(detailSeriesItem("Empty", {}));
    // The first window is still open on the same model, so the lookups below name the second one
    // explicitly.
    QmlWindow second = detailViewWindow(model, 1000);
    second.settle();
    EXPECT_FALSE(detailViewFind(second, "detail-play")->isVisible());
    EXPECT_TRUE(detailViewFind(second, "detail-episodes-heading")->isVisible());
}

// A movie's page has the full download button; each episode row a compact one, which starts a
// download and then shows its status.
TEST_F(DetailPageViewTest, DownloadButtonsOnTheMovieAndTheEpisodes)
{
    QTemporaryDir folder;
    // Declared before downloads, which takes its transfer function from here, and so destroyed
    // after it.
    HeldDownloads held;
    DownloadControllerOptions options;
    options.transfer = held.transfer();
    DownloadController downloads(folder.path(), std::make_shared<HeldDownloadsEngine>(),
                                 std::make_shared<CountingStore>(), options);

    const GalleryItemPtr movie = detailMovieItem("Night Train");
    show(movie);
    {
        // The inner block closes the movie's window before the model is given the series.
        QmlWindow view = detailViewWindowWithDownloads(model, downloads, 1000);
        view.settle();
        // The names end in the content key of the channel, which tells the button of one title
        // from that of another.
        QQuickItem* full = detailViewFind(view, "download-info-" + contentKey(*movie->channel));
        ASSERT_TRUE(full);
        EXPECT_TRUE(full->isVisible());
        EXPECT_TRUE(detailViewFind(view, "download-info-format-" + contentKey(*movie->channel)));
    }

    const GalleryItemPtr series = detailSeriesItem("Show", {{1, 1}, {1, 2}});
    show(series);
    QmlWindow view = detailViewWindowWithDownloads(model, downloads, 1000);
    view.settle();
    const ChannelPtr first = series->series->episodes[0].channel;
    const ChannelPtr second = series->series->episodes[1].channel;
    // The episode rows are laid out before the click: one on the row's old place plays it.
    QQuickItem* start = nullptr;
    // The button is looked up on each turn because it may not exist yet, and it needs a size
    // before a click can be aimed at its middle.
    ASSERT_TRUE(spinUntil([&] {
        start = detailViewFind(view, "download-" + contentKey(*first));
        return start && start->isVisible() && start->width() > 0 && start->height() > 0;
    }));
    EXPECT_TRUE(detailViewFind(view, "download-" + contentKey(*second)));
    view.settle();
    view.click(start);
    // The record need not be there as soon as the click returns, so wait for it.
    EXPECT_TRUE(spinUntil([&] { return downloads.recordOf("src", *first) != nullptr; }));
    // The start control turned into the status: a progress ring under the same key.
    EXPECT_TRUE(spinUntil([&] {
        // The transfer is held and no end is reported for it, so the ring has no reason to vanish
        // while the test looks for it.
        QQuickItem* ring = detailViewFind(view, "download-progress");
        return ring && ring->isVisible();
    }));
    EXPECT_TRUE(detailViewFind(view, "download-" + contentKey(*first)));
    // Only the clicked episode may have a record; one here would mean the rows share their
    // download state.
    EXPECT_FALSE(downloads.recordOf("src", *second));
    // The button took the click, not the row under it.
    EXPECT_TRUE(played.isEmpty());
}
