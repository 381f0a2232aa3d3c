/*
 * Maps the two phase enums to fixed text, one switch each, with an empty string for a value
 * outside the enumerators.
 */
#include "playlist_phase.h"

QString playlistPhaseName(PlaylistPhase phase)
{
    switch (phase) {
    case PlaylistPhase::idle:
        return QStringLiteral("idle");
    case PlaylistPhase::loading:
        return QStringLiteral("loading");
    case PlaylistPhase::loaded:
        return QStringLiteral("loaded");
    case PlaylistPhase::error:
        return QStringLiteral("error");
    }
    // The switch has no default label, so compilers can warn when a new phase lacks a case.
    return {};
}

QString epgPhaseName(EpgPhase phase)
{
    switch (phase) {
    case EpgPhase::idle:
        return QStringLiteral("idle");
    case EpgPhase::loading:
        return QStringLiteral("loading");
    case EpgPhase::ready:
        return QStringLiteral("ready");
    case EpgPhase::unavailable:
        return QStringLiteral("unavailable");
    case EpgPhase::error:
        return QStringLiteral("error");
    }
    return {};
}
