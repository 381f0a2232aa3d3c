/*
 * Turns a phase into text through one switch, which the prefixed form reuses.
 */
#include "player_phase.h"

QString playerPhaseName(PlayerPhase phase)
{
    switch (phase) {
    case PlayerPhase::idle:
        return QStringLiteral("idle");
    case PlayerPhase::opening:
        return QStringLiteral("opening");
    case PlayerPhase::playing:
        return QStringLiteral("playing");
    case PlayerPhase::buffering:
        return QStringLiteral("buffering");
    case PlayerPhase::reconnecting:
        return QStringLiteral("reconnecting");
    case PlayerPhase::error:
        return QStringLiteral("error");
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn about
    // an unhandled phase.
    return {};
}

QString toString(PlayerPhase phase)
{
    return QStringLiteral("PlayerPhase.") + playerPhaseName(phase);
}
