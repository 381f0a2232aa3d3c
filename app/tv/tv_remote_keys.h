#pragma once

#include <QtGlobal>

class QKeyEvent;

// The key a remote's press stands for when Qt gives it no key of its own: a Linux remote
// receiver's Info and Context-menu keysyms arrive as Qt::Key_unknown and are read as
// Qt::Key_Info and Qt::Key_Menu. 0 for every other press (Qt's key then stands as it is).
int tvRemoteKeyForNative(int key, quint32 nativeVirtualKey);
int tvRemoteKeyFor(const QKeyEvent& event);
