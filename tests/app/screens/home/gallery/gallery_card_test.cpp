/*
 * Checks the gallery card by building small QML scenes in a test window and reading the named
 * parts inside each card. The fixture's loopback server answers the picture requests, so a wide, a
 * square and a failing logo each take the card's real loading path. Each test builds its window
 * through one helper, lets it settle, finds a card by object name and then its parts below it.
 * Picture results arrive asynchronously, so checks that depend on them spin until a property
 * changes, while sizes and positions are compared with numbers worked out from the card's width.
 */
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/qml_window.h"
#include "tests/support/test_pictures.h"

namespace {

// Makes a picture of one flat colour; the tests depend on its width and height, since the
// proportions decide how a card places it.
QByteArray galleryCardPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return pngBytes(image);
}

// Cards side by side inside an organize scope whose action the test switches on.
QmlWindow galleryCardWindow(const QByteArray& cards, LoopbackHttpServer& server, bool organize = false)
{
    // The cards' QML is pasted into a Row, so it can use the context names set below, such as
    // wideLogo. testOrganize picks between an empty function and null as the scope's action: the
    // card only sees whether there is one.
    return QmlWindow(
        "AppWindow { width: 1200; height: 700\n"
        "  OrganizeScope { anchors.fill: parent; organize: testOrganize ? function () {} : null\n"
        "    Row { spacing: 10\n" +
            cards + "\n    }\n  }\n}",
        [&server, organize](QQmlEngine& engine) {
            // Parented to the engine, which deletes it, so the window needs no separate owner for
            // the texts.
            new AppL10nContext(engine, &engine);
            engine.rootContext()->setContextProperty("wideLogo", server.url("/wide.png").toString());
            engine.rootContext()->setContextProperty("squareLogo", server.url("/square.png").toString());
            engine.rootContext()->setContextProperty("missingLogo", server.url("/none.png").toString());
            engine.rootContext()->setContextProperty("testOrganize", organize);
        });
}

QQuickItem* galleryCardPart(QQuickItem* card, const char* name)
{
    // A null card gives null, the same result as a card without the part. Make sure the card
    // exists before reading an absent part as a pass.
    return card ? card->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

class GalleryCardTest : public testing::Test {
protected:
    LoopbackHttpServer server;
    void SetUp() override
    {
        // A 2:1 picture, a 1:1 picture and a 404 answer: wider than a 16:9 box, narrower than it,
        // and a failed load.
        server.route("/wide.png", HttpResponse::text(galleryCardPng(200, 100)));
        server.route("/square.png", HttpResponse::text(galleryCardPng(100, 100)));
        server.route("/none.png", HttpResponse::text("gone", 404));
    }
};

TEST_F(GalleryCardTest, BadgesFollowTheItem)
{
    // Each card isolates one combination: live with a rating, live without one, fully watched,
    // partly watched, and one with no badge whose logo fails to load.
    QmlWindow view = galleryCardWindow(R"(
        GalleryCard { objectName: "rated-live"; cardWidth: 200; isVod: false; hasRating: true; ratingText: "7.3"
                      liveProgress: 0.4; title: "Channel"; headline: "Match"; subtitle: "Channel" }
        GalleryCard { objectName: "live"; cardWidth: 140; isVod: false; liveProgress: 0.4; title: "Channel" }
        GalleryCard { objectName: "watched"; cardWidth: 120; watched: true; title: "Movie" }
        GalleryCard { objectName: "partly"; cardWidth: 120; watchedEpisodes: 3; episodeCount: 10; progress: 0.3
                      title: "Show" }
        GalleryCard { objectName: "plain"; cardWidth: 120; title: "Nothing"; initial: "N"; logo: missingLogo }
    )",
                                       server);
    view.settle();
    QQuickItem* ratedLive = view.item("rated-live");
    ASSERT_TRUE(ratedLive);
    EXPECT_TRUE(galleryCardPart(ratedLive, "card-rating")->isVisible());
    // A badge the card does not show is not made.
    EXPECT_FALSE(galleryCardPart(ratedLive, "card-live"));
    // With both set, the headline is drawn in place of the title, which here only repeats the
    // channel's name.
    EXPECT_EQ(galleryCardPart(ratedLive, "card-title")->property("text").toString(), "Match");
    EXPECT_EQ(galleryCardPart(ratedLive, "card-progress")->property("color").value<QColor>(),
              QColor("#E53935"));
    EXPECT_TRUE(galleryCardPart(view.item("live"), "card-live")->isVisible());
    EXPECT_FALSE(galleryCardPart(view.item("live"), "card-live")->property("spoken").toString().isEmpty());
    EXPECT_TRUE(galleryCardPart(view.item("watched"), "card-watched")->isVisible());
    // A watched card without episode numbers gets the plain mark; the count is a separate part,
    // made for the card with 3 of 10 episodes.
    EXPECT_FALSE(galleryCardPart(view.item("watched"), "card-watched-count"));
    QQuickItem* count = galleryCardPart(view.item("partly"), "card-watched-count");
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->isVisible());
    // The bar's width is the card's width times the progress: 120 * 0.3 = 36.
    EXPECT_DOUBLE_EQ(galleryCardPart(view.item("partly"), "card-progress")->width(), 120 * 0.3);
    // Badges sit in the picture's corners, the mark in the end one.
    QQuickItem* area = galleryCardPart(view.item("partly"), "card-image-area");
    // The mark's own rectangle is converted to the picture area's coordinates, so the 6 pixel
    // margin is measured from the picture's edges and not from the mark's parent.
    const QRectF mark = count->mapRectToItem(area, QRectF(0, 0, count->width(), count->height()));
    EXPECT_DOUBLE_EQ(mark.right(), area->width() - 6);
    EXPECT_DOUBLE_EQ(mark.top(), 6);
    QQuickItem* rating = galleryCardPart(ratedLive, "card-rating");
    EXPECT_EQ(rating->mapToItem(galleryCardPart(ratedLive, "card-image-area"), QPointF(0, 0)), QPointF(6, 6));
    QQuickItem* plain = view.item("plain");
    for (const char* badge : {"card-rating", "card-live", "card-watched", "card-watched-count"})
        EXPECT_FALSE(galleryCardPart(plain, badge)) << badge;
    // Unlike the badges, the progress bar exists on a card without progress and is merely hidden,
    // so its visibility is checked and not its absence.
    EXPECT_FALSE(galleryCardPart(plain, "card-progress")->isVisible());
    // Made once the item has it, and gone with it.
    plain->setProperty("hasRating", true);
    plain->setProperty("ratingText", QStringLiteral("6.1"));
    ASSERT_TRUE(galleryCardPart(plain, "card-rating"));
    EXPECT_TRUE(galleryCardPart(plain, "card-rating")->isVisible());
    plain->setProperty("hasRating", false);
    // The badge is there as soon as the property is set, but its removal is waited for, as it may
    // take further turns of the event loop.
    EXPECT_TRUE(spinUntil([&] { return !galleryCardPart(plain, "card-rating"); }));
    // The image fails: its initial stays.
    ASSERT_TRUE(spinUntil([&] {
        // The picture part may not exist yet on the first spins, hence the null check before
        // reading its state.
        QQuickItem* picture = galleryCardPart(plain, "card-picture");
        return picture && picture->property("failed").toBool();
    }));
    EXPECT_TRUE(galleryCardPart(plain, "card-initial")->isVisible());
    // Posters are 3:2, landscape cards 16:9, with the text block under the picture.
    EXPECT_DOUBLE_EQ(galleryCardPart(plain, "card-image-area")->height(), 180);
    // 200 * 9 / 16 = 112.5 for the landscape card; the poster above is 120 * 3 / 2 = 180.
    EXPECT_DOUBLE_EQ(galleryCardPart(ratedLive, "card-image-area")->height(), 112.5);
    // Picture, text block and a further 14 add up to 185.125. The television card, which has no
    // text below, adds the same 14.
    EXPECT_DOUBLE_EQ(ratedLive->height(), 112.5 + 58.625 + 14);
}

TEST_F(GalleryCardTest, AWideLogoCoversALandscapeCardAndASquareOneIsFitted)
{
    QmlWindow view = galleryCardWindow(R"(
        GalleryCard { objectName: "wide"; cardWidth: 200; isVod: false; title: "Wide"; logo: wideLogo }
        GalleryCard { objectName: "square"; cardWidth: 200; isVod: false; title: "Square"; logo: squareLogo }
        GalleryCard { objectName: "poster"; cardWidth: 120; isVod: true; title: "Poster"; logo: squareLogo }
    )",
                                       server);
    for (const char* name : {"wide", "square", "poster"})
        ASSERT_TRUE(spinUntil([&] {
            // The logos come over HTTP, so each card is waited for by name, and the name is
            // printed if one never loads.
            return galleryCardPart(view.item(name), "card-image")->property("loaded").toBool();
        })) << name;
    QQuickItem* wide = galleryCardPart(view.item("wide"), "card-image");
    // The picture's size reaches the card's bindings a turn after it loaded.
    EXPECT_TRUE(spinUntil([&] { return wide->property("covers").toBool(); }));
    // A covering picture has no margin; only a fitted one is inset.
    EXPECT_DOUBLE_EQ(wide->property("inset").toDouble(), 0);
    QQuickItem* square = galleryCardPart(view.item("square"), "card-image");
    // Wait for the margin before checking that the square logo does not cover: covers may still be
    // false simply because the picture's size has not arrived.
    EXPECT_TRUE(spinUntil([&] { return square->property("inset").toDouble() > 0; }));
    EXPECT_FALSE(square->property("covers").toBool());
    // The margin is 5% of the box's height: 112.5 * 0.05 = 5.625.
    EXPECT_DOUBLE_EQ(square->property("inset").toDouble(), 112.5 * 0.05);
    EXPECT_FALSE(galleryCardPart(view.item("square"), "card-initial")->isVisible());
    // Placed without decoding again: the wide one over the whole box, the square one whole and
    // centred inside the margin (on whole pixels across, as the toolkit centres a fitted picture).
    const auto shown = [](QQuickItem* image) {
        const QQuickItem* picture = galleryCardPart(image, "network-image-picture");
        return QRectF(picture->x(), picture->y(), picture->width(), picture->height());
    };
    EXPECT_EQ(shown(wide), QRectF(0, 0, 200, 112.5));
    const qreal inset = 112.5 * 0.05;
    const qreal side = 112.5 - 2 * inset;
    // Worked through: side is 112.5 - 11.25 = 101.25, the free width is 188.75 - 101.25 = 87.5,
    // half of it is 43.75, floored to 43, so x is 48.625. The rounding applies across only; y
    // stays at the exact inset.
    EXPECT_EQ(shown(square), QRectF(inset + std::floor((200 - 2 * inset - side) / 2), inset, side, side));
    // The same square logo that is fitted on a landscape card covers a poster.
    EXPECT_TRUE(galleryCardPart(view.item("poster"), "card-image")->property("covers").toBool());
}

TEST_F(GalleryCardTest, FocusRingZoomAndRightClickOrganizeOnlyWhileOn)
{
    // Both rounds run the same clicks in a new window, so the organize action is the only
    // difference between them.
    for (const bool organize : {false, true}) {
        SCOPED_TRACE(organize);
        QmlWindow view = galleryCardWindow(R"(
            GalleryCard { objectName: "live"; cardWidth: 200; isVod: false; title: "Live" }
            GalleryCard { objectName: "movie"; cardWidth: 120; isVod: true; title: "Movie" }
        )",
                                           server, organize);
        view.settle();
        QQuickItem* live = view.item("live");
        QQuickItem* movie = view.item("movie");
        // These signals belong to the QML type and have no C++ member to point at, so the spies
        // use the string form.
        QSignalSpy organizeLive(live, SIGNAL(organizeRequested()));
        QSignalSpy organizeMovie(movie, SIGNAL(organizeRequested()));
        QSignalSpy tapped(live, SIGNAL(tapped()));
        for (QQuickItem* card : {live, movie}) {
            const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
            QTest::mouseClick(view.window(), Qt::RightButton, {}, centre.toPoint());
        }
        // Only the live card asks to be organized, and only with an action in the scope; the movie
        // never does, and a right click is no tap on the live card.
        EXPECT_EQ(organizeLive.size(), organize ? 1 : 0);
        EXPECT_EQ(organizeMovie.size(), 0);
        EXPECT_EQ(tapped.size(), 0);

        view.click(live);
        EXPECT_EQ(tapped.size(), 1);
        EXPECT_TRUE(live->hasActiveFocus());
        // The border is a grouped property, itself an object, so the colour is read through it.
        EXPECT_EQ(galleryCardPart(live, "focus-ring")
                      ->property("border")
                      .value<QObject*>()
                      ->property("color")
                      .value<QColor>(),
                  QColor("#FF5FC8"));
        // The zoom may still be growing after the click, so the final scale is waited for.
        ASSERT_TRUE(spinUntil([&] { return qFuzzyCompare(live->scale(), 1.04); }));
        EXPECT_DOUBLE_EQ(movie->scale(), 1);
    }
}

TEST_F(GalleryCardTest, TheTelevisionCardHasACaptionAndNoTextBelow)
{
    // Set up before the window so that the cards are created in television mode.
    TelevisionMode television;
    QmlWindow view = galleryCardWindow(R"(
        GalleryCard { objectName: "tv"; cardWidth: 130; cardHeight: 195; isVod: true; title: "Movie"; progress: 0.5
                      hasRating: true; ratingText: "5.5" }
    )",
                                       server);
    view.settle();
    QQuickItem* card = view.item("tv");
    ASSERT_TRUE(galleryCardPart(card, "card-tv"));
    EXPECT_TRUE(galleryCardPart(card, "card-caption"));
    EXPECT_FALSE(galleryCardPart(card, "card-title"));
    EXPECT_TRUE(galleryCardPart(card, "card-rating")->isVisible());
    // The given cardHeight is used as the picture's height, and with no text block the total is
    // 195 + 14 = 209.
    EXPECT_DOUBLE_EQ(card->height(), 195 + 14);
}
