#include "app/tv/tv_hold_to_favorite.h"

bool TvHoldToFavorite::isOkKey(int key)
{
    return key == Qt::Key_Select || key == Qt::Key_Enter || key == Qt::Key_Return;
}

bool TvHoldToFavorite::swallows(int key, QEvent::Type type)
{
    return s_swallowing && type == QEvent::KeyPress && isOkKey(key);
}
