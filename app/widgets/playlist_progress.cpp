/*
 * Turns the state of a playlist load into the words shown for it. The two free functions pick
 * texts from a language table they are handed. The PlaylistTexts methods first map their string
 * arguments to a table and a stage and then call the same functions, so the wording is identical
 * either way. Nothing is stored between calls.
 */
#include "app/widgets/playlist_progress.h"

#include "app/l10n/date_formats.h"
#include "app/l10n/app_localizations_lookup.h"

namespace {

PlaylistLoadStage stageOf(const QString& name)
{
    if (name == QLatin1String("downloading")) return PlaylistLoadStage::downloading;
    if (name == QLatin1String("processing")) return PlaylistLoadStage::processing;
    if (name == QLatin1String("slow")) return PlaylistLoadStage::slow;
    // An unknown name ends here together with "connecting", so no input is rejected.
    return PlaylistLoadStage::connecting;
}

const AppLocalizations& tableOf(const QString& localeName)
{
    const AppLocale locale = AppLocale::fromTag(localeName);
    // Support is judged on the language alone, with the other two parts left empty; the lookup
    // still gets the whole locale.
    if (!isSupportedAppLocale(AppLocale{locale.language, {}, {}})) return currentL10n();
    return lookupAppLocalizations(locale);
}

} // namespace

QString playlistStageTitle(const AppLocalizations& l10n, PlaylistLoadStage stage)
{
    switch (stage) {
    case PlaylistLoadStage::connecting:
    case PlaylistLoadStage::downloading:
        return l10n.homeLoadDownloading();
    case PlaylistLoadStage::processing:
        return l10n.homeLoadProcessing();
    case PlaylistLoadStage::slow:
        return l10n.homeLoadSlow();
    }
    return l10n.homeLoadDownloading();
}

QString playlistDetailLine(const AppLocalizations& l10n, const PlaylistLoadProgress& progress)
{
    // A slow load that has received nothing still reads as connecting; once bytes arrive it shows
    // its counts.
    if (progress.stage == PlaylistLoadStage::connecting ||
        (progress.stage == PlaylistLoadStage::slow && progress.bytes <= 0))
        return l10n.homeLoadConnecting();
    // 2621440 bytes divided by 1048576 gives "2.5".
    const QString megabytes = QString::number(double(progress.bytes) / 1048576.0, 'f', 1);
    if (progress.entries < 1) return l10n.homeLoadMb(megabytes);
    return l10n.homeLoadCount(progress.entries, megabytes);
}

QString PlaylistTexts::stageTitle(const QString& localeName, const QString& stage) const
{
    return playlistStageTitle(tableOf(localeName), stageOf(stage));
}

QString PlaylistTexts::detailLine(const QString& localeName, const QString& stage, double entries,
                                  double bytes) const
{
    PlaylistLoadProgress progress;
    progress.stage = stageOf(stage);
    progress.entries = qint64(entries);
    progress.bytes = qint64(bytes);
    return playlistDetailLine(tableOf(localeName), progress);
}

QString PlaylistTexts::syncNotice(const QString& localeName, const QDateTime& savedAt, const QDateTime& now,
                                  const QString& failure) const
{
    // An invalid `now` is replaced by the clock.
    const QString when = formatWhen(savedAt, now.isValid() ? now : QDateTime::currentDateTime());
    const QString text = tableOf(localeName).listSyncFailed(when);
    return failure.isEmpty() ? text : text + QLatin1Char(' ') + failure;
}
