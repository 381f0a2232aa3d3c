#include "app/screens/home/gallery/gallery_grid_layout.h"

GalleryGridLayout galleryGridLayout(bool tv, qreal availableHeight, qreal windowWidth, qreal bottomInset,
                                    bool searching, bool hasInfoItem)
{
    GalleryGridLayout layout;
    layout.compact = !tv && availableHeight < GalleryGridLayout::compactHeight;
    layout.keyboardUp = !tv && bottomInset > 0 && availableHeight < GalleryGridLayout::keyboardHeight;
    layout.info = hasInfoItem && !layout.keyboardUp && windowWidth >= GalleryGridLayout::infoMinWidth;
    layout.titleRow = !(searching && (layout.compact || layout.keyboardUp));
    layout.closeButton = searching && !layout.titleRow;
    return layout;
}
