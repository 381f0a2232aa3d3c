#pragma once

class QQuickItem;

// Scrolls every Flickable (list, grid, shelf, scrolling dialog body) that holds `item` so that
// the item shows whole, `margin` pixels from the viewport's edges where there is room, the
// innermost first. Flickables that the user cannot scroll or that keep their own position (a
// strictly enforced highlight range) are left alone. True when something moved.
bool revealInScrollers(QQuickItem* item, double margin = 8);
