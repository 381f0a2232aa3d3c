/*
 * Hands out pairing sessions through a replaceable factory. relay() builds the factory that makes
 * real sessions, and open() only forwards to whichever factory was given, so its callers must be
 * ready for a null session.
 */
#include "app/tv_lists/tv_lists_pairings.h"

#include "app/tv_lists/tv_lists_service.h"

TvListsPairings::TvListsPairings(Factory factory, QObject* parent) : QObject(parent), factory_(std::move(factory)) {}

TvListsPairings::Factory TvListsPairings::relay()
{
    return [](std::optional<QString> languageCode, QString platform, TvListsTarget& target,
              TvListsSessionTimes times) -> std::shared_ptr<TvListsTvSession> {
        // The origin is looked up inside the lambda, at each pairing, and not when relay() is
        // called.
        const std::optional<QUrl> origin = tvListsBase();
        if (!origin) return nullptr;
        // A session may still be closing when its owner lets go of it.
        return std::shared_ptr<TvListsTvSession>(
            new TvListsTvSession(TvListsTvApi(*origin), std::move(languageCode), std::move(platform), target, times),
            [](TvListsTvSession* session) { session->deleteLater(); });
    };
}

std::shared_ptr<TvListsTvSession> TvListsPairings::open(std::optional<QString> languageCode, QString platform,
                                                        TvListsTarget& target, TvListsSessionTimes times) const
{
    // An empty factory gives the same null as a factory without a relay.
    return factory_ ? factory_(std::move(languageCode), std::move(platform), target, times) : nullptr;
}
