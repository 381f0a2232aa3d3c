#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "app/player/player_phase.h"
#include "core/player/playback_values.h"

class AppLocalizations;
class PlayerController;

// What the player surface reads of the controller and its host.
struct PlayerSurfaceInputs {
    PlayerPhase phase = PlayerPhase::idle;
    bool detached = false;
    std::optional<QString> itemName; // the host's entry, when it has one
    std::optional<QString> note;
    int retries = 0;
    PlaybackFailure failure = PlaybackFailure::none;
    std::optional<QString> failureDetail;
    std::optional<QString> errorMessage;
    std::optional<ServerAnswer> serverAnswer; // what the server did when nothing else tells
    bool loop = false;
    bool live = false;
    bool seeking = false;

    static PlayerSurfaceInputs of(const PlayerController& player);
};

// The title and detail of a failed playback; the error message and the unavailable card share them.
struct PlaybackErrorTexts {
    QString title;
    QString detail;
    bool operator==(const PlaybackErrorTexts&) const = default;
};
PlaybackErrorTexts playbackErrorTexts(const AppLocalizations& l10n, const PlayerSurfaceInputs& player);

// The one layer the surface shows over the video.
enum class PlayerSurfaceLayer { video, detached, idle, opening, reconnecting, unavailable, error };
QString playerSurfaceLayerName(PlayerSurfaceLayer layer);

// The message (or card) of that layer.
struct PlayerSurfaceContent {
    PlayerSurfaceLayer layer = PlayerSurfaceLayer::video;
    QString key;  // element key of the message or card
    QString icon; // "play", "error", "open-in-new" or none
    QString title;
    QString detail;
    std::optional<QString> technical; // shown on a tap
    bool busy = false;
    bool retry = false;
    bool seekLoader = false; // a supervised seek while the picture plays
    bool showsVideo = false;
};
PlayerSurfaceContent playerSurfaceContent(const AppLocalizations& l10n, const PlayerSurfaceInputs& player);

// The ways out that the unavailable card can offer. A lookup counts only for a live entry and
// when there is something to play it with.
struct UnavailableCardOffer {
    bool hasEntry = false;
    bool live = false;
    bool canPlay = false;
    bool alternative = false; // the alternative lookup found another source
    bool next = false;        // the next-channel lookup found one
};
struct UnavailableCardButton {
    QString key;
    QString label;
    bool filled = false;
    bool operator==(const UnavailableCardButton&) const = default;
};
// Alternative, next, back, in this order; only the first is filled, and it takes the focus.
QList<UnavailableCardButton> unavailableCardButtons(const AppLocalizations& l10n,
                                                    const UnavailableCardOffer& offer);
