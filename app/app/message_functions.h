#pragma once

#include <QString>

#include <optional>

#include "app/loading/playlist_load_exception.h"
#include "core/sources/source_error.h"

// Failure reasons turned into texts of the current interface language.

QString loadErrorMessage(const PlaylistLoadException& exception);
QString loadErrorMessage(PlaylistLoadFailure failure);
QString urlErrorMessage(SourceError error);
// An engine's error text (none counts as empty) read for what went wrong: not found, then time
// out, then refused, then network; anything else is the generic message.
QString friendlyPlaybackMessage(const std::optional<QString>& engineText);
