#pragma once

#include <QString>

#include <optional>

#include "app/loading/playlist_load_exception.h"
#include "core/sources/source_error.h"

// Failure reasons turned into texts of the current interface language.

QString loadErrorMessage(const PlaylistLoadException& exception);
QString loadErrorMessage(PlaylistLoadFailure failure);
QString urlErrorMessage(SourceError error);
// An engine's error text (none counts as empty) read for what went wrong: not found, then
// refused by the provider (401, 403), then the provider's server failing (5xx), then no data (a
// time-out, a silent provider), then a connection refused, reset or cut by the provider's
// server, then the user's network (a name that does not resolve, an unreachable network);
// anything else is the generic message. `live` picks the channel or the content wording.
QString friendlyPlaybackMessage(const std::optional<QString>& engineText, bool live = false);
