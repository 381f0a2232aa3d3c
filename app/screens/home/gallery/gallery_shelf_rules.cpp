/*
 * Works out from plain scroll numbers which edges of a horizontal list show arrows or fades and
 * where a page step lands, and filters the chips by label.
 */
#include "app/screens/home/gallery/gallery_shelf_rules.h"

#include "core/models/text_rules.h"

#include <algorithm>

GalleryShelfArrows galleryShelfArrows(std::optional<qreal> offset, qreal maxExtent)
{
    if (!offset || maxExtent <= 0) return {};
    return {*offset > 1, *offset < maxExtent - 1};
}

qreal galleryShelfPageTarget(qreal offset, int direction, qreal viewport, qreal maxExtent)
{
    // A direction of 0 counts as forward. From 100 with a viewport of 1000, one page forward aims
    // at 950.
    const qreal target = offset + (direction < 0 ? -1 : 1) * 0.85 * viewport;
    // The inner maximum keeps the upper bound from falling below 0, which `std::clamp` does not
    // allow.
    return std::clamp(target, qreal(0), std::max(qreal(0), maxExtent));
}

GalleryChipFades galleryChipFades(std::optional<qreal> offset, qreal maxExtent)
{
    if (!offset) return {false, true};
    return {*offset > 1, *offset < maxExtent - 1};
}

bool galleryShowsGroupsChip(qsizetype entries)
{
    return entries > 6;
}

QList<GalleryChipEntry> galleryGroupMatches(const QList<GalleryChipEntry>& entries, QStringView query)
{
    const QString wanted = lowerCased(query.trimmed());
    if (wanted.isEmpty()) return entries;
    QList<GalleryChipEntry> shown;
    for (const GalleryChipEntry& entry : entries)
        if (lowerCased(entry.label).contains(wanted)) shown.append(entry);
    return shown;
}
