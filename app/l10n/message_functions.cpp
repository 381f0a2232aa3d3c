/*
 * Turns failures into texts of the current interface language. Load and source errors map to
 * catalogue texts through a switch, while an engine's free text is lowered and searched for
 * telling words, group after group, and the first hit decides. The catalogue is fetched anew in
 * each call, so a language switch shows in the next message.
 */
#include "app/l10n/message_functions.h"

#include "core/models/text_rules.h"

#include <QRegularExpression>

#include <initializer_list>

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/start_timeout_text.h"

namespace {

// A case-sensitive substring test: callers pass lowered text and lower-case words.
bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text.contains(QLatin1String(word))) return true;
    return false;
}

} // namespace

QString loadErrorMessage(const PlaylistLoadException& exception)
{
    return loadErrorMessage(exception.failure());
}

QString loadErrorMessage(PlaylistLoadFailure failure)
{
    const AppLocalizations& l10n = currentL10n();
    switch (failure) {
    case PlaylistLoadFailure::network:
        return l10n.errorLoadNetwork();
    case PlaylistLoadFailure::timeout:
        return l10n.errorLoadTimeout();
    case PlaylistLoadFailure::empty:
        return l10n.errorLoadEmpty();
    case PlaylistLoadFailure::unauthorized:
        return l10n.errorLoadUnauthorized();
    case PlaylistLoadFailure::offline:
        return l10n.errorLoadOffline();
    case PlaylistLoadFailure::interrupted:
        return l10n.errorLoadInterrupted();
    case PlaylistLoadFailure::notFound:
        return l10n.errorLoadNotFound();
    case PlaylistLoadFailure::serverError:
        return l10n.errorLoadServerError();
    case PlaylistLoadFailure::invalid:
        return l10n.errorLoadInvalid();
    case PlaylistLoadFailure::cancelled:
        return l10n.errorLoadCancelled();
    case PlaylistLoadFailure::rejected:
    case PlaylistLoadFailure::httpStatus:
        return l10n.errorLoadRejected();
    }
    // Reached only by a value outside the enumerators. With no default label above, compiler
    // warnings can point at a new reason that has no text yet.
    return l10n.errorLoadNetwork();
}

QString urlErrorMessage(SourceError error)
{
    const AppLocalizations& l10n = currentL10n();
    switch (error) {
    case SourceError::empty:
        return l10n.errorUrlEmpty();
    case SourceError::invalidUrl:
        return l10n.errorUrlInvalid();
    case SourceError::unsupportedScheme:
        return l10n.errorUrlUnsupportedScheme();
    }
    return l10n.errorUrlInvalid();
}

QString friendlyPlaybackMessage(const std::optional<QString>& engineText, bool live)
{
    const AppLocalizations& l10n = currentL10n();
    // Lowered once for the searches below. An absent engine text becomes an empty one, matches no
    // group and ends in the generic message.
    const QString text = lowerCased(engineText.value_or(QString()));
    const QString providerUnavailable =
        live ? l10n.errorChannelUnavailable() : l10n.errorContentUnavailable();
    // The order of the groups is part of the result: "403 forbidden, connection reset" names both
    // a refusal and a reset, and is reported as forbidden because that group is asked first.
    if (containsAny(text, {"not found", "404", "no existe"})) return l10n.errorPlaybackNotFound();
    if (containsAny(text, {"forbidden", "403", "unauthorized", "401"})) return l10n.errorPlaybackForbidden();
    // The server answered with a failure of its own: the provider's, not the format's.
    static const QRegularExpression serverStatus(QStringLiteral(R"((?<![\d.])5(?:00|02|03|04)(?![\d.]))"));
    // The pattern wants the status to stand alone: "http 503" matches, "1503" and "0.500" do not.
    // This group has to come before the time-out words, or "504 gateway timeout" would be taken
    // for a silent provider.
    if (serverStatus.match(text).hasMatch() ||
        containsAny(text, {"service unavailable", "bad gateway", "internal server error", "gateway time"}))
        return providerUnavailable;
    // No data: the provider is silent.
    if (containsAny(text, {"a tiempo", "timed out", "timeout", "sin datos", "no data"}) ||
        isStartTimeoutText(text))
        return l10n.errorPlaybackTimeout();
    // The provider's server refused or dropped the connection (a reset, a cut stream).
    if (containsAny(text, {"refused", "reset", "broken pipe", "end of file"}) || isStreamCutText(text))
        return providerUnavailable;
    // Only the user's own network is worth checking.
    if (containsAny(text, {"network", "offline", "resolve", "unreachable", "no route"}))
        return l10n.errorPlaybackNetwork();
    return l10n.errorPlaybackGeneric();
}
