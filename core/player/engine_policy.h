#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The two kinds of playback engine: the platform's own video player and libmpv.
enum class EngineKind { native, mpv };
// "native" or "mpv", as trace lines and failure details write them.
QString engineKindName(EngineKind kind);

// The stored engine choice ("player_engine"); read, never written.
enum class EnginePreference { automatic, mpv, system };
// "auto", "mpv" or "system".
QString enginePreferenceName(EnginePreference preference);
// The value whose name equals the text exactly (case included); auto for anything else.
EnginePreference parseEnginePreference(const std::optional<QString>& text);

// The operating-system family for engine policy; no rule depends on it here.
enum class PlatformFamily { windows, macos, desktopLinux, android, ios, other };

inline size_t qHash(EngineKind kind, size_t seed = 0)
{
    return ::qHash(int(kind), seed);
}

// The engine kinds this build can make, in the order they are tried: libmpv alone.
QList<EngineKind> engineCandidates();

// The kinds to try for a stream: the candidates, with those that already lost this stream moved
// behind the others, and the platform engine moved behind too for a live stream whose host
// goes to libmpv first. Kinds outside the candidates are never tried.
QList<EngineKind> engineOrder(const QList<EngineKind>& candidates, const QSet<EngineKind>& lostKinds,
                              bool liveOnMpvFirstHost);
