/*
 * Passes calls from QML on to the gallery's plain C++ rules and turns their answers into types QML
 * can read. Widths and heights arrive as separate numbers and are joined into a size, while result
 * structs leave as maps with named fields. No call keeps any state, so a QML binding has to pass
 * in everything the answer depends on, such as the window size and the text scale.
 */
#include "app/screens/home/gallery/gallery_sizes.h"

#include "app/screens/home/gallery/gallery_grid_layout.h"
#include "app/screens/home/gallery/gallery_shelf_rules.h"
#include "app/screens/home/gallery/gallery_tile_size.h"
#include "app/screens/home/gallery/navigation_label_fit.h"

bool GallerySizes::isPhone(qreal width, qreal height, bool mobile) const
{
    return galleryIsPhone({width, height}, mobile);
}

bool GallerySizes::phoneGrid(qreal width, qreal height, bool tv) const
{
    return homePhoneGrid({width, height}, tv);
}

QVariantMap GallerySizes::cardMetrics(bool large, bool mobile, bool poster, qreal width, qreal height,
                                      qreal textScale) const
{
    const GalleryCardMetrics metrics = galleryCardMetrics(large, mobile, poster, {width, height}, textScale);
    // QML looks these keys up by name at run time, so renaming one here breaks its readers without
    // a compile error. The same holds for the other maps below.
    return {{QStringLiteral("cardWidth"), metrics.cardWidth},
            {QStringLiteral("imageHeight"), metrics.imageHeight},
            {QStringLiteral("textHeight"), metrics.textHeight}};
}

qreal GallerySizes::textHeight(bool phone, qreal textScale) const
{
    return galleryTextHeight(phone, textScale);
}

qreal GallerySizes::gridMaxExtent(bool poster, qreal width, qreal height) const
{
    return galleryCardGridMaxExtent(poster, {width, height});
}

qreal GallerySizes::heroHeight(qreal width, qreal height, qreal availableWidth) const
{
    return galleryHeroHeight({width, height}, availableWidth);
}

QString GallerySizes::initial(const QString& title) const
{
    return galleryInitial(title);
}

QVariantMap GallerySizes::gridLayout(bool poster, qreal maxExtent, qreal textHeight, qreal extent) const
{
    // The grid is made afresh for each call from the caller's numbers; `extent` is the width to be
    // shared among the columns, while `maxExtent` limits a single cell.
    const GalleryCardGrid::Layout layout = GalleryCardGrid{poster, maxExtent, textHeight}.layout(extent);
    return {{QStringLiteral("columns"), layout.columns},
            {QStringLiteral("cellWidth"), layout.cellWidth},
            {QStringLiteral("cellHeight"), layout.cellHeight},
            {QStringLiteral("rowStride"), layout.rowStride},
            {QStringLiteral("columnStride"), layout.columnStride}};
}

QVariantMap GallerySizes::tvGridLayout(qreal width) const
{
    const GalleryTvGrid grid = galleryTvGrid(width);
    return {{QStringLiteral("columns"), grid.columns},
            {QStringLiteral("cellWidth"), grid.cellWidth},
            {QStringLiteral("cellHeight"), grid.cellHeight},
            {QStringLiteral("cardWidth"), grid.cardWidth},
            {QStringLiteral("cardHeight"), grid.cardHeight}};
}

qreal GallerySizes::navigationLabelFontSize(const QStringList& labels, const QFont& base, qreal textScale,
                                            qreal width) const
{
    // The leading `::` picks the free function; without it the name would find this method and
    // call itself without end.
    return ::navigationLabelFontSize(labels, base, textScale, width);
}

QVariantMap GallerySizes::shelfArrows(bool laidOut, qreal offset, qreal maxExtent) const
{
    // The offset arrives as a plain number, so `laidOut` says whether it means anything: when
    // false the offset is ignored and the rule gets none, which hides both arrows.
    const GalleryShelfArrows arrows =
        galleryShelfArrows(laidOut ? std::optional<qreal>(offset) : std::nullopt, maxExtent);
    return {{QStringLiteral("back"), arrows.back}, {QStringLiteral("forward"), arrows.forward}};
}

qreal GallerySizes::shelfPageTarget(qreal offset, int direction, qreal viewport, qreal maxExtent) const
{
    return galleryShelfPageTarget(offset, direction, viewport, maxExtent);
}

QVariantMap GallerySizes::chipFades(bool laidOut, qreal offset, qreal maxExtent) const
{
    // Before the first lay-out the rule gets no offset here either, but it answers differently
    // from the arrows: the end edge already fades.
    const GalleryChipFades fades =
        galleryChipFades(laidOut ? std::optional<qreal>(offset) : std::nullopt, maxExtent);
    return {{QStringLiteral("start"), fades.start}, {QStringLiteral("end"), fades.end}};
}

bool GallerySizes::showsGroupsChip(int entries) const
{
    return galleryShowsGroupsChip(entries);
}

QVariantList GallerySizes::groupMatches(const QVariantList& entries, const QString& query) const
{
    QList<GalleryChipEntry> chips;
    chips.reserve(entries.size());
    // Each entry is read leniently: one that is not a map, or lacks a field, still becomes a chip,
    // with an empty label or a view of -1. Such a chip shows for a blank query, but an empty label
    // matches no other.
    for (const QVariant& entry : entries) {
        const QVariantMap fields = entry.toMap();
        chips.append({fields.value(QStringLiteral("label")).toString(),
                      fields.value(QStringLiteral("view"), -1).toInt()});
    }
    QVariantList shown;
    // Matches go back as new maps holding just `label` and `view`, so other fields of an entry are
    // lost. The view comes through unchanged and still names the right one after filtering.
    for (const GalleryChipEntry& chip : galleryGroupMatches(chips, query))
        shown.append(QVariantMap{{QStringLiteral("label"), chip.label}, {QStringLiteral("view"), chip.view}});
    return shown;
}
