/*
 * Works out what a title's page looks up, lists and plays, purely from the arguments and without
 * keeping state. An item that has a series takes the series branch and any other falls back to its
 * own channel, so a returned channel can be null. The season detailFirstSeason gives has the form
 * that detailPrimary and detailEpisodeRows accept as the selection.
 */
#include "app/screens/home/detail/detail_page_rules.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include "core/models/series.h"
#include "core/sources/xtream_api.h"

ChannelPtr detailProbe(const GalleryItem& item)
{
    if (item.series) return item.series->episodes.isEmpty() ? nullptr : item.series->episodes.constFirst().channel;
    return item.channel;
}

std::optional<qint64> detailFirstSeason(const GalleryItem& item)
{
    if (!item.series) return std::nullopt;
    const QList<qint64> seasons = item.series->seasons();
    if (seasons.isEmpty()) return std::nullopt;
    return seasons.constFirst();
}

ChannelPtr detailPrimary(const GalleryItem& item, std::optional<qint64> selectedSeason,
                         const DetailProgressOf& progressOf)
{
    if (!item.series) return item.channel;
    const Series& series = *item.series;
    if (series.episodes.isEmpty()) return nullptr;
    // Progress outranks the selected season: with season 2 chosen, an unfinished episode of season
    // 1 is still the one returned. Episodes without a channel are skipped because progressOf takes
    // a reference.
    if (progressOf) {
        for (const Episode& episode : series.episodes) {
            if (!episode.channel) continue;
            const std::optional<WatchProgress> progress = progressOf(*episode.channel);
            if (progress && progress->isInProgress()) return episode.channel;
        }
    }
    if (selectedSeason && !series.seasons().isEmpty()) {
        const QList<Episode> ofSeason = series.episodesOf(selectedSeason);
        // A selected season that holds no episodes falls through to the series' first episode.
        if (!ofSeason.isEmpty()) return ofSeason.constFirst().channel;
    }
    return series.episodes.constFirst().channel;
}

QList<Episode> detailEpisodeRows(const Series& series, std::optional<qint64> selectedSeason)
{
    if (series.seasons().isEmpty()) return series.episodes;
    return series.episodesOf(selectedSeason);
}

QStringList detailCastNames(const QString& cast, qsizetype limit)
{
    QStringList names;
    for (const QString& part : cast.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (name.isEmpty()) continue;
        // Tested after blanks are skipped, so they don't use up the limit: "Ana,,Luis,Eva" with
        // limit 2 gives Ana and Luis.
        if (names.size() >= limit) break;
        names.append(name);
    }
    return names;
}

namespace {

QString detailFirstGrapheme(const QString& word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    // A grapheme keeps a letter together with its combining marks. The finder gives -1 when it has
    // no further boundary, and the whole word is used then.
    const qsizetype end = finder.toNextBoundary();
    return word.left(end > 0 ? end : word.size());
}

} // namespace

QString detailCastInitials(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.split(blanks, Qt::SkipEmptyParts);
    QString initials;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) initials += detailFirstGrapheme(words.at(i)).toUpper();
    return initials;
}

std::optional<EpisodeInfo> detailEpisodeInfo(const SeriesDetail& detail, const Episode& episode)
{
    if (episode.channel) {
        // A stream id without an entry is not final: the lookup goes on to the season and number
        // key.
        const std::optional<QString> streamId = xtreamStreamId(episode.channel->url());
        if (streamId) {
            const auto found = detail.episodes.constFind(*streamId);
            if (found != detail.episodes.constEnd()) return *found;
        }
    }
    if (!episode.episode) return std::nullopt;
    const auto found = detail.episodes.constFind(SeriesDetail::episodeKey(episode.season.value_or(1), *episode.episode));
    if (found == detail.episodes.constEnd()) return std::nullopt;
    return *found;
}
