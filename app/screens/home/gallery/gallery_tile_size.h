#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// The gallery's size rules: cards, shelves, grids and the featured carousel as plain functions
// of the window size (logical pixels), the text scale and a few flags. Every card of a shelf or
// grid has the same size, so nothing is measured.

struct GalleryTileSize {
    qreal width = 0;
    qreal height = 0;

    bool operator==(const GalleryTileSize&) const = default;
    QString toString() const;
};
size_t qHash(const GalleryTileSize& size, size_t seed = 0) noexcept;

struct GalleryCardMetrics {
    qreal cardWidth = 0;
    qreal imageHeight = 0;
    qreal textHeight = 0;

    bool operator==(const GalleryCardMetrics&) const = default;
};

// Narrower than 600, or with `mobile` a shorter side below 600.
bool galleryIsPhone(QSizeF window, bool mobile = false);
GalleryTileSize galleryTileSize(bool large, QSizeF window, bool tv, bool mobile = false);
GalleryCardMetrics galleryCardMetrics(bool large, bool mobile, bool poster, QSizeF window, qreal textScale);
// Two title lines and a subtitle line at line height 1.25, plus 8; the scale counts from 1 to 1.5.
qreal galleryTextHeight(bool phone, qreal textScale);
qreal galleryCardGridMaxExtent(bool poster, QSizeF window);
qreal galleryHeroHeight(QSizeF window, qreal availableWidth);
// The first letter or digit of the title, upper-cased; "?" when there is none.
QString galleryInitial(QStringView title);

// The rating badge's colour: green from 7, amber from 5.5, red below.
QColor galleryRatingColor(qreal rating);
// A rating with one decimal ("7.3").
QString galleryRatingText(qreal rating);

// The lay-out of a lazily built grid of cards: columns as wide as fit under the maximum extent,
// 4 apart; a cell holds a card 14 smaller than itself.
struct GalleryCardGrid {
    static constexpr qreal spacing = 4;

    bool poster = false;
    qreal maxExtent = 0;
    qreal textHeight = 0;

    struct Layout {
        int columns = 1;
        qreal cellWidth = 0;
        qreal cellHeight = 0;
        qreal rowStride = 0;
        qreal columnStride = 0;
    };
    Layout layout(qreal crossAxisExtent) const;

    bool operator==(const GalleryCardGrid&) const = default;
};

// The home screen's phone tests: a window narrower than 600; grids use the phone lay-out only
// outside TV mode.
bool homeIsPhoneScreen(QSizeF window);
bool homePhoneGrid(QSizeF window, bool tv);
