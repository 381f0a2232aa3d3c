#pragma once

#include <QEvent>

// Hold-OK-to-favorite on remote controls. While a hold has just fired and OK is still down, the
// presses of that OK must reach nothing else (a dialog opened by the favourite action would
// otherwise press its first button).
class TvHoldToFavorite {
public:
    static bool isOkKey(int key);
    // True while swallowing and `key` is a press (or repeat) of OK.
    static bool swallows(int key, QEvent::Type type = QEvent::KeyPress);
    static bool isSwallowing() { return s_swallowing; }
    // A hold has fired: swallow until the next release of OK, or for 10 s when none comes (the
    // release went to another window).
    static void swallowUntilUp();
    static void setSwallowing(bool swallowing) { s_swallowing = swallowing; }

private:
    static inline bool s_swallowing = false;
};
