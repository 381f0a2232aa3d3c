#pragma once

#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <optional>

#include "core/player/buffer_plan.h"

// What the player controller hands an engine for one opening attempt; never changed after.
struct StreamRequest {
    QString url;
    bool liveEdge = false;                      // start a live stream at its newest segment
    std::chrono::milliseconds startAt{0};       // zero: from the beginning
    BufferPlan plan;
    QMap<QString, QString> headers;             // the entry's HTTP request headers
};

// One immutable snapshot of an engine's progress. Copy it and change a field to derive another.
struct PlaybackState {
    bool playing = false;
    std::chrono::milliseconds position{0};
    std::optional<std::chrono::milliseconds> bufferedAhead; // none: the engine does not say
    std::chrono::milliseconds duration{0};                  // zero until the engine knows it

    // A stream without a real length.
    bool isLive() const { return duration < std::chrono::seconds(2); }

    static PlaybackState empty() { return {}; }
    bool operator==(const PlaybackState&) const = default;
};
size_t qHash(const PlaybackState& state, size_t seed = 0);

// One audio or subtitle track as menus and notices show it.
struct MediaTrack {
    QString id;                       // the only value handed back to the engine
    QString label;
    std::optional<QString> language;  // normalised code, none when unusable

    bool operator==(const MediaTrack&) const = default;
};
size_t qHash(const MediaTrack& track, size_t seed = 0);

// The track lists of the playing stream.
struct MediaTracks {
    QList<MediaTrack> audio;
    QList<MediaTrack> subtitles;
    std::optional<QString> selectedAudio;
    std::optional<QString> selectedSubtitle; // none: subtitles off
    bool subtitlesSupported = true;

    std::optional<MediaTrack> audioById(const QString& id) const;
    std::optional<MediaTrack> subtitleById(const QString& id) const;
    bool isEmpty() const { return audio.isEmpty() && subtitles.isEmpty(); }

    // Nothing listed, nothing selected, subtitles supported: what is published while nothing plays.
    static MediaTracks empty() { return {}; }
    bool operator==(const MediaTracks&) const = default;
};
size_t qHash(const MediaTracks& tracks, size_t seed = 0);

enum class EngineStatus { opening, playing, buffering, failed, ended };
// "EngineStatus." followed by the value's name.
QString toString(EngineStatus status);

// The class of a failure the player shows: none leaves the message as it is; format is a stream
// that cannot be decoded; network is the user's own connection; unavailable is the provider
// not delivering (rejected, missing, timed out).
enum class PlaybackFailure { none, format, network, unavailable };
QString toString(PlaybackFailure failure);

// What a stream's server did with a request: answered it (any status), cut the connection
// (closed or reset it without an answer), took it and stayed silent, or could not be reached.
enum class ServerAnswer { answered, cut, silent, unreached };
