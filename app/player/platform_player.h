#pragma once

#include <functional>
#include <memory>

#include "app/player/mpv_playback_engine.h"
#include "app/player/native_playback_engine.h"
#include "app/player/player_controller.h"

// How the engines that createPlatformPlayer's factory makes are set up. The program keeps the
// defaults; tests and benchmarks run them without screen or sound.
struct PlatformEngineSettings {
    MpvEngineSettings mpv;
    NativeEngineSettings native;
};
void setPlatformEngineSettings(PlatformEngineSettings settings);

// The engine of a kind: the first kind of the enumeration is the platform's own player, any
// later one libmpv.
std::unique_ptr<PlaybackEngine> makePlatformEngine(EngineKind kind);
// Loads libmpv and starts the next engine's instance on a worker, so a play does not wait for it;
// with the window that will show the plays, readies it for its first picture too. `afterLoad`
// runs on this thread once the library is loaded (or has failed to load), after the window's
// readying has started: the place for more of the UI thread's preparation.
void preparePlatformEngine(QQuickWindow* window = nullptr, std::function<void()> afterLoad = {});

// The one place that makes a player controller: its engines from makePlatformEngine and the
// display kept awake while it plays (the program's players come through createWatchedPlayer,
// pip/pip_coordinator.h). Without preferences the controller keeps its own in memory.
std::unique_ptr<PlayerController> createPlatformPlayer(std::shared_ptr<AdGate> adGate = nullptr, bool lite = false,
                                                       PlayerPreferences* preferences = nullptr);
