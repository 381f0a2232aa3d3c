/*
 * Gathers the plain values QML sets into one input structure and has the surface rules turn it
 * into content and card buttons. A change of the main inputs rebuilds both, because the language
 * and `live` also affect the buttons; a change of the card inputs rebuilds the buttons alone.
 */
#include "app/widgets/player/player_surface_model.h"

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"

namespace {

// The catalogue a screen's `l10n` object stands for; the process's one without it.
const AppLocalizations& surfaceTableOf(const QJSValue& l10n)
{
    const QJSValue name = l10n.property(QStringLiteral("localeName"));
    // An unset catalogue has no such property, which also ends up here.
    if (!name.isString()) return currentL10n();
    const AppLocale locale = AppLocale::fromTag(name.toString());
    // Support is checked by language alone, so a tag with a region passes when its language is
    // supported; the lookup still gets the full locale.
    return isSupportedAppLocale(AppLocale{locale.language, {}, {}}) ? lookupAppLocalizations(locale)
                                                                    : currentL10n();
}

std::optional<QString> surfaceOptionalText(const QString& text)
{
    // The QML properties are plain strings, so an empty one stands for no value.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

PlayerPhase surfacePhaseOf(const QString& name)
{
    // A name that matches no phase falls back to idle.
    for (const PlayerPhase phase : {PlayerPhase::idle, PlayerPhase::opening, PlayerPhase::playing,
                                    PlayerPhase::buffering, PlayerPhase::reconnecting, PlayerPhase::error})
        if (playerPhaseName(phase) == name) return phase;
    return PlayerPhase::idle;
}

PlaybackFailure surfaceFailureOf(const QString& name)
{
    // Names are compared with the part after the first dot, so text of the form "a.network"
    // matches "network".
    for (const PlaybackFailure failure : {PlaybackFailure::none, PlaybackFailure::format,
                                          PlaybackFailure::network, PlaybackFailure::unavailable})
        if (toString(failure).section(QLatin1Char('.'), 1) == name) return failure;
    return PlaybackFailure::none;
}

} // namespace

PlayerSurfaceModel::PlayerSurfaceModel(QObject* parent) : QObject(parent)
{
    connect(this, &PlayerSurfaceModel::inputsChanged, this, &PlayerSurfaceModel::update);
    connect(this, &PlayerSurfaceModel::cardInputsChanged, this, &PlayerSurfaceModel::updateCardButtons);
    // Fills the content from the default values, so it can be read before an input is set.
    update();
}

PlayerSurfaceInputs PlayerSurfaceModel::inputs() const
{
    PlayerSurfaceInputs inputs;
    inputs.phase = surfacePhaseOf(m_phase);
    inputs.detached = m_detached;
    // An item with an empty name is still passed on; without an item the name is ignored, whatever
    // it holds.
    if (m_hasItem) inputs.itemName = m_itemName;
    inputs.note = surfaceOptionalText(m_note);
    inputs.retries = m_retries;
    inputs.failure = surfaceFailureOf(m_failure);
    inputs.failureDetail = surfaceOptionalText(m_failureDetail);
    inputs.errorMessage = surfaceOptionalText(m_errorMessage);
    if (m_serverAnswer == u"cut")
        inputs.serverAnswer = ServerAnswer::cut;
    else if (m_serverAnswer == u"silent")
        inputs.serverAnswer = ServerAnswer::silent;
    inputs.loop = m_loop;
    inputs.live = m_live;
    inputs.seeking = m_seeking;
    return inputs;
}

void PlayerSurfaceModel::update()
{
    // Stored before the signal, so that bindings read the new content.
    m_content = playerSurfaceContent(surfaceTableOf(m_l10n), inputs());
    emit contentChanged();
    updateCardButtons();
}

void PlayerSurfaceModel::updateCardButtons()
{
    QVariantList cardButtons;
    const QList<UnavailableCardButton> buttons = unavailableCardButtons(
        surfaceTableOf(m_l10n), {m_cardHasEntry, m_live, m_cardCanPlay, m_cardAlternative, m_cardNext});
    for (const UnavailableCardButton& button : buttons)
        cardButtons.append(QVariantMap{{QStringLiteral("key"), button.key},
                                       {QStringLiteral("label"), button.label},
                                       {QStringLiteral("filled"), button.filled}});
    // The lists are compared by value, so a new language gets through by its changed labels.
    if (cardButtons == m_cardButtons) return;
    m_cardButtons = cardButtons;
    emit cardButtonsChanged();
}
