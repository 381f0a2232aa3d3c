/*
 * Pins the size arithmetic of the gallery and the navigation bar with worked numbers. Window size
 * and mode flags go in, and tile, card, grid and hero measures come out; the card metrics build on
 * the tile size and the text height, so a changed constant in one usually shows in several
 * expectations. The label tests replace the text measure with a lambda, which keeps all but the
 * last check independent of installed fonts.
 */
#include <gtest/gtest.h>

#include "app/screens/home/gallery/gallery_tile_size.h"
#include "app/screens/home/gallery/navigation_label_fit.h"

TEST(GallerySizes, TilesAndCardMetricsFollowTheWindow)
{
    // A width of 599 gives the phone tile without the mobile flag, and the mobile flag gives it at
    // a width of 900. The other tiles keep a 2:3 shape, so the height decides the width: 168 / 1.5
    // = 112. On the desktop the height stays between 150 and 300 in the clamped cases.
    const struct {
        const char* name;
        bool large;
        QSizeF window;
        bool tv;
        bool mobile;
        GalleryTileSize tile;
    } tiles[] = {
        {"tv large", true, {1920, 1080}, true, false, {200, 300}},
        {"tv", false, {1920, 1080}, true, false, {130, 195}},
        {"phone", false, {599, 900}, false, false, {72, 72}},
        {"mobile landscape phone", false, {900, 500}, false, true, {72, 72}},
        {"desktop", false, {1280, 800}, false, false, {168 / 1.5, 168}},
        {"desktop short clamps", false, {1280, 500}, false, false, {100, 150}},
        {"desktop large tall clamps", true, {1280, 1400}, false, false, {200, 300}},
    };
    for (const auto& t : tiles) {
        SCOPED_TRACE(t.name);
        const GalleryTileSize got = galleryTileSize(t.large, t.window, t.tv, t.mobile);
        EXPECT_DOUBLE_EQ(got.width, t.tile.width);
        EXPECT_DOUBLE_EQ(got.height, t.tile.height);
    }
    EXPECT_EQ(GalleryTileSize({72, 72}).toString(), QString::fromUtf8("GalleryTileSize(72×72)"));
    // Equal sizes must hash alike, or a hash keyed by size would not find its entries again.
    EXPECT_EQ(qHash(GalleryTileSize{72, 72}), qHash(GalleryTileSize{72, 72}));

    // Posters take the tile's width, landscape cards their own rule; images 3:2 or 16:9.
    const GalleryCardMetrics poster = galleryCardMetrics(false, false, true, {1280, 800}, 1);
    EXPECT_DOUBLE_EQ(poster.cardWidth, 112);
    EXPECT_DOUBLE_EQ(poster.imageHeight, 168);
    EXPECT_DOUBLE_EQ(poster.textHeight, 58.625);
    const GalleryCardMetrics landscape = galleryCardMetrics(false, false, false, {1280, 800}, 1);
    EXPECT_DOUBLE_EQ(landscape.cardWidth, 200);
    EXPECT_DOUBLE_EQ(landscape.imageHeight, 112.5);
    // A narrow window caps the landscape width at its share.
    EXPECT_DOUBLE_EQ(galleryCardMetrics(true, false, false, {700, 1000}, 1).cardWidth, 620 / 2.4);
    const GalleryCardMetrics phone = galleryCardMetrics(false, false, true, {400, 800}, 1);
    EXPECT_DOUBLE_EQ(phone.cardWidth, 100);
    EXPECT_DOUBLE_EQ(phone.textHeight, 54.875);
    EXPECT_DOUBLE_EQ(galleryCardMetrics(true, false, false, {400, 800}, 1).cardWidth, 220);
    EXPECT_DOUBLE_EQ(galleryCardMetrics(false, false, false, {400, 800}, 1).cardWidth, 150);
}

TEST(GallerySizes, TextHeightGridHeroAndInitials)
{
    EXPECT_DOUBLE_EQ(galleryTextHeight(true, 1), 54.875);
    EXPECT_DOUBLE_EQ(galleryTextHeight(false, 1), 58.625);
    // Text scale counts only between 1 and 1.5: 2 gives the height of 1.5, and 0.8 that of 1.
    EXPECT_DOUBLE_EQ(galleryTextHeight(false, 2), galleryTextHeight(false, 1.5));
    EXPECT_DOUBLE_EQ(galleryTextHeight(false, 0.8), galleryTextHeight(false, 1));

    const GalleryCardGrid grid{false, 200, 58.625};
    const GalleryCardGrid::Layout layout = grid.layout(1000);
    // Five columns leave four gaps of 4: (1000 - 16) / 5 = 196.8, and the stride adds one gap
    // back. The image is 14 narrower than its cell, and the same 14 returns in the cell height.
    EXPECT_EQ(layout.columns, 5);
    EXPECT_DOUBLE_EQ(layout.cellWidth, 196.8);
    EXPECT_DOUBLE_EQ(layout.cellHeight, (196.8 - 14) * 9 / 16 + 58.625 + 14);
    EXPECT_DOUBLE_EQ(layout.columnStride, 200.8);
    // A width of 0 must still give one column, since the cell width is divided by the column
    // count.
    EXPECT_EQ(GalleryCardGrid({true, 124, 50}).layout(0).columns, 1);
    EXPECT_DOUBLE_EQ(GalleryCardGrid({true, 124, 50}).layout(252).cellHeight, 1.5 * (124 - 14) + 50 + 14);

    EXPECT_DOUBLE_EQ(galleryCardGridMaxExtent(true, {500, 900}), 124);
    EXPECT_DOUBLE_EQ(galleryCardGridMaxExtent(false, {500, 900}), 190);
    EXPECT_DOUBLE_EQ(galleryCardGridMaxExtent(true, {1920, 1080}), 168);
    EXPECT_DOUBLE_EQ(galleryCardGridMaxExtent(false, {1280, 800}), 240);

    // 0.4 of the window height gives 320. The second case is held to 16:9 of the 800 width, 450,
    // and in the third both rules fall below the floor of 150 (80 and 112.5).
    EXPECT_DOUBLE_EQ(galleryHeroHeight({1280, 800}, 1000), 320);
    EXPECT_DOUBLE_EQ(galleryHeroHeight({1280, 2000}, 800), 450);
    EXPECT_DOUBLE_EQ(galleryHeroHeight({300, 200}, 200), 150);

    // The initial is the first letter or digit in upper case, or "?" when there is none. The last
    // title starts with a character of two UTF-16 units, so taking a single QChar would cut it in
    // half.
    const struct {
        const char* title;
        const char* initial;
    } initials[] = {{"...!", "?"},  {"", "?"},       {"24 horas", "2"},
                    {" ésta", "É"}, {"¡hola!", "H"}, {"𝐀lpha", "𝐀"}};
    for (const auto& i : initials)
        EXPECT_EQ(galleryInitial(QString::fromUtf8(i.title)), QString::fromUtf8(i.initial)) << i.title;
}

TEST(GallerySizes, RatingColoursAndPhoneTests)
{
    // The bands begin at exactly 5.5 and 7, both included in the higher band.
    EXPECT_EQ(galleryRatingColor(7), galleryRatingColor(9.9));
    EXPECT_EQ(galleryRatingColor(5.5), galleryRatingColor(6.99));
    EXPECT_NE(galleryRatingColor(5.5), galleryRatingColor(7));
    EXPECT_NE(galleryRatingColor(5.49), galleryRatingColor(5.5));
    EXPECT_EQ(galleryRatingColor(5.49), galleryRatingColor(0));
    EXPECT_EQ(galleryRatingText(7.26), "7.3");
    EXPECT_EQ(galleryRatingText(7), "7.0");

    EXPECT_TRUE(homeIsPhoneScreen({599, 1000}));
    // Only the width decides here: a height of 400 does not make a 600 wide window a phone.
    EXPECT_FALSE(homeIsPhoneScreen({600, 400}));
    EXPECT_TRUE(homePhoneGrid({599, 1000}, false));
    EXPECT_FALSE(homePhoneGrid({599, 1000}, true));
}

TEST(GallerySizes, NavigationLabelsShrinkToFitInHalfSteps)
{
    const QStringList five{"Live TV", "Movies", "Series", "Favorites", "History"};
    const auto widest = [](qreal width) {
        // The width is captured by value because the returned lambda outlives the outer call. It
        // ignores the font size, so a smaller result has to come from scaling a measured width.
        return [width](const QString& label, qreal) { return label == "Favorites" ? width : 10.0; };
    };
    // Five labels in 360 get 72 each, of which 66 is room for text. A width of 80 gives 12 * 66 /
    // 80 = 9.9, rounded down to the half step 9.5; a width of 200 would give 3.96 and stops at 8.
    const struct {
        const char* name;
        qreal width;
        qreal widest;
        std::optional<qreal> base;
        qreal size;
    } cases[] = {
        {"fits", 360, 60, 12, 12},
        {"shrinks", 360, 80, 12, 9.5},
        {"never below 8", 360, 200, 12, 8},
        {"width 0", 0, 500, 12, 12},
        {"no base size", 360, 66, std::nullopt, 12},
        {"exactly the room", 360, 66, 14, 14},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(navigationLabelFontSize(five, c.base, 1, c.width, widest(c.widest)), c.size)
            << c.name;
    // Without labels there is nothing to divide the width by, and the base size comes back.
    EXPECT_DOUBLE_EQ(navigationLabelFontSize({}, 12, 1, 360, widest(500)), 12);
    // The measure sees the scaled size, up to 1.3 times the base.
    qreal seen = 0;
    navigationLabelFontSize(five, 10, 2, 360, [&seen](const QString&, qreal size) {
        seen = size;
        return 1.0;
    });
    EXPECT_DOUBLE_EQ(seen, 13);
    // The font form measures real glyphs: a long word in a narrow bar shrinks.
    QFont font;
    font.setPixelSize(12);
    // Glyph widths differ between systems, so only the shrinking is checked, not an exact size.
    EXPECT_LT(navigationLabelFontSize({"Unbelievablylonglabel", "B", "C", "D", "E"}, font, 1, 200), 12);
}
