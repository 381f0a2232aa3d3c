#pragma once

#include <QString>
#include <QStringList>

#include "tests/support/remote_walk.h"

class QQuickWindow;

// Why a person would see no focus ring on the window's focused element in the next frame, or an
// empty text when they would: the ring item (a "tv-focus-ring") is shown, lies on screen and surrounds the
// focused element, and no list, page or window edge clips the element away.
QString focusRingProblem(QQuickWindow* window);

// The same check on every element a walk reached that is still shown (text fields, which show
// their caret instead, left out), each focused in turn with the page scrolled to it as the
// remote would; one line per element without a ring.
QStringList focusRingProblems(QQuickWindow* window, const RemoteWalk& walk);
