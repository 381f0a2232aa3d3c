#pragma once

class QQuickItem;

// A delegate that a list or grid made, and the row the view shows it at.
struct TvViewRow {
    QQuickItem* view = nullptr;
    QQuickItem* delegate = nullptr;
    // -1 when the view no longer places the delegate at a row (it is being released).
    int index = -1;
};

// The innermost list or grid that made `item` or an item around it; a null view when none did.
TvViewRow tvViewRowOf(QQuickItem* item);
