#pragma once

class QQuickItem;
class QQuickWindow;

// The item of the topmost open popup of the window (dialogs and menus, not tooltips), or null;
// with `modalOnly`, of the topmost modal one.
QQuickItem* topPopupItem(QQuickWindow* window, bool modalOnly);
