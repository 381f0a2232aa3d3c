/*
 * Turns guide and media-info values into the localized lines that an info pane shows; the
 * functions keep no state, and infoMetaLine() relies on formatInfoRuntime() for its runtime part.
 */
#include "app/screens/home/info_pane_texts.h"

#include <QStringList>

#include "app/l10n/date_formats.h"
#include "app/l10n/app_localizations.h"

std::optional<QString> infoFirstUrl(const std::optional<QString>& first, const std::optional<QString>& second)
{
    // The first address is preferred; one of blanks only counts as absent and lets the second be
    // tried.
    for (const std::optional<QString>* candidate : {&first, &second}) {
        if (!candidate->has_value()) continue;
        const QString trimmed = (*candidate)->trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return std::nullopt;
}

QString formatInfoRuntime(const AppLocalizations& l10n, std::chrono::seconds duration)
{
    // 3599 s gives 59 and stays in minutes, 3600 s gives one hour with no rest, and 8100 s gives
    // 135 minutes, so 2 hours and 15 minutes.
    const qint64 minutes = std::chrono::floor<std::chrono::minutes>(duration).count();
    if (minutes < 60) return l10n.homeRuntimeMinutes(minutes);
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes - 60 * hours;
    return rest == 0 ? l10n.homeRuntimeHours(hours) : l10n.homeRuntimeHoursMinutes(hours, rest);
}

std::optional<InfoMetaLine> infoMetaLine(const AppLocalizations& l10n, const MediaInfo& info)
{
    QStringList texts;
    if (info.year) texts << QString::number(*info.year);
    if (info.runtime) texts << formatInfoRuntime(l10n, *info.runtime);
    if (info.country && !info.country->trimmed().isEmpty()) texts << info.country->trimmed();
    // A rating alone still makes a row, with empty texts; a blank country alone does not.
    if (!info.rating && texts.isEmpty()) return std::nullopt;
    InfoMetaLine line;
    if (info.rating) line.rating = QString::number(*info.rating, 'f', 1);
    line.texts = texts.join(QStringLiteral(" · "));
    return line;
}

QString infoGuidePhaseLine(const AppLocalizations& l10n, EpgPhase phase, bool fromNames)
{
    switch (phase) {
    case EpgPhase::loading:
        return l10n.guideLoading();
    case EpgPhase::ready:
        return fromNames ? l10n.guideChannelNoSchedule() : l10n.guideNoChannelInfo();
    // These phases share the line after the switch, which also gives the function a result on
    // every path.
    case EpgPhase::idle:
    case EpgPhase::unavailable:
    case EpgPhase::error:
        break;
    }
    return l10n.guideListHasNoGuide();
}

QString infoProgrammeTimeLine(const AppLocalizations& l10n, const Programme& programme)
{
    const QString start = formatClock(programme.start.toDateTime());
    const QString end = formatClock(programme.stop.toDateTime());
    if (programme.category && !programme.category->isEmpty())
        return l10n.guideTimeRangeInCategory(start, end, *programme.category);
    return l10n.guideTimeRange(start, end);
}
