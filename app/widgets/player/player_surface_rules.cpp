/*
 * Turns a snapshot of the player's state into what the surface shows over the video: one layer
 * with its texts, icon and flags, and separately the buttons of the unavailable card.
 * PlayerSurfaceInputs::of copies the controller's values, playerSurfaceContent picks the layer
 * from them, and playbackErrorTexts supplies title and detail for the error phase. Nothing is kept
 * between calls, so a change in the player shows up only when a new snapshot is passed in.
 * Detachment outranks the phase, and a stated failure outranks the server's answer.
 */
#include "app/widgets/player/player_surface_rules.h"

#include "app/l10n/message_functions.h"
#include "app/l10n/app_localizations.h"
#include "app/player/player_controller.h"

namespace {

// Empty texts count as none: the controller keeps some as empty strings.
std::optional<QString> playerSurfaceText(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

// Leaves detached and itemName at their defaults, false and none, because they are not the
// controller's to give; the host sets them on the result before it asks for the content.
PlayerSurfaceInputs PlayerSurfaceInputs::of(const PlayerController& player)
{
    PlayerSurfaceInputs inputs;
    inputs.phase = player.phase();
    inputs.note = player.note();
    inputs.retries = player.retries();
    inputs.failure = player.failure();
    inputs.failureDetail = player.failureDetail();
    inputs.errorMessage = player.errorMessage();
    inputs.serverAnswer = player.serverAnswer();
    inputs.loop = player.loop();
    inputs.live = player.isLive();
    inputs.seeking = player.seeking();
    return inputs;
}

PlaybackErrorTexts playbackErrorTexts(const AppLocalizations& l10n, const PlayerSurfaceInputs& player)
{
    // A stated failure settles the texts by itself, even when a server answer or an error message
    // is also present. Only none goes on to the checks below.
    switch (player.failure) {
    case PlaybackFailure::format:
        return {l10n.errorPlaybackIncompatibleTitle(), l10n.errorPlaybackIncompatibleBody()};
    case PlaybackFailure::network:
        return {l10n.errorPlaybackNotStartedTitle(), l10n.errorPlaybackNetwork()};
    case PlaybackFailure::unavailable:
        return {player.live ? l10n.errorChannelUnavailable() : l10n.errorContentUnavailable(), QString()};
    case PlaybackFailure::none:
        break;
    }
    // An empty serverAnswer equals neither value, so without an answer both checks fail and the
    // error message decides. A loop give-up skips them too, to keep its own message.
    if (!player.loop && player.serverAnswer == ServerAnswer::cut)
        return {l10n.playerFailed(), l10n.errorPlaybackConnectionCut()};
    if (!player.loop && player.serverAnswer == ServerAnswer::silent)
        return {l10n.playerFailed(), l10n.errorPlaybackNoAnswer()};
    // A loop give-up's message is already the user's text.
    const QString detail = player.loop ? player.errorMessage.value_or(QString())
                                       : friendlyPlaybackMessage(player.errorMessage, player.live);
    return {l10n.playerFailed(), detail};
}

QString playerSurfaceLayerName(PlayerSurfaceLayer layer)
{
    switch (layer) {
    case PlayerSurfaceLayer::video:
        return QStringLiteral("video");
    case PlayerSurfaceLayer::detached:
        return QStringLiteral("detached");
    case PlayerSurfaceLayer::idle:
        return QStringLiteral("idle");
    case PlayerSurfaceLayer::opening:
        return QStringLiteral("opening");
    case PlayerSurfaceLayer::reconnecting:
        return QStringLiteral("reconnecting");
    case PlayerSurfaceLayer::unavailable:
        return QStringLiteral("unavailable");
    case PlayerSurfaceLayer::error:
        return QStringLiteral("error");
    }
    return {};
}

PlayerSurfaceContent playerSurfaceContent(const AppLocalizations& l10n, const PlayerSurfaceInputs& player)
{
    PlayerSurfaceContent content;
    // Returns before showsVideo is set, so a detached player leaves it false whatever its phase
    // is.
    if (player.detached) {
        content.layer = PlayerSurfaceLayer::detached;
        content.key = QStringLiteral("detached-message");
        content.icon = QStringLiteral("open-in-new");
        content.title = l10n.playerDetachedTitle();
        if (player.itemName) content.detail = l10n.playerDetachedDetail(*player.itemName);
        return content;
    }
    content.showsVideo = true;
    switch (player.phase) {
    // The layer stays at its default, video, with no key or texts; a seek only adds the loader on
    // top.
    case PlayerPhase::playing:
    case PlayerPhase::buffering:
        content.seekLoader = player.seeking;
        break;
    case PlayerPhase::idle:
        content.layer = PlayerSurfaceLayer::idle;
        content.key = QStringLiteral("idle-message");
        content.icon = QStringLiteral("play");
        content.title = player.itemName.value_or(l10n.playerSelectChannel());
        break;
    case PlayerPhase::opening:
        content.layer = PlayerSurfaceLayer::opening;
        content.key = QStringLiteral("opening-message");
        content.busy = true;
        content.title = l10n.playerOpening();
        break;
    case PlayerPhase::reconnecting:
        content.layer = PlayerSurfaceLayer::reconnecting;
        content.key = QStringLiteral("reconnecting-message");
        content.busy = true;
        content.title = l10n.playerLostSignal();
        // An empty note counts as missing, so the line falls back to the retry text instead of
        // going blank.
        content.detail = playerSurfaceText(player.note).value_or(l10n.playerReconnecting(player.retries, 4));
        content.technical = playerSurfaceText(player.failureDetail);
        break;
    case PlayerPhase::error: {
        const PlaybackErrorTexts texts = playbackErrorTexts(l10n, player);
        content.title = texts.title;
        content.detail = texts.detail;
        content.icon = QStringLiteral("error");
        content.technical = playerSurfaceText(player.failureDetail);
        // The unavailable texts never include the error message, so it can serve as the technical
        // text here without repeating the detail, loop or not.
        if (player.failure == PlaybackFailure::unavailable) {
            content.layer = PlayerSurfaceLayer::unavailable;
            content.key = QStringLiteral("error-unavailable");
            if (!content.technical) content.technical = playerSurfaceText(player.errorMessage);
        } else {
            content.layer = PlayerSurfaceLayer::error;
            // Takes what follows the first dot of the failure's name: a name ending in ".network"
            // gives "error-network". A name without a dot would leave just "error-".
            content.key = QStringLiteral("error-") + toString(player.failure).section(QLatin1Char('.'), 1);
            // After a loop give-up the message may already be the detail, so it is not offered a
            // second time as technical text.
            if (!content.technical && !player.loop)
                content.technical = playerSurfaceText(player.errorMessage);
            // A format failure gets no retry. The unavailable branch leaves retry false as well.
            content.retry = player.failure != PlaybackFailure::format;
        }
        break;
    }
    }
    return content;
}

QList<UnavailableCardButton> unavailableCardButtons(const AppLocalizations& l10n,
                                                    const UnavailableCardOffer& offer)
{
    // One missing condition rules out both lookups' buttons: with alternative and next found but
    // live false, the list holds just the back button.
    const bool usable = offer.hasEntry && offer.live && offer.canPlay;
    QList<UnavailableCardButton> buttons;
    if (usable && offer.alternative)
        buttons.append({QStringLiteral("unavailable-alternative"), l10n.playerTryAlternativeSource(), false});
    if (usable && offer.next)
        buttons.append({QStringLiteral("unavailable-next"), l10n.playerTryNextChannel(), false});
    buttons.append({QStringLiteral("unavailable-back"), l10n.playerBackFromError(), false});
    // The back button is appended unconditionally, so the list has a first element here. With only
    // next on offer, next is filled and back is not; with nothing on offer, back is filled.
    buttons.first().filled = true;
    return buttons;
}
