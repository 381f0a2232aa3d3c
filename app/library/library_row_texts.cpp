/*
 * Turns an entry's progress, kind and times into the badge, bar fraction and text lines that
 * library rows show. The functions keep no state: progress, translations and the current time come
 * in as arguments. watchBadgeOf and historyProgressText choose alike, completed first and then
 * startedAfter, so a change to one rule has to be made in both or badge and history line disagree.
 */
#include "app/library/library_row_texts.h"

#include "app/l10n/date_formats.h"
#include "app/l10n/playback_labels.h"
#include "core/player/playback_time.h"

using namespace std::chrono;

WatchBadge watchBadgeOf(const std::optional<WatchProgress>& progress, const AppLocalizations& texts)
{
    WatchBadge badge;
    if (!progress) return badge;
    // Tested before the position, so a completed entry reads as watched even when its position is
    // 0.
    if (progress->completed) {
        badge.kind = WatchBadge::Kind::watched;
        badge.tooltip = texts.libraryWatched();
    } else if (progress->position >= WatchProgress::startedAfter) {
        badge.kind = WatchBadge::Kind::inProgress;
        badge.position = formatPlaybackTime(progress->position);
        badge.tooltip = texts.libraryProgressOf(badge.position, formatPlaybackTime(progress->duration));
    }
    return badge;
}

QString watchBadgeKindName(WatchBadge::Kind kind)
{
    switch (kind) {
    case WatchBadge::Kind::none:
        return {};
    case WatchBadge::Kind::watched:
        return QStringLiteral("watched");
    case WatchBadge::Kind::inProgress:
        return QStringLiteral("in-progress");
    }
    return {};
}

std::optional<double> progressBarOf(const std::optional<WatchProgress>& progress)
{
    if (!progress || !progress->isInProgress()) return std::nullopt;
    return progress->fraction();
}

QString remainingLabel(const WatchProgress& progress, const AppLocalizations& texts)
{
    // The cast drops the fraction of a second before the minutes are rounded up: 60.9 s left
    // counts as 60 and gives 1 minute, 61 s gives (61 + 59) / 60 = 2.
    const qint64 seconds = duration_cast<std::chrono::seconds>(progress.duration - progress.position).count();
    // Rounded up; nothing or less left still reads "1 min".
    const qint64 minutes = seconds <= 0 ? 0 : (seconds + 59) / 60;
    if (minutes <= 1) return texts.libraryRemainingMinutes(1);
    if (minutes < 60) return texts.libraryRemainingMinutes(int(minutes));
    // The rounded minutes pick the form: 3541 s left is already 60 minutes and reads as 1 hour
    // with no rest, 5400 s as 1 hour and 30 minutes.
    const int hours = int(minutes / 60);
    const int rest = int(minutes % 60);
    return rest > 0 ? texts.libraryRemainingHoursMinutes(hours, rest) : texts.libraryRemainingHours(hours);
}

QString continueDetailLine(const ContinueItem& item, bool detached, const AppLocalizations& texts)
{
    if (detached) return texts.libraryDetached();
    const QString detail = item.episode ? EpisodePositionLabel::label(*item.episode, texts) : item.group.value_or(QString());
    if (!item.isNextEpisode) return detail;
    // An item with neither episode nor group has an empty detail; the tag then stands alone.
    return detail.isEmpty() ? texts.libraryNextEpisodeTag() : texts.libraryDetailAndNext(detail);
}

std::optional<QString> historyProgressText(const Channel& entry, const std::optional<WatchProgress>& progress,
                                           bool detached, const AppLocalizations& texts)
{
    if (detached || entry.kind() == ContentKind::live || !progress) return std::nullopt;
    if (progress->completed) return texts.libraryWatched();
    if (progress->position >= WatchProgress::startedAfter)
        return texts.libraryProgressAt(formatPlaybackTime(progress->position));
    return std::nullopt;
}

QString historyLine(const Channel& entry, const QDateTime& time, const QDateTime& now,
                    const std::optional<WatchProgress>& progress, bool detached, const AppLocalizations& texts)
{
    const QString kind = entry.kind() == ContentKind::live    ? texts.libraryKindChannel()
                         : entry.kind() == ContentKind::movie ? texts.libraryKindMovie()
                                                              : texts.libraryKindEpisode();
    const QString when = formatWhen(time, now);
    if (const std::optional<QString> text = historyProgressText(entry, progress, detached, texts))
        return texts.libraryHistoryLineWithProgress(kind, when, *text);
    return texts.libraryHistoryLine(kind, when);
}

std::optional<qint64> openingSeason(const Series& series, const Channel* selected)
{
    if (selected) {
        for (const Episode& episode : series.episodes) {
            // Comparing the URL as well lets a selected entry held as a different Channel object
            // still find its episode.
            if (episode.channel.get() != selected && episode.channel->url() != selected->url()) continue;
            if (episode.season) return episode.season;
            // The matching episode has no season number: later episodes are not tried and the
            // series' first season is used.
            break;
        }
    }
    const QList<qint64> seasons = series.seasons();
    if (seasons.isEmpty()) return std::nullopt;
    return seasons.first();
}
