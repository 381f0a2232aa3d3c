/*
 * Derives a grid page's visible parts and the television grid's cell sizes from plain
 * measurements, with no state. The flags build on each other: compact and keyboardUp come first,
 * then the parts that depend on them.
 */
#include "app/screens/home/gallery/gallery_grid_layout.h"

#include <algorithm>
#include <cmath>

GalleryGridLayout galleryGridLayout(bool tv, qreal availableHeight, qreal windowWidth, qreal bottomInset,
                                    bool searching, bool hasInfoItem)
{
    GalleryGridLayout layout;
    layout.compact = !tv && availableHeight < GalleryGridLayout::compactHeight;
    layout.keyboardUp = !tv && bottomInset > 0 && availableHeight < GalleryGridLayout::keyboardHeight;
    layout.info = hasInfoItem && !layout.keyboardUp && windowWidth >= GalleryGridLayout::infoMinWidth;
    // On a television both tight-space flags are false, so the title row stays even while
    // searching.
    layout.titleRow = !(searching && (layout.compact || layout.keyboardUp));
    layout.closeButton = searching && !layout.titleRow;
    return layout;
}

GalleryTvGrid galleryTvGrid(qreal width)
{
    constexpr qreal spacing = GalleryGridLayout::tvCellSpacing;
    GalleryTvGrid grid;
    const qreal usable = std::max<qreal>(0, width);
    // Each column but the last carries a gap, hence the spacing added on both sides. Width 856
    // gives 860 / 172 = 5 columns, cells of 168 and a cellWidth of 171.2; any wider gives 6.
    grid.columns = std::max(1, int(std::ceil((usable + spacing) / (GalleryGridLayout::tvCellMaxWidth + spacing))));
    const qreal cell = (usable - (grid.columns - 1) * spacing) / grid.columns;
    grid.cellWidth = usable / grid.columns;
    grid.cellHeight = cell / GalleryGridLayout::tvCellAspect + spacing;
    grid.cardWidth = cell - GalleryGridLayout::tvCardInset;
    grid.cardHeight = cell / GalleryGridLayout::tvCellAspect - GalleryGridLayout::tvCardInset;
    return grid;
}
