#pragma once

#include <QList>
#include <QRectF>

#include <optional>

class QQuickItem;

enum class TvDirection { left, right, up, down };

// The arrow key's direction, or none for any other key.
std::optional<TvDirection> tvDirectionOfKey(int key);

// The arrow rule of remote-control mode over rectangles in one coordinate space: among
// `candidates` lying beyond `from` in `direction`, the nearest by the gap along the arrow plus
// the weighted sideways offset of their centres. The candidate's index, or none.
std::optional<qsizetype> tvNearestInDirection(const QRectF& from, TvDirection direction,
                                              const QList<QRectF>& candidates);

// The items of `domain` that an arrow may give the focus to: visible, enabled, in the tab
// order, in tree order.
QList<QQuickItem*> tvFocusCandidates(QQuickItem* domain);

// Where the arrow leads from `focused` inside `domain`, or null.
QQuickItem* tvDirectionalTarget(QQuickItem* focused, QQuickItem* domain, TvDirection direction);

// Scrolls every Flickable around `item` so the item is inside its viewport.
void tvScrollIntoView(QQuickItem* item);

// Makes every list or grid around `item` take the delegate holding it as its current one, so
// that the view's own arrows go on from the focused delegate.
void tvFollowFocusInViews(QQuickItem* item);
