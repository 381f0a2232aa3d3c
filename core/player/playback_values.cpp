/*
 * Gives the playback value types their hashes, track lookup by id and names as text. The hashes
 * cover the same fields as the defaulted equality operators, so equal values hash alike.
 */
#include "playback_values.h"

namespace {

template <typename T> std::optional<T> firstWithId(const QList<T>& list, const QString& id)
{
    // With duplicate ids the first in list order wins. The result is a copy, so it does not depend
    // on the list staying alive.
    for (const T& item : list)
        if (item.id == id) return item;
    return std::nullopt;
}

size_t hashOptional(const std::optional<QString>& value, size_t seed)
{
    return value ? qHash(*value, seed) : qHash(-1, seed);
}

} // namespace

size_t qHash(const PlaybackState& state, size_t seed)
{
    // has_value goes in beside the count, so an unknown buffer and one of -1 ms do not feed the
    // same values.
    return qHashMulti(seed, state.playing, qint64(state.position.count()),
                      state.bufferedAhead ? qint64(state.bufferedAhead->count()) : qint64(-1),
                      state.bufferedAhead.has_value(), qint64(state.duration.count()));
}

size_t qHash(const MediaTrack& track, size_t seed)
{
    return qHashMulti(seed, track.id, track.label, hashOptional(track.language, 0));
}

size_t qHash(const MediaTracks& tracks, size_t seed)
{
    return qHashMulti(seed, qHashRange(tracks.audio.begin(), tracks.audio.end()),
                      qHashRange(tracks.subtitles.begin(), tracks.subtitles.end()),
                      hashOptional(tracks.selectedAudio, 0), hashOptional(tracks.selectedSubtitle, 0),
                      tracks.subtitlesSupported);
}

std::optional<MediaTrack> MediaTracks::audioById(const QString& id) const
{
    return firstWithId(audio, id);
}

std::optional<MediaTrack> MediaTracks::subtitleById(const QString& id) const
{
    return firstWithId(subtitles, id);
}

QString toString(EngineStatus status)
{
    // Indexed by the enum's value: the names must keep the declaration order, and a new status
    // without a name here would read past the array.
    static const char* const names[] = {"opening", "playing", "buffering", "failed", "ended"};
    return QStringLiteral("EngineStatus.") + QLatin1String(names[int(status)]);
}

QString toString(PlaybackFailure failure)
{
    static const char* const names[] = {"none", "format", "network", "unavailable"};
    return QStringLiteral("PlaybackFailure.") + QLatin1String(names[int(failure)]);
}
