#include "app/l10n/label_functions.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <cmath>

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/download_labels.h"
#include "app/l10n/playback_labels.h"
#include "core/util/format_bytes.h"

namespace {

// The catalogue a screen's `l10n` object stands for; the process's one without it.
const AppLocalizations& labelTableOf(const QJSValue& l10n)
{
    const QJSValue name = l10n.property(QStringLiteral("localeName"));
    if (!name.isString()) return currentL10n();
    const AppLocale locale = AppLocale::fromTag(name.toString());
    return isSupportedAppLocale(AppLocale{locale.language, {}, {}}) ? lookupAppLocalizations(locale) : currentL10n();
}

VideoFit labelFitOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) return parseVideoFit(value.toString());
    bool ok = false;
    const int index = value.toInt(&ok);
    const QList<VideoFit>& fits = allVideoFits();
    return ok && index >= 0 && index < fits.size() ? fits[index] : VideoFit::original;
}

std::optional<QString> labelTextOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<qint64> labelIntegerOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return qint64(number);
}

template <typename Enum, size_t N>
std::optional<Enum> labelByName(const QVariant& value, const std::pair<const char*, Enum> (&names)[N])
{
    const std::optional<QString> text = labelTextOf(value);
    if (!text) return std::nullopt;
    for (const auto& [name, item] : names)
        if (*text == QLatin1String(name)) return item;
    return std::nullopt;
}

const std::pair<const char*, DownloadStatus> labelStatusNames[] = {
    {"queued", DownloadStatus::queued},           {"downloading", DownloadStatus::downloading},
    {"interrupted", DownloadStatus::interrupted}, {"failed", DownloadStatus::failed},
    {"converting", DownloadStatus::converting},   {"done", DownloadStatus::done},
};
const std::pair<const char*, DownloadFailure> labelFailureNames[] = {
    {"http", DownloadFailure::http},         {"notVideo", DownloadFailure::notVideo},
    {"noSpace", DownloadFailure::noSpace},   {"fileSystem", DownloadFailure::fileSystem},
    {"network", DownloadFailure::network},   {"unconfirmedEnd", DownloadFailure::unconfirmedEnd},
};
const std::pair<const char*, ConversionState> labelConversionNames[] = {
    {"notRequested", ConversionState::notRequested}, {"unneeded", ConversionState::unneeded},
    {"copied", ConversionState::copied},             {"audioConverted", ConversionState::audioConverted},
    {"converted", ConversionState::converted},       {"failed", ConversionState::failed},
    {"noEncoder", ConversionState::noEncoder},       {"engineMissing", ConversionState::engineMissing},
    {"cancelled", ConversionState::cancelled},       {"stopped", ConversionState::stopped},
};
const std::pair<const char*, DownloadBlock> labelBlockNames[] = {
    {"live", DownloadBlock::live},
    {"hls", DownloadBlock::hls},
    {"transportStream", DownloadBlock::transportStream},
    {"audioOnly", DownloadBlock::audioOnly},
};

DownloadRecord labelRecordOf(const QVariantMap& map)
{
    DownloadRecord record;
    record.status = labelByName(map.value(QStringLiteral("status")), labelStatusNames).value_or(DownloadStatus::queued);
    record.bytesDone = labelIntegerOf(map.value(QStringLiteral("bytesDone"))).value_or(0);
    record.bytesTotal = labelIntegerOf(map.value(QStringLiteral("bytesTotal")));
    record.failure = labelByName(map.value(QStringLiteral("failure")), labelFailureNames);
    if (const auto status = labelIntegerOf(map.value(QStringLiteral("httpStatus")))) record.httpStatus = int(*status);
    record.conversion =
        labelByName(map.value(QStringLiteral("conversion")), labelConversionNames).value_or(ConversionState::notRequested);
    const QVariant progress = map.value(QStringLiteral("conversionProgress"));
    if (progress.isValid() && !progress.isNull()) record.conversionProgress = progress.toDouble();
    return record;
}

} // namespace

LabelFunctions* LabelFunctions::create(QQmlEngine*, QJSEngine*)
{
    return new LabelFunctions();
}

QString LabelFunctions::languageAutonym(const QString& tag) const
{
    return ::languageAutonym(AppLocale::fromTag(tag));
}

QString LabelFunctions::videoFitLabel(const QJSValue& l10n, const QVariant& fit) const
{
    return VideoFitLabels::label(labelFitOf(fit), labelTableOf(l10n));
}

QString LabelFunctions::videoFitDescription(const QJSValue& l10n, const QVariant& fit) const
{
    return VideoFitLabels::description(labelFitOf(fit), labelTableOf(l10n));
}

QString LabelFunctions::episodeLabel(const QJSValue& l10n, const QVariant& season, int episode) const
{
    EpisodePosition position;
    if (const auto number = labelIntegerOf(season)) position.season = int(*number);
    position.number = episode;
    return EpisodePositionLabel::label(position, labelTableOf(l10n));
}

QString LabelFunctions::upNextDetail(const QJSValue& l10n, const QVariantMap& suggestion) const
{
    UpNextSuggestion value;
    value.isSeries = suggestion.value(QStringLiteral("isSeries")).toBool();
    value.seasonCount = int(labelIntegerOf(suggestion.value(QStringLiteral("seasonCount"))).value_or(0));
    value.episodeCount = int(labelIntegerOf(suggestion.value(QStringLiteral("episodeCount"))).value_or(0));
    value.group = labelTextOf(suggestion.value(QStringLiteral("group")));
    return UpNextSuggestionLabel::detailLabel(value, labelTableOf(l10n)).value_or(QString());
}

QString LabelFunctions::trackLabel(const QJSValue& l10n, const QVariantMap& track) const
{
    std::optional<int> channels;
    if (const auto count = labelIntegerOf(track.value(QStringLiteral("channels")))) channels = int(*count);
    const int position = int(labelIntegerOf(track.value(QStringLiteral("position"))).value_or(1));
    const TrackDescription description = describeTrack(labelTextOf(track.value(QStringLiteral("language"))), position,
                                                       labelTextOf(track.value(QStringLiteral("title"))), channels);
    return TrackDescriptionLabel::label(description, labelTableOf(l10n));
}

QString LabelFunctions::formatBytes(double bytes) const
{
    return ::formatBytes(std::isfinite(bytes) ? qint64(bytes) : 0);
}

QString LabelFunctions::downloadStatus(const QJSValue& l10n, const QVariantMap& record) const
{
    return DownloadRecordLabels::statusLabel(labelRecordOf(record), labelTableOf(l10n));
}

QString LabelFunctions::downloadFailure(const QJSValue& l10n, const QVariantMap& record) const
{
    return DownloadRecordLabels::failureMessage(labelRecordOf(record), labelTableOf(l10n)).value_or(QString());
}

QString LabelFunctions::downloadConversion(const QJSValue& l10n, const QVariantMap& record) const
{
    return DownloadRecordLabels::conversionMessage(labelRecordOf(record), labelTableOf(l10n)).value_or(QString());
}

QString LabelFunctions::downloadBlock(const QJSValue& l10n, const QString& block) const
{
    const std::optional<DownloadBlock> value = labelByName(QVariant(block), labelBlockNames);
    return value ? DownloadBlockLabels::message(*value, labelTableOf(l10n)) : QString();
}
