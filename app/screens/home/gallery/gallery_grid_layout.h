#pragma once

#include <QtGlobal>

// Which parts of a category grid page show, from its available height, the window's width, the
// on-screen keyboard's bottom inset (0 on a desktop) and whether it searches.
struct GalleryGridLayout {
    static constexpr qreal compactHeight = 240; // below it the page scrolls as one column
    static constexpr qreal keyboardHeight = 560;
    static constexpr qreal infoMinWidth = 600;
    static constexpr qreal infoHeight = 250;
    static constexpr qreal tvCellMaxWidth = 168;
    static constexpr qreal tvCellAspect = 0.64; // width to height
    static constexpr qreal tvCellSpacing = 4;
    static constexpr qreal tvCardInset = 14; // the card's focus frame inside its cell

    bool compact = false;
    bool keyboardUp = false;
    bool info = false;
    bool titleRow = true;
    // The search field's own close button: exactly while the title row (and its toggle) is gone.
    bool closeButton = false;

    bool operator==(const GalleryGridLayout&) const = default;
};

GalleryGridLayout galleryGridLayout(bool tv, qreal availableHeight, qreal windowWidth, qreal bottomInset,
                                    bool searching, bool hasInfoItem);

// The television grid's cells over a width: as many columns as needed for cells of at most
// `tvCellMaxWidth`, `tvCellSpacing` apart, each `tvCellAspect` wide to high; the card takes its
// cell less `tvCardInset`.
struct GalleryTvGrid {
    int columns = 1;
    qreal cellWidth = 0; // the view's cell: the card's cell and its share of the spacing
    qreal cellHeight = 0;
    qreal cardWidth = 0;
    qreal cardHeight = 0;

    bool operator==(const GalleryTvGrid&) const = default;
};

GalleryTvGrid galleryTvGrid(qreal width);
