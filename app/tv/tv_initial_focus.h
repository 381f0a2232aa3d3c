#pragma once

class QQuickItem;

// True when `item` lies inside (or is) a TvInitialFocus region.
bool tvInitialFocusCovers(const QQuickItem* item);
