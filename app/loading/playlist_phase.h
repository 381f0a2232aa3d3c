#pragma once

#include <QString>

// Where the selected playlist stands.
enum class PlaylistPhase { idle, loading, loaded, error };

// Where the guide of the selected playlist stands.
enum class EpgPhase { idle, loading, ready, unavailable, error };

// "idle", "loading", "loaded", "error".
QString playlistPhaseName(PlaylistPhase phase);
// "idle", "loading", "ready", "unavailable", "error".
QString epgPhaseName(EpgPhase phase);
