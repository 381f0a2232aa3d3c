#pragma once

#include <QString>

#include "core/player/playback_values.h"

// The class of a failure text, for the error the player shows. Links are ignored entirely, and
// a number only counts as an HTTP status when it stands alone and is not a time or a size.
// A start time-out (flagged by the engine, or worded so) is the provider's.
PlaybackFailure classifyPlaybackFailure(const QString& text, bool startTimeout = false);
