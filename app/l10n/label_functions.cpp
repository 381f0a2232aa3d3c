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
const AppLocalizations& tableOf(const QJSValue& l10n)
{
    const QJSValue name = l10n.property(QStringLiteral("localeName"));
    if (!name.isString()) return currentL10n();
    const AppLocale locale = AppLocale::fromTag(name.toString());
    return isSupportedAppLocale(AppLocale{locale.language, {}, {}}) ? lookupAppLocalizations(locale) : currentL10n();
}

VideoFit fitOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) return parseVideoFit(value.toString());
    bool ok = false;
    const int index = value.toInt(&ok);
    const QList<VideoFit>& fits = allVideoFits();
    return ok && index >= 0 && index < fits.size() ? fits[index] : VideoFit::original;
}

std::optional<QString> textOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<qint64> integerOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return qint64(number);
}

template <typename Enum, size_t N>
std::optional<Enum> byName(const QVariant& value, const std::pair<const char*, Enum> (&names)[N])
{
    const std::optional<QString> text = textOf(value);
    if (!text) return std::nullopt;
    for (const auto& [name, item] : names)
        if (*text == QLatin1String(name)) return item;
    return std::nullopt;
}

const std::pair<const char*, DownloadStatus> statusNames[] = {
    {"queued", DownloadStatus::queued},           {"downloading", DownloadStatus::downloading},
    {"interrupted", DownloadStatus::interrupted}, {"failed", DownloadStatus::failed},
    {"converting", DownloadStatus::converting},   {"done", DownloadStatus::done},
};
const std::pair<const char*, DownloadFailure> failureNames[] = {
    {"http", DownloadFailure::http},         {"notVideo", DownloadFailure::notVideo},
    {"noSpace", DownloadFailure::noSpace},   {"fileSystem", DownloadFailure::fileSystem},
    {"network", DownloadFailure::network},
};
const std::pair<const char*, ConversionState> conversionNames[] = {
    {"notRequested", ConversionState::notRequested}, {"unneeded", ConversionState::unneeded},
    {"copied", ConversionState::copied},             {"audioConverted", ConversionState::audioConverted},
    {"converted", ConversionState::converted},       {"failed", ConversionState::failed},
    {"noEncoder", ConversionState::noEncoder},       {"engineMissing", ConversionState::engineMissing},
    {"cancelled", ConversionState::cancelled},
};
const std::pair<const char*, DownloadBlock> blockNames[] = {
    {"live", DownloadBlock::live},
    {"hls", DownloadBlock::hls},
    {"transportStream", DownloadBlock::transportStream},
    {"audioOnly", DownloadBlock::audioOnly},
};

DownloadRecord recordOf(const QVariantMap& map)
{
    DownloadRecord record;
    record.status = byName(map.value(QStringLiteral("status")), statusNames).value_or(DownloadStatus::queued);
    record.bytesDone = integerOf(map.value(QStringLiteral("bytesDone"))).value_or(0);
    record.bytesTotal = integerOf(map.value(QStringLiteral("bytesTotal")));
    record.failure = byName(map.value(QStringLiteral("failure")), failureNames);
    if (const auto status = integerOf(map.value(QStringLiteral("httpStatus")))) record.httpStatus = int(*status);
    record.conversion =
        byName(map.value(QStringLiteral("conversion")), conversionNames).value_or(ConversionState::notRequested);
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
    return VideoFitLabels::label(fitOf(fit), tableOf(l10n));
}

QString LabelFunctions::videoFitDescription(const QJSValue& l10n, const QVariant& fit) const
{
    return VideoFitLabels::description(fitOf(fit), tableOf(l10n));
}

QString LabelFunctions::episodeLabel(const QJSValue& l10n, const QVariant& season, int episode) const
{
    EpisodePosition position;
    if (const auto number = integerOf(season)) position.season = int(*number);
    position.number = episode;
    return EpisodePositionLabel::label(position, tableOf(l10n));
}

QString LabelFunctions::upNextDetail(const QJSValue& l10n, const QVariantMap& suggestion) const
{
    UpNextSuggestion value;
    value.isSeries = suggestion.value(QStringLiteral("isSeries")).toBool();
    value.seasonCount = int(integerOf(suggestion.value(QStringLiteral("seasonCount"))).value_or(0));
    value.episodeCount = int(integerOf(suggestion.value(QStringLiteral("episodeCount"))).value_or(0));
    value.group = textOf(suggestion.value(QStringLiteral("group")));
    return UpNextSuggestionLabel::detailLabel(value, tableOf(l10n)).value_or(QString());
}

QString LabelFunctions::trackLabel(const QJSValue& l10n, const QVariantMap& track) const
{
    std::optional<int> channels;
    if (const auto count = integerOf(track.value(QStringLiteral("channels")))) channels = int(*count);
    const int position = int(integerOf(track.value(QStringLiteral("position"))).value_or(1));
    const TrackDescription description = describeTrack(textOf(track.value(QStringLiteral("language"))), position,
                                                       textOf(track.value(QStringLiteral("title"))), channels);
    return TrackDescriptionLabel::label(description, tableOf(l10n));
}

QString LabelFunctions::formatBytes(double bytes) const
{
    return ::formatBytes(std::isfinite(bytes) ? qint64(bytes) : 0);
}

QString LabelFunctions::downloadStatus(const QJSValue& l10n, const QVariantMap& record) const
{
    return DownloadRecordLabels::statusLabel(recordOf(record), tableOf(l10n));
}

QString LabelFunctions::downloadFailure(const QJSValue& l10n, const QVariantMap& record) const
{
    return DownloadRecordLabels::failureMessage(recordOf(record), tableOf(l10n)).value_or(QString());
}

QString LabelFunctions::downloadConversion(const QJSValue& l10n, const QVariantMap& record) const
{
    return DownloadRecordLabels::conversionMessage(recordOf(record), tableOf(l10n)).value_or(QString());
}

QString LabelFunctions::downloadBlock(const QJSValue& l10n, const QString& block) const
{
    const std::optional<DownloadBlock> value = byName(QVariant(block), blockNames);
    return value ? DownloadBlockLabels::message(*value, tableOf(l10n)) : QString();
}
