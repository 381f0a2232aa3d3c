/*
 * Builds display texts for playback values: language names, video fits, episode positions, up-next
 * details and audio or subtitle style track descriptions. Each function looks at which optional
 * parts its value has and picks the matching catalogue message, passing the numbers or names on.
 * Only the languages' own names come from a table here; they do not depend on the interface
 * language.
 */
#include "playback_labels.h"

#include "core/models/text_rules.h"

namespace {

struct Autonym {
    const char* code;
    const char* name;
};

// Names are UTF-8 and decoded with `fromUtf8`, while the codes are plain ASCII and can be compared
// as Latin-1.
const Autonym autonyms[] = {
    {"ar", "العربية"},  {"de", "Deutsch"},  {"en", "English"},  {"es", "Español"},
    {"fr", "Français"}, {"it", "Italiano"}, {"nl", "Nederlands"}, {"pl", "Polski"},
    {"pt", "Português"}, {"ru", "Русский"}, {"tr", "Türkçe"},
};

} // namespace

QString languageAutonym(const AppLocale& locale)
{
    // The table is keyed by language alone, so regional variants share one entry.
    const QString code = locale.normalizedLanguage();
    for (const Autonym& entry : autonyms)
        if (code == QLatin1String(entry.code)) return QString::fromUtf8(entry.name);
    return locale.toTag();
}

QString VideoFitLabels::label(VideoFit fit, const AppLocalizations& l10n)
{
    switch (fit) {
    case VideoFit::wide: return l10n.videoFitWide();
    case VideoFit::standard: return l10n.videoFitStandard();
    case VideoFit::zoom: return l10n.videoFitZoom();
    case VideoFit::stretch: return l10n.videoFitStretch();
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumerators.
    case VideoFit::original: break;
    }
    return l10n.videoFitOriginal();
}

QString VideoFitLabels::description(VideoFit fit, const AppLocalizations& l10n)
{
    switch (fit) {
    case VideoFit::wide: return l10n.videoFitWideHint();
    case VideoFit::standard: return l10n.videoFitStandardHint();
    case VideoFit::zoom: return l10n.videoFitZoomHint();
    case VideoFit::stretch: return l10n.videoFitStretchHint();
    case VideoFit::original: break;
    }
    return l10n.videoFitOriginalHint();
}

QString EpisodePositionLabel::label(const EpisodePosition& position, const AppLocalizations& l10n)
{
    // Tests whether a season is present, not its value: a season numbered 0 still takes the longer
    // form.
    if (!position.season) return l10n.commonEpisode(position.number);
    return l10n.commonSeasonEpisode(*position.season, position.number);
}

std::optional<QString> UpNextSuggestionLabel::detailLabel(const UpNextSuggestion& suggestion,
                                                          const AppLocalizations& l10n)
{
    if (!suggestion.isSeries) return suggestion.group;
    // A single season is not worth naming: 1 season with 8 episodes shows just the episodes, 2
    // seasons with 16 show both counts. A count of 0 takes the short form too.
    if (suggestion.seasonCount <= 1) return l10n.upNextSeriesEpisodes(suggestion.episodeCount);
    return l10n.upNextSeriesSeasonsEpisodes(suggestion.seasonCount, suggestion.episodeCount);
}

QString TrackDescriptionLabel::label(const TrackDescription& description, const AppLocalizations& l10n)
{
    // The name is settled first, from language, title or position in that order, and the layout is
    // added to whichever was found. A track whose language name is "Spanish" and whose title is
    // "spanish" shows the name once; with the title "Commentary" both are combined.
    QString name;
    if (description.language) {
        name = l10n.languageName(*description.language);
        // Lowered the same way whatever the locale; the title is outside text.
        if (description.text && lowerCased(*description.text) != lowerCased(name))
            name = l10n.trackLanguageAndTitle(name, *description.text);
    } else if (description.text) {
        name = *description.text;
    } else {
        name = l10n.trackUntitled(description.position);
    }
    if (!description.layout) return name;
    // Mono is a translated word; the other layouts have a label that needs no catalogue.
    const QString layout = *description.layout == ChannelLayout::mono ? l10n.trackLayoutMono()
                                                                      : channelLayoutLabel(*description.layout);
    return l10n.trackWithLayout(name, layout);
}
