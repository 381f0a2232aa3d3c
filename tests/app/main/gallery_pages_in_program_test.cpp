// The gallery view of the real program shows its full-category and title detail pages: the
// root view's home, a generated provider list on a loopback server, and the page state driven
// as the rail, chips and cards drive it.
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QQmlIncubationController>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/gallery_page_state.h"
#include "app/screens/home/home_views_model.h"
#include "app/screens/home/home_controller.h"
#include "loopback_provider_list.h"
#include "main_window_fixture.h"
#include "tests/support/test_pictures.h"

namespace {

class GalleryPagesInProgramTest : public MainWindowWithListTest {
protected:
    HomeController* home() const
    {
        QQuickItem* screen = find(QStringLiteral("home-screen"));
        return screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
    }
    // The page the gallery's page loader shows now.
    QQuickItem* shownPage() const
    {
        QQuickItem* loader = find(QStringLiteral("gallery-page-loader"));
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }
    bool showing(const QString& name) const { return itemNamed(shownPage(), name) != nullptr; }
    // Starts the program in the gallery view over a generated provider list of `entries` (logos
    // from `logoFor`, none without), its window resized to `size` when given; true once the list
    // is loaded.
    bool startGallery(int entries, QSize size = {}, std::function<QString(int)> logoFor = {})
    {
        if (!logoFor) logoFor = [](int) { return QString(); };
        server.route("/lista.m3u", HttpResponse::text(loopbackProviderList(server.url(), entries, 5, logoFor)));
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
        seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
        if (!start()) return false;
        if (size.isValid()) window()->resize(size);
        return spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; });
    }
};

} // namespace

TEST_F(GalleryPagesInProgramTest, TheGridAndTheDetailPageOpenAndGoBack)
{
    ASSERT_TRUE(startGallery(600));
    HomeController* homeState = home();
    ASSERT_NE(homeState, nullptr);
    GalleryPageState& pages = homeState->galleryPage();
    GalleryModel& gallery = homeState->views().gallery();

    // The live tab's all view: the category grid, closed by back.
    ASSERT_TRUE(spinUntil([&] { return gallery.property("allView").toInt() >= 0; }));
    pages.requestOpenFullView(gallery.property("allView").toInt());
    EXPECT_TRUE(spinUntil([&] { return showing(QStringLiteral("gallery-category-grid")); }));
    EXPECT_EQ(pages.pageName(), QStringLiteral("grid"));
    EXPECT_TRUE(pages.back());
    EXPECT_TRUE(spinUntil([&] { return !showing(QStringLiteral("gallery-category-grid")); }));

    // A movie card: its detail page, closed by back.
    pages.gotoTab(1);
    ASSERT_TRUE(spinUntil([&] {
        const GalleryItemListModel& featured = gallery.featured();
        return featured.rowCount() > 0 && featured.itemAt(0)->channel &&
               featured.itemAt(0)->channel->kind() == ContentKind::movie;
    }));
    gallery.open(&gallery.featured(), 0);
    EXPECT_TRUE(spinUntil([&] { return showing(QStringLiteral("detail-page")); }));
    EXPECT_EQ(pages.pageName(), QStringLiteral("detail"));
    EXPECT_TRUE(pages.back());
    EXPECT_TRUE(spinUntil([&] { return !showing(QStringLiteral("detail-page")); }));
    EXPECT_EQ(pages.pageName(), QStringLiteral("front"));
}

// With a keyboard: Down from a shelf's tile focuses a tile of the shelf below (the page does
// not just scroll away from the focus), Right the next tile of the same shelf, Up comes back.
TEST_F(GalleryPagesInProgramTest, ArrowsMoveTheFocusBetweenTilesAndShelves)
{
    ASSERT_TRUE(startGallery(600, QSize(1280, 800)));

    // The first card of a shelf (a horizontal list), its focus frame being the card's parent.
    const auto shelfCards = [&] {
        QList<QQuickItem*> cards;
        for (QQuickItem* card : itemsNamed(shownPage(), QStringLiteral("gallery-card"))) {
            if (!card->isVisible()) continue;
            for (QQuickItem* up = card->parentItem(); up; up = up->parentItem()) {
                if (up->objectName().startsWith(QStringLiteral("shelf-list-"))) {
                    cards << card;
                    break;
                }
            }
        }
        return cards;
    };
    ASSERT_TRUE(spinUntil([&] { return shelfCards().size() >= 4; }));
    const auto tileOf = [](QQuickItem* item) {
        while (item && !item->activeFocusOnTab()) item = item->parentItem();
        return item;
    };
    // Centres: a focused tile grows a little around its own.
    const auto scenePos = [](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    };

    QQuickItem* start = tileOf(shelfCards().first());
    ASSERT_NE(start, nullptr);
    start->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(start->hasActiveFocus());
    const QPointF from = scenePos(start);

    QTest::keyClick(window(), Qt::Key_Right);
    QQuickItem* right = window()->activeFocusItem();
    ASSERT_NE(right, start);
    EXPECT_GT(scenePos(right).x(), from.x());
    EXPECT_NEAR(scenePos(right).y(), from.y(), start->height() / 4);

    start->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window(), Qt::Key_Down);
    QQuickItem* below = window()->activeFocusItem();
    ASSERT_NE(below, start) << "no element took the focus";
    EXPECT_NE(itemNamed(below, QStringLiteral("gallery-card")), nullptr) << "not a tile below";
    QTest::keyClick(window(), Qt::Key_Up);
    EXPECT_EQ(window()->activeFocusItem(), start);
}

// Once shown and laid out, the gallery home asks for no more frames: nothing of it keeps
// moving where nothing moves on screen (each frame holds the UI thread for the scene graph).
TEST_F(GalleryPagesInProgramTest, TheSettledHomeDrawsNoMoreFrames)
{
    ASSERT_TRUE(startGallery(600, QSize(1600, 900)));
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* pages = find(QStringLiteral("hero-pages"));
        return pages && pages->isVisible() && pages->property("count").toInt() > 0 &&
               itemsNamed(shownPage(), QStringLiteral("gallery-card")).size() >= 4;
    }));
    // Settling: the shelves and cards made ahead (in the window's idle time, however busy the
    // machine), the carousel's dot growing to the first page, the cards' pictures arriving. Each of
    // these draws frames, so the home has settled once a spell passes without any. Something that
    // keeps moving for seconds (as the lists' hidden highlights once did) never gives that spell.
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    const QMetaObject::Connection settling =
        QObject::connect(window(), &QQuickWindow::frameSwapped, window(), [&sinceFrame] { sinceFrame.restart(); });
    ASSERT_TRUE(spinUntil([&] {
        return sinceFrame.elapsed() >= 400 && window()->incubationController()->incubatingObjectCount() == 0;
    }, std::chrono::seconds(3))) << "the home kept drawing frames";
    QObject::disconnect(settling);
    int frames = 0;
    QObject::connect(window(), &QQuickWindow::frameSwapped, window(), [&frames] { ++frames; });
    QTest::qWait(800);
    EXPECT_EQ(frames, 0);
}

// The shelves the page makes ahead of a scroll, out of sight, leave their cards' faces for the
// window's idle time; the first frame after a shelf is scrolled into sight shows every card's face.
TEST_F(GalleryPagesInProgramTest, AShelfMadeAheadShowsItsCardsWhenScrolledIntoSight)
{
    ASSERT_TRUE(startGallery(2000, QSize(1280, 800)));
    QQuickItem* list = nullptr;
    QQuickItem* ahead = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        list = itemNamed(shownPage(), QStringLiteral("gallery-list"));
        if (!list) return false;
        for (QQuickItem* shelf : list->property("contentItem").value<QQuickItem*>()->childItems())
            if (shelf->objectName().startsWith(QStringLiteral("gallery-shelf-")) && shelf->property("madeAhead").toBool())
                ahead = shelf;
        return ahead != nullptr;
    })) << "no shelf made out of sight";

    // Looked at where the next frame takes the scene: laid out, before it is drawn.
    int cards = 0;
    int faceless = 0;
    bool looked = false;
    QPointer<QQuickItem> shelf = ahead;
    const QMetaObject::Connection looking = QObject::connect(window(), &QQuickWindow::beforeSynchronizing, window(), [&] {
        if (looked || !shelf) return;
        looked = true;
        for (QQuickItem* card : itemsNamed(shelf, QStringLiteral("gallery-card"))) {
            ++cards;
            if (!itemNamed(card, QStringLiteral("card-title"))) ++faceless;
        }
    }, Qt::DirectConnection);
    list->setProperty("contentY", ahead->y());
    ASSERT_TRUE(spinUntil([&] { return looked; }));
    QObject::disconnect(looking);
    EXPECT_GT(cards, 0);
    EXPECT_EQ(faceless, 0) << "cards without their face";
    EXPECT_FALSE(ahead->property("madeAhead").toBool()) << "in sight";
}

// The page tells its shelves' model which shelves are in sight (a change of the shelves reaches
// those at once and the others after), at start and as it scrolls.
TEST_F(GalleryPagesInProgramTest, TheShelvesModelKnowsWhichShelvesAreInSight)
{
    ASSERT_TRUE(startGallery(2000, QSize(1280, 800)));
    GalleryRowsModel* rows = home()->views().gallery().rowsObject();
    QQuickItem* list = nullptr;
    // The rows of the shelves whose place meets the list's box.
    const auto inSight = [&] {
        QList<int> found;
        const QRectF box = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        for (QQuickItem* shelf : list->property("contentItem").value<QQuickItem*>()->childItems()) {
            if (!shelf->isVisible() || !shelf->objectName().startsWith(QLatin1String("gallery-shelf-"))) continue;
            if (shelf->mapRectToScene(QRectF(0, 0, shelf->width(), shelf->height())).intersects(box))
                found << shelf->property("index").toInt();
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto told = [&] {
        QList<int> shown;
        for (int row = rows->firstShown(); row <= rows->lastShown(); ++row)
            shown << row;
        return shown;
    };
    const auto print = [](const QList<int>& list) {
        QStringList text;
        for (int row : list)
            text << QString::number(row);
        return text.join(u' ').toStdString();
    };
    ASSERT_TRUE(spinUntil([&] {
        list = itemNamed(shownPage(), QStringLiteral("gallery-list"));
        return list && rows->count() > 6 && !inSight().isEmpty();
    }));
    ASSERT_TRUE(spinUntil([&] { return told() == inSight(); })) << print(told()) << " / " << print(inSight());
    EXPECT_EQ(rows->firstShown(), 0);
    // Scrolled down by a page.
    const QList<int> atStart = inSight();
    list->setProperty("contentY", list->property("contentY").toReal() + list->height());
    ASSERT_TRUE(spinUntil([&] { return inSight() != atStart && told() == inSight(); }))
        << print(told()) << " / " << print(inSight()) << " / " << rows->count() << " "
        << list->property("contentY").toReal() << " " << list->property("contentHeight").toReal();
    EXPECT_GT(rows->firstShown(), 0);
}

// A card asks for its picture once: the shape the picture turns out to have (a square logo shown
// whole inside a margin, a wide one covering the box) places it without decoding it again.
TEST_F(GalleryPagesInProgramTest, EachCardAsksForItsPictureOnce)
{
    // Square, wide and tall logos, one address per channel.
    const QSize shapes[] = {{300, 300}, {320, 180}, {400, 150}, {180, 320}};
    for (int i = 0; i < 60; ++i) {
        const QSize shape = shapes[i % 4];
        server.route(QStringLiteral("/logo/%1.png").arg(i).toUtf8(),
                     HttpResponse::text(labelledPng(shape.width(), shape.height(), (i * 37) % 360, QString::number(i))));
    }
    // At the window's first size: a resized window decodes its pictures again at the new size.
    ASSERT_TRUE(startGallery(600, {}, [this](int n) {
        return server.url(QStringLiteral("/logo/%1.png").arg(n % 60)).toString();
    }));

    // Each card picture's requests: the load it had begun when first seen, and each load after.
    struct Requests {
        QPointer<QQuickItem> picture;
        int before = 0;
        std::unique_ptr<QSignalSpy> statuses;
        int count() const
        {
            int loads = before;
            for (const QList<QVariant>& status : *statuses)
                if (status.value(0).toInt() == 2 /* Image.Loading */) ++loads;
            return loads;
        }
    };
    std::map<QQuickItem*, Requests> requests;
    const auto look = [&] {
        int ready = 0;
        for (QQuickItem* card : itemsNamed(shownPage(), QStringLiteral("gallery-card")))
            for (QQuickItem* picture : itemsNamed(card, QStringLiteral("network-image-picture"))) {
                auto [at, added] = requests.try_emplace(picture);
                const int status = picture->property("status").toInt();
                if (added) {
                    at->second.picture = picture;
                    at->second.before = status == 1 || status == 2 ? 1 : 0;
                    const QMetaObject* type = picture->metaObject();
                    at->second.statuses = std::make_unique<QSignalSpy>(
                        picture, type->property(type->indexOfProperty("status")).notifySignal());
                }
                if (status == 1) ++ready;
            }
        return ready;
    };
    ASSERT_TRUE(spinUntil([&] { return look() >= 12; }, std::chrono::seconds(30)));
    // A card whose picture's shape moves or reframes it asks again soon after its first load: a
    // spell in which no card may ask again.
    QTest::qWait(800);
    look();
    int cards = 0;
    for (const auto& [item, seen] : requests) {
        const QQuickItem* picture = seen.picture;
        if (!picture || picture->property("status").toInt() != 1) continue;
        ++cards;
        EXPECT_EQ(seen.count(), 1) << qPrintable(picture->property("source").toString()) << " at "
                                   << picture->width() << "x" << picture->height();
    }
    EXPECT_GE(cards, 12);
}
