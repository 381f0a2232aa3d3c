#pragma once

#include <QCoro/QCoroTask>

#include "app/screens/home/selection_routine.h"

// The home screen's fullscreen player route: the request's callbacks become the player view's
// functions, and the page opens on the application's root navigator (PlayerRoute). Completes
// once the page is gone, always with false (nothing parks the player).
QCoro::Task<bool> openHomeFullscreenRoute(PlayerFullscreenRequest request);
