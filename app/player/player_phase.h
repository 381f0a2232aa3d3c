#pragma once

#include <QObject>
#include <QString>

namespace PlayerPhases {
Q_NAMESPACE
// Nothing to play; first opening of an entry; the engine plays (or is paused); it waits for
// data; a lost stream is being reopened (the wait included); playback ended with a failure.
enum class PlayerPhase { idle, opening, playing, buffering, reconnecting, error };
Q_ENUM_NS(PlayerPhase)
} // namespace PlayerPhases
using PlayerPhases::PlayerPhase;

// The value's name alone ("opening").
QString playerPhaseName(PlayerPhase phase);
// "PlayerPhase." followed by the name.
QString toString(PlayerPhase phase);
