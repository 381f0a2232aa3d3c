#include "app/tv/tv_remote_keys.h"

#include <QKeyEvent>

namespace {

// xkbcommon's XKB_KEY_XF86Info and XKB_KEY_XF86ContextMenu (the evdev KEY_INFO and
// KEY_CONTEXT_MENU); Qt 6.4 maps neither.
constexpr quint32 tvKeysymInfo = 0x10081166;
constexpr quint32 tvKeysymContextMenu = 0x100811b6;

} // namespace

int tvRemoteKeyForNative(int key, quint32 nativeVirtualKey)
{
    if (key != 0 && key != Qt::Key_unknown) return 0;
    switch (nativeVirtualKey) {
    case tvKeysymInfo:
        return Qt::Key_Info;
    case tvKeysymContextMenu:
        return Qt::Key_Menu;
    default:
        return 0;
    }
}

int tvRemoteKeyFor(const QKeyEvent& event)
{
    return tvRemoteKeyForNative(event.key(), event.nativeVirtualKey());
}
