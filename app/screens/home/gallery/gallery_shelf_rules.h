#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// What the gallery's horizontal lists (shelves and the chip row) show at their edges, and where
// paging takes them. Offsets run from the list's start (0) to its maximum extent, whatever the
// text direction; none means the list has not been laid out yet.

struct GalleryShelfArrows {
    bool back = false;    // towards the start ("shelf-left-")
    bool forward = false; // towards the end ("shelf-right-")

    bool operator==(const GalleryShelfArrows&) const = default;
};

// Only while the list can scroll: back while the offset is above 1, forward while it is below
// the maximum extent − 1; nothing before the first lay-out.
GalleryShelfArrows galleryShelfArrows(std::optional<qreal> offset, qreal maxExtent);

// One page back (−1) or forward (+1): 0.85 of the viewport, kept within 0 … maximum extent.
qreal galleryShelfPageTarget(qreal offset, int direction, qreal viewport, qreal maxExtent);

struct GalleryChipFades {
    bool start = false; // the start edge fades out
    bool end = false;   // the end edge fades out

    bool operator==(const GalleryChipFades&) const = default;
};

// The start fades while scrolled more than 1 from it; the end while not at the end, and before
// the first lay-out.
GalleryChipFades galleryChipFades(std::optional<qreal> offset, qreal maxExtent);

// A chip of the front page: a category's label and its view's index in the tab.
struct GalleryChipEntry {
    QString label;
    int view = -1;

    bool operator==(const GalleryChipEntry&) const = default;
};

// The "Groups" chip shows from 7 entries.
bool galleryShowsGroupsChip(qsizetype entries);

// The entries whose lower-cased label holds the trimmed, lower-cased query, in order; all of
// them for a blank query.
QList<GalleryChipEntry> galleryGroupMatches(const QList<GalleryChipEntry>& entries, QStringView query);
