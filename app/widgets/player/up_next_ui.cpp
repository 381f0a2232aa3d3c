/*
 * Carries up-next data between C++ and QML. upNextToVariant flattens a result into maps, and
 * upNextEntryOf takes an entry pointer back out of such a value. The UpNextUi methods read a map
 * of facts into UpNextViewFacts and leave the decision to UpNextVisibility.
 */
#include "app/widgets/player/up_next_ui.h"

#include <QJSValue>

#include "app/widgets/player/up_next_visibility.h"

namespace {

// An absent text becomes an invalid QVariant, which keeps it distinct from a text that is present
// but empty.
QVariant upNextUiText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

// A value from QML can arrive wrapped in a QJSValue, and the type and null checks of the callers
// need the value inside it.
QVariant upNextUiPlain(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>()) return value.value<QJSValue>().toVariant();
    return value;
}

UpNextViewFacts upNextUiFacts(const QVariantMap& map)
{
    UpNextViewFacts facts;
    facts.hasEntry = map.value(QStringLiteral("hasEntry")).toBool();
    facts.detached = map.value(QStringLiteral("detached")).toBool();
    facts.ended = map.value(QStringLiteral("ended")).toBool();
    facts.inCredits = map.value(QStringLiteral("inCredits")).toBool();
    facts.upNextHidden = map.value(QStringLiteral("upNextHidden")).toBool();
    facts.canPlay = map.value(QStringLiteral("canPlay")).toBool();
    // A key left out reads as false, except this one: it defaults to true as in the struct, so a
    // view without a page counts as current.
    facts.pageCurrent = map.value(QStringLiteral("pageCurrent"), true).toBool();
    return facts;
}

} // namespace

QVariantMap upNextToVariant(const UpNext& upNext)
{
    QVariantList suggestions;
    for (const UpNextSuggestion& suggestion : upNext.suggestions) {
        // The channel may be null; the url then falls back to a default string.
        suggestions.append(QVariantMap{
            {QStringLiteral("item"), QVariant::fromValue(suggestion.channel)},
            {QStringLiteral("url"), suggestion.channel ? suggestion.channel->url() : QString()},
            {QStringLiteral("title"), suggestion.title},
            {QStringLiteral("group"), upNextUiText(suggestion.group)},
            {QStringLiteral("logo"), upNextUiText(suggestion.logo)},
            {QStringLiteral("isSeries"), suggestion.isSeries},
            {QStringLiteral("seasonCount"), suggestion.seasonCount},
            {QStringLiteral("episodeCount"), suggestion.episodeCount},
        });
    }
    QString title = upNext.title;
    if (title.isEmpty() && upNext.next) title = upNext.next->name();
    // Without an episode the number is 0, so hasEpisode is what tells whether there is one.
    QVariantMap map{
        {QStringLiteral("hasNext"), upNext.next != nullptr},
        {QStringLiteral("nextUrl"), upNext.next ? upNext.next->url() : QString()},
        {QStringLiteral("title"), title},
        {QStringLiteral("hasEpisode"), upNext.episode.has_value()},
        {QStringLiteral("season"),
         upNext.episode && upNext.episode->season ? QVariant(*upNext.episode->season) : QVariant()},
        {QStringLiteral("episode"), upNext.episode ? upNext.episode->number : 0},
        {QStringLiteral("group"), upNextUiText(upNext.group)},
        {QStringLiteral("logo"), upNextUiText(upNext.logo)},
        {QStringLiteral("suggestions"), suggestions},
    };
    // The key is left out, not set to a null pointer, when there is no next item.
    if (upNext.next) map.insert(QStringLiteral("next"), QVariant::fromValue(upNext.next));
    return map;
}

ChannelPtr upNextEntryOf(const QVariant& value)
{
    const QVariant plain = upNextUiPlain(value);
    // The exact type is required, so a string or a map gives null without any conversion being
    // tried.
    return plain.metaType() == QMetaType::fromType<ChannelPtr>() ? plain.value<ChannelPtr>() : nullptr;
}

bool UpNextUi::wanted(const QVariantMap& facts) const
{
    return UpNextVisibility::wanted(upNextUiFacts(facts));
}

bool UpNextUi::overlayShown(const QVariantMap& facts, const QVariant& upNext) const
{
    const QVariant plain = upNextUiPlain(upNext);
    // Past this check an up-next exists, hence the fixed true passed to shows.
    if (!plain.isValid() || plain.isNull()) return false;
    const bool hasNext = plain.toMap().value(QStringLiteral("hasNext")).toBool();
    return UpNextVisibility::shows(upNextUiFacts(facts), true, hasNext);
}
