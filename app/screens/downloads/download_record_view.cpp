/*
 * Turns a download record into the values and texts a screen shows, and a status into the actions
 * it offers. The view is built in two passes: the status picks the indicator and the bar, then the
 * labels, size line and tooltip are put together from the record. The action functions give plain
 * names, which are translated separately for display and are the same names the action runner
 * compares. Nothing here keeps state, so equal input in the same language gives an equal view.
 */
#include "app/screens/downloads/download_record_view.h"

#include <QStringList>

#include <cmath>

#include "app/l10n/download_labels.h"
#include "core/util/format_bytes.h"

// Any outcome not listed, including one added later, counts as no warning, so a finished download
// then shows "done".
bool downloadConversionWarns(ConversionState state)
{
    switch (state) {
    case ConversionState::failed:
    case ConversionState::noEncoder:
    case ConversionState::engineMissing:
    case ConversionState::cancelled:
    case ConversionState::stopped:
        return true;
    default:
        return false;
    }
}

DownloadRecordView downloadRecordView(const DownloadRecord& record, const AppLocalizations& l10n)
{
    DownloadRecordView view;
    const std::optional<double> progress = record.progress();
    // Only a finite value above zero counts as known. For example 0.4 stays 0.4, while a missing
    // value, 0 or NaN becomes -1 and makes the indicator spin.
    const double conversion =
        record.conversionProgress && std::isfinite(*record.conversionProgress) && *record.conversionProgress > 0 ? *record.conversionProgress : -1;
    switch (record.status) {
    case DownloadStatus::queued:
        view.indicator = QStringLiteral("spinner");
        view.bar = QStringLiteral("spinner");
        break;
    // With progress 0.25 both the indicator and the bar hold 0.25; with none the indicator gets -1
    // and the bar turns into a spinner at 0.
    case DownloadStatus::downloading:
        view.indicator = progress ? QStringLiteral("progress") : QStringLiteral("spinner");
        view.indicatorValue = progress.value_or(-1);
        view.bar = progress ? QStringLiteral("value") : QStringLiteral("spinner");
        view.barValue = progress.value_or(0);
        break;
    // The bar stays at the progress reached so far instead of spinning, since nothing is moving;
    // the indicator carries no value.
    case DownloadStatus::interrupted:
        view.indicator = QStringLiteral("paused");
        view.bar = QStringLiteral("value");
        view.barValue = progress.value_or(0);
        break;
    case DownloadStatus::failed:
        view.indicator = QStringLiteral("failed");
        view.bar = QStringLiteral("none");
        break;
    case DownloadStatus::converting:
        view.indicator = QStringLiteral("converting");
        view.indicatorValue = conversion;
        // The helper value is either -1 or above zero, so this one test tells known from unknown,
        // and -1 never reaches the bar.
        view.bar = conversion > 0 ? QStringLiteral("value") : QStringLiteral("spinner");
        view.barValue = conversion > 0 ? conversion : 0;
        break;
    case DownloadStatus::done:
        // The file is finished either way; the warning only tells that its conversion ended with
        // one of the listed outcomes.
        view.indicator = downloadConversionWarns(record.conversion) ? QStringLiteral("warning") : QStringLiteral("done");
        view.bar = QStringLiteral("none");
        break;
    }

    view.statusLabel = DownloadRecordLabels::statusLabel(record, l10n);
    view.failureText = DownloadRecordLabels::failureMessage(record, l10n).value_or(QString());
    view.conversionText = DownloadRecordLabels::conversionMessage(record, l10n).value_or(QString());
    view.conversionWarns = downloadConversionWarns(record.conversion);

    // A finished download, or one of unknown total, shows just the bytes it has; otherwise done
    // and total appear together. The test for a missing total comes first, so the dereference in
    // the last branch always finds a value.
    const QString size = record.status == DownloadStatus::done || !record.bytesTotal
                             ? formatBytes(record.bytesDone)
                             : l10n.downloadsBytes(formatBytes(record.bytesDone), formatBytes(*record.bytesTotal));
    view.sizeLine = view.statusLabel + QStringLiteral(" · ") + size;

    view.tooltip = view.statusLabel;
    // The failure text wins when both exist, so the tooltip has at most one detail after the
    // status.
    const QString detail = !view.failureText.isEmpty() ? view.failureText : view.conversionText;
    if (!detail.isEmpty()) view.tooltip += QLatin1Char('\n') + detail;
    return view;
}

// The status-specific action comes first and the removing one last: downloading gives "pause",
// "cancel"; done gives "showFolder", "delete"; queued gives only "cancel".
QStringList downloadMenuActions(DownloadStatus status)
{
    QStringList actions;
    if (status == DownloadStatus::downloading) actions << QStringLiteral("pause");
    if (status == DownloadStatus::interrupted) actions << QStringLiteral("resume");
    if (status == DownloadStatus::failed) actions << QStringLiteral("retry");
    if (status == DownloadStatus::done) actions << QStringLiteral("showFolder");
    if (status == DownloadStatus::converting) actions << QStringLiteral("skipConversion");
    if (status == DownloadStatus::queued || status == DownloadStatus::downloading)
        actions << QStringLiteral("cancel");
    else
        actions << QStringLiteral("delete");
    return actions;
}

QStringList downloadRowActions(DownloadStatus status)
{
    QStringList actions;
    if (status == DownloadStatus::done) actions << QStringLiteral("showFolder");
    if (status == DownloadStatus::converting) actions << QStringLiteral("skipConversion");
    if (status == DownloadStatus::downloading) actions << QStringLiteral("pause");
    if (status == DownloadStatus::interrupted) actions << QStringLiteral("resume");
    if (status == DownloadStatus::failed) actions << QStringLiteral("retry");
    // Converting counts as busy here, so its row ends in "cancel" where the menu has "delete".
    // Both names lead to the same removal in the action runner, so only the wording differs.
    const bool busy = status == DownloadStatus::queued || status == DownloadStatus::downloading
                      || status == DownloadStatus::converting;
    actions << (busy ? QStringLiteral("cancel") : QStringLiteral("delete"));
    return actions;
}

// The names must match those produced by the two action lists; a new action needs a branch here or
// its menu entry has an empty text.
QString downloadActionText(const QString& action, const AppLocalizations& l10n)
{
    if (action == QLatin1String("pause")) return l10n.downloadMenuPause();
    if (action == QLatin1String("resume")) return l10n.downloadMenuResume();
    if (action == QLatin1String("retry")) return l10n.downloadMenuRetry();
    if (action == QLatin1String("showFolder")) return l10n.downloadMenuShowFolder();
    if (action == QLatin1String("skipConversion")) return l10n.downloadMenuSkipConversion();
    if (action == QLatin1String("cancel")) return l10n.downloadMenuCancel();
    if (action == QLatin1String("delete")) return l10n.downloadMenuDelete();
    return {};
}
